#pragma once

#include <QString>
#include <exception>

// The silent abort: ends the current operation without a message. Caught by the
// form opener or the event loop.
struct Abort : std::exception {
    const char* what() const noexcept override { return "Abort"; }
};

// The silent abort of a typed value whose rules offered the user a choice
// (a picker for a number no record holds) that he called off: a row begun
// for the value and left as it started goes with it.
struct CalledOff : Abort {
    const char* what() const noexcept override { return "CalledOff"; }
};

// A value quoted in a message, cut to a readable length: whatever was typed
// or read, the message stays a message.
inline QString ShownValue(const QString& value, qsizetype limit = 60) {
    if (value.size() <= limit)
        return value;
    return value.left(limit) + QStringLiteral("…");
}

// An error the user must see: carries the German text that the top-level
// handler shows.
class DbError : public std::exception {
public:
    explicit DbError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A refusal for want of a right, raised where no box may be shown (a write
// transaction is open): whoever catches it shows its text as an information
// box, not as an error.
class Refusal : public DbError {
public:
    using DbError::DbError;
};

// A value or change that the rules where the row is stored refuse (a number
// another record holds, weekdays out of range, a VAT rate still in use):
// shown as an error like any other, but it asks for other input and is no
// fault of the database, so the log does not keep it.
class RefusedInput : public DbError {
public:
    using DbError::DbError;
};
