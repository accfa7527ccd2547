/*
 * Both lookups go through staffField, which opens a fresh read-only table on the LumoDB alias
 * under the data module's staff table name and looks up one field by P_Nr.
 */
#include "core/data/lookups/staffnames.h"

#include "core/data/datamodule.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QString>

namespace {

QString staffField(int staffNr, const QString& field) {
    table::Table staff(table::aliases::database(QStringLiteral("LumoDB")),
                       DataModule1().TabPersonal().tableName());
    staff.setReadOnly(true);
    staff.open();
    const QVariant value = staff.lookup({QStringLiteral("P_Nr")}, {staffNr}, field);
    // A missing row and a null field both give an empty string.
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

QString GetPersonalName(int staffNr) {
    return staffField(staffNr, QStringLiteral("P_Name1"));
}

QString PersonalMatchOfNr(int staffNr) {
    return staffField(staffNr, QStringLiteral("P_Match"));
}
