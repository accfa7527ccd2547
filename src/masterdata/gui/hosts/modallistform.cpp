/*
 * Opens a list form modally on its host declaration's table plus that form's shared tables,
 * through the module opener, which builds the dialog in its build step. A scoped
 * RecordShownWhileOpen sends the record rules' recordShown requests for that table to the form
 * while the call lasts. It restores the previous hook when the call leaves, also when it leaves by
 * an exception.
 */
#include "masterdata/gui/hosts/modallistform.h"

#include "core/data/datamodule.h"
#include "core/data/recordrules.h"
#include "core/datagui/moduleopener.h"
#include "core/gui/placement.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/tf_listform.h"

#include <QPointer>

namespace {

// While the form is open, the request for its table reaches it; any other
// goes where it went before.
class RecordShownWhileOpen {
public:
    // `form` is held by reference: it is null until the build step sets it and turns null once the
    // dialog is deleted. Requests then fall through to the previous hook.
    RecordShownWhileOpen(const QString& tableObject, const QPointer<TF_ListForm>& form)
        : m_previous(RecordRuleHooksRegistry().recordShown) {
        RecordRuleHooksRegistry().recordShown = [tableObject, &form,
                                                 previous = m_previous](const QString& asked) {
            if (form && asked.compare(tableObject, Qt::CaseInsensitive) == 0)
                form->showRecord();
            else if (previous)
                previous(asked);
        };
    }
    ~RecordShownWhileOpen() { RecordRuleHooksRegistry().recordShown = m_previous; }
    RecordShownWhileOpen(const RecordShownWhileOpen&) = delete;
    RecordShownWhileOpen& operator=(const RecordShownWhileOpen&) = delete;

private:
    std::function<void(const QString&)> m_previous;
};

} // namespace

int OpenListFormModal(const ListFormDecl& decl) {
    TDataModule1& dm = DataModule1();
    const TableFormDecl host = TF_ListForm::hostDeclaration(decl);
    table::Table& shown = dm.table(host.table);
    // The form's own table comes first, then the shared tables of its pages.
    const QList<table::Table*> tables = QList<table::Table*>{&shown} + SharedTablesOfForm(host);
    QPointer<TF_ListForm> open;
    // Declared after `open`, so it is destroyed before it; its hook, which refers to `open`, is
    // gone before `open` is.
    const RecordShownWhileOpen answer(host.table, open);
    ModuleForm module;
    module.build = [&]() -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TF_ListForm>(decl, shown, MainForm());
        // Recorded for the hook; ownership of the dialog passes to the opener with the returned
        // pointer.
        open = form.get();
        return form;
    };
    return OpenModuleOn(dm, tables, module);
}
