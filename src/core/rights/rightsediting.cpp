/*
 * Applies the rules of user and group administration on top of a RightsStore. UserRightsEditing
 * keeps a copy of the editor's user, a map of records as last saved keyed by lower-case name, and
 * one edited record. A click changes the edited record, cuts it to the editor's rights and sets
 * the modified flag; offerSave, save or saveConfirmed write it and refresh the map.
 * GroupRightsEditing follows the same select, click and save cycle without any limit by the
 * editor.
 */
#include "core/rights/rightsediting.h"

#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "core/rights/rightsstore.h"
#include "core/rights/rightstexts.h"
#include "core/values/rangeerrors.h"

namespace {

// The catalog text with its one "%s" filled by name.
QString withName(RightsText number, const QString& name) {
    // Only the first "%s" is replaced; a text without one comes back unchanged.
    QString text = LoadMessage(number);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, name);
    return text;
}

// Column numbers as RightsColumnBit counts them: 1 view, 3 edit, 4 create, 6 delete.
constexpr int kViewColumn = 1;
constexpr int kEditColumn = 3;
constexpr int kCreateColumn = 4;
constexpr int kDeleteColumn = 6;

} // namespace

quint8 RightsColumnBit(int column) {
    // A column outside 1..6 raises a range error instead of shifting by a negative or too large
    // amount; column 4 gives 1 << 3 = 8.
    if (column < 1 || column > RightsColumnCount)
        RaiseRangeError();
    return quint8(1u << (column - 1));
}

UserRightsEditing::UserRightsEditing(RightsStore& store, const TUserRec& editorUser)
    : m_store(store), m_editorUser(editorUser) {
    // A snapshot taken at construction. lostRights and the password checks compare against it, and
    // each successful save refreshes it.
    for (const TUserRec& user : m_store.list().users())
        m_stored.insert(user.name.toLower(), user);
}

TUserRec UserRightsEditing::asStored(const QString& name) const {
    return m_stored.value(name.toLower());
}

bool UserRightsEditing::mayChangePassword() const {
    // The edited copy and the stored record must both be covered, because a click may cut the copy
    // to the editor's rights while the saved user still holds more.
    return m_hasEdited && coversRightsOf(m_edited) && coversRightsOf(asStored(m_edited.name));
}

QList<TUserRec> UserRightsEditing::listedUsers() const {
    QList<TUserRec> result;
    for (const TUserRec& user : m_store.list().users())
        if (user.kind > m_editorUser.kind)
            result.append(user);
    return result;
}

bool UserRightsEditing::coversRightsOf(const TUserRec& user) const {
    for (int nr = 1; nr <= RightsByteCount; ++nr)
        if (user.rights.at(nr) & ~m_editorUser.rights.at(nr))
            return false;
    return true;
}

QString UserRightsEditing::listedPassword(const TUserRec& user) const {
    return coversRightsOf(user) ? user.password : QString();
}

bool UserRightsEditing::checkPasswordChange() const {
    if (!m_hasEdited)
        return false;
    if (mayChangePassword())
        return true;
    ShowError(withName(MsgPasswordOfStrongerUser, m_edited.name));
    return false;
}

void UserRightsEditing::offerSave() {
    if (m_hasEdited && m_modified) {
        // With "Ja" and a successful write the map takes the edited record. After "Nein", or when
        // the write fails, the list's entry is reset to the stored record.
        if (AskYesNo(saveQuestion()) && m_store.saveUserRec(m_edited))
            m_stored.insert(m_edited.name.toLower(), m_edited);
        else
            // A group click puts the user into the program's list at once; the
            // next save of anyone writes the whole list, so "Nein" takes it back.
            m_store.list().putUserRec(asStored(m_edited.name));
    }
    // Cleared in every case, including when nothing was saved.
    m_modified = false;
}

QStringList UserRightsEditing::lostRights() const {
    QStringList lost;
    if (!m_hasEdited)
        return lost;
    const TUserRec stored = asStored(m_edited.name);
    for (int nr = 1; nr <= RightsByteCount; ++nr) {
        // Bits the stored record holds and the edited one lacks, limited to the column bits. A
        // stored 0b111 and an edited 0b001 give 0b110, which lists columns 2 and 3.
        const quint8 bits = stored.rights.at(nr) & ~m_edited.rights.at(nr) & rbAllRights;
        if (bits == 0)
            continue;
        QStringList columns;
        for (int column = 1; column <= RightsColumnCount; ++column)
            if (bits & RightsColumnBit(column))
                columns << GetRightColumnName(column);
        QString name = GetRightName(nr);
        // A function without a catalog name is still listed, by its number.
        if (name.isEmpty())
            name = QStringLiteral("Funktion %1").arg(nr);
        lost << name + QStringLiteral(": ") + columns.join(QStringLiteral(", "));
    }
    return lost;
}

bool UserRightsEditing::takesWhatEditorLacks() const {
    if (!m_hasEdited)
        return false;
    const TUserRec stored = asStored(m_edited.name);
    for (int nr = 1; nr <= RightsByteCount; ++nr)
        if (stored.rights.at(nr) & ~m_edited.rights.at(nr) & ~m_editorUser.rights.at(nr) &
            rbAllRights)
            return true;
    return false;
}

QString UserRightsEditing::saveQuestion() const {
    QString text = withName(MsgSaveUserChanges, m_edited.name);
    const QStringList lost = lostRights();
    if (lost.isEmpty())
        return text;
    // A box taller than the smallest screen would hide its buttons.
    constexpr int kListed = 20;
    text += QStringLiteral("\r\rBenutzer %1 verliert dabei:").arg(m_edited.name);
    // Up to 20 entries are shown in full. With more, 19 are shown and a last line counts the rest:
    // 25 entries give 19 lines plus "… und 6 weitere Funktionen".
    const qsizetype shown = lost.size() <= kListed ? lost.size() : kListed - 1;
    for (const QString& line : lost.first(shown))
        text += u'\r' + line;
    if (shown < lost.size())
        text += QStringLiteral("\r… und %1 weitere Funktionen").arg(lost.size() - shown);
    if (takesWhatEditorLacks())
        text += QStringLiteral(
            "\r\rRechte, die Sie selbst nicht haben, können Sie ihm danach nicht wiedergeben.");
    return text;
}

bool UserRightsEditing::select(const QString& name) {
    TUserRec rec;
    // The same rank rule as listedUsers, so a user of the editor's kind or a higher one cannot be
    // selected.
    if (!m_store.list().getUserRecByName(name, rec) || rec.kind <= m_editorUser.kind)
        return false;
    m_edited = rec;
    m_hasEdited = true;
    m_modified = false;
    return true;
}

void UserRightsEditing::clear() {
    m_edited = TUserRec();
    m_hasEdited = false;
    m_modified = false;
}

bool UserRightsEditing::isRightSet(int functionNr, int column) const {
    return m_hasEdited && (m_edited.rights.at(functionNr) & RightsColumnBit(column)) != 0;
}

bool UserRightsEditing::isMember(int slot) const {
    return m_hasEdited && (m_edited.groupMask & GroupBit(slot)) != 0;
}

bool UserRightsEditing::grantLimited(int functionNr, quint8 bit) {
    m_edited.rights.set(functionNr, m_edited.rights.at(functionNr) | bit);
    // Intersects the whole record with the editor's rights, not only this row, so other rows above
    // the editor's rights are cut too.
    IntersectRights(m_edited, m_editorUser);
    return (m_edited.rights.at(functionNr) & bit) != 0;
}

void UserRightsEditing::clickRight(int functionNr, int column) {
    if (!m_hasEdited)
        return;
    // Kept to tell whether the click changed anything.
    const TUserRec before = m_edited;
    const quint8 bit = RightsColumnBit(column);
    const quint8 current = m_edited.rights.at(functionNr);
    if (current & bit) {
        const quint8 cleared =
            column == kViewColumn ? quint8(current & ~rbAllRights) : quint8(current & ~bit);
        m_edited.rights.set(functionNr, cleared);
    } else {
        grantLimited(functionNr, bit);
        // Create and delete imply edit, and every column except view implies view. Each bit is
        // granted and cut separately, so an implied bit the editor lacks is dropped while the
        // clicked bit stays.
        if (column == kCreateColumn || column == kDeleteColumn)
            grantLimited(functionNr, RightsColumnBit(kEditColumn));
        if (column != kViewColumn)
            grantLimited(functionNr, RightsColumnBit(kViewColumn));
    }
    // A right the editor lacks is refused: "Speichern" stays as it was.
    m_modified = m_modified || !(m_edited == before);
}

bool UserRightsEditing::clickGroup(int slot) {
    TUserRec group;
    // No edited user or an empty slot refuses the click and leaves everything unchanged.
    if (!m_hasEdited || !m_store.list().getGroupRecByIndex(slot, group) || group.isEmpty())
        return false;
    const TUserRec before = m_edited;
    const quint32 bit = GroupBit(slot);
    if (m_edited.groupMask & bit) {
        m_edited.groupMask &= ~bit;
        // Leaving a group hands the record and the group to the list's recalcUserRights.
        m_store.list().recalcUserRights(m_edited, group);
    } else {
        // The group's copy is cut to the editor's rights first, so joining adds only what the
        // editor holds.
        IntersectRights(group, m_editorUser);
        const TRightsBytes before = m_edited.rights;
        AddRights(m_edited, group);
        // Membership only when the group gives something the user lacked.
        if (!(m_edited.rights == before))
            m_edited.groupMask |= bit;
    }
    IntersectRights(m_edited, m_editorUser);
    // The record goes into the list at once in both branches; offerSave puts the stored record
    // back after "Nein".
    m_store.list().putUserRec(m_edited);
    m_modified = m_modified || !(m_edited == before);
    return true;
}

bool UserRightsEditing::save() {
    if (!m_hasEdited)
        return false;
    // Cleared before the write, so a failed save also leaves the record unmodified.
    m_modified = false;
    if (!m_store.saveUserRec(m_edited))
        return false;
    m_stored.insert(m_edited.name.toLower(), m_edited);
    return true;
}

bool UserRightsEditing::saveConfirmed() {
    if (!m_hasEdited)
        return false;
    // A change that takes nothing the editor lacks is saved without any question.
    if (takesWhatEditorLacks() && !AskYesNo(saveQuestion()))
        return false;
    return save();
}

bool UserRightsEditing::addUser(const QString& name, const QString& password, TUserKind kind) {
    // Only a master may create a submaster, and no one may create a user of his own kind or a
    // higher one.
    if (kind == ukSubmaster && !canCreateSubmaster())
        return false;
    if (kind <= m_editorUser.kind)
        return false;
    TUserRec rec;
    rec.name = name;
    rec.password = password;
    if (!m_store.addUser(rec, kind))
        return false;
    // The map takes the new record so that later lostRights calls compare against it.
    m_stored.insert(name.toLower(), rec);
    return select(name);
}

bool UserRightsEditing::setPassword(const QString& password) {
    // A refused password change shows its reason through checkPasswordChange; a failing store
    // returns false without a message.
    if (!checkPasswordChange() || !m_store.setUserPassword(m_edited.name, password))
        return false;
    m_edited.password = password;
    return true;
}

bool UserRightsEditing::deleteEdited() {
    if (!m_hasEdited || !AskYesNo(withName(MsgDeleteUser, m_edited.name)))
        return false;
    const bool deleted = m_store.deleteUser(m_edited.name);
    // The edited record is cleared whether or not the deletion succeeded.
    clear();
    return deleted;
}

QStringList GroupRightsEditing::slotNames() const {
    QStringList names;
    TUserRec group;
    for (int slot = 1; slot <= GroupSlotCount; ++slot) {
        m_store.list().getGroupRecByIndex(slot, group);
        names.append(group.name);
    }
    return names;
}

void GroupRightsEditing::offerSave() {
    // The flag is cleared whether the answer is yes or no and whether the save succeeds.
    if (m_hasEdited && m_modified && AskYesNo(withName(MsgSaveGroupChanges, m_edited.name)))
        m_store.saveGroupRec(m_edited);
    m_modified = false;
}

bool GroupRightsEditing::select(int slot) {
    TUserRec group;
    // A free slot also drops the previous selection.
    if (!m_store.list().getGroupRecByIndex(slot, group) || group.isEmpty()) {
        clear();
        return false;
    }
    m_edited = group;
    m_hasEdited = true;
    m_modified = false;
    return true;
}

void GroupRightsEditing::clear() {
    m_edited = TUserRec();
    m_hasEdited = false;
    m_modified = false;
}

bool GroupRightsEditing::isRightSet(int functionNr, int column) const {
    return m_hasEdited && (m_edited.rights.at(functionNr) & RightsColumnBit(column)) != 0;
}

void GroupRightsEditing::clickRight(int functionNr, int column) {
    if (!m_hasEdited)
        return;
    const quint8 bit = RightsColumnBit(column);
    quint8 bits = m_edited.rights.at(functionNr);
    if (bits & bit) {
        // Unlike the user editor, clearing view here clears only that cell.
        bits &= quint8(~bit);
    } else {
        bits |= bit;
        if (column == kCreateColumn || column == kDeleteColumn)
            bits |= RightsColumnBit(kEditColumn);
        // Every set also sets view, including a click on view itself.
        bits |= RightsColumnBit(kViewColumn);
    }
    m_edited.rights.set(functionNr, bits);
    m_modified = true;
}

bool GroupRightsEditing::save() {
    if (!m_hasEdited)
        return false;
    // Cleared before the write, so a failed save leaves the group unmodified.
    m_modified = false;
    return m_store.saveGroupRec(m_edited);
}

bool GroupRightsEditing::groupNameUsed(const QString& name) const {
    TUserRec group;
    return m_store.list().getGroupRecByName(name, group);
}

bool GroupRightsEditing::addGroup(const QString& name) {
    TUserRec rec;
    rec.name = name;
    if (!m_store.addGroup(rec))
        return false;
    return select(GroupSlotOf(rec));
}

int GroupRightsEditing::editedSlot() const {
    // Slots count from 1, so 0 means nothing is being edited.
    return m_hasEdited ? GroupSlotOf(m_edited) : 0;
}

bool GroupRightsEditing::deleteEdited() {
    if (!m_hasEdited || !AskYesNo(withName(MsgDeleteGroup, m_edited.name)))
        return false;
    const bool deleted = m_store.deleteGroup(m_edited.name);
    clear();
    return deleted;
}
