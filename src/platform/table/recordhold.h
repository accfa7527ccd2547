#pragma once

#include <QString>
#include <memory>

namespace table {

class Database;
class Session;
class Table;

// Keeps the current record of a cursor locked for this workstation while it
// lives, as an edit does, without editing it: for work on a record that
// takes longer than one edit (a document in its editor, a document being
// printed). Other workstations' edits and deletes of the record, and their
// requireRecordFree(), are refused in the holder's name meanwhile; this
// workstation's own cursors edit it freely, and their edits ending do not
// free it. Without a session (one workstation) it holds nothing.
class RecordHold {
public:
    // Raises RecordLocked, naming the holder, when another workstation holds
    // the record (or the table).
    explicit RecordHold(Table& table);
    ~RecordHold();
    RecordHold(const RecordHold&) = delete;
    RecordHold& operator=(const RecordHold&) = delete;

private:
    std::shared_ptr<Database> m_db;
    Session* m_session = nullptr; // the session the lock was taken in
    QString m_table;
    QString m_key;
};

} // namespace table
