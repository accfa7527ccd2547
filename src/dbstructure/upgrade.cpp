/*
 * Upgrades a client's data and archive databases to the current structure by building fresh
 * databases and copying the old rows into them. UpdateDatabaseStructure empties the new
 * directories and their "_Sav" twins, copies each source tree into its twin, and opens both as
 * work databases. buildDatabase then creates each table of the creation order and fills it by its
 * row rule, through CopyTableData or default rows. Copy problems are gathered along the way and
 * reported once at the end, which makes the run fail. HasCurrentStructure compares stored tables
 * with the built-in definitions, and InstallDatabaseUpgrader hands both functions to
 * SetDatabaseUpgrader and SetCurrentStructureCheck.
 */
#include "dbstructure/upgrade.h"

#include "core/files/filehelpers.h"
#include "core/files/programdirs.h"
#include "core/messages/messagelist.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/settings/programsettings.h"
#include "core/startup.h"
#include "dbstructure/costtyperubrics.h"
#include "dbstructure/fillin.h"
#include "dbstructure/tablecreator.h"
#include "dbstructure/tableschemas.h"
#include "platform/errors.h"
#include "platform/table/copyrows.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <memory>

using namespace Qt::StringLiterals;

namespace dbstructure {
namespace {

// Screen size used to centre the message list; SetUpgradeScreenSize replaces the 1024x768 default.
QSize g_screenSize(1024, 768);

const QString kReportForms = u"QrFrmDef.DB"_s;

// Strips trailing slashes and backslashes but keeps at least one character, so "D:/data//" becomes
// "D:/data" and "/" stays "/". The "_Sav" suffix then attaches to the directory name itself.
QString withoutTrailingSeparator(QString dir) {
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    return dir;
}

[[noreturn]] void cannotCreate(const QString& dir) {
    throw DbError(u"Verzeichnis "_s + dir + u"\r"_s + u"kann nicht erstellt werden"_s);
}

// A work directory starts empty: a table left by an earlier, failed run would
// otherwise be taken as already upgraded.
void prepareEmptyDirectory(const QString& dir) {
    if (QFileInfo::exists(dir) && !DeleteDirectoryTree(dir))
        throw DbError(u"Verzeichnis "_s + dir + u"\r"_s + u"kann nicht geleert werden"_s);
    if (!EnsureDirectory(dir))
        cannotCreate(dir);
}

// The "_Sav" copy that rows are read from: the source directory as it is.
void copySourceTree(const QString& sourceDir, const QString& savDir) {
    if (!QFileInfo(sourceDir).isDir())
        return; // a new client: nothing to carry over
    if (!CopyDirectoryTree(sourceDir, savDir))
        throw DbError(u"Verzeichnis "_s + sourceDir + u"\r"_s + u"kann nicht kopiert werden"_s);
}

std::shared_ptr<table::Database> openWorkDatabase(const QString& dir) {
    table::Database::Options options;
    options.syncToDisk = false; // scratch until the caller moves it into place
    return table::Database::open(dir, options);
}

// Compares resolved paths; a path that does not exist resolves to empty and so never matches.
bool sameDirectory(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// A client without its own print-form table takes the template client's, so
// that a new client starts with the template's own forms as well.
void addTemplateReportForms(table::Database& sav, const QString& sourceDataDir) {
    // Nothing is added when the copy already has its own form table, when no template directory is
    // set, when the template is the client being upgraded, or when the template holds no database
    // file.
    if (sav.exists(kReportForms))
        return;
    const QString templateDir = GetMandantDataDir(0);
    if (templateDir.isEmpty() || sameDirectory(templateDir, sourceDataDir) ||
        !QFileInfo::exists(table::Database::fileIn(templateDir)))
        return;
    table::Database::Options options;
    options.create = false;
    auto templateDb = table::Database::open(templateDir, options);
    if (templateDb->exists(kReportForms))
        templateDb->copyTable(kReportForms, sav);
}

class MessageListScope {
public:
    // The position is worked out from the screen size: at 1024x768 the list opens at x 312, y 484.
    // The title shows a version value of 523 as "5.23".
    MessageListScope() {
        MessageListEnabled = true;
        const QSize screen = g_screenSize;
        OpenMessageList(u"Automatisches Update auf Datenbank-Version "_s +
                            QString::number(CurrentDbVersion / 100.0, 'f', 2),
                        u"Anpassung der Datenbanken:"_s, (screen.width() - 400) / 2,
                        (screen.height() + 200) / 2);
        SetMessageListWidth(400);
        SetMessageListHeight(200);
    }
    // Clears the flag also when the upgrade leaves by an exception.
    ~MessageListScope() {
        CloseMessageList();
        MessageListEnabled = false;
    }
    MessageListScope(const MessageListScope&) = delete;
    MessageListScope& operator=(const MessageListScope&) = delete;
};

// One database (client or archive) of the upgrade: creators in creation
// order, then the rows.
void buildDatabase(table::Database& source, table::Database& dest, Database which,
                   QList<CopyProblem>& problems) {
    const TableSchemas& schemas = TableSchemas::builtIn();
    // When the stored version is below the current one, CreateTable is asked to force every table;
    // otherwise only steps marked Always are forced.
    const bool belowCurrent = DbVersion < CurrentDbVersion;
    QSet<QString> defined;
    for (const CreationStep& step : schemas.creationOrder(which)) {
        // The key is recorded before creation, so a defined table that CreateTable declines is not
        // carried over unchanged below either.
        defined.insert(TableLookupKey(step.table));
        const bool force = belowCurrent || step.force == ForceRule::Always;
        // A false result skips that table's row rule.
        if (!CreateTable(dest, step.table, force, schemas))
            continue;
        const TableSchema& schema = schemas.get(step.table);
        switch (step.rows) {
        case RowsRule::Copy:
            CopyTableData(source, dest, schema.def.name, nullptr, problems);
            break;
        case RowsRule::CopyWithFillIn:
            CopyTableData(source, dest, schema.def.name, &schema, problems);
            break;
        case RowsRule::CopyElseDefaults:
            // Default rows are written only when the old table gave no rows, which includes a
            // missing table or a failed copy.
            if (CopyTableData(source, dest, schema.def.name, nullptr, problems) == 0)
                FillDefaults(dest, schema.def.name, schemas);
            break;
        case RowsRule::Defaults:
            FillDefaults(dest, schema.def.name, schemas);
            break;
        // The default forms come first; MergeUserReportForms then adds the old file's unprotected
        // forms whose IDs are still free.
        case RowsRule::DefaultsThenUserForms:
            FillDefaults(dest, schema.def.name, schemas);
            MergeUserReportForms(source, dest, schema.def.name);
            break;
        }
    }
    // The whole database file replaces the old one: tables that the current
    // structure does not define (the postal codes, among others) come along
    // unchanged.
    for (const QString& name : source.tableNames()) {
        if (defined.contains(TableLookupKey(name)) || dest.exists(name))
            continue;
        // A table that fails to copy is recorded as a problem without a field, and the remaining
        // tables go on.
        try {
            source.copyTable(name, dest);
        } catch (const DbError& e) {
            problems.append({name, QString(), e.message()});
        }
    }
    // Keys the old file ever gave stay given in the new one, also in the
    // tables filled with their default rows.
    dest.takeKeyMarksOf(source);
}

// Each table or field appears once however often it failed. The lines are joined with carriage
// returns between a heading and a closing note.
QString problemReport(const QList<CopyProblem>& problems) {
    QStringList lines;
    for (const CopyProblem& p : problems) {
        const QString line = p.field.isEmpty()
                                 ? QString(u"Fehler in Datenbank "_s + p.table)
                                 : QString(u"Feld-Fehler "_s + p.table + u'[' + p.field + u']');
        if (!lines.contains(line))
            lines.append(line);
    }
    return u"Die Datenbanken konnten nicht vollständig übernommen werden:\r"_s + lines.join(u'\r') +
           u"\rDie bisherigen Datenbanken bleiben unverändert."_s;
}

// Returns old-to-new pairs only for destination fields fed by a differently named source field; a
// field found under its own name, in any case, adds nothing.
QHash<QString, QString> applicableRenames(const table::TableDef& from, const table::TableDef& to) {
    QStringList sourceFields;
    for (const auto& f : from.fields)
        sourceFields.append(f.name);
    QHash<QString, QString> renames; // old name -> new name, as the row copy takes them
    for (const auto& f : to.fields) {
        const QString feeding = FindRenamedSourceField(f.name, sourceFields);
        if (!feeding.isEmpty() && feeding.compare(f.name, Qt::CaseInsensitive) != 0)
            renames.insert(feeding, f.name);
    }
    return renames;
}

} // namespace

// Pairs of current name and former name, read in list order by FindRenamedSourceField.
const QList<std::pair<QString, QString>>& FieldRenameMap() {
    static const QList<std::pair<QString, QString>> map = {
        {u"O_DatumNextRechnung2"_s, u"O_SchneeEisVon"_s},
        {u"O_DatumNextRechnung3"_s, u"O_SchneeEisBis"_s},
        {u"O_DatumLetzteRech2"_s, u"O_DatumRg1"_s},
        {u"O_DatumLetzteRech3"_s, u"O_DatumRg2"_s},
        {u"O_Zahlintervall2"_s, u"O_MuellRest2"_s},
        {u"O_Zahlintervall3"_s, u"O_MuellRest3"_s},
        {u"O_RgZahlbed1"_s, u"O_MuellBio1"_s},
        {u"O_RgZahlbed2"_s, u"O_MuellBio2"_s},
        {u"O_RgZahlbed3"_s, u"O_MuellBio3"_s},
        {u"T_ObjName"_s, u"T_ObjektName"_s},
    };
    return map;
}

// A source field with the same name, in any case, wins, and only then is the rename map consulted.
// For example, destination "O_SchneeEisVon" with no such source field but "o_datumnextrechnung2"
// present returns "o_datumnextrechnung2", spelt as in the source.
QString FindRenamedSourceField(const QString& destFieldName, const QStringList& sourceFields) {
    auto find = [&](const QString& name) -> QString {
        for (const QString& f : sourceFields)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        return {};
    };
    if (QString same = find(destFieldName); !same.isEmpty())
        return same;
    for (const auto& [newName, oldName] : FieldRenameMap())
        if (newName.compare(destFieldName, Qt::CaseInsensitive) == 0)
            return find(oldName); // the first matching pair decides
    return {};
}

int CopyTableData(table::Database& source, table::Database& dest, const QString& tableName,
                  const TableSchema* fillIns, QList<CopyProblem>& problems) {
    if (!source.exists(tableName))
        return 0;
    try {
        const table::TableDef from = source.tableDef(tableName);
        const table::TableDef to = dest.tableDef(tableName);
        table::CopyOptions options;
        options.renames = applicableRenames(from, to);
        // Fill-in values are taken only when a schema is given, and the renames are handed to
        // FillInFields as well; an empty CopyFillIn tests false below.
        CopyFillIn fillIn = fillIns ? FillInFields(*fillIns, options.renames) : CopyFillIn();
        QSet<QString> autoIncrement;
        // Field names are kept in lower case to match the lowered names checked in the callback.
        for (const auto& f : to.fields)
            if (f.type == table::FieldType::AutoInc)
                autoIncrement.insert(f.name.toLower());
        // A callback is installed only when there is something to change. Auto-increment fields
        // are returned empty, and every other field goes through the fill-in or keeps the value
        // found.
        if (fillIn || !autoIncrement.isEmpty()) {
            options.fillIn = [fillIn, autoIncrement](const QString& field,
                                                     const table::SourceRow& row,
                                                     const QVariant& found) -> QVariant {
                if (autoIncrement.contains(field.toLower()))
                    return {}; // the engine numbers it
                return fillIn ? fillIn(field, row, found) : found;
            };
        }
        // The problem list is captured by reference; the copy that calls back runs entirely within
        // this function.
        const QString name = to.name;
        options.onError = [&problems, name](const QString& field, const QVariant&,
                                            const QString& message) {
            problems.append({name, field, message});
        };
        options.progress = [](int rows) {
            SetMessageListStatus(QStringLiteral("%1").arg(rows, 8));
        };
        // Problems reported through onError are detected by the list growing, which writes one log
        // line for the table.
        const qsizetype before = problems.size();
        const int rows = table::copyRows(source, tableName, dest, tableName, options).rows;
        if (problems.size() > before)
            WriteLog(u"DBMM: Fehler Copydata, "_s + tableName);
        return rows;
    } catch (const DbError& e) {
        // The copy of this table ran in one transaction: none of its rows stay.
        problems.append({tableName, QString(), e.message()});
        WriteLog(u"DBMM: Fehler Copydata, "_s + tableName);
        return 0;
    }
}

int MergeUserReportForms(table::Database& source, table::Database& dest, const QString& tableName) {
    if (!source.exists(tableName))
        return 0;
    // Wraps the caller's databases in non-owning shared pointers that alias an empty owner, so the
    // Table objects never delete them; both databases must outlive from and to.
    auto borrow = [](table::Database& db) {
        return std::shared_ptr<table::Database>(std::shared_ptr<void>(), &db);
    };
    table::Table from(borrow(source), tableName);
    table::Table to(borrow(dest), tableName);
    from.open();
    to.open();
    int added = 0;
    // All appended forms go into one transaction, committed only after the loop has finished.
    table::Transaction tx(dest);
    // An older table may lack a field: it reads as null.
    auto read = [&from](const QString& field) {
        table::Field* f = from.findField(field);
        return f ? f->value() : QVariant();
    };
    for (from.first(); !from.eof(); from.next()) {
        if (read(u"Q_Protect"_s).toBool())
            continue; // the system forms of the old version: the current ones are there
        const QVariant id = read(u"QF_ID"_s);
        // Rows without an ID, or whose ID the new table already holds, are skipped.
        if (!id.isValid() || to.locate({u"QF_ID"_s}, {id}))
            continue;
        to.append();
        to[u"QF_ID"_s] = id;
        // The form type is the ID rounded down to hundreds: ID 81234 gives type 81200.
        to[u"Q_FormType"_s] = QVariant(id.toInt() / 100 * 100);
        to[u"Q_SelectGroup"_s] = QVariant(0);
        to[u"Q_Filename"_s] = read(u"Q_Filename"_s);
        to[u"Q_Protect"_s] = false;
        to[u"Q_Comment"_s] = read(u"Q_Comment"_s);
        to.post();
        ++added;
    }
    tx.commit();
    return added;
}

int AddInvoiceListsForm(table::Database& db) {
    // A non-owning pointer as in MergeUserReportForms, so db must outlive forms.
    table::Table forms(std::shared_ptr<table::Database>(std::shared_ptr<void>(), &db),
                       kReportForms);
    forms.open();
    int added = 0;
    // The row is added only when no form with this ID exists, so a repeated call returns 0.
    if (!forms.locate({u"QF_ID"_s}, {81000})) {
        forms.append();
        forms[u"QF_ID"_s] = 81000;
        forms[u"Q_FormType"_s] = 81000;
        forms[u"Q_SelectGroup"_s] = QVariant(0);
        forms[u"Q_Protect"_s] = true;
        forms[u"Q_Filename"_s] = QString();
        forms[u"Q_Comment"_s] = u"Faktura-Listen"_s;
        forms.post();
        added = 1;
    }
    forms.close();
    return added;
}

int AddInvoiceListsForm() {
    return AddInvoiceListsForm(*table::aliases::database(u"LumoDB"_s));
}

// Picks singular or plural: 1 gives "1 Druckformular eingebunden.", 3 gives "3 Druckformulare
// eingebunden.".
QString AddedPrintFormsText(int added) {
    if (added == 0)
        return u"0 Druckformulare eingebunden: alle Druckformulare sind bereits vorhanden."_s;
    return added == 1 ? u"1 Druckformular eingebunden."_s
                      : u"%1 Druckformulare eingebunden."_s.arg(added);
}

bool UpdateDatabaseStructure(const QString& sourceDataDir, const QString& newDataDirGiven,
                             const QString& sourceArchiveDir, const QString& newArchiveDirGiven) {
    const QString newDataDir = withoutTrailingSeparator(newDataDirGiven);
    const QString newArchiveDir = withoutTrailingSeparator(newArchiveDirGiven);
    const QString dataSav = newDataDir + u"_Sav"_s;
    const QString archiveSav = newArchiveDir + u"_Sav"_s;

    // The twins are emptied before the copy, and each source tree is copied whole before any
    // database is opened.
    prepareEmptyDirectory(newDataDir);
    prepareEmptyDirectory(dataSav);
    copySourceTree(sourceDataDir, dataSav);
    prepareEmptyDirectory(newArchiveDir);
    prepareEmptyDirectory(archiveSav);
    copySourceTree(sourceArchiveDir, archiveSav);

    QList<CopyProblem> problems;
    bool result = true;
    {
        // The message list is open only within this block; it closes before the twins are deleted
        // and the problems are shown.
        MessageListScope messageList;
        std::shared_ptr<table::Database> dest, source;
        try {
            dest = openWorkDatabase(newDataDir);
            source = openWorkDatabase(dataSav);
        } catch (const DbError&) {
            ShowError(u"Datenbank-Alias kann nicht erstellt werden!"_s);
            // Returning here skips the deletion of the "_Sav" copies below.
            return false;
        }
        addTemplateReportForms(*source, sourceDataDir);
        buildDatabase(*source, *dest, Database::Client, problems);
        // Cost types are moved into rubrics in the new client database, after its rows are in.
        MoveCostTypesIntoRubrics(dest);

        // The archive: both connections re-pointed, each tried even when the
        // other failed.
        dest.reset();
        source.reset();
        try {
            dest = openWorkDatabase(newArchiveDir);
        } catch (const DbError&) {
            ShowError(u"Datenbank-Alias kann nicht erstellt werden!"_s);
            result = false;
        }
        try {
            source = openWorkDatabase(archiveSav);
        } catch (const DbError&) {
            ShowError(u"Datenbank-Alias kann nicht erstellt werden!"_s);
            result = false;
        }
        // A failed archive open skips the archive copy, but the cleanup below still runs and false
        // is returned.
        if (result)
            buildDatabase(*source, *dest, Database::Archive, problems);
    }

    // The twins are deleted whatever the outcome; the source directories were only read through
    // their copies.
    DeleteDirectoryTree(dataSav);
    DeleteDirectoryTree(archiveSav);
    MarkTempDirsForDeletion();
    // Any gathered problem fails the run with one report, even when every open succeeded.
    if (!problems.isEmpty()) {
        ShowError(problemReport(problems));
        return false;
    }
    return result;
}

void SetUpgradeScreenSize(const QSize& size) {
    g_screenSize = size;
}

bool HasCurrentStructure(const QString& dataDir, const QString& archiveDir) {
    const TableSchemas& schemas = TableSchemas::builtIn();
    // A directory counts as current only when its database file exists and each table of the
    // creation order is present. Each must have the same field count and, position by position,
    // the same field names (in any case) and types; extra tables are allowed.
    auto holdsCurrentTables = [&](const QString& dir, Database which) {
        if (!QFileInfo::exists(table::Database::fileIn(dir)))
            return false;
        table::Database::Options options;
        options.create = false;
        auto db = table::Database::open(dir, options);
        for (const CreationStep& step : schemas.creationOrder(which)) {
            const table::TableDef& wanted = schemas.get(step.table).def;
            if (!db->exists(wanted.name))
                return false;
            const table::TableDef stored = db->tableDef(wanted.name);
            if (stored.fields.size() != wanted.fields.size())
                return false;
            for (qsizetype i = 0; i < wanted.fields.size(); ++i) {
                if (stored.fields[i].name.compare(wanted.fields[i].name, Qt::CaseInsensitive) !=
                        0 ||
                    stored.fields[i].type != wanted.fields[i].type)
                    return false;
            }
        }
        return true;
    };
    // A DbError while opening or reading either database counts as not current, and the archive is
    // checked only when the client passes.
    try {
        return holdsCurrentTables(dataDir, Database::Client) &&
               holdsCurrentTables(archiveDir, Database::Archive);
    } catch (const DbError&) {
        return false;
    }
}

void InstallDatabaseUpgrader() {
    SetDatabaseUpgrader(&UpdateDatabaseStructure);
    SetCurrentStructureCheck(&HasCurrentStructure);
}

} // namespace dbstructure
