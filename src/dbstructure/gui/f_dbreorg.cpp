/*
 * Builds the reorganisation dialog. Its two menus are filled from the index repair and pack entry
 * lists, and every repairing or packing action is gated by the reorganisation's edit right. When
 * an entry is triggered, it is looked up again by its caption. All work runs through runEntry,
 * which shows an hourglass, disables closing and turns errors into message boxes. RunDbReorg opens
 * the data module's reorg scope first and shows the dialog modally only when that succeeds.
 */
#include "dbstructure/gui/f_dbreorg.h"

#include "core/data/masterrules/orphanrows.h"
#include "core/files/databasefile.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "dbstructure/gui/tableselectdialog.h"
#include "platform/errors.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Hourglass and a disabled close button for the time of one menu entry.
class BusyScope {
public:
    // Both states are undone in the destructor, so an exception leaving the work still re-enables
    // closing; the override cursor stacks, so each scope pops exactly the one it pushed.
    explicit BusyScope(QPushButton* closeButton) : m_button(closeButton) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_button->setEnabled(false);
    }
    ~BusyScope() {
        m_button->setEnabled(true);
        QGuiApplication::restoreOverrideCursor();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPushButton* m_button;
};

constexpr int kReorganisationRight = 52; // "Daten-Reorganisation"

const QString kCaptionKontrollBerichte = u"Kontroll-Berichte"_s;
const QString kCaptionObjekte = u"Objekte"_s;
const QString kCaptionTouren = u"Touren"_s;

} // namespace

TF_DbReorg::TF_DbReorg(std::shared_ptr<table::Database> db, QWidget* parent)
    : QDialog(parent), m_reorg(std::move(db), [this](const QString& text) { setStatus(text); }) {
    setWindowTitle(u"Datenreorganisation"_s);
    // When this function object is empty, the selection counts as empty and nothing is packed.
    selectTables = [this](const QStringList& tables) { return SelectTablesToPack(tables, this); };

    menuBar = new QMenuBar(this);
    // Repairs remove rows and packing rewrites the files: both need "ändern"
    // of the reorganisation; checking the databases changes nothing.
    RightsGate& gate = RightsGate::of(*this);
    const FunctionRight change = EditRightOf(kReorganisationRight);
    mnuIndex = menuBar->addMenu(u"Indexreparatur"_s);
    mnuIndex->setToolTipsVisible(true);
    const auto& repairs = dbstructure::IndexRepairEntries();
    // The caption is captured by value and looked up again in repairEntry when triggered; a
    // separator precedes the Hilfsdatenbanken entry.
    for (const auto& entry : repairs) {
        if (entry.caption == u"Hilfsdatenbanken"_s)
            mnuIndex->addSeparator();
        const QString caption = entry.caption;
        gate.action(mnuIndex->addAction(caption), change,
                    [this, caption] { repairEntry(caption); });
    }
    mnuIndex->addSeparator();
    // Every page of both databases, as the start does after a crash.
    connect(mnuIndex->addAction(u"Datenbanken prüfen"_s), &QAction::triggered, this,
            [this] { runEntry([this] { checkDatabases(); }); });
    mnuIndex->addSeparator();
    mnuIndex->addAction(u"Abbruch"_s); // only closes the menu

    mnuPack = menuBar->addMenu(u"Datenbanken verdichten"_s);
    mnuPack->setToolTipsVisible(true);
    for (const auto& entry : dbstructure::PackEntries()) {
        const QString caption = entry.caption;
        gate.action(mnuPack->addAction(caption), change, [this, caption] { packEntry(caption); });
    }
    gate.action(mnuPack->addAction(u"Auswahl verdichten"_s), change,
                [this] { Auswahlverdichten1Click(); });
    mnuPack->addSeparator();
    mnuPack->addAction(u"Abbrechen"_s);

    // The label breaks the warning at words to its width; fixed line ends
    // would leave "einsetzen," alone on a line.
    lblWarning = new QLabel(
        u"Achtung! Bevor Sie diese Hilfsfunktionen einsetzen, \r\nmüssen Sie sicherstellen, "
        u"dass keine anderen\r\nArbeitsstationen Ihre Datenbanken  benutzen!"_s.simplified(),
        this);
    lblWarning->setAlignment(Qt::AlignCenter);
    lblWarning->setWordWrap(true);
    QFont bold = lblWarning->font();
    bold.setBold(true);
    lblWarning->setFont(bold);

    btnClose = new QPushButton(u"S&chließen"_s, this);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    StatusLine = new QStatusBar(this);
    StatusLine->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(lblWarning, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusLine);

    setMinimumSize(320, 280);
    setMaximumSize(360, 320);
    resize(322, 280);
    // Placed just below the main window's frame with the left edges aligned; without a main window
    // the default position stays.
    if (QWidget* main = MainForm())
        move(main->frameGeometry().left(), main->frameGeometry().bottom() + 1);
}

// Matches the exact action text in both menus, the ungated entries such as Abbruch included;
// nullptr when none matches.
QAction* TF_DbReorg::action(const QString& caption) const {
    for (QMenu* menu : {mnuIndex, mnuPack})
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                return a;
    return nullptr;
}

void TF_DbReorg::showEvent(QShowEvent* event) {
    StatusLine->clearMessage(); // no event processing while the form is being shown
    QDialog::showEvent(event);
}

// User input is excluded, so the text paints during long work but no click can start a second
// entry meanwhile.
void TF_DbReorg::setStatus(const QString& text) {
    StatusLine->showMessage(text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Abort ends silently; DbError and standard exceptions become an error box, and anything else
// propagates. BusyScope sits outside the try, so the busy state ends in every case.
void TF_DbReorg::runEntry(const std::function<void()>& work) {
    BusyScope busy(btnClose);
    try {
        work();
    } catch (const Abort&) {
    } catch (const DbError& e) {
        ShowError(e.message());
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

// The success box is reached only when the check returns normally; on a throw, runEntry shows the
// error and the "wird geprüft" status text stays.
void TF_DbReorg::checkDatabases() {
    setStatus(u"Datenbanken werden geprüft ..."_s);
    CheckClientDatabaseFiles(true);
    setStatus(QString());
    ShowInfo(u"Die Datenbanken sind unbeschädigt."_s);
}

// An unknown caption does nothing. Indexes are repaired first, then orphan rows are removed for
// each table that owns rows. The results are shown only after runEntry returns, once the hourglass
// is gone.
void TF_DbReorg::repairEntry(const QString& caption) {
    for (const auto& entry : dbstructure::IndexRepairEntries())
        if (entry.caption == caption) {
            setStatus(QString());
            // Repairing a master also removes the rows left behind by masters
            // that are gone: the next one given their number or key would
            // take them over.
            QList<std::pair<RowsOwner, QList<OrphanRows>>> removed;
            runEntry([&] {
                m_reorg.RepairIndexes(entry.tables);
                for (const QString& table : entry.tables)
                    if (const std::optional<RowsOwner> owner = RowsOwnerOfTable(table))
                        removed.append(
                            {*owner, RemoveOrphanRows(m_reorg.sharedDatabase(), *owner)});
            });
            // Also reached when the work threw partway: owners processed before the error still
            // get their box, and owners with nothing removed stay silent.
            for (const auto& [owner, rows] : std::as_const(removed))
                if (!rows.isEmpty())
                    ShowInfo(RemovedOrphanRowsText(owner, rows));
            return;
        }
}

void TF_DbReorg::packEntry(const QString& caption) {
    for (const auto& entry : dbstructure::PackEntries())
        if (entry.caption == caption) {
            setStatus(QString());
            runEntry([&] { m_reorg.PackTables(entry.tables); });
            return;
        }
}

// Each slot forwards a fixed caption that must equal an entry's caption exactly, or the click does
// nothing.
void TF_DbReorg::Artikeldaten1Click() {
    repairEntry(u"Artikeldaten"_s);
}
void TF_DbReorg::Eingangsrechnungen1Click() {
    repairEntry(u"Eingangsrechnungen"_s);
}
void TF_DbReorg::KontrollListen1Click() {
    repairEntry(kCaptionKontrollBerichte);
}
void TF_DbReorg::Kundendaten1Click() {
    repairEntry(u"Kundendaten"_s);
}
void TF_DbReorg::Lieferantendaten1Click() {
    repairEntry(u"Lieferantendaten"_s);
}
void TF_DbReorg::Objekte1Click() {
    repairEntry(kCaptionObjekte);
}
void TF_DbReorg::Personaldaten1Click() {
    repairEntry(u"Personaldaten"_s);
}
void TF_DbReorg::Rechnungen1Click() {
    repairEntry(u"Rechnungen"_s);
}
void TF_DbReorg::Taetigkeiten1Click() {
    repairEntry(u"Tätigkeiten"_s);
}
void TF_DbReorg::Tageslisten1Click() {
    repairEntry(u"Tageslisten"_s);
}
void TF_DbReorg::Touren1Click() {
    repairEntry(kCaptionTouren);
}
void TF_DbReorg::Hilfsdatenbanken1Click() {
    repairEntry(u"Hilfsdatenbanken"_s);
}
void TF_DbReorg::Tageslistendatei1Click() {
    packEntry(u"Tageslistendatei"_s);
}
void TF_DbReorg::Kontrollberichtsdatei1Click() {
    packEntry(u"Kontrollberichtsdatei"_s);
}
void TF_DbReorg::Rechnungsdatei1Click() {
    packEntry(u"Rechnungsdatei"_s);
}

// The table names are read in a run of their own: if reading fails, names stays empty and the
// selector is still asked with an empty list. Choosing nothing ends here.
void TF_DbReorg::Auswahlverdichten1Click() {
    setStatus(QString());
    QStringList names;
    runEntry([&] { names = m_reorg.TableNames(); });
    const QStringList chosen = selectTables ? selectTables(names) : QStringList();
    if (chosen.isEmpty())
        return;
    runEntry([&] { m_reorg.PackTables(chosen); });
}

void TF_DbReorg::PackDbFile(const QString& fileName) {
    runEntry([&] { m_reorg.PackDbFile(fileName); });
}

// Emplaced inside the try, the scope outlives the dialog and is released only when this function
// returns.
void RunDbReorg() {
    std::optional<dbstructure::ReorgScope> scope;
    try {
        scope.emplace(dbstructure::CurrentReorgDataModule());
    } catch (const Abort&) {
        return; // refused by a rule that has told why
    } catch (const DbError& e) {
        ShowError(e.message() + u"\r\rDie Datenreorganisation beginnt erst, wenn der "
                                u"Datensatz gespeichert oder verworfen ist."_s);
        return;
    }
    TF_DbReorg form(scope->database(), MainForm());
    form.exec();
    // Handles events still queued after the modal loop ends, before the scope is released on
    // return.
    QCoreApplication::processEvents();
}
