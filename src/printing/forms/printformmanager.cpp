/*
 * Manages print forms held in one table and their layout files in QrfdDir. Two cursors on that
 * table keep protected system forms apart from user forms. The user cursor follows the current
 * system form's type and fills new records itself. The free functions copy, delete, head-copy and
 * import user forms and their files, and show errors to the user as they go. File names are
 * matched without regard to case, so that a form does not end up with two files.
 */
#include "printing/forms/printformmanager.h"

#include "core/data/dbhelpers.h"
#include "core/data/worktables/layoutfiles.h"
#include "core/data/worktables/printforms.h"
#include "core/files/filehelpers.h"
#include "core/files/filelookup.h"
#include "core/files/programdirs.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kLayoutMask = u"ORM?????.QFD"_s;

// The target of a copy into the layout directory: the file of that name
// under any case, else the name as given.
QString layoutTarget(const QString& name) {
    // Overwriting a file found under another case keeps one file per name instead of adding a
    // second spelling.
    const QString found = FindFileIgnoringCase(QrfdDir, name);
    return found.isEmpty() ? QrfdDir + name : found;
}

const QString kForms = u"QrFrmDef.DB"_s;

void fillNewUserForm(table::Table& user, table::Table& system) {
    // The new record takes the form type of the system form currently selected on the master
    // cursor.
    const int type = FieldInt(system, u"Q_FormType"_s);
    const int id = NewUserFormId(type);
    if (id == 0) {
        ShowError(u"Ungültiger Formular-Typ"_s);
        // Abort follows the message, so none of the fields below are set without a valid id.
        throw Abort{};
    }
    user[u"QF_ID"_s] = id;
    user[u"Q_FormType"_s] = type;
    user[u"Q_Protect"_s] = false;
    user[u"Q_Filename"_s] = LayoutFileName(id);
    user[u"Q_Comment"_s] = QString();
}

bool sameDirectory(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    // Canonical paths resolve links and relative parts. An empty one, as for a directory that does
    // not exist, never counts as the same.
    return !ca.isEmpty() && ca == cb;
}

} // namespace

int NewUserFormId(int formType) {
    // Ids follow the type: for type 11000 the search runs from 11001 to 11099 and takes the first
    // id with neither a record nor a file. 0 means all 99 are taken.
    for (int id = formType + 1; id <= formType + 99; ++id) {
        if (!PrintFormExists(id) && FindFileIgnoringCase(QrfdDir, LayoutFileName(id)).isEmpty())
            return id;
    }
    return 0;
}

bool IsHeadCopyAllowed(int formType) {
    switch (formType) {
    case 11000:
    case 12000:
    case 13000:
    case 14000:
    case 40000:
    case 57000:
    case 76000:
        return true;
    default:
        return false;
    }
}

bool CopyLayoutFile(const QString& sourcePath, int targetFormId) {
    const QString source = ExistingLayoutFile(sourcePath);
    if (source.isEmpty())
        return false;
    return CopyFileKeepDate(source, LayoutFilePath(targetFormId));
}

bool DeleteLayoutFile(const QString& fileName) {
    const QString found = FindFileIgnoringCase(QrfdDir, fileName);
    // A file that does not exist counts as deleted.
    return found.isEmpty() || DeleteFileForced(found);
}

int ImportLayoutDirectory(const QString& dir) {
    const QStringList names =
        QDir(dir).entryList({kLayoutMask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (sameDirectory(dir, QrfdDir))
        return int(names.size());
    int copied = 0;
    for (const QString& name : names) {
        if (!CopyFileKeepDate(QDir(dir).filePath(name), layoutTarget(name))) {
            ShowError(u"Datei "_s + name + u"\rkann nicht kopiert werden"_s);
            // The first failed copy ends the import; files copied until then stay and are counted.
            break;
        }
        ++copied;
    }
    return copied;
}

PrintFormCursors::PrintFormCursors() = default;
PrintFormCursors::~PrintFormCursors() = default;
PrintFormCursors::PrintFormCursors(PrintFormCursors&&) noexcept = default;
PrintFormCursors& PrintFormCursors::operator=(PrintFormCursors&&) noexcept = default;

PrintFormCursors MakePrintFormCursors() {
    PrintFormCursors cursors;
    const std::shared_ptr<table::Database> db = table::aliases::database(u"LumoDB"_s);
    // Both cursors share one database and one table; the filters on Q_Protect keep their rows
    // apart.
    cursors.system = std::make_unique<table::Table>(db, kForms);
    table::Table& system = *cursors.system;
    system.setIndexName(u"I_Comment"_s);
    system.setFilter(u"Q_Protect='true'"_s);
    system.setFiltered(true);
    system.setReadOnly(true);
    cursors.user = std::make_unique<table::Table>(db, kForms);
    table::Table& user = *cursors.user;
    user.setIndexName(u"Q_I_Formtype"_s);
    user.setFilter(u"Q_Protect='false'"_s);
    user.setFiltered(true);
    // The master link keeps the user cursor on rows whose Q_FormType matches the current system
    // record.
    user.setMaster(&system, {u"Q_FormType"_s}, {u"Q_FormType"_s});
    // The handler holds the system table by reference. That stays valid when the cursors are
    // moved, since the table lives on the heap, but only while cursors.system exists.
    user.onNewRecord += [&system](table::Table& t) { fillNewUserForm(t, system); };
    return cursors;
}

QString UserFormLayoutPath(table::Table& user) {
    const QString name = FieldText(user, u"Q_Filename"_s).trimmed();
    // A blank file name falls back to the name derived from the record's id.
    return QrfdDir + (name.isEmpty() ? LayoutFileName(FieldInt(user, u"QF_ID"_s)) : name);
}

void CopyUserForm(table::Table& user) {
    if (user.isEmpty())
        return;
    // Source path and comment are read before append, which moves the cursor to a new record that
    // the onNewRecord handler fills with a fresh id and file name.
    const QString source = UserFormLayoutPath(user);
    const QString comment = FieldText(user, u"Q_Comment"_s);
    user.append();
    user[u"Q_Comment"_s] = comment;
    const int id = FieldInt(user, u"QF_ID"_s);
    // A form never designed has no file; the copy then opens as designed too.
    if (!ExistingLayoutFile(source).isEmpty() && !CopyLayoutFile(source, id))
        ShowError(u"Die Layoutdatei\r"_s + source + u"\rkonnte nicht nach "_s + LayoutFileName(id) +
                  u" kopiert werden."_s);
}

QString DeleteUserFormQuestion(int documents) {
    if (documents == 0)
        return u"Datensatz löschen?"_s;
    // CountedText gets the text with %1 for several documents and the one for a single document;
    // either way the delete question follows.
    return CountedText(documents,
                       u"Das Formular wird von %1 Belegen verwendet. Sie werden danach mit dem "
                       u"Standardformular ihrer Art gedruckt."_s,
                       u"Das Formular wird von 1 Beleg verwendet. Er wird danach mit dem "
                       u"Standardformular seiner Art gedruckt."_s) +
           u"\rDatensatz löschen?"_s;
}

bool DeleteUserForm(table::Table& user) {
    if (user.isEmpty())
        return false;
    const int documents = CountDocumentsUsingPrintForm(FieldInt(user, u"QF_ID"_s));
    if (!AskYesNo(DeleteUserFormQuestion(documents)))
        return false;
    // The path is taken before the record is deleted, because the cursor no longer shows that
    // record afterwards.
    const QString path = UserFormLayoutPath(user);
    user.deleteRecord();
    // A file that cannot be deleted is reported, but the record stays deleted and true is
    // returned.
    if (!DeleteLayoutFile(QFileInfo(path).fileName()))
        ShowError(u"Die Layoutdatei\r"_s + path + u"\rkonnte nicht gelöscht werden."_s);
    return true;
}

void HeadCopyUserForm(table::Table& user) {
    if (user.isEmpty())
        return;
    if (!IsHeadCopyAllowed(FieldInt(user, u"Q_FormType"_s))) {
        ShowError(u"Funktion ist für dieses Formular nicht erlaubt!"_s);
        return;
    }
    if (!AskYesNo(u"Aktuelles Formular an das erste Rechnungsformular (ORM10001.QFD) anpassen?"_s))
        return;
    // Copies the layout of form kHeadCopySourceId over the current form's file. A target existing
    // under another case is overwritten rather than doubled.
    const QString source = LayoutFilePath(kHeadCopySourceId);
    const QString target = UserFormLayoutPath(user);
    const QString existing = ExistingLayoutFile(target);
    if (!ExistingLayoutFile(source).isEmpty() &&
        CopyFileKeepDate(source, existing.isEmpty() ? target : existing))
        ShowInfo(u"Aktuelles Formular wurde an Rechnungslayout 1 angepasst"_s);
    else
        ShowError(u"Die Formularanpassung ist fehlgeschlagen.\rPrüfen Sie, ob "
                  u"Rechnungsformular 1 (ORM10001.QFD) existiert!"_s);
}

void ImportLayouts(const std::function<QString()>& chooseDirectory) {
    if (!AskYesNo(u"Vorhandene Formular-Layouts werden beim Import möglicherweise ersetzt!\r"
                  u"Möchten Sie den Import trotzdem durchführen?"_s))
        return;
    // With no chooser, or an empty choice, nothing is imported.
    const QString dir = chooseDirectory ? chooseDirectory() : QString();
    if (dir.isEmpty())
        return;
    const int count = ImportLayoutDirectory(dir);
    // The count is shown even when a copy failed part way, and ImportLayoutFiles runs afterwards
    // whatever the count.
    ShowInfo(CountedText(count, u"Es wurden %1 Layouts importiert!"_s,
                         u"Es wurde %1 Layout importiert!"_s));
    ImportLayoutFiles();
}
