/*
 * Two helpers for document groups: one duplicates the current group row, the other chooses the
 * directory a folder dialog starts in.
 */
#include "masterdata/dvgroups.h"

#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/files/programdirs.h"
#include "masterdata/documenttargets.h"
#include "platform/table/table.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

// Pending edits are posted first, so the group is read as stored by its DG_ID. An empty table or
// an unknown ID does nothing. The copy gets the same fields, is posted, and leaves the cursor on
// the new row.
void CopyDvGroup(table::Table& groups) {
    if (groups.isEditing())
        groups.post();
    if (groups.isEmpty())
        return;
    DvGroup group;
    if (!GetDvGroup(FieldInt(groups, u"DG_ID"_s), group))
        return;
    groups.append();
    CancelEditOnError(groups, [&] {
        groups[u"DG_Name"_s] = group.name;
        groups[u"DG_Type"_s] = group.kind;
        groups[u"DG_Mask"_s] = group.mask;
        groups[u"DG_Prefix"_s] = group.prefix;
        groups[u"DG_Suffix"_s] = group.suffix;
        groups[u"DG_Defpath"_s] = group.defaultPath;
        groups.post();
    });
}

// Returns the stored path when it names an existing directory, otherwise the program directory;
// both come without a final separator.
QString DvGroupStartDirectory(const QString& storedPath) {
    const QString stored = WithoutFinalSeparator(storedPath);
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return WithoutFinalSeparator(ProgramDir);
}
