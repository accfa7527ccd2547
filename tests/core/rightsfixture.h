#pragma once

#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "core/rights/userlist.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <utility>

namespace rightstest {

// A user record as the editors create it.
inline TUserRec User(const QString& name, const QString& password, char kind) {
    TUserRec rec;
    rec.marker = UserMarker;
    rec.name = name;
    rec.password = password;
    rec.kind = kind;
    return rec;
}

// A group record of a slot (1..24).
inline TUserRec Group(const QString& name, int slot) {
    TUserRec rec;
    rec.marker = GroupMarker;
    rec.name = name;
    rec.groupMask = GroupBit(slot);
    return rec;
}

// Sets rights bits of one function and returns the record, for short set-ups.
inline TUserRec With(TUserRec rec, int functionNr, quint8 bits) {
    rec.rights.set(functionNr, bits);
    return rec;
}

// 24 slots (the named groups at their slots) followed by the users.
inline QList<TUserRec> Records(const QList<TUserRec>& groups, const QList<TUserRec>& users) {
    QList<TUserRec> records(GroupSlotCount);
    for (const TUserRec& group : groups)
        records[GroupSlotOf(group) - 1] = group;
    return records + users;
}

// The logged-in user while it lives, holding the given rights bits of each
// function and nothing else; the previous user comes back afterwards.
class LoggedInUser {
public:
    explicit LoggedInUser(std::initializer_list<std::pair<int, quint8>> rights)
        : m_saved(CurrentUser) {
        CurrentUser = TUserRec();
        for (const auto& [function, bits] : rights)
            CurrentUser.rights.set(function, bits);
    }
    // The same bits of every function 1..64.
    explicit LoggedInUser(quint8 bitsOfEveryFunction) : m_saved(CurrentUser) {
        CurrentUser = TUserRec();
        for (int function = 1; function <= 64; ++function)
            CurrentUser.rights.set(function, bitsOfEveryFunction);
    }
    ~LoggedInUser() { CurrentUser = m_saved; }
    LoggedInUser(const LoggedInUser&) = delete;
    LoggedInUser& operator=(const LoggedInUser&) = delete;

private:
    TUserRec m_saved;
};

} // namespace rightstest
