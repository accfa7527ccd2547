/*
 * Finds the enabled controls of a report that print the company's list heading, letterhead or
 * sender lines from a dataset on Firmen.DB. It then reads the first company record and points the
 * heading controls at F_Name1 where their text would print empty. Only the controls' fields
 * change; the company record is only read.
 */
#include "printing/forms/firmheadfallback.h"

#include "core/data/dbhelpers.h"
#include "platform/report/report.h"
#include "platform/richtext/rtf.h"
#include "platform/table/table.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

const QString kListHead = u"F_REListenKopf"_s;
const QString kLetterhead = u"F_REBriefkopf"_s;
const QString kSenderLinePrefix = u"F_AbsenderZeile"_s;

// The first dataset whose name matches decides; a control on a dataset the report does not define
// does not count as reading the company.
bool readsCompany(report::Report& rep, const QString& dataset) {
    for (const report::DatasetDef& d : rep.def().datasets)
        if (d.name.compare(dataset, Qt::CaseInsensitive) == 0)
            return d.table.compare(u"Firmen.DB"_s, Qt::CaseInsensitive) == 0;
    return false;
}

// The printed controls of the paper that show a company text.
struct FirmTexts {
    QList<report::Component*> listHeads, letterheads;
    QStringList senderLines; // their fields
};

FirmTexts firmTextsOf(report::Report& rep) {
    FirmTexts texts;
    for (report::Component& c : rep.def().components) {
        if (!c.enabled || !readsCompany(rep, c.dataset))
            continue;
        if (c.cls == report::ComponentClass::DBRichText &&
            c.field.compare(kListHead, Qt::CaseInsensitive) == 0)
            texts.listHeads.append(&c);
        else if (c.cls == report::ComponentClass::DBRichText &&
                 c.field.compare(kLetterhead, Qt::CaseInsensitive) == 0)
            texts.letterheads.append(&c);
        else if (c.cls == report::ComponentClass::DBText &&
                 c.field.startsWith(kSenderLinePrefix, Qt::CaseInsensitive))
            texts.senderLines.append(c.field);
    }
    return texts;
}

// Whether the company record's text prints nothing: the memos hold RTF or
// plain text as the engine prints them.
bool blank(table::Table& company, const QString& field) {
    // The memo goes through Latin-1 to the RTF reader; text holding only whitespace counts as
    // blank.
    const QByteArray stored = FieldText(company, field).toLatin1();
    return richtext::plainTextOfRtf(stored).trimmed().isEmpty();
}

void printFirmName(const QList<report::Component*>& heads) {
    for (report::Component* head : heads)
        head->field = u"F_Name1"_s;
}

} // namespace

void NameFirmWhereHeadIsEmpty(report::Report& rep) {
    const FirmTexts texts = firmTextsOf(rep);
    if (texts.listHeads.isEmpty() && texts.letterheads.isEmpty())
        return;
    auto company = OpenTempTable(u"LumoDB"_s, u"Firmen.DB"_s);
    // Without any company record nothing is changed.
    if (company->isEmpty())
        return;
    company->first();
    // A list heading names the firm, itself or by the name in its place.
    if (!texts.listHeads.isEmpty()) {
        if (blank(*company, kListHead))
            printFirmName(texts.listHeads);
        return;
    }
    if (!blank(*company, kLetterhead))
        return;
    // One sender line with text is enough to keep the letterheads.
    for (const QString& senderLine : texts.senderLines)
        if (!blank(*company, senderLine))
            return;
    printFirmName(texts.letterheads);
}
