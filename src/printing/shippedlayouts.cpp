/*
 * Replaces a shipped form file that still holds the previous shipped layout of its form with the
 * current layout. PreviousShippedLayout rebuilds that earlier layout by creating the current
 * report, taking back this version's changes and writing it as a form layout. RenewShippedLayout
 * writes the current layout only when the file matches that rebuild byte for byte. A file the user
 * changed, or a report this version left alone, is not touched.
 */
#include "printing/shippedlayouts.h"

#include "core/files/filehelpers.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/reportreader.h"
#include "printing/formtypes.h"
#include "printing/layoutfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The VAT sum line before it named each rate.
constexpr QStringView kVatCaption = u"zzgl. @MWSTSATZ MwSt";
constexpr QStringView kPreviousVatCaption = u"zzgl. gesetzl. Mwst";

void setEnabled(report::Report& rep, const QString& name, bool on) {
    if (report::Component* c = rep.find(name))
        c->enabled = on;
}

// The shipped credit note before it named the credited invoice and left off
// the payment term.
void previousCreditNote(report::Report& rep) {
    auto& components = rep.def().components;
    // The label goes entirely while the number field stays, disabled at its earlier place, so the
    // written layout holds the same components as the earlier one.
    components.removeIf([](const report::Component& c) { return c.name == u"L_RechnungNr"_s; });
    if (report::Component* nr = rep.find(u"R_RechnungNr"_s)) {
        nr->enabled = false;
        nr->left = 114;
        nr->top = 252;
        nr->width = 110;
    }
    for (const QString& name : {u"L_Zeitraum"_s, u"R_Zeitraumtext"_s, u"R_Zahlungsbed"_s})
        setEnabled(rep, name, true);
}

// This version's changes of the designed report taken back; false when it
// changed nothing in it.
bool takeBackChanges(report::Report& rep) {
    bool changed = false;
    // Only a caption still equal to the current text is taken back.
    if (report::Component* vat = rep.find(u"L_SummeMwst"_s); vat && vat->caption == kVatCaption) {
        vat->caption = kPreviousVatCaption.toString();
        changed = true;
    }
    if (rep.def().className == u"TQR_Gutschrift1"_s) {
        previousCreditNote(rep);
        changed = true;
    }
    // False makes PreviousShippedLayout return empty, so RenewShippedLayout leaves the file as it
    // is.
    return changed;
}

// The shipped form the file name names ("ORM10001.QFD"); nullptr for a user
// form of its own or a name of no form.
const FormTypeInfo* shippedFormOf(const QString& path) {
    // Matches the file name only, in any directory and any case, with exactly five digits:
    // "orm10001.qfd" matches, "ORM1001.QFD" does not.
    static const QRegularExpression name(u"^ORM(\\d{5})\\.QFD$"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return nullptr;
    const int id = m.captured(1).toInt();
    const FormTypeInfo* type = FindFormType(FormTypeOfId(id));
    // A number that is not its type's default form id belongs to a user's own form, for example
    // ORM10002.QFD when the type's default is 10001.
    if (!type || type->reportClass.isEmpty() || DefaultFormIdOfType(type->type) != id)
        return nullptr;
    return type;
}

} // namespace

QByteArray PreviousShippedLayout(const QString& reportClass, const QString& title) {
    if (!report::hasReportDefinition(reportClass))
        return {};
    const auto rep = report::Report::create(reportClass);
    if (!takeBackChanges(*rep))
        return {};
    // Both this layout and the current one in RenewShippedLayout use default printer options, so
    // they differ only by the changes taken back.
    return WriteFormLayout(*rep, title, PrinterOptionValues{});
}

bool RenewShippedLayout(const QString& path) {
    const FormTypeInfo* type = path.isEmpty() ? nullptr : shippedFormOf(path);
    if (!type)
        return false;
    const QString title = type->catalogueName.toString();
    const QByteArray previous = PreviousShippedLayout(type->reportClass.toString(), title);
    if (previous.isEmpty())
        return false;
    QFile file(path);
    // The size is checked first so a file of another length is never read; an unreadable or
    // different file returns false unchanged.
    if (!file.open(QIODevice::ReadOnly) || file.size() != previous.size() ||
        file.readAll() != previous)
        return false;
    file.close();
    const auto current = report::Report::create(type->reportClass.toString());
    // A failed write throws instead of returning false, because false only means there was nothing
    // to renew.
    if (WriteDataFile(path, WriteFormLayout(*current, title, PrinterOptionValues{})) !=
        DataFileWrite::Written)
        throw DbError(u"Die Formulardatei "_s + path + u" kann nicht geschrieben werden."_s);
    return true;
}
