#include "datasafety/cutoffruns.h"

#include "core/files/filehelpers.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "datasafety/filesetreplacement.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/filelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kNotePrefix = u"LAUF-"_s;
const QString kNoteSuffix = u".DSF"_s;
// The table of a run's transaction that names the run it commits (an
// import, the marking after an export).
const QString kRunTable = u"_domvera_laeufe"_s;
// What a run made in transactions of its own (daily lists), per run.
const QString kCountTable = u"_domvera_laufzaehler"_s;

const QString kKind = u"art="_s;
const QString kProgram = u"programm="_s;
const QString kBegun = u"beginn="_s;
const QString kWhat = u"was="_s;
const QString kPlace = u"ort="_s;
const QString kToken = u"kennung="_s;
const QString kDatabase = u"datenbank="_s;
const QString kDone = u"fertig"_s;
// A restore's detail: the day a backup it brings back was written.
const QString kBackupDate = u"sicherungsdatum"_s;
const QString kDateFormat = u"dd.MM.yyyy"_s;

QString kindText(CutOffRunKind kind) {
    switch (kind) {
    case CutOffRunKind::Backup:
        return u"Datensicherung"_s;
    case CutOffRunKind::TransportExport:
        return u"Transport-Export"_s;
    case CutOffRunKind::Restore:
        return u"Ruecksicherung"_s;
    case CutOffRunKind::Import:
        return u"Datenimport"_s;
    case CutOffRunKind::Export:
        return u"Datenexport"_s;
    case CutOffRunKind::VaultUpload:
        return u"Tresor-Versand"_s;
    case CutOffRunKind::VaultDownload:
        return u"Tresor-Abruf"_s;
    case CutOffRunKind::DailyLists:
        return u"Tageslisten"_s;
    }
    return {};
}

QString cleanDir(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::shared_ptr<table::Database> openExisting(const QString& dir) {
    table::Database::Options options;
    options.create = false;
    return table::Database::open(dir, options);
}

// What a note holds, read back at the start.
struct Note {
    QString kind;
    QString program;
    QDateTime begun;
    QString what;
    QStringList places;
    QString token;
    QString database; // where the run recorded or counted itself
    bool done = false;
    RunDetails details;
};

Note readNote(const QString& file) {
    Note note;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return note;
    // Written in UTF-8; an older build's note may be in Windows-1252.
    for (const QString& line : DecodeImportText(in.readAll()).split(u'\n')) {
        if (line.startsWith(kKind))
            note.kind = line.mid(kKind.size());
        else if (line.startsWith(kProgram))
            note.program = line.mid(kProgram.size());
        else if (line.startsWith(kBegun))
            note.begun = QDateTime::fromString(line.mid(kBegun.size()), Qt::ISODate);
        else if (line.startsWith(kWhat))
            note.what = line.mid(kWhat.size());
        else if (line.startsWith(kPlace))
            note.places.append(line.mid(kPlace.size()));
        else if (line.startsWith(kToken))
            note.token = line.mid(kToken.size());
        else if (line.startsWith(kDatabase))
            note.database = line.mid(kDatabase.size());
        else if (line == kDone)
            note.done = true;
        else if (const qsizetype eq = line.indexOf(u'='); eq > 0)
            note.details.append({line.left(eq), line.mid(eq + 1)});
    }
    return note;
}

QString whenText(const QDateTime& begun) {
    return begun.toString(kDateFormat) + u" um "_s + begun.toString(u"hh:mm"_s) + u" Uhr"_s;
}

bool hasTable(table::Database& db, const QString& name) {
    return db.selectValue(u"SELECT count(*) FROM sqlite_master WHERE name = ?"_s, {name}).toInt() >
           0;
}

// Whether the transaction that recorded the note's token was committed; the
// record goes once it has been read.
bool runRecorded(const QString& database, const Note& note) {
    if (database.isEmpty() || note.token.isEmpty())
        return false;
    try {
        const auto db = openExisting(database);
        if (!hasTable(*db, kRunTable))
            return false;
        const bool committed =
            db->selectValue(u"SELECT count(*) FROM %1 WHERE kennung = ?"_s.arg(kRunTable),
                            {note.token})
                .toInt() > 0;
        if (committed)
            db->execSql(u"DELETE FROM %1 WHERE kennung = ?"_s.arg(kRunTable), {note.token});
        return committed;
    } catch (const DbError& error) {
        WriteLog(u"Abgebrochener Lauf: "_s + error.message());
        return false;
    }
}

bool importCommitted(const Note& note) {
    return runRecorded(note.database.isEmpty() ? note.places.value(0) : note.database, note);
}

// How often the run counted itself in committed transactions; the count
// goes once it has been read.
int runCount(const Note& note) {
    if (note.database.isEmpty() || note.token.isEmpty())
        return 0;
    try {
        const auto db = openExisting(note.database);
        if (!hasTable(*db, kCountTable))
            return 0;
        const int count =
            db->selectValue(u"SELECT anzahl FROM %1 WHERE kennung = ?"_s.arg(kCountTable),
                            {note.token})
                .toInt();
        db->execSql(u"DELETE FROM %1 WHERE kennung = ?"_s.arg(kCountTable), {note.token});
        return count;
    } catch (const DbError& error) {
        WriteLog(u"Abgebrochener Lauf: "_s + error.message());
        return 0;
    }
}

bool namesTarget(const Note& note, const QString& target) {
    return std::any_of(note.places.begin(), note.places.end(), [&target](const QString& place) {
        return cleanDir(place) == cleanDir(target);
    });
}

bool namesFinished(const QString& place, const QList<FinishedRestore>& finished) {
    return std::any_of(finished.begin(), finished.end(), [&place](const FinishedRestore& r) {
        return cleanDir(r.target) == cleanDir(place);
    });
}

// The finished restore of one of the note's directories, if any.
const FinishedRestore* finishedOf(const Note& note, const QList<FinishedRestore>& finished) {
    for (const FinishedRestore& restore : finished)
        if (namesTarget(note, restore.target))
            return &restore;
    return nullptr;
}

// A backup's note names its archive, or the pair of a databases backup: the
// working data's archive first, then the archive data's. An export onto the
// transport medium is named as the user started it.
QString backupSentence(const Note& note, const QString& when) {
    const bool transport = note.kind == kindText(CutOffRunKind::TransportExport);
    const QString run = transport ? u"Der Export auf den Transport-Datenträger vom %1"_s.arg(when)
                                  : u"Die Datensicherung vom %1"_s.arg(when);
    QStringList written;
    QStringList missing;
    for (const QString& archive : note.places)
        (QFileInfo::exists(archive) ? written : missing).append(QFileInfo(archive).fileName());
    if (missing.isEmpty())
        return run + u" (%1) wurde abgeschlossen."_s.arg(note.what);
    if (written.isEmpty())
        return run + (missing.size() == 1
                          ? u" wurde nicht beendet; die Sicherungsdatei %1 wurde nicht "
                            u"geschrieben."_s.arg(missing.first())
                          : u" wurde nicht beendet; die Sicherungsdateien %1 wurden nicht "
                            u"geschrieben."_s.arg(missing.join(u" und "_s)));
    return run + u" wurde nicht beendet: Die Sicherungsdatei %1 wurde geschrieben, die "
                 u"Ablagedaten wurden nicht %2 (%3 fehlt)."_s.arg(
                     written.join(u", "_s), transport ? u"exportiert"_s : u"gesichert"_s,
                     missing.join(u", "_s));
}

// "jetzt gelten die Daten der Sicherung vom 01.12.2026.": the backup a
// restore brought back, by the day it was written.
QString backupInPlace(const Note& note) {
    QStringList dates;
    for (const auto& [key, value] : note.details)
        if (key == kBackupDate && !dates.contains(value))
            dates.append(value);
    if (dates.isEmpty())
        return u"jetzt gelten die Daten dieser Sicherung."_s;
    return u"jetzt gelten die Daten der Sicherung vom %1."_s.arg(dates.join(u" und "_s));
}

QString sentenceOf(const Note& note, const QList<FinishedRestore>& finished) {
    const QString when = whenText(note.begun);
    if (note.kind == kindText(CutOffRunKind::Backup) ||
        note.kind == kindText(CutOffRunKind::TransportExport))
        return backupSentence(note, when);
    if (note.kind == kindText(CutOffRunKind::Restore)) {
        // Whose data are in place: the backup's once its files went in,
        // else the earlier ones.
        const FinishedRestore* restore = finishedOf(note, finished);
        const QString run = u"Die Rücksicherung vom %1 (%2)"_s.arg(when, note.what);
        if (restore && restore->completed)
            return run + u" wurde beim Start abgeschlossen; "_s + backupInPlace(note);
        if (note.done)
            return run + u" wurde abgeschlossen; "_s + backupInPlace(note);
        if (restore)
            return run + u" wurde nicht übernommen; die bisherigen Daten sind unverändert."_s;
        return run + u" wurde nicht beendet; die bisherigen Daten sind unverändert."_s;
    }
    if (note.kind == kindText(CutOffRunKind::Import)) {
        if (importCommitted(note))
            return u"Der Datenimport vom %1 aus der Datei %2 wurde übernommen."_s.arg(when,
                                                                                      note.what);
        return u"Der Datenimport vom %1 aus der Datei %2 wurde nicht übernommen; die Daten sind "
               u"unverändert."_s.arg(when, note.what);
    }
    if (note.kind == kindText(CutOffRunKind::Export) && !note.places.isEmpty()) {
        const QString sentence =
            FinishCutOffReplacementAtStart(note.places.first(), note.what, when, note.details);
        // The marking question after the switch was answered: the run was
        // over, whatever cut off its last step.
        if (runRecorded(note.database, note))
            return {};
        return sentence;
    }
    if (note.kind == kindText(CutOffRunKind::VaultUpload) && !note.done)
        return u"Die Übertragung vom %1 an den Datentresor wurde abgebrochen; %2 liegt nicht im "
               u"Tresor. Bitte senden Sie die Sicherung noch einmal."_s.arg(when, note.what);
    if (note.kind == kindText(CutOffRunKind::VaultDownload) && !note.done) {
        // An archive of the chosen one's name lay in the backup folder
        // already: the fetched one was to take another name there.
        if (!note.places.isEmpty())
            return u"Die Übertragung vom %1 aus dem Datentresor wurde abgebrochen; %2 aus dem "
                   u"Tresor wurde nicht als %3 im Sicherungsordner abgelegt. Bitte rufen Sie die "
                   u"Sicherung noch einmal ab."_s.arg(when, note.what, note.places.first());
        return u"Die Übertragung vom %1 aus dem Datentresor wurde abgebrochen; %2 liegt nicht im "
               u"Sicherungsordner. Bitte rufen Sie die Sicherung noch einmal ab."_s.arg(when,
                                                                                        note.what);
    }
    if (note.kind == kindText(CutOffRunKind::DailyLists)) {
        const int made = runCount(note);
        const QString lists = made == 0   ? u"wurde keine Tagesliste"_s
                              : made == 1 ? u"wurde 1 Tagesliste"_s
                                          : u"wurden %1 Tageslisten"_s.arg(made);
        return u"Die Tageslisten-Erstellung vom %1 für den Zeitraum %2 wurde abgebrochen; dabei %3 "
               u"erzeugt. "
               u"\"Erzeugen\" im Fenster Tageslisten erzeugt für denselben Zeitraum die "
               u"übrigen."_s.arg(when, note.what, lists);
    }
    return {};
}

// A finished restore that no note of this workstation names (one another
// workstation began): the directory stands for it.
QString sentenceOf(const FinishedRestore& restore) {
    const QString dir = QDir::toNativeSeparators(restore.target);
    return restore.completed
               ? u"Eine unterbrochene Rücksicherung des Verzeichnisses %1 wurde beim Start "
                 u"abgeschlossen."_s.arg(dir)
               : u"Eine unterbrochene Rücksicherung des Verzeichnisses %1 wurde beim Start "
                 u"rückgängig gemacht; die bisherigen Daten sind unverändert."_s.arg(dir);
}

} // namespace

RunNote::RunNote(CutOffRunKind kind, QString what, QStringList places)
    : m_token(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    if (WindowsDir.isEmpty())
        return;
    if (kind == CutOffRunKind::Import)
        m_database = places.value(0);
    // The workstation's directory need not exist yet on a fresh machine.
    QDir().mkpath(WindowsDir);
    m_file = QDir(WindowsDir).filePath(kNotePrefix + m_token + kNoteSuffix);
    m_lock = std::make_unique<table::FileLock>(m_file);
    QStringList lines{kKind + kindText(kind), kProgram + ProgramDir,
                      kBegun + QDateTime::currentDateTime().toString(Qt::ISODate),
                      kWhat + what.replace(u'\n', u' ')};
    for (const QString& place : places)
        lines.append(kPlace + place);
    lines.append(kToken + m_token);
    QFile out(m_file);
    // Without its note the run goes on: only its cut-off would go untold.
    if (!m_lock->tryLockExclusive() || !out.open(QIODevice::WriteOnly | QIODevice::Append) ||
        out.write((lines.join(u'\n') + u'\n').toUtf8()) < 0) {
        WriteLog(u"Die Laufnotiz "_s + QDir::toNativeSeparators(m_file) +
                 u" kann nicht geschrieben werden."_s);
        m_lock.reset();
        QFile::remove(m_file);
        m_file.clear();
    }
}

RunNote::~RunNote() {
    if (m_lock)
        m_lock->unlockAndRemove();
    // After the note: a record without its note is only left over.
    if (m_database.isEmpty())
        return;
    try {
        // Opening a connection reads the whole schema, which costs a short
        // run more than its lists: the run's own connection serves while it
        // is open in this thread.
        std::shared_ptr<table::Database> db = m_connection.lock();
        if (!db || m_connectionThread != QThread::currentThreadId() ||
            db->directory() != m_database)
            db = openExisting(m_database);
        for (const QString& table : {kRunTable, kCountTable})
            if (hasTable(*db, table))
                db->execSqlOn(table, u"DELETE FROM %1 WHERE kennung = ?"_s.arg(table), {m_token});
    } catch (const DbError& error) {
        WriteLog(u"Laufnotiz: "_s + error.message());
    }
}

void RunNote::noteDatabase(const std::shared_ptr<table::Database>& db) {
    if (m_connection.expired()) {
        m_connection = db;
        m_connectionThread = QThread::currentThreadId();
    }
    if (!m_database.isEmpty())
        return;
    m_database = db->directory();
    if (m_file.isEmpty())
        return;
    // Written before the transaction commits: a start that finds the line
    // and no record knows that the transaction did not go through.
    QFile out(m_file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write((kDatabase + m_database + u'\n').toUtf8());
}

// A run notes itself in every transaction it commits: the note's tables are
// shown by no cursor, so the open tables keep their rows instead of reading
// them anew after each note.
void RunNote::recordIn(const std::shared_ptr<table::Database>& recording) {
    table::Database& db = *recording;
    noteDatabase(recording);
    db.execSqlOn(kRunTable,
                 u"CREATE TABLE IF NOT EXISTS %1(kennung TEXT PRIMARY KEY)"_s.arg(kRunTable));
    db.execSqlOn(kRunTable, u"INSERT OR REPLACE INTO %1(kennung) VALUES(?)"_s.arg(kRunTable),
                 {m_token});
}

void RunNote::countIn(const std::shared_ptr<table::Database>& counted) {
    table::Database& db = *counted;
    noteDatabase(counted);
    db.execSqlOn(
        kCountTable,
        u"CREATE TABLE IF NOT EXISTS %1(kennung TEXT PRIMARY KEY, anzahl INTEGER NOT NULL)"_s.arg(
            kCountTable));
    db.execSqlOn(kCountTable,
                 u"INSERT INTO %1(kennung, anzahl) VALUES(?, 1) "
                 u"ON CONFLICT(kennung) DO UPDATE SET anzahl = anzahl + 1"_s.arg(kCountTable),
                 {m_token});
}

namespace {
HeldRunNotes* g_heldRunNotes = nullptr;
}

HeldRunNotes::HeldRunNotes() : m_outer(g_heldRunNotes) {
    g_heldRunNotes = this;
}

HeldRunNotes::~HeldRunNotes() {
    g_heldRunNotes = m_outer;
}

HeldRunNotes* HeldRunNotes::current() {
    return g_heldRunNotes;
}

void HeldRunNotes::hold(std::unique_ptr<RunNote> note) {
    if (note)
        m_notes.push_back(std::move(note));
}

void RecordHeldRunNotes(const std::shared_ptr<table::Database>& db) {
    if (HeldRunNotes* held = HeldRunNotes::current())
        for (const std::unique_ptr<RunNote>& note : held->m_notes)
            note->recordIn(db);
}

void RunNote::markDone() {
    if (m_file.isEmpty())
        return;
    QFile out(m_file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write((kDone + u'\n').toUtf8());
}

void RunNote::addDetails(const RunDetails& details) {
    if (m_file.isEmpty() || details.isEmpty())
        return;
    QString text;
    for (const auto& [key, value] : details)
        text += key + u'=' + QString(value).replace(u'\n', u' ') + u'\n';
    QFile out(m_file);
    const QByteArray bytes = text.toUtf8();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append) || out.write(bytes) != bytes.size() ||
        !out.flush() || ::fsync(out.handle()) != 0)
        WriteLog(u"Die Laufnotiz "_s + QDir::toNativeSeparators(m_file) +
                 u" kann nicht ergänzt werden."_s);
}

RunDetails RestoredBackupDetails(const QList<QDate>& backupDates) {
    RunDetails details;
    for (const QDate& date : backupDates)
        if (date.isValid())
            details.append({kBackupDate, date.toString(kDateFormat)});
    return details;
}

QString TakeCutOffRunsMessage(const QList<FinishedRestore>& finished) {
    QStringList sentences;
    QList<FinishedRestore> untold = finished;
    if (!WindowsDir.isEmpty()) {
        const QDir dir(WindowsDir);
        for (const QString& name :
             dir.entryList({kNotePrefix + u'*' + kNoteSuffix}, QDir::Files, QDir::Time)) {
            const QString file = dir.filePath(name);
            table::FileLock lock(file);
            if (!lock.tryLockExclusive())
                continue; // the run goes on
            const Note note = readNote(file);
            // Another installation's run, sharing this settings directory.
            if (!note.program.isEmpty() && note.program != ProgramDir) {
                lock.unlock();
                continue;
            }
            if (!note.kind.isEmpty() && note.begun.isValid()) {
                // A restore of another kind than the databases (layouts,
                // definitions, ...) is brought to an end here, before its
                // sentence says what its directory holds.
                QList<FinishedRestore> known = finished;
                if (note.kind == kindText(CutOffRunKind::Restore))
                    for (const QString& place : note.places)
                        if (!namesFinished(place, known))
                            FinishInterruptedRestoreAtStart(place, &known);
                if (const QString sentence = sentenceOf(note, known); !sentence.isEmpty())
                    sentences.prepend(sentence);
                untold.removeIf([&note](const FinishedRestore& restore) {
                    return namesTarget(note, restore.target);
                });
            }
            lock.unlockAndRemove();
        }
    }
    for (const FinishedRestore& restore : untold)
        sentences.append(sentenceOf(restore));
    for (const QString& sentence : sentences)
        WriteLog(u"Abgebrochener Lauf: "_s + sentence);
    return sentences.join(u'\r');
}

void TellCutOffRuns(const QList<FinishedRestore>& finished) {
    if (const QString message = TakeCutOffRunsMessage(finished); !message.isEmpty())
        ShowInfo(message);
}
