#pragma once

#include "platform/errors.h"

#include <QString>
#include <exception>

// What a directory's database file holds, looked at without changing it.
enum class DatabaseFileState {
    Missing, // no database file
    Empty,   // a database without a single table: nothing to lose
    Present,
    Damaged, // exists but cannot be read as a database
};

struct DatabaseFileCheck {
    DatabaseFileState state = DatabaseFileState::Missing;
    QString fileName;
    QString problem; // German, for Damaged
};

// Whether another connection may change the file while it is checked.
enum class DatabaseFileUse {
    Shared,   // a client's own database: checked in one read transaction
    Unshared, // a restored file before it is put in place, a backup's copy
};

// thorough: the engine checks every page (takes a moment on a large file)
// and every stored table definition is read; otherwise only the header, the file's length against
// the header and the list of tables are read. An unshared file's pages are
// checked on several threads at once, with the same findings.
DatabaseFileCheck InspectDatabaseFile(const QString& dir, bool thorough,
                                      DatabaseFileUse use = DatabaseFileUse::Shared);

// The German message that names a damaged file and its damage.
QString DamagedDatabaseMessage(const DatabaseFileCheck& check);

// A database file that exists but is damaged; the message names it and its damage.
class DamagedDatabaseError : public DbError {
public:
    using DbError::DbError;
};

// Raises DamagedDatabaseError with that message when the current client's database or
// archive database exists but is damaged. Every start reads the header and
// the schema; the page-by-page check runs once per client and session only
// after a session that did not end cleanly (see SessionMark), at every start
// for a directory whose damage a check found until a check passes, and
// always when thorough is asked for.
void CheckClientDatabaseFiles(bool thorough = false);
// The database of dir passed the page-by-page check (a restore checked the
// file it put there): damage kept for it is forgotten, and this session
// does not check it again.
void NoteDatabaseChecked(const QString& dir);
// Damage that a read of a client's database runs into while the program
// runs is kept as well, so the next start checks that database page by page
// and offers the way out of the damaged client. Installed once at the start.
void RememberDamageMetWhileRunning();
// Keeps the damage a check found in a database file of one of the clients
// (a backup's check of its copy) as damage met by a read is kept: every later
// start checks that database page by page and offers the way out. A file of
// no client is left alone.
void RememberDamagedClientDatabase(const QString& file);
// The file in the Windows directory that names the directories found damaged.
inline constexpr char DamagedDirsMarkerName[] = "DBDEFEKT.DSF";

// Whether the error tells of a damaged database: the check's own, or a read
// or write that the engine refused because a page is damaged.
bool IsDatabaseDamage(const std::exception& error);

// The message that names the current client's damaged database after a read
// ran into its damage: the page-by-page check names the file and its damage;
// where that check passes, the text of the error met is named.
QString ClientDamageMessage(const QString& met);

// While the start-up opens its client, damage that an event handler runs
// into (a window painting its rows) is kept here instead of being shown: the
// start-up then offers its way out of the damaged client. One at a time.
class StartDamageWatch {
public:
    StartDamageWatch();
    ~StartDamageWatch();
    StartDamageWatch(const StartDamageWatch&) = delete;
    StartDamageWatch& operator=(const StartDamageWatch&) = delete;
    // The first damage kept, with its message; empty when none was met.
    QString met() const;
};
// True when a watch took the message (the caller shows nothing then).
bool KeepDamageForStart(const QString& message);

// Marks the program's session in the Windows directory while it runs: the
// marker is written when the session begins and removed when it ends
// cleanly, so that a marker found at the start tells of a crash or a kill.
// One per program run, made once the log file is known (BuildStartDirs).
class SessionMark {
public:
    SessionMark();
    ~SessionMark();
    SessionMark(const SessionMark&) = delete;
    SessionMark& operator=(const SessionMark&) = delete;
    // The last session ended without removing its marker.
    bool lastEndUnclean() const { return m_unclean; }

private:
    QString m_file;
    bool m_unclean = false;
};

// The marker's name in the Windows directory.
inline constexpr char SessionMarkerName[] = "SITZUNG.DSF";
