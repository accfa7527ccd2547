/*
 * Binds the rules of the shared appointment table and links each posted appointment to an activity
 * row in a daily list. The key, defaults, create right and delete check go through the
 * numbered-table rules, and field handlers check and fill values while the user edits. Before each
 * post, linkBeforePost saves the appointment's T_TglID as a pending link and calls
 * LinkTerminToTagesliste, which may create, move or delete the activity row and rewrite T_TglID.
 * afterPost commits the pending link, while a cancel or a post error that is not retried ends it
 * without commit and writes the saved T_TglID back. Form behaviour comes in through the hooks
 * registry, and each hook is called only when it is set.
 */
#include "core/data/dailyrules/appointmentrules.h"

#include "core/data/dailyrules/dailylistrules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/lookups/staffnames.h"
#include "core/data/pendingtransactions.h"
#include "core/data/recordrules.h"
#include "core/files/deleteguard.h"
#include "core/messages/messages.h"
#include "core/values/calendar.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <optional>

using table::Field;
using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");
// Serves both as the create right of the table and as the number passed to the delete
// confirmation.
constexpr int kAppointmentFunction = 20;

// The daily-list rows written before an appointment's post land together
// with the post: a post that fails takes them back, and the appointment's
// link is set back to what it was.
PendingTransactions<QVariant>& pendingLinks() { // the link before the post
    // A function-local static, so one pending store is created on first use and shared by every
    // appointment table these rules are bound to.
    static PendingTransactions<QVariant> pending;
    return pending;
}

// finish returns the T_TglID saved at start while a link is pending, and nothing otherwise. On
// commit the value is dropped. Without commit it is written back, but only while t is still
// editing.
void endLink(Table& t, bool commit) {
    const std::optional<QVariant> tglIdBefore = pendingLinks().finish(t, commit);
    if (tglIdBefore && !commit && t.isEditing())
        t.field(QStringLiteral("T_TglID")).setValue(*tglIdBefore);
}

void linkBeforePost(TDataModule1& dm, Table& t) {
    // A new appointment may wait for its object until it is posted, not beyond.
    if (t.state() == table::TableState::Insert && GetObjektIdByNr(FieldInt(t, "T_Objekt")) == 0) {
        ShowError(InvalidAppointmentObjectText());
        throw Abort{};
    }
    // A link left open by an earlier attempt at this post is ended without commit first, so the
    // before-value read next is the one saved then.
    endLink(t, false);
    const QVariant tglIdBefore = t.field(QStringLiteral("T_TglID")).value();
    // The saved value rides on the pending entry as extra, which is how endLink can restore it
    // after a failed post or a cancel.
    pendingLinks().start(t).extra = tglIdBefore;
    try {
        LinkTerminToTagesliste(dm);
    } catch (...) {
        endLink(t, false);
        throw;
    }
}

// A key taken meanwhile by another workstation is drawn again before the
// retry: the daily-list row written for this post follows the new key.
table::PostErrorAction onAppointmentPostError(
    const std::function<table::PostErrorAction(Table&, const table::TableError&)>& inner, Table& t,
    const table::TableError& e) {
    // With no earlier handler installed, a post error fails.
    table::PostErrorAction action = table::PostErrorAction::Fail;
    try {
        if (inner)
            action = inner(t, e);
        // On Retry the link stays pending, because postCheck runs again for the repeated post.
        if (action == table::PostErrorAction::Retry) {
            const int tglId = FieldInt(t, "T_TglID");
            // A T_TglID of 0 means no activity row was written for this post, so there is nothing
            // to repoint.
            if (tglId != 0) {
                auto rows = OpenTempTable(kDb, QStringLiteral("TglTaet.DB"));
                if (rows->locate({QStringLiteral("A_TOTID")}, {tglId})) {
                    rows->edit();
                    rows->field(QStringLiteral("A_TermID")).setValue(FieldInt(t, "T_ID"));
                    rows->post();
                }
            }
            return action;
        }
    } catch (...) {
        // An error inside the handler also ends the link without commit before it passes on.
        endLink(t, false);
        throw;
    }
    // Every outcome except Retry is final, so the link ends here without commit and the old
    // T_TglID is written back.
    endLink(t, false);
    return action;
}

// The appointment's own lock first, so that its delete cannot fail after its
// daily-list row is gone.
void deleteAppointmentRule(Table& t) {
    // The confirmation comes before the lock and before any daily-list row is touched.
    ConfirmDelete(kAppointmentFunction);
    WithOwnLock(t, [&t] { DeleteTglTaetig(FieldInt(t, "T_TglID")); });
}

// Shows the text, then throws Abort to stop the validation or post that is running.
void refuse(const QString& text) {
    ShowError(text);
    throw Abort{};
}

// Field rules run while the user edits, not while a new record is filled.
void bindFieldRules(TDataModule1& dm, Table& t) {
    TDataModule1* module = &dm;
    // The lambda holds a raw pointer to the data module, so the module must outlive the field
    // handlers bound here.
    auto editing = [module](Field& f) {
        return !module->IsInitNewRecord() && f.table().isEditing();
    };
    Field& objekt = t.field(QStringLiteral("T_Objekt"));
    objekt.onValidate += [editing](Field& f) {
        // A null or non-numeric object number reads as 0 and is refused like an unknown one.
        if (editing(f) && GetObjektIdByNr(f.asIntegerOr(0)) == 0)
            refuse(InvalidAppointmentObjectText());
    };
    objekt.onChange += [editing](Field& f) {
        if (editing(f))
            if (const auto& setObjekt = AppointmentRuleHooksRegistry().setObjekt)
                setObjekt(f.asIntegerOr(0));
    };
    t.field(QStringLiteral("T_TourNr")).onValidate += [editing](Field& f) {
        const int tourNr = f.asIntegerOr(0);
        // A tour number of 0 means no tour and is never checked.
        if (!editing(f) || tourNr == 0)
            return;
        const Field& date = f.table().field(QStringLiteral("T_Date"));
        // With no date set, the weekday comes from EmptyDate. The tour must have a Touren.DB row
        // whose TO_Wochentag matches that weekday.
        const int weekday =
            WeekdayOfDate(date.isNull() ? EmptyDate : DateTimeOfDate(date.asDate()));
        if (!IntPairExists(kDb, QStringLiteral("Touren.DB"), QStringLiteral("TO_Nr;TO_Wochentag"),
                           tourNr, weekday))
            refuse(TourNotOnDateText());
    };
    t.field(QStringLiteral("T_PersNo")).onChange += [editing](Field& f) {
        if (editing(f))
            f.table()
                .field(QStringLiteral("T_Betreuer"))
                .setValue(GetPersonalName(f.asIntegerOr(0)));
    };
    t.field(QStringLiteral("T_Kurztext")).onChange += [editing](Field& f) {
        Field& text = f.table().field(QStringLiteral("T_Text"));
        // The short text is copied only into an empty T_Text, so a text the user typed is never
        // overwritten.
        if (editing(f) && text.asStringOr(QString()).isEmpty())
            text.setValue(f.asStringOr(QString()));
    };
    // A changed reminder is shown again.
    for (const char* alarmField : {"T_Alarm", "T_AlarmDate", "T_AlarmTime"})
        t.field(QString::fromLatin1(alarmField)).onChange += [editing](Field& f) {
            if (editing(f))
                f.table().field(QStringLiteral("T_AlarmDone")).setValue(false);
        };
}

} // namespace

AppointmentRuleHooks& AppointmentRuleHooksRegistry() {
    // One set of hooks for the whole program. The forms fill it, and empty members are skipped by
    // the callers.
    static AppointmentRuleHooks hooks;
    return hooks;
}

QDate DailyListToday() {
    const auto& today = AppointmentRuleHooksRegistry().today;
    // Every before-today check in the daily-list rules goes through this, so a today hook moves
    // all of them together.
    return today ? today() : QDate::currentDate();
}

QString InvalidAppointmentObjectText() {
    return QStringLiteral("Sie müssen eine gültige Objektnummer eingeben!");
}

QString TourNotOnDateText() {
    return QStringLiteral("Die Tour wird zum angegebenen Datum nicht ausgeführt!");
}

void LinkTerminToTagesliste(TDataModule1& dm) {
    Table& t = dm.TabTermObj();
    const QDate today = DailyListToday();
    const Field& dateField = t.field(QStringLiteral("T_Date"));
    // A null date counts as today, so an undated appointment is always linked.
    const QDate date = dateField.isNull() ? today : dateField.asDate();
    // For example, an appointment dated yesterday returns here with its row and T_TglID untouched.
    if (today > date)
        return;
    const int tourNr = FieldInt(t, "T_TourNr");
    // When the table has no T_Taglist field, the appointment counts as not to be entered, and its
    // row is removed below.
    const bool toBeEntered = GetFieldBoolOrDefault(t.findField(QStringLiteral("T_Taglist")), false);
    int tglId = FieldInt(t, "T_TglID");
    if (tourNr != 0 && toBeEntered) {
        const int tglTour = GetOrCreateTglTour(dm, tourNr, date);
        // A tour number unknown to Touren.DB gives 0, and the appointment keeps whatever link it
        // had.
        if (tglTour == 0)
            return;
        const int objektNr = FieldInt(t, "T_Objekt");
        const int tglObjekt =
            GetOrCreateTglObjekt(dm, tourNr, tglTour, objektNr, FieldInt(t, "T_LsID"));
        if (tglObjekt == 0) {
            // A list made for it holds nothing: it does not stay.
            DropEmptiedDailyList(tglTour, objektNr);
            return;
        }
        const QString objName =
            GetFieldStrOrDefault(t.findField(QStringLiteral("T_ObjName")), QString());
        if (!objName.isEmpty())
            SetTglObjektBez(tglObjekt, objName);
        // An existing row is moved to this tour and object. Otherwise a new row is appended.
        if (tglId != 0)
            RewriteTerminTglTaetig(dm, tglId, tglTour, objektNr, FieldInt(t, "T_ID"));
        else
            tglId = AddTerminTglTaetig(dm, tglTour, objektNr, FieldInt(t, "T_ID"));
        // T_TglID is written, and the table put into edit, only when the id actually changed.
        if (tglId != 0 && FieldInt(t, "T_TglID") != tglId) {
            EnsureEditOrInsert(t);
            t.field(QStringLiteral("T_TglID")).setValue(tglId);
        }
    } else if (tglId != 0) {
        DeleteTglTaetig(tglId);
        EnsureEditOrInsert(t);
        t.field(QStringLiteral("T_TglID")).setValue(0);
    }
}

void LinkTermObjToTaglist(int termId, int taglistId, int tourNr, const QDate& date) {
    // Works on a cursor of its own, apart from the data module's shared appointment table.
    auto t = OpenTempTable(kDb, QStringLiteral("TermObj.DB"));
    if (!t->locate({QStringLiteral("T_ID")}, {termId}))
        return;
    t->edit();
    t->field(QStringLiteral("T_TglID")).setValue(taglistId);
    t->field(QStringLiteral("T_TourNr")).setValue(tourNr);
    if (date.isValid())
        t->field(QStringLiteral("T_Date")).setValue(date);
    // Clearing either the row or the tour also turns off "enter into the daily list", so the next
    // post of the appointment does not enter it again.
    if (taglistId == 0 || tourNr == 0)
        t->field(QStringLiteral("T_Taglist")).setValue(false);
    t->post();
}

void BindAppointmentRules(TDataModule1& dm) {
    TDataModule1* module = &dm;
    NumberedTableRules r;
    r.tableObject = QStringLiteral("TabTermObj");
    r.createRight = kAppointmentFunction;
    // The form gives the key; without the form the next key stands.
    r.keyField = QStringLiteral("T_ID");
    r.defaults = [](Table& t) {
        if (const auto& init = AppointmentRuleHooksRegistry().initNewTermin)
            init(t);
    };
    r.afterScroll = [](Table& t) {
        if (const auto& remember = AppointmentRuleHooksRegistry().rememberLastTermin)
            remember(t);
    };
    r.postCheck = [module](Table& t) { linkBeforePost(*module, t); };
    r.deleteCheck = deleteAppointmentRule;
    BindNumberedTableRules(dm, r);

    Table& t = dm.TabTermObj();
    // afterPost is the only place where the pending link is committed.
    t.afterPost += [](Table& self) { endLink(self, true); };
    t.beforeCancel += [](Table& self) { endLink(self, false); };
    // Captures whatever post-error handler is set at this point, including one installed by
    // BindNumberedTableRules just above, and runs it first.
    t.onPostError = [inner = t.onPostError](Table& self, const table::TableError& e) {
        return onAppointmentPostError(inner, self, e);
    };
    bindFieldRules(dm, t);
}
