/*
 * Connects the import and export engines to the run window and registers both, with the definition
 * editor, the export form and a filter query, as the interchange hooks. Each run function builds
 * an observer whose callbacks write to the window's labels and progress bar through a pointer that
 * is set once the dialog exists. It then builds the run object and the dialog, whose work and
 * cancel callbacks call into that run. The dialog starts the work only after it is shown, so the
 * observer is first called with the pointer set. The import also holds the data module's import
 * mode, and can keep the target's controls disabled for as long as the run asks.
 */
#include "datasafety/gui/interchangewindows.h"

#include "core/data/datamodule.h"
#include "core/data/timerworkpause.h"
#include "core/files/programdirs.h"
#include "datasafety/gui/runwindow.h"
#include "datasafety/gui/tf_editexport.h"
#include "datasafety/gui/tf_export.h"
#include "datasafety/interchange/exportrun.h"
#include "datasafety/interchange/importrun.h"
#include "datasafety/interchangeservices.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"

#include <QLabel>
#include <QProgressBar>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The data module's import mode, on exactly while the import window is open.
class ImportMode {
public:
    // Both ends check HasDataModule1 on their own, so when no data module exists neither the
    // switch on nor the switch off happens.
    ImportMode() {
        if (HasDataModule1())
            DataModule1().SetImportRunning(true);
    }
    ~ImportMode() {
        if (HasDataModule1())
            DataModule1().SetImportRunning(false);
    }
    ImportMode(const ImportMode&) = delete;
    ImportMode& operator=(const ImportMode&) = delete;
};

// adjustSize runs first so the size is final before placing; -1/-1 is the position this file uses
// for the centred placement.
void centreOnScreen(QWidget& window) {
    window.adjustSize();
    MoveOnScreen(window, -1, -1);
}

} // namespace

void RunImport(table::Table& target, int function, const QString& caption,
               const QString& definitionFile, const QString& dataFile, const QString& keyField) {
    // Locals are destroyed in reverse order: the dialog, then the run, then the frozen controls,
    // and only then the import mode and the timer pause.
    TimerWorkPause pause;
    ImportMode importMode;
    TF_RunWindow* window = nullptr;
    // Empty until the run calls freezeTarget; emplace disables the target's controls, and reset
    // (by thawTarget or at return) enables them again. A second freeze without a thaw replaces the
    // first guard.
    std::optional<widgets::TableControlsDisabled> frozen;
    ImportObserver observer;
    // The callbacks read window by reference, so they see the dialog pointer assigned below; they
    // are only reached from the work, which starts after that assignment.
    observer.setTopLabel = [&window](const QString& text) { window->Label3->setText(text); };
    observer.setStepLabel = [&window](const QString& text) {
        window->Label1->setText(text);
        // repaint paints the step label at once, because the run keeps the event loop busy between
        // polls.
        window->Label1->repaint();
    };
    observer.setRecordLabel = [&window](const QString& text) { window->Label2->setText(text); };
    observer.setProgressMaximum = [&window](int maximum) { window->setProgressMaximum(maximum); };
    observer.setProgress = [&window](int value) { window->ProgressBar1->setValue(value); };
    observer.poll = [&window] { window->poll(); };
    observer.freezeTarget = [&frozen, &target] { frozen.emplace(target); };
    observer.thawTarget = [&frozen] { frozen.reset(); };
    // Both file names are joined to ImExDir; the write rights come from the table's rights
    // function.
    ImportRun run(target, ImExDir + definitionFile, ImExDir + dataFile, keyField,
                  ImportWriteRightsOf(function), observer);
    TF_RunWindow dialog(
        caption, [&run] { run.run(); }, [&run] { run.cancel(); });
    dialog.setObjectName(u"TF_ExecImport"_s);
    // Set before exec, which shows the dialog and so starts the run.
    window = &dialog;
    centreOnScreen(dialog);
    dialog.exec();
}

bool RunExport(table::Table& table, const QString& caption, const QString& definitionFile,
               const QString& outputFile, const QString& filter, int left, int top,
               const QString& nothingMessage) {
    TimerWorkPause pause;
    TF_RunWindow* window = nullptr;
    ExportObserver observer;
    observer.setTopLabel = [&window](const QString& text) {
        window->Label3->setText(text);
        window->Label3->repaint();
    };
    observer.setStepLabel = [&window](const QString& text) {
        window->Label1->setText(text);
        window->Label1->repaint();
    };
    observer.setRecordLabel = [&window](const QString& text) { window->Label2->setText(text); };
    observer.setProgressMaximum = [&window](int maximum) { window->setProgressMaximum(maximum); };
    observer.setProgress = [&window](int value) { window->ProgressBar1->setValue(value); };
    observer.poll = [&window] { window->poll(); };
    // Unlike the import, no import mode and no frozen controls: the export only reads the table.
    ExportRun run(table, ImExDir + definitionFile, ImExDir + outputFile, filter, observer);
    run.setNothingMessage(nothingMessage);
    TF_RunWindow dialog(
        caption.isEmpty() ? u"Datenexport"_s : caption, [&run] { run.run(); },
        [&run] { run.cancel(); });
    dialog.setObjectName(u"TF_ExecExport"_s);
    window = &dialog;
    dialog.adjustSize();
    // Both values must be non-zero: left 0 with top 150 is centred instead.
    if (left != 0 && top != 0)
        MoveOnScreen(dialog, left, top);
    else
        centreOnScreen(dialog);
    dialog.exec();
    // Read after exec returns, when the work has ended and the user closed the window.
    return run.succeeded();
}

// Each hook looks the table up by name in the data module at the moment it is called; runExport
// passes no nothingMessage, so the engine's own message applies.
void InstallInterchangeServices() {
    InterchangeServices& services = InterchangeServicesRegistry();
    services.runImport = [](const QString& table, const QString& caption,
                            const QString& definitionFile, const QString& dataFile,
                            const QString& keyField) {
        RunImport(DataModule1().table(table), ImportTargetFunction(table), caption, definitionFile,
                  dataFile, keyField);
    };
    services.runExport = [](const QString& table, const QString& caption,
                            const QString& definitionFile, const QString& outputFile,
                            const QString& filter, int left, int top) {
        return RunExport(DataModule1().table(table), caption, definitionFile, outputFile, filter,
                         left, top);
    };
    services.editDefinitionFile = [](const QString& fileName, int left, int top) {
        return OpenDefinitionEditor(fileName, left, top);
    };
    services.showExportForm = [] { OpenExportForm(); };
    services.tableFilter = [](const QString& name) {
        const table::Table& t = DataModule1().table(name);
        // An unfiltered table gives an empty string, whatever filter text it holds.
        return t.isFiltered() ? t.filter() : QString();
    };
}
