/*
 * Builds pieces that table-form declarations plug in: rights checks added in front of a
 * declaration's setup, actions that edit the form's current row, and fixed print-button and
 * navigator lists. ProposeNumber and CalendarColumn begin with RequireRowEdit, which throws Abort
 * when the row may not be changed, so no dialog or question appears first. Both leave the row in
 * edit state and notify the data source, but never post.
 */
#include "masterdata/gui/hosts/tableformactions.h"

#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"

#include <QLabel>

// Buttons with tag 1 (previews) and buttons that already name their own right keep it unchanged.
// The declaration's previous setup is moved into the new one and runs after the rights gate.
void DeclareTableRights(TableFormDecl& d, int function) {
    for (PrintButtonDecl& print : d.prints)
        if (print.tag != 1 && !print.need)
            print.need = PrintRightOf(function);
    d.setup = [function, own = std::move(d.setup)](TF_TableForm& form) {
        RightsGate::of(form).dataSource(form.source(), function, &form.navigator());
        if (own)
            own(form);
    };
}

void RequireRowEdit(TF_TableForm& form) {
    widgets::DataSource& source = form.source();
    // A row being edited or added was allowed when it started.
    if (source.table().isEditing() || source.mayEdit())
        return;
    // Abort is thrown whatever startEdit did, so the caller's action always ends here.
    source.startEdit(); // refuses
    throw Abort{};
}

// Does nothing on a closed table. Declining the question returns before `propose` is called, so
// the proposal is never computed.
void ProposeNumber(TF_TableForm& form, const QString& field, const QString& question,
                   const std::function<int()>& propose) {
    table::Table& t = form.table();
    if (!t.isOpen())
        return;
    // A user who may only look learns why before being asked.
    RequireRowEdit(form);
    if (!question.isEmpty() && AsksBeforeProposingNumber(t, field) && !AskYesNo(question))
        return;
    const int proposal = propose();
    form.source().startEdit();
    WriteProposedNumber(t, field, proposal);
    form.source().notifyRecordChanged();
}

ColumnAction CalendarColumn(const QString& field, int dx, int dy, bool todayWhenEmpty,
                            CalendarCancel onCancel) {
    return {field, [=](TF_TableForm& form) {
                RequireRowEdit(form);
                table::Table& t = form.table();
                const table::Field& stored = t.field(field);
                // A null field opens on today when todayWhenEmpty is set, else on EmptyDate.
                TDateTime date =
                    stored.isNull()
                        ? (todayWhenEmpty ? DateTimeOfDate(QDate::currentDate()) : EmptyDate)
                        : DateTimeOfDate(stored.asDate());
                const bool chosen = PickDateBeside(date, form, dx, dy);
                // With EditAnyway a cancelled choice still puts the row into edit and notifies,
                // without writing the date.
                if (!chosen && onCancel == CalendarCancel::Nothing)
                    return;
                EnsureEditOrInsert(t);
                if (chosen)
                    t[field] = DateOfDateTime(date);
                form.source().notifyRecordChanged();
            }};
}

QList<PrintButtonDecl> ListPrintButtons(int formType, const QString& entry) {
    return {{QStringLiteral("Vorsc&hau"), formType, entry, 1},
            {QStringLiteral("Dr&uck"), formType, entry, 0}};
}

// The same two buttons in reverse order, the print first and without an accelerator.
QList<PrintButtonDecl> DruckVorschauButtons(int formType, const QString& entry) {
    return {{QStringLiteral("Druck"), formType, entry, 0},
            {QStringLiteral("Vorsc&hau"), formType, entry, 1}};
}

QList<widgets::DbNavigator::Button> BrowseNavigator() {
    using B = widgets::DbNavigator;
    return {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Refresh};
}

FormActionDecl QuietTableAction(const QString& caption, std::function<void(table::Table& t)> work) {
    // The braces end the quiet scope before the view is announced, so the widgets are enabled
    // again when they redraw. If `work` throws, the notification is skipped.
    return {caption, [work = std::move(work)](TF_TableForm& form) {
                {
                    widgets::ControlsDisabled quiet(form.source());
                    work(form.table());
                }
                form.source().notifyViewChanged();
            }};
}

QList<widgets::DbNavigator::Button> EditNavigator() {
    using B = widgets::DbNavigator;
    return {B::First,  B::Prior, B::Next,   B::Last,   B::Insert,
            B::Delete, B::Post,  B::Cancel, B::Refresh};
}

// An existing child label of that name is reused, so every call for one name returns the same
// label.
QLabel& HiddenSortLabel(QWidget& form, const QString& name) {
    if (auto* label = form.findChild<QLabel*>(name))
        return *label;
    auto* label = new QLabel(&form);
    label->setObjectName(name);
    label->hide();
    return *label;
}
