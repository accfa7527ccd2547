#pragma once

#include "core/rights/rightsfile.h"

#include <QHash>
#include <QList>
#include <QString>

class RightsStore;

// Rights columns of the editors' grids: column c (1..6) is bit 1 << (c - 1).
constexpr int RightsColumnCount = 6;
quint8 RightsColumnBit(int column);

// The rules of the user administration, apart from its grids. The store must
// hold the lock while the editor is open.
class UserRightsEditing {
public:
    // editorUser: the copy of the logged-in user; every grant is limited to
    // its rights.
    UserRightsEditing(RightsStore& store, const TUserRec& editorUser);

    const TUserRec& editorUser() const { return m_editorUser; }
    bool canCreateSubmaster() const { return m_editorUser.kind == ukMaster; }
    // The users of a lower rank than the editor's user, in file order.
    QList<TUserRec> listedUsers() const;
    // Whether the editor's user holds every right the user holds: only then
    // does the list show the user's password and may the editor set a new one.
    bool coversRightsOf(const TUserRec& user) const;
    // The password the user list shows: empty for a user who holds rights
    // the editor's user lacks.
    QString listedPassword(const TUserRec& user) const;

    bool hasEdited() const { return m_hasEdited; }
    const TUserRec& edited() const { return m_edited; }
    bool modified() const { return m_modified; }

    // A pending change is offered for saving with saveQuestion() and saved on
    // "Ja"; the flag is cleared.
    void offerSave();
    // "Möchten Sie die Änderungen für Benutzer %s speichern?", followed by
    // the rights the change takes from the user, one function a line
    // ("Kundenverwaltung: ändern, erzeugen, löschen"): a grant cuts every
    // right the editor lacks, in rows the editor never clicked.
    QString saveQuestion() const;
    // What the pending change takes from the user as the rights file holds
    // him, one entry per function.
    QStringList lostRights() const;
    // Whether it takes a right the editor's user lacks, which he could not
    // give back.
    bool takesWhatEditorLacks() const;
    // Makes the listed user the edited record (no question); false when the
    // name is not listed.
    bool select(const QString& name);
    void clear();

    bool isRightSet(int functionNr, int column) const;
    bool isMember(int slot) const;

    // A click on a rights cell: clearing "ansehen" clears the row; setting a
    // right sets "ändern" for "erzeugen" and "löschen" and "ansehen" for all
    // but itself, each only as far as the editor's user holds it. Only a
    // click that changes the record makes it modified.
    void clickRight(int functionNr, int column);
    // A click on the membership of a named group (false for an empty slot);
    // modified, as above, only when the record changed.
    bool clickGroup(int slot);

    bool save();
    // "Speichern": a change that takes what the editor lacks is saved only
    // after "Ja" to saveQuestion(); after "Nein" it stays pending. True when saved.
    bool saveConfirmed();
    // Creates the user (name and password already accepted) and selects it;
    // after a failure the previous edited record stays.
    bool addUser(const QString& name, const QString& password, TUserKind kind);
    // Refused (false, with the reason shown) for a user who holds rights the
    // editor's user lacks.
    bool setPassword(const QString& password);
    bool mayChangePassword() const;
    // mayChangePassword, showing the refusal for a user who holds rights the
    // editor's user lacks.
    bool checkPasswordChange() const;
    bool deleteEdited();

private:
    // Sets the bit and takes from the record whatever the editor lacks;
    // whether the bit survived.
    bool grantLimited(int functionNr, quint8 bit);

    // A user's record as the rights file holds it: what a password change is
    // judged by, not the edited copy, whose rights a click may have cut to
    // the editor's own without their being saved.
    TUserRec asStored(const QString& name) const;

    RightsStore& m_store;
    TUserRec m_editorUser;
    QHash<QString, TUserRec> m_stored; // by name in lower case
    TUserRec m_edited;
    bool m_hasEdited = false;
    bool m_modified = false;
};

// The rules of the group administration.
class GroupRightsEditing {
public:
    explicit GroupRightsEditing(RightsStore& store) : m_store(store) {}

    bool hasEdited() const { return m_hasEdited; }
    const TUserRec& edited() const { return m_edited; }
    bool modified() const { return m_modified; }
    // The names of slots 1..24 (empty for a free slot).
    QStringList slotNames() const;

    void offerSave();
    // Makes the group of the slot the edited record; false for a free slot.
    bool select(int slot);
    void clear();

    bool isRightSet(int functionNr, int column) const;
    // Setting sets "ändern" for "erzeugen" and "löschen" and "ansehen" for
    // all but itself; clearing clears only the cell. No limit by the editor.
    void clickRight(int functionNr, int column);

    bool save();
    // Name already accepted and unused; selects the new group. False when no
    // slot is free or saving failed.
    bool addGroup(const QString& name);
    bool groupNameUsed(const QString& name) const;
    bool deleteEdited();
    int editedSlot() const;

private:
    RightsStore& m_store;
    TUserRec m_edited;
    bool m_hasEdited = false;
    bool m_modified = false;
};
