#include "core/data/recordrules.h"

#include "core/data/cascadesteps.h"
#include "core/data/dailyrules/dailylistrules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/deletequestion.h"
#include "core/data/documentrules/openitemrules.h"
#include "core/data/masterrules/masterreferences.h"
#include "core/data/masterrules/turnover.h"
#include "core/data/numbers/counters.h"
#include "core/data/numbers/storednumbers.h"
#include "core/data/pendingtransactions.h"
#include "core/data/rowownership.h"
#include "core/data/tablelinks.h"
#include "core/files/deleteguard.h"
#include "core/messages/messagelist.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/rights/rights.h"
#include "core/settings/programsettings.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <QDateTime>
#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

using table::Table;
using table::TableError;

namespace {

const QString kDb = QStringLiteral("LumoDB");

QHash<QString, QVariant>& remembered() {
    static QHash<QString, QVariant> numbers;
    return numbers;
}

// While a rule puts a refused number back, the number's change rules stay
// quiet: the number put back is no input of the user's, and judging it would
// show a second message for the one refusal.
bool numberPutBack = false;

struct PuttingNumberBack {
    PuttingNumberBack() : previous(numberPutBack) { numberPutBack = true; }
    ~PuttingNumberBack() { numberPutBack = previous; }
    PuttingNumberBack(const PuttingNumberBack&) = delete;
    PuttingNumberBack& operator=(const PuttingNumberBack&) = delete;
    bool previous;
};

// While a proposal is written the number rules judge it, but none stores the
// record for it: the user has not chosen it yet.
bool numberProposed = false;

// A cascade's transaction, opened before the record's own write or delete and
// committed after it, so that both land together or not at all.
struct PendingCascade {
    bool messageList = false;
    QStringList refresh;
    // The delete rule put the record in edit to hold its lock; a failed delete ends that edit.
    bool cancelEditOnFailure = false;
    QString notice; // shown once the cascade is committed; empty: none
};
PendingTransactions<PendingCascade>& pendingCascades() {
    static PendingTransactions<PendingCascade> pending;
    return pending;
}

void closePending(Table& t, bool commit) {
    auto entry = pendingCascades().take(t);
    if (!entry)
        return;
    const PendingCascade& p = entry->extra;
    if (p.messageList)
        CloseMessageList();
    if (!commit) {
        entry->tx.reset(); // rolls back
        if (p.cancelEditOnFailure && t.isEditing())
            t.cancel();
        return;
    }
    entry->tx->commit();
    for (const QString& name : p.refresh)
        if (Table* shown = DataModule1().findTable(name))
            RefreshIfActive(*shown);
    if (!p.notice.isEmpty() && !QuietCascades)
        ShowInfo(p.notice);
}

struct InitNewRecordScope {
    explicit InitNewRecordScope(TDataModule1& dm) : m_dm(dm) { m_dm.SetInitNewRecord(true); }
    ~InitNewRecordScope() { m_dm.SetInitNewRecord(false); }
    TDataModule1& m_dm;
};

int numberOf(Table& t, const QString& field) {
    return GetFieldIntOrDefault(t.findField(field), 0);
}

int countDependants(const std::vector<CascadeStep>& steps, const QVariant& number,
                    const QVariant& key, const CascadeOwner* owner = nullptr) {
    const std::vector<int> counts = CountCascadeSteps(steps, number, key, owner);
    return std::accumulate(counts.cbegin(), counts.cend(), 0);
}

QString failureText(CascadeAction action, const QString& file, Table& row, const QString& why) {
    const QString record = row.fieldCount() > 0
                               ? row.field(0).name() + QLatin1Char(' ') + row.field(0).asString()
                               : QString();
    const QString what = action == CascadeAction::Replace
                             ? QStringLiteral("Die Nummer konnte nicht geändert werden")
                             : QStringLiteral("Der Datensatz konnte nicht gelöscht werden");
    return QStringLiteral("%1: der abhängige Eintrag %2 in \"%3\" ist nicht änderbar (%4).\r"
                          "Es wurde nichts geändert. Bitte versuchen Sie es später noch einmal.")
        .arg(what, record, file, why);
}

// Deletes the rows through the shared object so that its rules run. Any row
// left behind (refused, hidden by a filter) fails the whole cascade.
void deleteThroughShared(const CascadeStep& step, const QVariantList& values) {
    if (values.size() != 1)
        throw DbError(QStringLiteral("%1: Zeilen über eine andere Tabelle werden nicht über das "
                                     "gemeinsame Tabellenobjekt gelöscht.")
                          .arg(step.file));
    const QVariant& value = values.first();
    Table& shared = DataModule1().table(step.refresh);
    OpenForCall open(shared);
    const QString refused =
        !step.keptText.isEmpty()
            ? step.keptText
            : QStringLiteral("Der Datensatz kann nicht gelöscht werden, weil nicht alle "
                             "abhängigen Einträge in \"%1\" gelöscht werden können.\rEs wurde "
                             "nichts gelöscht.")
                  .arg(step.file);
    try {
        shared.refresh();
        while (shared.locate({step.field}, {value})) {
            const table::Bookmark before = shared.bookmark();
            shared.deleteRecord();
            if (shared.locate({step.field}, {value}) && shared.bookmark().rowId == before.rowId)
                throw RefusedInput(refused);
        }
    } catch (const Abort&) {
        throw RefusedInput(refused);
    }
    if (CountRecordsWithValue(kDb, step.file, step.field, value) > 0)
        throw RefusedInput(refused);
}

// One step of a cascade over its own cursor. A row that cannot be written
// raises with the table and the row named; the caller's transaction undoes
// everything done so far.
// accountFollows: the master has no account of its own, so that a row's
// account that is its old number follows the number (see accountField).
void runStep(const CascadeStep& step, const QVariantList& oldValues, const QVariant& newValue,
             bool accountFollows, const CascadeOwner* owner) {
    if (step.action == CascadeAction::DeleteThroughShared) {
        deleteThroughShared(step, oldValues);
        if (!step.line.isEmpty())
            AddMessageLine(step.line);
        return;
    }
    if (!CascadeStepTableExists(step))
        return;
    auto cursor = OpenTempTable(kDb, step.file);
    table::Field& f = cursor->field(step.field);
    // Offers, orders and delivery notes carry no account.
    table::Field* account = accountFollows && step.action == CascadeAction::Replace &&
                                    !step.accountField.isEmpty() && oldValues.size() == 1
                                ? cursor->findField(step.accountField)
                                : nullptr;
    const QList<table::Bookmark> rows = CascadeStepRows(step, *cursor, oldValues, owner);
    for (const table::Bookmark& mark : rows) {
        cursor->gotoBookmark(mark);
        try {
            if (step.action == CascadeAction::Delete) {
                cursor->deleteRecord();
            } else {
                cursor->edit();
                if (step.numberLeadsText && step.action == CascadeAction::Replace)
                    f.setValue(WithLeadingNumber(f.asStringOr(QString()), newValue.toInt()));
                else if (step.numberAsText && step.action == CascadeAction::Replace)
                    f.setValue(NumberAsText(newValue));
                else
                    f.setValue(step.action == CascadeAction::Replace ? newValue : QVariant(0));
                if (account && FieldEquals(*account, oldValues.first()))
                    account->setValue(newValue);
                cursor->post();
            }
        } catch (const TableError& e) {
            if (e.kind() == TableError::RecordDeleted)
                continue;
            const QString text = failureText(step.action, step.file, *cursor, e.message());
            cursor->cancel();
            throw DbError(text);
        }
    }
    if (!step.line.isEmpty())
        AddMessageLine(step.line);
}

// firstLine: the message list's first line; empty: no message list and no notice.
// owner: a renumber's record, whose rows alone follow it.
void runCascade(Table& t, const NumberedTableRules& r, const std::vector<CascadeStep>& steps,
                const QVariant& number, const QVariant& key, const QVariant& newNumber,
                const QString& firstLine, const QString& notice,
                const CascadeOwner* owner = nullptr) {
    auto* entry = pendingCascades().find(t);
    if (!entry)
        entry = &pendingCascades().start(t);
    PendingCascade& p = entry->extra;
    if (!firstLine.isEmpty() && r.cascadeMessageList) {
        if (!p.messageList) {
            OpenMessageList(QStringLiteral("Datenbank-Manager"), firstLine, 200, 200);
            p.messageList = true;
        }
        if (r.closingNotice)
            p.notice = notice;
    }
    // Numbers carried or removed: what a run read of kept numbers is read again.
    ForgetKeptNumbers();
    std::vector<std::function<void()>> emptiedDrops;
    for (const CascadeStep& step : steps) {
        const QVariantList values = CascadeStepValues(step, number, key);
        if (step.emptied)
            emptiedDrops.push_back(
                [drop = step.emptied->drop, found = step.emptied->find(values)] { drop(found); });
        const bool accountFollows =
            !step.masterAccountField.isEmpty() &&
            GetFieldFloatOrDefault(t.findField(step.masterAccountField), 0) == 0;
        runStep(step, values, newNumber, accountFollows, owner);
        if (!step.refresh.isEmpty() && !p.refresh.contains(step.refresh))
            p.refresh.append(step.refresh);
    }
    for (const auto& drop : emptiedDrops)
        drop();
}

void focusField(const QString& fieldObject) {
    const auto& focus = RecordRuleHooksRegistry().focusField;
    if (!fieldObject.isEmpty() && focus)
        focus(fieldObject);
}

// The kept rows that hold a number against the record: a stored record
// takes back a number that only rows naming it by key carry (a renumber
// made by mistake is undone). A new record's key names none of them.
KeptNumbers keptAgainst(Table& t, const NumberedTableRules& r) {
    if (t.state() != table::TableState::Edit)
        return r.kept;
    return KeptAgainstRecord(r.kept, numberOf(t, r.keyField));
}

// A number that kept rows of a deleted record carry while no record holds
// it is not given to a new or renumbered record: the refusal naming them;
// empty when the number is free, the record's own or another record's (the
// taken number has its own refusal; takenChecked: it was asked already).
QString keptNumberRefusal(Table& t, const NumberedTableRules& r, int nr, bool takenChecked) {
    if (r.kept.rows.empty() || nr == 0)
        return {};
    const QVariant own = remembered().value(r.tableObject);
    if (t.state() == table::TableState::Edit && own.isValid() && own.toInt() == nr)
        return {};
    if (!takenChecked &&
        NrUsedByOtherRecord(t, r.numberField, r.keyField, nr, numberOf(t, r.keyField)))
        return {};
    const KeptNumbers kept = keptAgainst(t, r);
    if (!NumberKept(kept, nr))
        return {};
    // Counted only for the refusal: the question above is the one every new record asks.
    return NumberKeptText(kept, nr);
}

// Why the record cannot have its number: none, another record's, or one
// that only a deleted record's rows carry; empty when it can.
QString numberRefusal(Table& t, const NumberedTableRules& r) {
    const int nr = numberOf(t, r.numberField);
    if (nr == 0 || nr < r.lowestNumber ||
        NrUsedByOtherRecord(t, r.numberField, r.keyField, nr, numberOf(t, r.keyField)))
        return NumberTakenText();
    return keptNumberRefusal(t, r, nr, true);
}

// The field holding the table's number, of integers or of text; empty: none.
const QString& numberFieldOf(const NumberedTableRules& r) {
    return r.numberField.isEmpty() ? r.textNumberField : r.numberField;
}

// A refused number goes back to the record's own stored number, and in a
// new record to the proposal: never to the number of the record shown
// before, which another record holds.
void putNumberBack(Table& t, const NumberedTableRules& r) {
    const PuttingNumberBack quiet;
    if (r.resetNumber) {
        r.resetNumber(t);
        return;
    }
    table::Field& f = t.field(r.numberField);
    if (t.state() == table::TableState::Insert)
        f.setValue(r.propose ? QVariant(r.propose()) : QVariant(0));
    else
        f.setValue(f.valueAtEdit());
}

// A number refused where the record is stored, under the write lock: the
// post error rule handles it as the unique index's refusal, with its text.
class NumberRefused : public TableError {
public:
    explicit NumberRefused(const QString& text) : TableError(KeyViolation, text) {}
};

// Whether the record is to be stored with a number it does not hold yet: a
// new record, or a number changed since its edit began. A record stored
// before with a number that another shares is not repaired by a change of
// its other fields (nor refused it).
bool numberIsNew(Table& t, const QString& field) {
    if (t.state() == table::TableState::Insert)
        return true;
    const table::Field& f = t.field(field);
    const QVariant before = f.valueAtEdit();
    if (IsNoNumber(before) || IsNoNumber(f.value()))
        return IsNoNumber(before) != IsNoNumber(f.value());
    return !FieldEquals(f, before);
}

// The window's text for a number that another record holds or for none.
QString storedNumberText(const NumberedTableRules& r) {
    return r.checkNumberBeforePost || r.numberTakenText.isEmpty() ? NumberTakenText()
                                                                  : r.numberTakenText;
}

// The number as the rows of the table are told apart by it, within one list
// or, withinList false, among every row of the table.
NumberedRows numberedRowsOf(Table& t, const NumberedTableRules& r, bool withinList = true) {
    return {t.tableName(), numberFieldOf(r), r.keyField, withinList ? r.numberWithin : QString()};
}

// The refusal of a number that no record holds while rows of a deleted one
// carry it, naming them; empty when none carries it. heldChecked: no other
// record of the table holds it, as asked just before.
QString keptNumberRefusalNow(Table& t, const NumberedTableRules& r, bool heldChecked = false) {
    if (r.kept.rows.empty() || (!heldChecked && NumberHeldByOther(t, numberedRowsOf(t, r, false))))
        return {};
    const QVariant number = t.field(numberFieldOf(r)).value();
    const KeptNumbers kept = keptAgainst(t, r);
    return NumberKept(kept, number) ? NumberKeptText(kept, number) : QString();
}

// The number the record is about to be written with, checked in the write
// transaction: what every workstation stored up to this write is seen, and
// none can store a number until this record is written.
void checkStoredNumber(Table& t, const NumberedTableRules& r) {
    const QString& field = numberFieldOf(r);
    if (!numberIsNew(t, field))
        return;
    const table::Field& f = t.field(field);
    if (IsNoNumber(f.value()) || (!r.numberField.isEmpty() && f.asIntegerOr(0) < r.lowestNumber) ||
        NumberHeldByOther(t, numberedRowsOf(t, r)))
        throw NumberRefused(storedNumberText(r));
    // A renumber's cascade has carried the record's own rows onto the number
    // by now; it judged the kept rows when it took the lock.
    if (pendingCascades().find(t))
        return;
    const QString kept = keptNumberRefusalNow(t, r, r.numberWithin.isEmpty());
    if (!kept.isEmpty())
        throw NumberRefused(kept);
}

// A typed number refused as soon as it is typed goes back to the record's
// own stored number, in a new record to the proposal: its window shows what
// the record holds, and nothing refused waits in it to be stored later. A
// stored record's refusal is told and its edit goes on with its own number;
// a new record's ends what the number was typed for, so that nothing stores
// it with a proposal the user has not seen.
void refuseTypedNumber(Table& t, const NumberedTableRules& r, const QString& refusal) {
    if (refusal.isEmpty())
        return;
    focusField(r.focusOnNumberError);
    putNumberBack(t, r);
    if (t.state() != table::TableState::Edit)
        throw TableError(TableError::Other, refusal).keepingValue();
    ShowError(refusal);
}

// Stores a record renumbered as it is typed. A renumber that did not go
// through (the other workstation stored the number first, the cascade
// failed) put the number back and is told as a refusal typed: the record
// stays in edit with its own number.
void postRenumbered(Table& t, const NumberedTableRules& r, int typed) {
    try {
        t.post();
    } catch (const Abort&) {
        if (numberOf(t, r.numberField) == typed)
            throw;
    } catch (const DbError& e) {
        if (numberOf(t, r.numberField) == typed)
            throw;
        ShowError(e.message());
    }
}

// The number change rule of tables that post a renumbered record at once.
void numberChangeRule(TDataModule1& dm, Table& t, table::Field& f, const NumberedTableRules& r) {
    if (numberPutBack || dm.IsInitNewRecord() || dm.IsImportRunning() || !t.isEditing())
        return;
    // The number set back, or the renumbered record's post, is no new input.
    const PuttingNumberBack quiet;
    const int nr = f.asIntegerOr(0);
    const QVariant old = remembered().value(r.tableObject);
    QString refusal;
    if (nr == 0 || NrUsedByOtherRecord(kDb, t.tableName(), r.numberField, r.keyField, nr,
                                       numberOf(t, r.keyField)))
        refusal = r.invalidNumberText;
    else
        refusal = keptNumberRefusal(t, r, nr, true);
    // Put back first: the box stands over the number that is stored.
    if (!refusal.isEmpty()) {
        putNumberBack(t, r);
        ShowError(refusal);
        return;
    }
    // A proposal waits in the record until the user stores it.
    if (!numberProposed && t.state() == table::TableState::Edit && old.isValid() &&
        nr != old.toInt())
        postRenumbered(t, r, nr);
}

void onNewRecord(TDataModule1& dm, Table& t, const NumberedTableRules& r) {
    if (r.createRight > 0 && !CheckRecordCreateRight(r.createRight))
        throw Abort{};
    InitNewRecordScope scope(dm);
    t.field(r.keyField).setValue(GetNextId(t, r.keyField));
    // An import brings the number of every record it appends.
    if (!r.numberField.isEmpty() && r.propose && !dm.IsImportRunning())
        t.field(r.numberField).setValue(r.propose());
    if (r.defaults)
        r.defaults(t);
    focusField(r.focusOnNew);
}

// A row added or changed under a master record that was never stored would
// stay behind, pointing at its number, when that record is cancelled; the
// next record given the number would take it over.
void requireStoredMaster(TDataModule1& dm, const NumberedTableRules& r) {
    Table* master = dm.findTable(r.storedMaster);
    if (!master || !master->isOpen() || master->state() != table::TableState::Insert)
        return;
    if (r.storedMasterOwnsRows && !r.storedMasterOwnsRows(*master))
        return;
    if (!AskYesNo(r.storedMasterQuestion))
        throw Abort{};
    master->post();
}

void stamp(Table& t, const NumberedTableRules& r) {
    if (r.stampAccessField.isEmpty())
        return;
    EnsureEditOrInsert(t);
    t.field(r.stampAccessField).setValue(QDateTime::currentDateTime());
    if (!r.stampUserField.isEmpty())
        t.field(r.stampUserField).setValue(CurrentUserText);
}

// The number a new or renumbered record is to be stored with, judged before
// the post. A record stored before keeps a number it shares with another (a
// file of an earlier version) through a change of its other fields. A refused
// number goes back as a refused typed one does.
void checkNumberBeforePost(TDataModule1& dm, Table& t, const NumberedTableRules& r) {
    if (r.numberField.isEmpty() || !numberIsNew(t, r.numberField))
        return;
    // An import writes every record it reads: the check where the row is
    // written makes the same refusals, once per record.
    const bool importing = dm.IsImportRunning();
    const int nr = numberOf(t, r.numberField);
    if (r.refuseZeroNumberBeforePost && nr == 0) {
        ShowError(NumberTakenText());
        if (!importing)
            putNumberBack(t, r);
        throw Abort{};
    }
    if (importing)
        return;
    // Also where the number is typed without a check of its own.
    const QString refusal =
        r.checkNumberBeforePost ? numberRefusal(t, r) : keptNumberRefusal(t, r, nr, false);
    if (refusal.isEmpty())
        return;
    focusField(r.focusOnNumberError);
    putNumberBack(t, r);
    throw RefusedInput(refusal);
}

// Carries a renumbered record's dependants onto its new number, after the
// question, in the transaction the record is written in. A renumber that
// does not go through (the number another record holds, one a former
// record's rows keep, "Nein" to the question, a cascade that fails) puts the
// record's stored number back, as every refusal of a number does: the window
// shows what is stored, and the user can type another number or leave.
// Returns the number the record takes and the one it leaves (0 where another
// record still holds that); none where the record keeps its number.
std::optional<std::pair<int, int>> carryRenumber(TDataModule1& dm, Table& t,
                                                 const NumberedTableRules& r) {
    const QString& nrField = numberFieldOf(r);
    if (nrField.isEmpty() || t.state() != table::TableState::Edit || r.renumber.empty())
        return std::nullopt;
    table::Field& number = t.field(nrField);
    // A text number (the articles') is the one the edit began with: its
    // change rule remembers every number typed.
    const QVariant old =
        r.numberField.isEmpty() ? number.valueAtEdit() : remembered().value(r.tableObject);
    const bool renumbered = r.numberField.isEmpty()
                                ? !IsNoNumber(old) && !FieldEquals(number, old)
                                : old.isValid() && numberOf(t, r.numberField) != old.toInt();
    // A new record has no dependants: the remembered number is another record's.
    if (!renumbered)
        return std::nullopt;
    const bool importing = dm.IsImportRunning();
    // While another record still holds the old number its dependants stay with it.
    const bool oldStillUsed =
        NrUsedByOtherRecord(kDb, t.tableName(), nrField, r.keyField, old, numberOf(t, r.keyField));
    std::optional<std::pair<int, int>> given;
    if (!r.numberField.isEmpty())
        given = {oldStillUsed ? 0 : old.toInt(), numberOf(t, r.numberField)};
    // Rows that name the record by key follow it even then; rows naming
    // another record by key stay with that one.
    const table::Field* key = t.findField(r.keyField);
    const CascadeOwner owner{key ? key->value() : QVariant(), oldStillUsed};
    if (countDependants(r.renumber, old, {}, &owner) == 0)
        return given;
    const bool asks = r.askBeforeRenumber && !(importing && r.skipQuestionWhileImport);
    try {
        // The user is not asked about a number the store refuses anyway.
        if (asks && NumberHeldByOther(t, numberedRowsOf(t, r)))
            throw RefusedInput(storedNumberText(r));
        if (asks && !AskYesNo(RenumberQuestionText())) {
            putNumberBack(t, r);
            return std::nullopt;
        }
        if (importing && r.skipCascadeWhileImport)
            return given;
        if (!r.renumberLogPrefix.isEmpty())
            WriteLog(r.renumberLogPrefix + old.toString() + QStringLiteral("->") +
                     number.value().toString());
        // The lock is taken before the cascade carries the record's rows onto
        // the number: the rows a deleted record left with it are judged as
        // every workstation has stored them.
        if (!pendingCascades().find(t))
            pendingCascades().start(t);
        const QString kept = keptNumberRefusalNow(t, r);
        if (!kept.isEmpty())
            throw RefusedInput(kept);
        runCascade(t, r, r.renumber, old, {}, number.value(),
                   QStringLiteral("Ändere abhängige Einträge"), LinksCorrectedText(), &owner);
    } catch (...) {
        closePending(t, false);
        putNumberBack(t, r);
        throw;
    }
    return given;
}

void beforePost(TDataModule1& dm, Table& t, const NumberedTableRules& r) {
    closePending(t, false); // a cascade left over from a failed operation
    checkNumberBeforePost(dm, t, r);
    if (r.postCheck)
        r.postCheck(t);
    // The number the record is given, and the one it leaves (0: none).
    std::optional<std::pair<int, int>> given = carryRenumber(dm, t, r);
    if (t.state() == table::TableState::Insert && !r.numberField.isEmpty())
        given = {0, numberOf(t, r.numberField)};
    if (given && r.numberGiven) {
        // What a renumber records lands with the post. A new number only
        // clears away what names it: no write lock is taken for that before
        // the record's own write.
        if (given->first != 0 && !pendingCascades().find(t))
            pendingCascades().start(t);
        try {
            r.numberGiven(t, given->first, given->second);
        } catch (...) {
            closePending(t, false);
            if (t.state() == table::TableState::Edit)
                putNumberBack(t, r);
            throw;
        }
    }
    try {
        // An import changes records of another program's file, not a user's
        // edit: a round trip of an unchanged export leaves the stamps as they were.
        if (!dm.IsImportRunning())
            stamp(t, r);
    } catch (...) {
        closePending(t, false);
        throw;
    }
}

void afterPost(Table& t, const NumberedTableRules& r) {
    closePending(t, true);
    if (!r.numberField.isEmpty())
        remembered().insert(r.tableObject, numberOf(t, r.numberField));
}

table::PostErrorAction onPostError(Table& t, const TableError& e, const NumberedTableRules& r) {
    const bool refused = dynamic_cast<const NumberRefused*>(&e) != nullptr;
    // Another workstation took the new key meanwhile: draw a fresh one and post again.
    if (!refused && e.kind() == TableError::KeyViolation &&
        t.state() == table::TableState::Insert &&
        IntValueExists(kDb, t.tableName(), r.keyField, numberOf(t, r.keyField))) {
        t.field(r.keyField).setValue(GetNextId(t, r.keyField));
        return table::PostErrorAction::Retry;
    }
    closePending(t, false);
    // Only a unique index's refusal is the number's: a write the file or the
    // disk refused goes to the caller with its own reason.
    const QString text = refused                                ? e.message()
                         : e.kind() == TableError::KeyViolation ? r.numberTakenText
                                                                : QString();
    if (text.isEmpty())
        return table::PostErrorAction::Fail;
    if (!numberFieldOf(r).isEmpty()) {
        EnsureEditOrInsert(t);
        putNumberBack(t, r);
    }
    if (r.postErrorShowAndAbort) {
        ShowError(text);
        return table::PostErrorAction::Abort;
    }
    if (numberFieldOf(r).isEmpty())
        return table::PostErrorAction::Fail;
    throw RefusedInput(text);
}

void beforeDelete(Table& t, const NumberedTableRules& r) {
    closePending(t, false);
    if (r.deleteCheck)
        r.deleteCheck(t);
    const QVariant number =
        r.numberField.isEmpty() ? QVariant() : QVariant(numberOf(t, r.numberField));
    const QVariant key = numberOf(t, r.keyField);
    const DeleteEffects effects = CountDeleteEffects(r, t);
    // The window's delete guard asked the same for this record already.
    if (!TakeConfirmedDelete(r, t, effects.lines)) {
        if (r.confirmDeleteFunction > 0)
            ConfirmDelete(r.confirmDeleteFunction, {}, [&effects] { return effects.lines; });
        else if (effects.asks && !AskYesNo(DeleteQuestionText(effects.lines)))
            throw Abort{};
    }
    const int count = std::accumulate(effects.onDelete.cbegin(), effects.onDelete.cend(), 0);
    if (count == 0 && r.alwaysOnDelete.empty())
        return;
    // The record's own lock first, so that its delete cannot fail after the cascade.
    const bool startedEdit = !t.isEditing();
    if (startedEdit)
        t.edit();
    try {
        if (count > 0)
            runCascade(t, r, r.onDelete, number, key, {}, QStringLiteral("Lösche Einträge"),
                       LinksDeletedText());
        runCascade(t, r, r.alwaysOnDelete, number, key, {}, {}, {});
        if (auto* entry = pendingCascades().find(t))
            entry->extra.cancelEditOnFailure = startedEdit;
    } catch (...) {
        closePending(t, false);
        if (startedEdit)
            t.cancel();
        throw;
    }
}

} // namespace

bool QuietCascades = true;

RecordRuleHooks& RecordRuleHooksRegistry() {
    static RecordRuleHooks hooks;
    return hooks;
}

bool CheckRecordCreateRight(int functionNr) {
    const auto& hook = RecordRuleHooksRegistry().checkCreateRight;
    return hook ? hook(functionNr) : CheckCreateRight(functionNr);
}

QString NumberTakenText() {
    return QStringLiteral("Die eingegebene Nummmer ist bereits vergeben!") +
           QStringLiteral("\rDoppel-Clicken Sie, um sich einen Nummern-Vorschlag anzeigen zu "
                          "lassen.");
}

QString NumberTakenShortText() {
    return QStringLiteral(
        "Die eingegebene Nummer ist bereits vergeben.\rGeben Sie bitte eine andere Nummer ein.");
}

QString RenumberQuestionText() {
    return QStringLiteral(
        "Der Datensatz wird von anderen Datenbanken verwendet!\rDomvera kann intern diese "
        "Abhängigkeiten korrigieren.\rDer Datenaustausch mit externen Programmen, wie z. B. "
        "Fibu-\rProgrammen, Lohnbuchhaltungen, Chipdrive-Zeiterfassung usw.\rkann jedoch NICHT "
        "angepasst werden. Sie müssen die Änderung\rder Datensatznummer dort manuell "
        "nachtragen, um Fehler beim\rDatenaustausch zu vermeiden!\r\rSoll der Eintrag trotzdem "
        "geändert werden?");
}

QString DeleteQuestionText() {
    return DeleteQuestionText(QString());
}

QString DeleteQuestionText(const QString& line) {
    return QStringLiteral("Der Datensatz wird von anderen Datenbanken verwendet\r") +
           (line.isEmpty() ? QString() : line + QLatin1Char('\r')) +
           QStringLiteral("Soll der Eintrag trotzdem gelöscht werden?");
}

QString InvalidNumberText() {
    return QStringLiteral("Die eingegebene Nummer ist unzulässig!") +
           QStringLiteral("\rDoppel-Clicken Sie, um sich einen Nummern-Vorschlag anzeigen zu "
                          "lassen.");
}

QString LinksCorrectedText() {
    return QStringLiteral("Verknüpfte Datenbankeinträge wurden korrigiert");
}

QString LinksDeletedText() {
    return QStringLiteral("Verknüpfte Datenbankeinträge wurden gelöscht");
}

const NumberedTableRules& TableRulesOf(const QString& tableObject) {
    for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& r : *family)
            if (r.tableObject == tableObject)
                return r;
    throw DbError(QStringLiteral("Für %1 gibt es keine Regeln.").arg(tableObject));
}

bool AsksBeforeProposingNumber(table::Table& t, const QString& field) {
    // An empty list's double-click starts a new record.
    if (t.state() == table::TableState::Insert || (!t.isEditing() && t.isEmpty()))
        return false;
    const table::Field& number = t.field(field);
    return !number.isNull() && number.asIntegerOr(0) != 0;
}

void WriteProposedNumber(table::Table& t, const QString& field, const QVariant& proposal) {
    const bool previous = std::exchange(numberProposed, true);
    const auto reset = qScopeGuard([previous] { numberProposed = previous; });
    t.field(field).setValue(proposal);
}

QVariant RememberedNr(const QString& tableObject) {
    return remembered().value(tableObject);
}

void RememberNr(const QString& tableObject) {
    for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& r : *family)
            if (r.tableObject == tableObject && !r.numberField.isEmpty()) {
                Table& t = DataModule1().table(tableObject);
                // A record being edited keeps the number it had when the
                // edit began: its dependants still carry that one (the
                // window coming back after a box would take the typed one).
                if (!t.isEditing())
                    remembered().insert(tableObject, numberOf(t, r.numberField));
                return;
            }
    throw DbError(QStringLiteral("Für %1 wird keine Nummer gemerkt.").arg(tableObject));
}

void RememberKundenNr() {
    RememberNr(QStringLiteral("TabKunden"));
}
void RememberLieferantNr() {
    RememberNr(QStringLiteral("TabLieferant"));
}
void RememberPersonalNr() {
    RememberNr(QStringLiteral("TabPersonal"));
}
void RememberNotdienstNr() {
    RememberNr(QStringLiteral("TabNotdienst"));
}
QString OldArtikelArtNo() {
    return remembered().value(QStringLiteral("OldArtikelArtNo")).toString();
}
void RememberArtikelArtNo() {
    Table& t = DataModule1().TabArtikel();
    remembered().insert(QStringLiteral("OldArtikelArtNo"),
                        GetFieldStrOrDefault(t.findField(QStringLiteral("A_ArtNo")), QString()));
}
void RememberTaetigNr() {
    RememberNr(QStringLiteral("TabTaetig"));
}
void RememberObjektNr() {
    RememberNr(QStringLiteral("TabObjekt"));
}
void RememberTourNr() {
    RememberNr(QStringLiteral("TabTour"));
}
void RememberKostartNr() {
    RememberNr(QStringLiteral("TabKostart"));
}

void BindNumberedTableRules(TDataModule1& dm, const NumberedTableRules& rules) {
    Table& t = dm.table(rules.tableObject);
    const NumberedTableRules r = rules;
    TDataModule1* module = &dm;
    t.onNewRecord += [module, r](Table& self) { onNewRecord(*module, self, r); };
    if (!r.numberField.isEmpty()) {
        auto remember = [r](Table& self) {
            if (self.state() == table::TableState::Browse)
                remembered().insert(r.tableObject, numberOf(self, r.numberField));
        };
        t.afterScroll += remember;
        t.beforeEdit += remember;
        t.afterOpen += remember;
        if (!r.invalidNumberText.isEmpty())
            t.field(r.numberField).onChange +=
                [module, r, &t](table::Field& f) { numberChangeRule(*module, t, f, r); };
        if (r.checkNumberOnChange)
            t.field(r.numberField).onChange += [module, r, &t](table::Field&) {
                if (numberPutBack || module->IsInitNewRecord() || !t.isEditing())
                    return;
                // An import posts every record at once: the check before the
                // post or the store finds a taken number just as well, and
                // only once.
                if (module->IsImportRunning())
                    return;
                refuseTypedNumber(t, r,
                                  !r.zeroOnChangeText.isEmpty() && numberOf(t, r.numberField) == 0
                                      ? r.zeroOnChangeText
                                      : numberRefusal(t, r));
            };
        // Where no change rule judges the typed number, a kept one is still
        // refused as soon as it is typed, as every master refuses it.
        if (!r.checkNumberOnChange && r.invalidNumberText.isEmpty() && !r.kept.rows.empty())
            t.field(r.numberField).onChange += [module, r, &t](table::Field&) {
                if (numberPutBack || module->IsInitNewRecord() || module->IsImportRunning() ||
                    !t.isEditing())
                    return;
                refuseTypedNumber(t, r, keptNumberRefusal(t, r, numberOf(t, r.numberField), false));
            };
    }
    if (r.afterScroll)
        t.afterScroll += r.afterScroll;
    if (r.afterOpen)
        t.afterOpen += r.afterOpen;
    if (r.formShowsRecord) {
        auto show = [name = r.tableObject](Table&) {
            if (const auto& shown = RecordRuleHooksRegistry().recordShown)
                shown(name);
        };
        t.afterScroll += show;
        // A cancel puts the stored values back as a scroll to the record would.
        t.afterCancel += show;
        if (r.formShowsRecordAlsoOnEditAndPost) {
            t.beforeEdit += show;
            t.afterPost += show;
        }
    }
    t.beforePost += [module, r](Table& self) { beforePost(*module, self, r); };
    if (!numberFieldOf(r).isEmpty())
        t.beforeWrite += [r](Table& self) { checkStoredNumber(self, r); };
    t.afterPost += [r](Table& self) { afterPost(self, r); };
    t.onPostError = [r](Table& self, const TableError& e) { return onPostError(self, e, r); };
    for (const auto& [fieldName, rule] : r.fieldRules) {
        auto handler = rule;
        t.field(fieldName).onChange += [module, handler, &t](table::Field&) {
            if (!module->IsInitNewRecord() && t.isEditing())
                handler(t);
        };
    }
    for (const auto& [fieldName, check] : r.fieldChecks)
        t.field(fieldName).onValidate += [module, check, &t](table::Field& f) {
            if (!module->IsInitNewRecord() && t.isEditing())
                check(f);
        };
    if (!r.storedMaster.isEmpty()) {
        const auto require = [module, r](Table&) { requireStoredMaster(*module, r); };
        t.beforeInsert += require;
        t.beforeEdit += require;
    }
    if (!r.onDelete.empty() || !r.alwaysOnDelete.empty() || !r.kept.rows.empty() ||
        r.confirmDeleteFunction > 0 || r.deleteCheck)
        t.beforeDelete += [r](Table& self) { beforeDelete(self, r); };
    t.afterDelete += [](Table& self) { closePending(self, true); };
    t.beforeCancel += [](Table& self) {
        // The edit ends already; only the cascade is undone.
        if (auto* entry = pendingCascades().find(self))
            entry->extra.cancelEditOnFailure = false;
        closePending(self, false);
    };
    // A refusal by a rule bound later, or a failed write, undoes the cascade at once.
    t.postFailed += [](Table& self) { closePending(self, false); };
    t.deleteFailed += [](Table& self) { closePending(self, false); };
}

void InstallRecordRules(TDataModule1& dm) {
    remembered().clear();
    InstallTableLinks(dm);
    dm.AddTableSetup([](TDataModule1& module) {
        for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
            for (const NumberedTableRules& r : *family)
                BindNumberedTableRules(module, r);
    });
    InstallOpenItemRules(dm);
    InstallDailyListRules(dm);
    InstallTurnoverMonthNames(dm);
    InstallRowOwners(dm);
    InstallMasterReferences(dm);
}
