/*
 * Builds the German texts of the recurring-invoice run: the fixed-width memo columns, the endings
 * of each memo line, the messages for templates whose customer is missing, and the counts. The run
 * joins a start piece and one ending into one line per period. The widths here therefore line up
 * with the header's columns.
 */
#include "commercial/billing/recurringmemo.h"

#include "core/messages/countedtext.h"
#include "core/values/conversions.h"
#include "core/values/datetext.h"
#include "core/values/datetimevalue.h"
#include "core/values/money.h"

namespace {

// Shared by the memo count and the closing box, so both word the count the same way.
QString createdText(int count) {
    return CountedText(count, QStringLiteral("Rechnungen erstellt."),
                       QStringLiteral("Rechnung erstellt."));
}

QString dmy(const QDate& d) {
    return DateToStrDMY(DateTimeOfDate(d));
}

// Right-aligned as a format width does it: longer texts stay whole.
QString money(double amount, int width) {
    return FormatMoney(0, amount).rightJustified(width);
}

} // namespace

// Each column's width matches a piece below. "ObjNr " is 6, that is 5 digits and a blank, and
// "Formular" is padded to 13. "Rg-Datum" plus its blanks is 11, a date and a blank. "Betrag" ends
// 23 characters after the plan date starts: 11 for the date and its blank plus 12 for the amount.
QString RecurringMemoHeader() {
    return QStringLiteral("ObjNr Formular     Rg-Datum   Plandatum        Betrag Zeitraumtext");
}

QString RecurringMemoLineStart(int objektNr, const QString& rgvNr, const QDate& billDate,
                               const QDate& planDate) {
    // Example: object 42 gives "   42 ", and template "7-1" gives "7-1" followed by ten blanks.
    return IntToStrWidth(objektNr, 5) + u' ' + PadRight(rgvNr, 13) + dmy(billDate) + u' ' +
           dmy(planDate) + u' ';
}

QString RecurringMemoAmount(double amount) {
    return money(amount, 12);
}

// The blank separates the 12-wide amount from the period text, matching the space before
// "Zeitraumtext".
QString RecurringMemoMade(double gross, const QString& periodText) {
    return RecurringMemoAmount(gross) + u' ' + periodText;
}

QString RecurringMemoExists(double existingGross) {
    return RecurringMemoAmount(existingGross) + QStringLiteral(" (bereits vorhanden)");
}

QString RecurringMemoEmpty(double gross) {
    return RecurringMemoAmount(gross) + QStringLiteral(" (leer, nicht erstellt)");
}

QString RecurringMemoNoCustomer(int kundenNr) {
    return QStringLiteral("(nicht erstellt: Kunde %1 ist nicht vorhanden)").arg(kundenNr);
}

QString RecurringTemplateWithoutCustomer(int objektNr, const QString& rgvNr, int kundenNr) {
    // The template number is trimmed here because the memo pads it and the closing box does not.
    return QStringLiteral("Objekt %1, Vorlage %2: Kunde %3")
        .arg(QString::number(objektNr), rgvNr.trimmed(), QString::number(kundenNr));
}

namespace {
// The picker fills the customer's name, address and account into the
// template along with his number.
const QString kChooseCustomer =
    QStringLiteral("Wählen Sie in der Vorlage im Feld „Kunde“ (Doppelklick) einen vorhandenen "
                   "Kunden.");
} // namespace

QString RecurringWithoutCustomerText(const QStringList& templates) {
    if (templates.isEmpty())
        return {};
    // Each template goes on its own line, and the hint on choosing a customer comes last.
    return QStringLiteral("Für diese Rechnungsvorlagen wurde keine Rechnung erstellt, weil ihr "
                          "Kunde nicht vorhanden ist:\r") +
           templates.join(u'\r') + u'\r' + kChooseCustomer;
}

QString RecurringNoCustomerText(const QString& rgvNr, int kundenNr) {
    return QStringLiteral("Die Rechnungsvorlage %1 nennt den Kunden %2, der nicht vorhanden ist!\r")
               .arg(rgvNr.trimmed(), QString::number(kundenNr)) +
           kChooseCustomer + QStringLiteral("\rDie Rechnung wurde nicht erstellt.");
}

QString RecurringMemoPlanTotal(double total) {
    // Width 53 is 6 + 13 + 11 + 11 + 12, the header up to the end of "Betrag", so the total sits
    // under the amounts.
    return money(total, 53) + QStringLiteral(" (Gesamt-Bruttosumme)");
}

QString RecurringCountText(int count) {
    // Width 3 keeps the count display aligned up to 999.
    return IntToStrWidth(count, 3) + u' ' + createdText(count);
}

QString RecurringSummaryText(int count) {
    return QString::number(count) + u' ' + createdText(count);
}
