/*
 * Holds the logged-in user's record and the program's rights store, and answers right checks
 * against that record. LoadRights clears the user, loads the store from ProgramDir and installs
 * the delete guard's checker. SetCurrentUser fills CurrentUser after a login, and every Has and
 * Check call reads only that copy. The lock functions point the store at ProgramDir before acting,
 * so they also work when called before LoadRights.
 */
#include "core/rights/rights.h"

#include "core/files/deleteguard.h"
#include "core/files/programdirs.h"
#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "core/rights/rightsstore.h"
#include "core/rights/rightstexts.h"
#include "platform/errors.h"

#include <QFileInfo>

TUserRec CurrentUser;

namespace {

// Lets the delete guard ask about the current user's delete right through the global
// CheckDeleteRight, which also shows the refusal.
class CurrentUserRightsChecker : public RightsChecker {
public:
    bool CheckDeleteRight(int functionNr) override { return ::CheckDeleteRight(functionNr); }
};

// The bit test is the same for every Check function; only the refusal text differs by right.
bool checkWithNotice(int nr, int mask, RightsText refusal) {
    if (HasRight(nr, mask))
        return true;
    ShowInfo(LoadMessage(refusal));
    return false;
}

} // namespace

RightsStore& ProgramRights() {
    // A function-local static, created on the first call and shared by every caller for the rest
    // of the run.
    static RightsStore store;
    return store;
}

bool LoadRights() {
    CurrentUser = TUserRec();
    RightsStore& store = ProgramRights();
    store.setDirectory(ProgramDir);
    try {
        store.load();
    } catch (const DbError& error) {
        ShowError(error.message());
        return false;
    }
    InstallRightsChecker();
    return true;
}

bool LockRights() {
    ProgramRights().setDirectory(ProgramDir);
    return ProgramRights().lock();
}

void UnlockRights() {
    ProgramRights().unlock();
}

bool IsRightsLocked() {
    ProgramRights().setDirectory(ProgramDir);
    return ProgramRights().isLocked();
}

void RemoveStaleRightsLock() {
    ProgramRights().setDirectory(ProgramDir);
    ProgramRights().removeLockFile();
}

bool HasRight(int nr, int mask) {
    // Function 0 and numbers above CheckedFunctionCount are refused before the rights bytes are
    // indexed. The mask may hold several bits and any one of them suffices: rbEdit | rbDelete is
    // held by a user with only the delete bit.
    if (nr < 1 || nr > CheckedFunctionCount)
        return false;
    return (CurrentUser.rights.at(nr) & mask) != 0;
}

bool HasViewRight(int nr) {
    return HasRight(nr, rbView);
}
bool HasPrintRight(int nr) {
    return HasRight(nr, rbPrint);
}
bool HasEditRight(int nr) {
    return HasRight(nr, rbEdit);
}
bool HasCreateRight(int nr) {
    return HasRight(nr, rbCreate);
}
bool HasExportRight(int nr) {
    return HasRight(nr, rbExport);
}
bool HasDeleteRight(int nr) {
    return HasRight(nr, rbDelete);
}

bool CheckViewRight(int nr) {
    return checkWithNotice(nr, rbView, MsgNoFunctionRight);
}
bool CheckCreateRight(int nr) {
    return checkWithNotice(nr, rbCreate, MsgNoCreateRight);
}
bool CheckExportRight(int nr) {
    return checkWithNotice(nr, rbExport, MsgNoExportRight);
}
bool CheckDeleteRight(int nr) {
    return checkWithNotice(nr, rbDelete, MsgNoDeleteRight);
}

bool GetUserPassword(const QString& name, QString& password) {
    return ProgramRights().list().getUserPassword(name, password);
}

void SetCurrentUser(const QString& name) {
    TUserRec rec;
    // An unknown name leaves CurrentUser as it was, so a failed lookup keeps the previous,
    // possibly all-zero, record.
    if (ProgramRights().list().getUserRecByName(name, rec))
        CurrentUser = rec;
}

void GetCurrentUserRec(TUserRec& rec) {
    rec = CurrentUser;
}

QString GetCurrentUserName() {
    return CurrentUser.name;
}

char GetCurrentUserKind() {
    return CurrentUser.kind;
}

bool IsPlainUser() {
    return CurrentUser.kind == ukUser;
}

bool IsMasterUser() {
    return CurrentUser.kind == ukMaster;
}

QString UserAdminRefusal() {
    // Only a plain user is refused here; the other kinds pass.
    return IsPlainUser() ? LoadMessage(MsgNoUserAdminRight) : QString();
}

QString GroupAdminRefusal() {
    return IsMasterUser() ? QString() : LoadMessage(MsgNoGroupAdminRight);
}

bool ChangeOwnPassword(const QString& name, const QString& newPassword) {
    if (!ProgramRights().setUserPassword(name, newPassword))
        return false;
    // Reloads CurrentUser from the list so that it carries the password just stored.
    SetCurrentUser(name);
    return true;
}

QString GetRightName(int nr) {
    // The invoice templates came last: their name lies outside the list.
    if (nr == CheckedFunctionCount)
        return LoadMessage(MsgInvoiceTemplatesRightName);
    if (nr < 1 || nr > CheckedFunctionCount - 1)
        return {};
    return LoadMessage(quint16(MsgRightNameBase + nr));
}

QString GetRightColumnName(int column) {
    if (column < 1 || column > 6)
        return {};
    // Column 1 maps to MsgRightColumnBase and column 6 to MsgRightColumnBase + 5.
    return LoadMessage(quint16(MsgRightColumnBase + column - 1));
}

void InstallRightsChecker() {
    // Static so that the pointer handed to SetRightsChecker stays valid for the whole run.
    static CurrentUserRightsChecker checker;
    SetRightsChecker(&checker);
}

bool IsNewInstallation() {
    if (QFileInfo::exists(ProgramDir + QStringLiteral("Rights.dat")))
        return false;
    // Any existing client data directory from 0 to MaxMandantNr marks an existing installation,
    // even without Rights.dat.
    for (int mandant = 0; mandant <= MaxMandantNr; ++mandant)
        if (QFileInfo::exists(GetMandantDataDir(mandant)))
            return false;
    return true;
}
