/*
 * Builds the payment-receipt listing by walking the payment table in I_RgNo index order. Each
 * open-item number's payments therefore come in one run, and a Group collects their sum and last
 * date. When the number changes, groupLine turns the group into a line. It looks the item up in a
 * copy of the item table indexed on R_INr and adds to the Totals. A header, rules and a totals
 * line frame the rows, and every line is indented last.
 */
#include "commercial/accounts/paymentlist.h"

#include "core/data/dbhelpers.h"
#include "core/data/documentrules/openitemrules.h"
#include "core/data/lookups/lookups.h"
#include "core/values/money.h"
#include "platform/table/table.h"

#include <QDate>
#include <optional>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");
const QString kRule(105, QLatin1Char('-'));

// Cuts before padding, so each column is exactly width wide and a long text never pushes later
// columns right.
QString left(const QString& text, int width) {
    return text.left(width).leftJustified(width);
}
QString right(const QString& text, int width) {
    return text.left(width).rightJustified(width);
}
QString money(double amount) {
    return right(FormatMoney(0, amount), 13);
}
QString date(const QVariant& value) {
    return right(value.isNull() ? QString() : value.toDate().toString(QStringLiteral("dd.MM.yyyy")),
                 11);
}

struct Group {
    QString nr;
    double sum = 0;
    // Date of the group's last payment in index order within the period; it may be null.
    QVariant lastDate;
};

struct Totals {
    double brutto = 0;
    double netto = 0;
    double zahlung = 0;
};

QString groupLine(Table& items, Table& heads, const Group& g, Totals& totals) {
    // The payment sum counts even for an item that is not shown, unlike gross and net below.
    totals.zahlung += g.sum;
    // heads runs on the unique number index: a seek, where a lookup in the
    // items' own order walks them. The items show it unless their filter is on
    // and refuses it.
    const bool shown = heads.findKey({g.nr}) &&
                       (!items.isFiltered() || OpostenFilterAccepts(OpFilterParams(), heads));
    if (!shown)
        return left(g.nr, 14) + QString(75, QLatin1Char(' ')) + money(g.sum) + QString(3, u' ');
    const int objektNr = FieldInt(heads, QStringLiteral("R_ObjektNr"));
    const double brutto = FieldFloat(heads, QStringLiteral("R_Brutto"));
    const double netto = FieldFloat(heads, QStringLiteral("R_Netto"));
    totals.brutto += brutto;
    totals.netto += netto;
    const bool settled =
        GetFieldBoolOrDefault(heads.findField(QStringLiteral("O_Erledigt")), false);
    // 14 + 6 + 1 + 20 + 11 + 11 + 13 + 13 + 13 + 3 = 105 characters, the width of kRule.
    return left(g.nr, 14) + right(QString::number(objektNr), 6) + QLatin1Char(' ') +
           left(GetObjektMatchByNr(objektNr), 20) +
           date(heads.field(QStringLiteral("R_DatumDruck")).value()) + date(g.lastDate) +
           money(brutto) + money(netto) + money(g.sum) +
           right(settled ? QStringLiteral("E") : QStringLiteral("O"), 3);
}

} // namespace

QStringList PaymentListLines(Table& items, const QDate& from, const QDate& to) {
    QStringList lines{
        QStringLiteral("Zahlungseingänge vom ") + from.toString(QStringLiteral("dd.MM.yyyy")) +
            QStringLiteral(" bis ") + to.toString(QStringLiteral("dd.MM.yyyy")),
        QString(),
        QStringLiteral("Rechnungs-Nr   ObjNr Objektbezeichnung      Rg-Datum  Zahldatum       "
                       "Brutto        Netto      Zahlung St"),
        kRule};
    auto payments = OpenTempTable(kDb, QStringLiteral("OPZahl.db"), QStringLiteral("I_RgNo"));
    auto heads = OpenTempTable(kDb, QStringLiteral("OpKopf.DB"), QStringLiteral("R_INr"));
    Totals totals;
    std::optional<Group> group;
    for (payments->first(); !payments->eof() && !payments->isEmpty(); payments->next()) {
        const table::Field& datum = payments->field(QStringLiteral("OZ_Datum"));
        // A payment outside the period is skipped without closing the group, so one number's
        // payments on both sides of it still form one line.
        if (!datum.isNull() && (datum.asDate() < from || datum.asDate() > to))
            continue;
        const QString nr = FieldText(*payments, QStringLiteral("OZ_RgNo"));
        // Groups close on a change of number, which holds only because the I_RgNo index keeps
        // equal numbers adjacent.
        if (group && group->nr != nr) {
            lines.append(groupLine(items, *heads, *group, totals));
            group.reset();
        }
        if (!group)
            group = Group{nr};
        group->sum += RoundCents(FieldFloat(*payments, QStringLiteral("OZ_Betrag")));
        group->lastDate = datum.value();
    }
    // The last group has no following number to close it; with no payment in the period, no item
    // line is written.
    if (group)
        lines.append(groupLine(items, *heads, *group, totals));
    lines << kRule
          << left(QStringLiteral("Summen"), 12) + QString(51, QLatin1Char(' ')) +
                 money(totals.brutto) + money(totals.netto) + money(totals.zahlung)
          << kRule;
    // Indented last so the column arithmetic above starts at zero; the blank second line becomes
    // ten blanks too.
    for (QString& line : lines)
        line.prepend(QString(10, QLatin1Char(' ')));
    return lines;
}
