#include "datasafety/cutoffruns.h"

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
#include <QUuid>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kNotePrefix = u"LAUF-"_s;
const QString kNoteSuffix = u".DSF"_s;
// The table of an import's transaction that names the run it commits.
const QString kRunTable = u"_domvera_laeufe"_s;

const QString kKind = u"art="_s;
const QString kProgram = u"programm="_s;
const QString kBegun = u"beginn="_s;
const QString kWhat = u"was="_s;
const QString kPlace = u"ort="_s;
const QString kToken = u"kennung="_s;
const QString kDone = u"fertig"_s;

QString kindText(CutOffRunKind kind) {
    switch (kind) {
    case CutOffRunKind::Backup:
        return u"Datensicherung"_s;
    case CutOffRunKind::Restore:
        return u"Ruecksicherung"_s;
    case CutOffRunKind::Import:
        return u"Datenimport"_s;
    case CutOffRunKind::Export:
        return u"Datenexport"_s;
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
    bool done = false;
};

Note readNote(const QString& file) {
    Note note;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return note;
    for (const QString& line : QString::fromUtf8(in.readAll()).split(u'\n')) {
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
        else if (line == kDone)
            note.done = true;
    }
    return note;
}

QString whenText(const QDateTime& begun) {
    return begun.toString(u"dd.MM.yyyy"_s) + u" um "_s + begun.toString(u"hh:mm"_s) + u" Uhr"_s;
}

// Whether the import's transaction that recorded the token was committed;
// the record goes once it has been read.
bool importCommitted(const Note& note) {
    if (note.places.isEmpty() || note.token.isEmpty())
        return false;
    try {
        const auto db = openExisting(note.places.first());
        if (!db->selectValue(u"SELECT count(*) FROM sqlite_master WHERE name = ?"_s, {kRunTable})
                 .toInt())
            return false;
        const bool committed =
            db->selectValue(u"SELECT count(*) FROM %1 WHERE kennung = ?"_s.arg(kRunTable),
                            {note.token})
                .toInt() > 0;
        if (committed)
            db->execSql(u"DELETE FROM %1 WHERE kennung = ?"_s.arg(kRunTable), {note.token});
        return committed;
    } catch (const DbError& error) {
        WriteLog(u"Abgebrochener Datenimport: "_s + error.message());
        return false;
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
// working data's archive first, then the archive data's.
QString backupSentence(const Note& note, const QString& when) {
    QStringList written;
    QStringList missing;
    for (const QString& archive : note.places)
        (QFileInfo::exists(archive) ? written : missing).append(QFileInfo(archive).fileName());
    if (missing.isEmpty())
        return u"Die Datensicherung vom %1 (%2) wurde abgeschlossen."_s.arg(when, note.what);
    if (written.isEmpty())
        return missing.size() == 1
                   ? u"Die Datensicherung vom %1 wurde nicht beendet; die Sicherungsdatei %2 "
                     u"wurde nicht geschrieben."_s.arg(when, missing.first())
                   : u"Die Datensicherung vom %1 wurde nicht beendet; die Sicherungsdateien %2 "
                     u"wurden nicht geschrieben."_s.arg(when, missing.join(u" und "_s));
    return u"Die Datensicherung vom %1 wurde nicht beendet: Die Sicherungsdatei %2 wurde "
           u"geschrieben, die Ablagedaten wurden nicht gesichert (%3 fehlt)."_s.arg(
               when, written.join(u", "_s), missing.join(u", "_s));
}

QString sentenceOf(const Note& note, const QList<FinishedRestore>& finished) {
    const QString when = whenText(note.begun);
    if (note.kind == kindText(CutOffRunKind::Backup))
        return backupSentence(note, when);
    if (note.kind == kindText(CutOffRunKind::Restore)) {
        const FinishedRestore* restore = finishedOf(note, finished);
        if (restore && restore->completed)
            return u"Die Rücksicherung vom %1 (%2) wurde beim Start abgeschlossen."_s.arg(
                when, note.what);
        if (note.done)
            return u"Die Rücksicherung vom %1 (%2) wurde abgeschlossen."_s.arg(when, note.what);
        if (restore)
            return u"Die Rücksicherung vom %1 (%2) wurde nicht übernommen; die bisherigen Daten "
                   u"sind unverändert."_s.arg(when, note.what);
        return u"Die Rücksicherung vom %1 (%2) wurde nicht beendet; die bisherigen Daten sind "
               u"unverändert."_s.arg(when, note.what);
    }
    if (note.kind == kindText(CutOffRunKind::Import)) {
        if (importCommitted(note))
            return u"Der Datenimport vom %1 aus der Datei %2 wurde übernommen."_s.arg(when,
                                                                                      note.what);
        return u"Der Datenimport vom %1 aus der Datei %2 wurde nicht übernommen; die Daten sind "
               u"unverändert."_s.arg(when, note.what);
    }
    if (note.kind == kindText(CutOffRunKind::Export) && !note.places.isEmpty())
        return FinishCutOffReplacementAtStart(note.places.first(), note.what, when, note.done);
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
        const auto db = openExisting(m_database);
        if (db->selectValue(u"SELECT count(*) FROM sqlite_master WHERE name = ?"_s, {kRunTable})
                .toInt())
            db->execSql(u"DELETE FROM %1 WHERE kennung = ?"_s.arg(kRunTable), {m_token});
    } catch (const DbError& error) {
        WriteLog(u"Datenimport: "_s + error.message());
    }
}

void RunNote::recordIn(table::Database& db) {
    db.execSql(u"CREATE TABLE IF NOT EXISTS %1(kennung TEXT PRIMARY KEY)"_s.arg(kRunTable));
    db.execSql(u"INSERT OR REPLACE INTO %1(kennung) VALUES(?)"_s.arg(kRunTable), {m_token});
}

void RunNote::markDone() {
    if (m_file.isEmpty())
        return;
    QFile out(m_file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write((kDone + u'\n').toUtf8());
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
