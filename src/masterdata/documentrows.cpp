/*
 * Edits rows of the customer and object document tables of kinds file, folder and explore. It can
 * fill a row from a document group, read a row's folder, move rows from one folder to another and
 * copy a row to an owner of the other kind. A folder correction runs in one transaction over the
 * current row and, optionally, every row in the same folder; any error other than Abort refreshes
 * the table and reports which row failed. A transfer finds the receiving owner by its number, asks
 * before repeating a row that owner already has, and appends a copy with a new OD_ID.
 */
#include "masterdata/documentrows.h"

#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/messages/messages.h"
#include "masterdata/documenttargets.h"
#include "masterdata/objektadresse.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

const QString kDb = u"LumoDB"_s;

// The fields a transfer copies besides the owner key and the date.
const char* const kCopiedFields[] = {"OD_Gruppe",   "OD_GrID",   "OD_Kurztext", "OD_Path",
                                     "OD_Filename", "OD_Mask",   "OD_Suffix",   "OD_Prefix",
                                     "OD_Type",     "OD_Comment"};

// Where a folder correction reads and writes the folder.
struct FolderField {
    QString compared;         // the field holding the folder
    bool folderInPath = true; // files: the path; folders: the file name, path emptied
};

// For files the folder is stored in OD_Path with a final separator. For folder rows it goes into
// OD_Filename, and OD_Path is cleared. Each row is posted at once, inside the caller's
// transaction.
void moveRow(table::Table& docs, const FolderField& kind, const QString& newFolder) {
    EnsureEditOrInsert(docs);
    if (kind.folderInPath) {
        docs[u"OD_Path"_s] = WithFinalSeparator(newFolder);
    } else {
        docs[u"OD_Path"_s] = QString();
        docs[u"OD_Filename"_s] = newFolder;
    }
    docs.post();
}

// The name used in the error message: the short text, or the file name when the short text is
// empty.
QString rowName(table::Table& docs) {
    const QString text = FieldText(docs, u"OD_Kurztext"_s);
    return text.isEmpty() ? FieldText(docs, u"OD_Filename"_s) : text;
}

// The current row is always moved, whatever its folder. With allRows, every row whose compared
// field equals oldFolder follows, after the final separator is removed from both. The comparison
// is exact and case-sensitive: "C:\Docs\" matches a row holding "C:\Docs", while "C:\Docs\A" and
// "c:\docs" do not. Rows with an empty field never match.
void correctFolders(table::Table& docs, const FolderField& kind, const QString& oldFolder,
                    const QString& newFolder, bool allRows) {
    const QString old = WithoutFinalSeparator(oldFolder);
    // Remembered so the cursor can return here, since the loop walks the whole table.
    const table::Bookmark current = docs.bookmark();
    table::Transaction transaction(*docs.database());
    // Holds the row being written, for the error text; it starts with the current row.
    QString failedRow = rowName(docs);
    try {
        CancelEditOnError(docs, [&] { moveRow(docs, kind, newFolder); });
        if (allRows) {
            // Marked first: a changed row may move in the view's order.
            QList<table::Bookmark> rows;
            for (docs.first(); !docs.eof(); docs.next()) {
                const QString folder = WithoutFinalSeparator(FieldText(docs, kind.compared));
                if (!folder.isEmpty() && folder == old)
                    rows.append(docs.bookmark());
            }
            for (const table::Bookmark& row : rows) {
                docs.gotoBookmark(row);
                failedRow = rowName(docs);
                CancelEditOnError(docs, [&] { moveRow(docs, kind, newFolder); });
            }
        }
        transaction.commit();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Nothing of the correction stays: the rows are read again as stored.
        // A DbError's text is the user's message.
        const QString reason = QString::fromUtf8(e.what());
        // The refresh rereads the rows as stored. The former row is sought again only if its
        // bookmark is still valid.
        docs.refresh();
        if (docs.bookmarkValid(current))
            docs.gotoBookmark(current);
        throw DbError(u"Der Eintrag \"%1\" kann nicht geändert werden:\r%2\r\rEs wurde kein "
                      u"Eintrag geändert."_s.arg(failedRow, reason));
    }
    if (docs.bookmarkValid(current))
        docs.gotoBookmark(current);
}

// One direction of the transfer between customer and object documents.
struct DocTransfer {
    QString table;      // the receiving document table
    QString ownerField; // its owner key
    QString question;   // asked when the owner has the row already
    QString done;
    // The owner, found by its number.
    QString ownerTable, ownerNrField, ownerIdField;
    QString noOwner;      // shown for the number 0; empty: nothing chosen, silently
    QString unknownOwner; // shown when no owner has the number
};

// Returns false only when the receiving owner already has a row with the same path and file name
// and the user answers no. Otherwise it appends a row with the next OD_ID, the owner key and the
// copied fields. The source's date is copied, or today's date when the source has none. The
// filling and the post run inside CancelEditOnError.
bool copyRow(table::Table& from, const DocTransfer& to, int ownerId) {
    const QString path = FieldText(from, u"OD_Path"_s);
    const QString fileName = FieldText(from, u"OD_Filename"_s);
    auto target = OpenTempTable(kDb, to.table);
    if (target->locate({to.ownerField, u"OD_Path"_s, u"OD_Filename"_s},
                       {ownerId, path, fileName}) &&
        !AskYesNo(to.question))
        return false;
    // The ID is taken before append() so that it is ready when the new row's fields are set.
    const int id = GetNextId(*target, u"OD_ID"_s);
    target->append();
    CancelEditOnError(*target, [&] {
        (*target)[u"OD_ID"_s] = id;
        (*target)[to.ownerField] = ownerId;
        for (const char* name : kCopiedFields) {
            const QString field = QString::fromLatin1(name);
            (*target)[field] = from.value(field);
        }
        const QVariant date = from.value(u"OD_Date"_s);
        (*target)[u"OD_Date"_s] = date.isValid() ? date : QVariant(QDate::currentDate());
        target->post();
    });
    ShowInfo(to.done);
    return true;
}

// Number 0 means no owner. An error is shown only for a direction that has a noOwner text;
// otherwise false is returned silently. An unknown number shows unknownOwner. The found owner's
// internal ID, not its number, is what the document row stores.
bool transfer(table::Table& from, const DocTransfer& to, int ownerNr) {
    if (ownerNr == 0) {
        if (!to.noOwner.isEmpty())
            ShowError(to.noOwner);
        return false;
    }
    auto owners = OpenTempTable(kDb, to.ownerTable);
    if (!owners->locate({to.ownerNrField}, {ownerNr})) {
        ShowError(to.unknownOwner);
        return false;
    }
    return copyRow(from, to, FieldInt(*owners, to.ownerIdField));
}

} // namespace

// Group ID, type, mask, prefix and suffix always follow the group. The name and the path come from
// the group only when the row has none, so a row's own name or folder survives a change of group.
// The row is left in edit state without being posted.
void ApplyDvGroup(table::Table& docs, int groupId, const DvGroup& group) {
    EnsureEditOrInsert(docs);
    docs[u"OD_GrID"_s] = groupId;
    if (FieldText(docs, u"OD_Gruppe"_s).isEmpty())
        docs[u"OD_Gruppe"_s] = group.name;
    docs[u"OD_Type"_s] = group.kind;
    docs[u"OD_Mask"_s] = group.mask;
    docs[u"OD_Prefix"_s] = group.prefix;
    docs[u"OD_Suffix"_s] = group.suffix;
    if (FieldText(docs, u"OD_Path"_s).isEmpty())
        docs[u"OD_Path"_s] = group.defaultPath;
}

// For any other type this returns false after the message, and folder is left unchanged.
bool DocRowFolder(table::Table& docs, QString& folder) {
    switch (FieldInt(docs, u"OD_Type"_s)) {
    case DocFile:
        folder = FieldText(docs, u"OD_Path"_s);
        return true;
    case DocFolder:
    case DocExplore:
        folder = FieldText(docs, u"OD_Filename"_s);
        return true;
    default:
        ShowError(u"Diese Funktion benötigt keine Pfadangabe!"_s);
        return false;
    }
}

// File rows are matched and moved by OD_Path.
void CorrectDocPaths(table::Table& docs, const QString& oldFolder, const QString& newFolder,
                     bool allRows) {
    correctFolders(docs, {u"OD_Path"_s, true}, oldFolder, newFolder, allRows);
}

// Folder and explore rows keep their folder in OD_Filename, so they are matched there and OD_Path
// is emptied.
void CorrectDocFolders(table::Table& docs, const QString& oldFolder, const QString& newFolder,
                       bool allRows) {
    correctFolders(docs, {u"OD_Filename"_s, false}, oldFolder, newFolder, allRows);
}

// There is no noOwner text here, so object number 0 ends silently with false.
bool TransferKdDocToObjekt(table::Table& kdDocs, int objektNr) {
    return transfer(kdDocs,
                    {.table = u"ObjDV.db"_s,
                     .ownerField = u"OD_ObjID"_s,
                     .question = u"Der Satz ist bereits beim Objekt eingetragen!\rMöchten Sie den "
                                 u"Satz trotzdem an das Objekt übergeben?"_s,
                     .done = u"Der Satz wurde an die Objektverwaltung übergeben."_s,
                     .ownerTable = u"Objekte.DB"_s,
                     .ownerNrField = u"O_Nr"_s,
                     .ownerIdField = u"O_ID"_s,
                     .unknownOwner = u"Unbekanntes Objekt!"_s},
                    objektNr);
}

// Customer number 0 shows ObjektOhneKundeText before returning false.
bool TransferObjDocToKunde(table::Table& objDocs, int kundeNr) {
    return transfer(objDocs,
                    {.table = u"KundDV.DB"_s,
                     .ownerField = u"OD_KundID"_s,
                     .question = u"Der Satz ist bereits beim Kunden eingetragen!\rMöchten Sie den "
                                 u"Satz trotzdem an den Kunden übergeben?"_s,
                     .done = u"Der Satz wurde an die Kundenverwaltung übergeben."_s,
                     .ownerTable = u"Kunden.DB"_s,
                     .ownerNrField = u"K_Nr"_s,
                     .ownerIdField = u"K_ID"_s,
                     .noOwner = ObjektOhneKundeText(),
                     .unknownOwner = u"Unbekannter Kunde!"_s},
                    kundeNr);
}
