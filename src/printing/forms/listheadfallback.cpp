/*
 * Points enabled rich-text controls that print the company's list heading at the firm-name field
 * when that heading holds no visible text. Only the first record of the company table is
 * consulted, and the check runs once per call.
 */
#include "printing/forms/listheadfallback.h"

#include "core/data/dbhelpers.h"
#include "platform/report/report.h"
#include "platform/richtext/rtf.h"
#include "platform/table/table.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

const QString kHeadField = u"F_REListenKopf"_s;

bool readsCompany(report::Report& rep, const QString& dataset) {
    // The first dataset with a matching name decides; a dataset that is not defined gives false.
    for (const report::DatasetDef& d : rep.def().datasets)
        if (d.name.compare(dataset, Qt::CaseInsensitive) == 0)
            return d.table.compare(u"Firmen.DB"_s, Qt::CaseInsensitive) == 0;
    return false;
}

} // namespace

void NameFirmWhereListHeadIsEmpty(report::Report& rep) {
    QList<report::Component*> heads;
    for (report::Component& c : rep.def().components)
        if (c.cls == report::ComponentClass::DBRichText && c.enabled &&
            c.field.compare(kHeadField, Qt::CaseInsensitive) == 0 && readsCompany(rep, c.dataset))
            heads.append(&c);
    if (heads.isEmpty())
        return;
    auto company = OpenTempTable(u"LumoDB"_s, u"Firmen.DB"_s);
    if (company->isEmpty())
        return;
    company->first();
    // The memo holds RTF or plain text as the engine prints it.
    const QByteArray stored = FieldText(*company, kHeadField).toLatin1();
    // A memo that is only blanks once its RTF is stripped counts as empty, and then the controls
    // are switched.
    if (!richtext::plainTextOfRtf(stored).trimmed().isEmpty())
        return;
    for (report::Component* head : std::as_const(heads))
        head->field = u"F_Name1"_s;
}
