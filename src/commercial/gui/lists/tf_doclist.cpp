/*
 * Implements TF_DocList, a modal dialog driven entirely by a TDocListDecl. It shows a head grid of
 * documents (through TDocListHead) above a line page and optional texts and address pages. It
 * builds its buttons and context menu from the declaration and gates them by rights derived from
 * the list's right number. ShowDocumentList opens the declared tables, runs the form, and closes
 * what it opened after the form is destroyed. Commands run through widgets::guarded and then
 * refreshHeads, which re-reads the head table and relocates the current document. Marked commands
 * first end mark mode and count marks through beginMarked.
 */
#include "commercial/gui/lists/tf_doclist.h"

#include "commercial/documents/documentlists.h"
#include "commercial/documents/kopffusstext.h"
#include "commercial/gui/editors/doceditdecl.h"
#include "commercial/gui/editors/documentpickers.h"
#include "commercial/gui/editors/tf_rechhead.h"
#include "commercial/gui/lists/doclisthead.h"
#include "commercial/gui/lists/doclistrunpanels.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/timerworkpause.h"
#include "core/gui/formstorage.h"
#include "core/gui/mainform.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/messages/countedtext.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/rights/rights.h"
#include "datasafety/documentarchive/archivewindows.h"
#include "masterdata/gui/hosts/detailgridpage.h"
#include "platform/errors.h"
#include "platform/report/printjob.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/pendingrows.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/userprompts.h"
#include "printing/documents/faktlistprint.h"
#include "printing/gui/printbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The database that mark counting and list printing are pointed at.
const QString kWorkingDatabase = u"LumoDB"_s;

// The sort field and the mark mode of each list outlive its window for the
// program run; they are never stored.
QHash<QString, QString>& rememberedSort() {
    // These are function-local statics, created on first use and shared by every list of the run,
    // keyed by form name.
    static QHash<QString, QString> sort;
    return sort;
}
QHash<QString, bool>& rememberedMarkMode() {
    static QHash<QString, bool> marking;
    return marking;
}

// The returned flag comes straight from widgets::guarded. Drucken, Editor and Ablage stop or
// refresh on false.
bool run(QWidget* form, const std::function<void()>& command) {
    return widgets::guarded(form, command);
}

// A DbError's own message is preferred. Other exceptions show what() decoded as local 8-bit text.
QString reasonOf(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

// Hourglass while a command works, the normal cursor on every way out.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The tables a list opened, closed again in the opposite order.
class ListTables {
public:
    // Only tables this object opened itself are recorded. A table that was already open is left
    // open when this object closes.
    explicit ListTables(TDataModule1& dm) : m_dm(dm) {}
    ~ListTables() { close(); }
    ListTables(const ListTables&) = delete;
    ListTables& operator=(const ListTables&) = delete;

    // Opens the step's tables; false after the open error was shown and
    // logged under the step's table name.
    bool open(const QStringList& names, const QString& reportedAs) {
        for (const QString& name : names) {
            table::Table& t = m_dm.table(name);
            if (t.isOpen())
                continue;
            try {
                t.open();
                m_opened.push_back(&t);
            } catch (const std::exception& e) {
                const QString tableName = m_dm.table(reportedAs).tableName();
                ShowError(u"Beim Öffnen einer Datei ist ein Fehler aufgetreten!\rMessage: "_s +
                          reasonOf(e) + u'\r' + tableName);
                WriteLog(tableName + u": ERROR OPEN"_s);
                return false;
            }
        }
        return true;
    }
    void close() {
        // Closing reads nothing back: a failure leaves nothing to repair,
        // it is logged and the other tables are closed all the same.
        while (!m_opened.empty()) {
            table::Table* t = m_opened.back();
            m_opened.pop_back();
            try {
                t->close();
            } catch (const std::exception& e) {
                WriteLog(t->tableName() + u": ERROR CLOSE "_s + reasonOf(e));
            }
        }
    }

private:
    TDataModule1& m_dm;
    std::vector<table::Table*> m_opened;
};

// The head table is opened first. If it fails, the lines are never tried. Lookup and line tables
// are reported under the line table's name.
bool openListTables(ListTables& tables, const TDocListDecl& decl) {
    if (!tables.open({decl.headTable}, decl.headTable))
        return false;
    return tables.open(decl.lookupTables + QStringList{decl.lineTable}, decl.lineTable);
}

// The right a button or entry needs; Always: none.
std::optional<FunctionRight> needOf(TDocListRight right, int number) {
    switch (right) {
    case TDocListRight::Always:
        return std::nullopt;
    case TDocListRight::Print:
        return PrintRightOf(number);
    case TDocListRight::Delete:
        return DeleteRightOf(number);
    case TDocListRight::Export:
        return ExportRightOf(number);
    case TDocListRight::Edit:
        return EditRightOf(number);
    case TDocListRight::Create:
        return CreateRightOf(number);
    }
    return std::nullopt;
}

bool mayUse(TDocListRight right, int number) {
    const std::optional<FunctionRight> need = needOf(right, number);
    return !need || Holds(*need);
}

// The rights of the commands the list's marks serve: any one lets the user mark.
FunctionRight markingOf(const TDocListDecl& decl) {
    quint8 bits = 0;
    for (const TDocListRight r : decl.markingRights)
        if (const auto need = needOf(r, decl.right))
            bits |= need->right;
    return {decl.right, bits};
}

} // namespace

// The order of construction matters. The sources exist before the head, the buttons exist before
// the marking gate that looks up btnWaehlen, and applyRights runs last, after every gated
// declaration.
TF_DocList::TF_DocList(TDocListDecl decl, QWidget* parent)
    : QDialog(parent), m_decl(std::move(decl)) {
    setObjectName(m_decl.formName);
    setWindowTitle(m_decl.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    TDataModule1& dm = DataModule1();
    m_headSource = new widgets::DataSource(dm.table(m_decl.headTable), this);
    m_lineSource = new widgets::DataSource(dm.table(m_decl.lineTable), this);
    FollowSharedMasterRows(*m_lineSource, m_decl.lineTable);
    // The line text may change only with the edit right; nothing else of a
    // line changes here. The same holds for the head's texts and the purpose
    // of its addresses: a user who may only view and print changes nothing.
    const int right = m_decl.right;
    // Inserts and deletes are always refused. An edit passes only with the list's edit right.
    const auto editOnly = [right](widgets::EditAction a) {
        return a == widgets::EditAction::Edit && HasEditRight(right);
    };
    m_lineSource->setRightsCheck(editOnly);
    m_headSource->setRightsCheck(editOnly);

    TDocListHeadDecl headDecl;
    headDecl.gridName = m_decl.headGridName;
    headDecl.columns = m_decl.headColumns;
    headDecl.hiddenWhileMarking = m_decl.hiddenWhileMarking;
    headDecl.widenedWhileMarking = m_decl.widenedWhileMarking;
    headDecl.widenBy = m_decl.widenBy;
    // Without its own setter, a list writes R_Selected through WriteDocumentMark and always
    // reports success.
    headDecl.setMark = m_decl.setMark ? m_decl.setMark : [](table::Table& head, bool mark) {
        WriteDocumentMark(head, mark);
        return true;
    };
    headDecl.rowBrush = m_decl.headRowBrush;
    const FunctionRight marking = markingOf(m_decl);
    // Lists without marked commands give the head no marking right.
    if (m_decl.markedCommands)
        headDecl.marking = marking;
    m_head = new TDocListHead(std::move(headDecl), *m_headSource, this);
    headGrid().setToolTip(m_decl.headGridHint);
    connect(m_head, &TDocListHead::headActivated, this, &TF_DocList::Vorschau);
    // The mark mode is remembered in memory only when the placement file does not store the list's
    // settings. updateMenu then swaps the visible menu groups.
    connect(m_head, &TDocListHead::markModeChanged, this, [this](bool on) {
        if (!m_decl.sortAndColumnsInPlacement)
            rememberedMarkMode().insert(m_decl.formName, on);
        updateMenu();
    });

    m_headMenu = new QMenu(this);
    // An entry greyed for a missing right names it in its tooltip.
    m_headMenu->setToolTipsVisible(true);
    m_actVorschau = m_headMenu->addAction(u"Vorschau"_s, this, &TF_DocList::Vorschau);
    for (const TDocListButton& item : m_decl.headMenu)
        m_menuActions.append(gatedAction(*m_headMenu, item));
    // Only one of the groups shows at a time; the menu hides the separator then.
    m_headMenu->addSeparator();
    // The mark mode's items set marks: they need what marking needs.
    for (const TDocListButton& item : m_decl.markMenu) {
        QAction* a = m_headMenu->addAction(item.caption);
        const auto runIt = item.run;
        // The marking right is checked again each time an item fires, not only when the menu is
        // built.
        const auto markAll = [this, marking, runIt] {
            if (CheckFunctionRight(marking))
                runCommand(runIt);
        };
        connect(a, &QAction::triggered, this, markAll);
        RightsGate::of(*this).declare(item.caption, marking, a, markAll, RightsGate::Absent::Grey);
        // Mark items stay hidden until updateMenu sees the mark mode switched on.
        a->setVisible(false);
        m_markActions.append(a);
    }
    headGrid().setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&headGrid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        updateMenu();
        // In mark mode, a list with no mark items shows no menu at all.
        if (!m_head->markMode() || !m_markActions.isEmpty())
            m_headMenu->popup(headGrid().viewport()->mapToGlobal(at));
    });
    m_addressMenu = new QMenu(this);
    // Clearing an address changes the head as typing its purpose would.
    m_clearAddressAction = m_addressMenu->addAction(u"Adresseintrag löschen"_s);
    RightsGate::of(*this).action(m_clearAddressAction, EditRightOf(m_decl.right),
                                 [this] { ClearZusatzAdresse(); });

    buildButtons();
    if (m_decl.markedCommands)
        RightsGate::of(*this).marking({headTable().tableName(), u"R_Selected"_s, marking},
                                      button(u"btnWaehlen"_s), [this] {
                                          // As Space in the mark mode.
                                          const bool was = m_head->markMode();
                                          // This toggles the current row's mark by entering mark
                                          // mode for a moment and then restoring the previous
                                          // mode.
                                          m_head->setMarkMode(true);
                                          m_head->toggleMark();
                                          m_head->setMarkMode(was);
                                      });
    QWidget* searchLineWidget = m_decl.searchLineWidget ? m_decl.searchLineWidget(*this) : nullptr;
    if (!m_decl.runPanelCaption.isEmpty())
        m_runPanels = new TDocListRunPanels(m_decl.runPanelCaption, *this);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"PageControl1"_s);
    m_pages->addTab(buildLinePage(), u"Positionen"_s);
    if (m_decl.extraPages) {
        m_pages->addTab(buildTextsPage(), u"Zusatztexte"_s);
        // Address tabs sit at indexes 2 to 4 after "Positionen" (0) and "Zusatztexte" (1). Tab 3,
        // for example, shows address 1.
        for (int i = 0; i < 3; ++i)
            m_pages->addTab(buildAddressPage(i), m_decl.addressTabCaptions.value(i));
    }
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page >= 2)
            showAddress(page - 2);
    });
    // Moving to another document refreshes the address text of the address tab that is currently
    // open.
    connect(m_headSource, &widgets::DataSource::recordChanged, this, [this] {
        if (m_pages->currentIndex() >= 2)
            showAddress(m_pages->currentIndex() - 2);
    });

    auto* search = new QHBoxLayout;
    search->addWidget(&m_head->searchLabel());
    search->addWidget(&m_head->searchEdit());
    if (m_runPanels) {
        search->addSpacing(12);
        search->addWidget(m_runPanels->lbCounter);
    }
    search->addStretch(1);
    if (searchLineWidget)
        search->addWidget(searchLineWidget);
    if (!m_decl.headFields.isEmpty()) {
        // Shown, never changed here.
        auto* fields = new widgets::FieldForm(*m_headSource, m_decl.headFields, this);
        fields->setObjectName(u"HeadFields"_s);
        fields->setEnabled(false);
        search->addWidget(fields);
    }

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(u"Splitter1"_s);
    splitter->addWidget(&headGrid());
    splitter->addWidget(m_pages);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(splitter, 1);
    if (m_runPanels) {
        // The pause comes and goes beside the print panel, whose "Druck
        // abbrechen" at its right end stays where the user aims at it.
        auto* run = new QHBoxLayout;
        run->addWidget(m_runPanels->PanelPause);
        run->addWidget(m_runPanels->PanelPrint, 1);
        layout->addLayout(run);
    }
    layOutButtons(*layout);
    resize(1100, 620);

    auto* storage = new FormStorage(this, m_decl.placementFile, m_decl.placementSection);
    QStringList stored{u"Splitter1.sizes"_s, u"PageControl1.currentIndex"_s};
    // The column layout and sort caption go to the placement file only for lists that store them
    // there. Other lists keep their sort in rememberedSort.
    if (m_decl.sortAndColumnsInPlacement)
        stored = QStringList{m_decl.headGridName + u".Columns"_s, u"lbSort.Caption"_s} + stored;
    storage->setStoredProperties(stored);
    widgets::KeepOnScreen(*this);
    applyRights();
}

TF_DocList::~TF_DocList() {
    TearDownDocumentList(*this, m_head, m_headSource, m_lineSource);
}

widgets::DataGrid& TF_DocList::headGrid() const {
    return m_head->grid();
}

table::Table& TF_DocList::headTable() const {
    return m_headSource->table();
}

table::Table& TF_DocList::lineTable() const {
    return m_lineSource->table();
}

// This is a linear search by object name. It returns nullptr when no button carries that name.
QPushButton* TF_DocList::button(const QString& objectName) const {
    for (QPushButton* b : m_buttons)
        if (b->objectName() == objectName)
            return b;
    return nullptr;
}

QAction* TF_DocList::menuAction(const QString& caption) const {
    for (QAction* a : m_headMenu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// The heads are refreshed even when the command threw.
void TF_DocList::runCommand(const std::function<void(TF_DocList&)>& command) {
    run(this, [&] { command(*this); });
    refreshHeads();
}

QWidget* TF_DocList::buildLinePage() {
    auto* page = new QWidget;
    m_lineGrid = new widgets::DataGrid(*m_lineSource, page);
    m_lineGrid->setObjectName(u"GridSatz"_s);
    m_lineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lineGrid->setToolTip(u"Keine Änderungen möglich"_s);
    m_lineGrid->setColumns(m_decl.lineColumns);
    // Lines are coloured by their S_PosArt kind. A kind without a colour gets no brush.
    const QHash<int, QColor> colours = DocumentKindColours();
    m_lineGrid->gridModel().setRowBrush([this, colours](int row) -> QBrush {
        const auto c = colours.constFind(m_lineSource->rows().value(row, u"S_PosArt"_s).toInt());
        return c == colours.cend() ? QBrush(Qt::NoBrush) : QBrush(*c);
    });
    if (m_decl.lineCellBrush)
        m_lineGrid->gridModel().setCellBrush([this](int row, const QString& field) {
            return m_decl.lineCellBrush(m_lineSource->rows(), row, field);
        });
    auto* text = new widgets::DbRichEdit(*m_lineSource, u"S_Text"_s, page);
    text->setObjectName(u"S_Text"_s);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_lineGrid, 3);
    layout->addWidget(text, 2);
    return page;
}

QWidget* TF_DocList::buildTextsPage() {
    return BuildDocumentTextsPage(*m_headSource, m_decl.textFieldOrder, m_decl.kopfFussOnFootText,
                                  this, m_kopfFussTargets);
}

QWidget* TF_DocList::buildAddressPage(int index) {
    const TDocAddressPage p = BuildDocumentAddressPage(
        *m_headSource, index, m_decl.addressNumberCaption, this, m_addressMenu);
    m_addressNr[index] = p.number;
    m_addressText[index] = p.text;
    return p.page;
}

void TF_DocList::buildButtons() {
    struct Spec {
        QString caption, name, hint;
        TDocListRight right;
        std::function<void()> slot;
        RightsGate::Absent absent = RightsGate::Absent::Hide;
    };
    QList<Spec> specs;
    // A command registered in ownCommands under the button's name replaces the built-in slot. It
    // then runs through runCommand and so refreshes the heads.
    auto host = [&](const QString& caption, const QString& name, const QString& hint,
                    TDocListRight right, const std::function<void()>& slot) {
        if (const auto own = m_decl.ownCommands.value(name))
            specs.append({caption, name, hint, right, [this, own] { runCommand(own); }});
        else
            specs.append({caption, name, hint, right, slot});
    };
    const QString noun = m_decl.noun;
    if (m_decl.markedCommands) {
        host(u"W&ählen"_s, u"btnWaehlen"_s, u"Markiermodus ein/aus"_s, TDocListRight::Always,
             [this] { Waehlen(); });
        if (m_decl.print)
            host(u"Druc&ken"_s, u"btnDrucken"_s, u"Markierte %1 drucken"_s.arg(noun),
                 TDocListRight::Print, [this] { Drucken(); });
        host(u"&Löschen"_s, u"btnLoeschen"_s, u"Markierte %1 löschen"_s.arg(noun),
             TDocListRight::Delete, [this] { Loeschen(); });
    }
    if (m_decl.archive)
        host(u"Ablage"_s, u"btnAblage"_s, u"Markierte %1 in die Ablage verschieben"_s.arg(noun),
             TDocListRight::Export, [this] { Ablage(); });
    if (m_decl.openEditor) {
        host(u"&Editor"_s, u"btnEditor"_s, m_decl.editHint, TDocListRight::Edit,
             [this] { Editor(); });
        host(u"Neuanla&ge"_s, u"btnNeu"_s, m_decl.newHint, TDocListRight::Create,
             [this] { Neuanlage(); });
    }
    if (!m_decl.listTitle.isEmpty())
        host(u"&Liste"_s, u"btnListe"_s, u"Liste der markierten %1 drucken"_s.arg(noun),
             TDocListRight::Always, [this] { Liste(); });
    // A list's own buttons after the one they follow, in their order.
    QHash<QString, QString> lastAfter;
    for (const TDocListButton& extra : m_decl.extraButtons) {
        auto runIt = extra.run;
        const Spec spec{extra.caption,
                        extra.objectName,
                        extra.hint,
                        extra.right,
                        [this, runIt] { runCommand(runIt); },
                        extra.greyedWithoutRight ? RightsGate::Absent::Grey
                                                 : RightsGate::Absent::Hide};
        qsizetype at = specs.size();
        if (!extra.after.isEmpty()) {
            // If no button has the target name, the extra stays at the end. If several match, the
            // last one wins.
            const QString behind = lastAfter.value(extra.after, extra.after);
            for (qsizetype i = 0; i < specs.size(); ++i)
                if (specs[i].name == behind)
                    at = i + 1;
            lastAfter.insert(extra.after, extra.objectName);
        }
        specs.insert(at, spec);
    }
    // Info is added after the extras so that it stays last before Schließen.
    if (!m_decl.helpPage.isEmpty()) {
        const QString page = m_decl.helpPage;
        host(u"&?Info?"_s, u"btnInfo"_s, u"Hilfe zu den %1"_s.arg(noun), TDocListRight::Always,
             [page] { ShowHandbuchPage(page); });
    }
    for (const Spec& spec : std::as_const(specs)) {
        // A renamed object name also changes what button() and layOutButtons later match against.
        const TDocListButtonName named = m_decl.buttonNames.value(spec.name);
        auto* b = new QPushButton(spec.caption, this);
        b->setObjectName(named.objectName.isEmpty() ? spec.name : named.objectName);
        b->setAutoDefault(false);
        b->setToolTip(named.hint.isEmpty() ? spec.hint : named.hint);
        if (const auto need = needOf(spec.right, m_decl.right))
            RightsGate::of(*this).button(b, *need, spec.slot, spec.absent);
        else
            connect(b, &QPushButton::clicked, this, spec.slot);
        m_buttons.append(b);
        // Schließen is not in m_rightButtons, so the layout places it separately.
        m_rightButtons.append(b);
    }
    auto* close = new QPushButton(u"S&chließen"_s, this);
    close->setObjectName(u"btnClose"_s);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_buttons.append(close);
}

// The button named secondButtonRowFrom and every button after it go to the second row. For
// example, with five buttons in row 0 and three in row 1, the stretch sits in column 5 and
// Schließen at row 1, column 6.
void TF_DocList::layOutButtons(QBoxLayout& layout) {
    QList<QPushButton*> rows[2];
    int row = 0;
    for (QPushButton* b : std::as_const(m_rightButtons)) {
        if (b->objectName() == m_decl.secondButtonRowFrom)
            row = 1;
        rows[row].append(b);
    }
    QPushButton* close = button(u"btnClose"_s);
    // With a single row, Schließen is pushed to the right end by a stretch.
    if (rows[1].isEmpty()) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(4);
        for (QPushButton* b : std::as_const(rows[0]))
            buttons->addWidget(b);
        buttons->addStretch(1);
        buttons->addWidget(close);
        layout.addLayout(buttons);
        return;
    }
    auto* buttons = new QGridLayout;
    buttons->setSpacing(4);
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < rows[r].size(); ++i)
            buttons->addWidget(rows[r][i], r, i);
    const int columns = int(std::max(rows[0].size(), rows[1].size()));
    buttons->setColumnStretch(columns, 1);
    buttons->addWidget(close, 1, columns + 1);
    layout.addLayout(buttons);
}

void TF_DocList::applyRights() {
    RightsGate::of(*this).apply();
    updateMenu();
}

QAction* TF_DocList::gatedAction(QMenu& menu, const TDocListButton& item) {
    auto runIt = item.run;
    QAction* a = menu.addAction(item.caption);
    auto run = [this, runIt] { runCommand(runIt); };
    if (const auto need = needOf(item.right, m_decl.right))
        RightsGate::of(*this).action(a, *need, run);
    else
        connect(a, &QAction::triggered, this, run);
    return a;
}

void TF_DocList::updateMenu() {
    const bool marking = m_head->markMode();
    table::Table& h = headTable();
    m_actVorschau->setVisible(!marking);
    m_actVorschau->setEnabled(!m_decl.previewNeedsHead || (h.isOpen() && !h.isEmpty()));
    // m_menuActions was filled in the same order as the declaration's headMenu, so index i refers
    // to the same item in both.
    for (qsizetype i = 0; i < m_menuActions.size(); ++i) {
        const TDocListButton& item = m_decl.headMenu[i];
        m_menuActions[i]->setVisible(!marking);
        m_menuActions[i]->setEnabled(mayUse(item.right, m_decl.right) &&
                                     (!item.enabled || item.enabled(*this)));
    }
    for (QAction* a : std::as_const(m_markActions))
        a->setVisible(marking);
}

void TF_DocList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows started by the program restore the sort and the mark mode. Shows the window
    // system reports as spontaneous change nothing.
    if (!event->spontaneous()) {
        if (m_decl.sortAndColumnsInPlacement) {
            m_head->sortBy(m_head->sortField());
        } else {
            m_head->sortBy(rememberedSort().value(m_decl.formName, m_decl.firstSortField));
            m_head->setMarkMode(rememberedMarkMode().value(m_decl.formName, false));
        }
        headGrid().setFocus();
    }
}

void TF_DocList::closeEvent(QCloseEvent* event) {
    // Mark mode is ended before closing. The sort field is remembered even when it is also in the
    // placement file.
    m_head->setMarkMode(false);
    if (const QString sorted = m_head->sortField(); !sorted.isEmpty())
        rememberedSort().insert(m_decl.formName, sorted);
    QDialog::closeEvent(event);
}

void TF_DocList::done(int result) {
    // The list's tables close with it, or wait in the data module for a post
    // nobody asked for: what is pending is stored now.
    const bool ended = widgets::SettledForClose(*this, [&] {
        if (lineTable().isOpen() && lineTable().isEditing())
            lineTable().post();
        if (headTable().isOpen() && headTable().isEditing())
            headTable().post();
    });
    if (ended)
        QDialog::done(result);
}

bool TF_DocList::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double-click on a head/foot text target picks a text. A double-click on an address
        // number picks an address. Alt+W also opens the text picker on the text targets.
        if (m_kopfFussTargets.contains(widget)) {
            ChooseKopfFussText();
            return true;
        }
        for (widgets::DbEdit* nr : m_addressNr)
            if (watched == nr) {
                PickZusatzAdresse();
                return true;
            }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_W &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::AltModifier &&
        m_kopfFussTargets.contains(widget)) {
        ChooseKopfFussText();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_DocList::refreshHeads() {
    table::Table& h = headTable();
    if (h.isOpen()) {
        // The current R_ID is remembered across the refresh. An empty table gives 0, and then no
        // locate is attempted. If the document has vanished, the cursor stays where the refresh
        // left it.
        const int id = h.isEmpty() ? 0 : FieldInt(h, u"R_ID"_s);
        RefreshUnlessEditing(h);
        if (id != 0)
            h.locate({u"R_ID"_s}, {id});
        m_headSource->notifyViewChanged();
        headGrid().followCursor();
    }
    updateMenu();
}

bool TF_DocList::beginMarked() {
    int count = 0;
    return beginMarked(count);
}

bool TF_DocList::beginMarked(int& count) {
    const QString table = headTable().tableName();
    // The count is taken inside the head's marked-command start, so the info message appears only
    // when nothing is marked.
    const bool any = m_head->beginMarkedCommand([&] {
        count = CountMarkedDocuments(kWorkingDatabase, table);
        if (count == 0)
            ShowInfo(u"Es sind keine Sätze markiert!"_s);
        return count;
    });
    // The mark mode goes off when the command ends, also without marks.
    m_head->setMarkMode(false);
    return any;
}

bool TF_DocList::askMarked(const QString& verb, const QString& countText) {
    int count = 0;
    if (!beginMarked(count))
        return false;
    const bool own = !countText.isEmpty();
    // For example, a count of 3 with the delivery-note texts gives "Sie haben 3 Lieferscheine
    // gewählt." followed by "Möchten Sie diese Lieferscheine wirklich drucken?". A count of 1 uses
    // the one-form text and "diesen Lieferschein" in the question.
    const QString counted = CountedText(
        count, own ? countText : u"Es sind %1 Einträge markiert."_s,
        own ? (m_decl.printCountTextOne.isEmpty() ? countText : m_decl.printCountTextOne)
            : u"Es ist 1 Eintrag markiert."_s);
    const QString question = count == 1 && !m_decl.nounOne.isEmpty()
                                 ? u"\rMöchten Sie %1 wirklich %2?"_s.arg(m_decl.nounOne, verb)
                                 : u"\rMöchten Sie diese %1 wirklich %2?"_s.arg(m_decl.noun, verb);
    return AskYesNo(counted + question);
}

void TF_DocList::Waehlen() {
    m_head->setMarkMode(!m_head->markMode());
    headGrid().setFocus();
}

void TF_DocList::Drucken() {
    if (!run(this, [&] {
            if (!askMarked(u"drucken"_s, m_decl.printCountText))
                return;
            table::Table& h = headTable();
            if (!MayPrintWithoutAddress(MarkedDocumentsWithoutAddress(h)))
                return;
            table::Field& formNo = h.field(u"R_PrintFormNo"_s);
            // With oneFormPerRun, variant A is chosen once for the whole run. Otherwise variant D
            // offers the current document's stored form as the fallback, and each document is
            // later resolved from its own stored form.
            PrintLayout fallback =
                m_decl.oneFormPerRun
                    ? ResolvePrintLayout({PrintVariant::A, m_decl.formType},
                                         WindowPrintFormChoosers(this))
                    : ResolvePrintLayout(
                          {PrintVariant::D, m_decl.formType, GetFieldIntOrDefault(&formNo, 0)},
                          WindowPrintFormChoosers(this, button(u"btnDrucken"_s), &formNo,
                                                  PrintRightOf(m_decl.right)));
            // When the fallback does not print, the run stops, unless the list allows printing
            // with form 0 instead.
            if (!fallback.prints()) {
                if (!m_decl.printWithoutFallback)
                    return;
                fallback = PrintLayout::form(0);
            }
            WaitCursor wait;
            const int type = m_decl.formType;
            // One PDF file (or printer) for the whole run, asked for once.
            report::PrintRun printRun;
            const TMarkedRunOutcome outcome = PrintMarkedDocuments(
                h,
                [&](int id, int stored) {
                    if (m_decl.beforePrintOne)
                        m_decl.beforePrintOne(h);
                    const PrintLayout layout = m_decl.oneFormPerRun
                                                   ? fallback
                                                   : DocumentPrintLayout(stored, type, fallback);
                    // A document that did not go out whole is not counted;
                    // the run ends there.
                    if (!m_decl.print(id, false, layout.layoutPath(), this))
                        throw Abort{};
                    // This lets the window repaint and handle input between documents.
                    QCoreApplication::processEvents();
                },
                ShowPrintFailure, m_decl.beforeFirstPrint, m_decl.afterPrinted);
            printRun.finish();
            refreshHeads();
            // A run the user ended before anything was printed says nothing more.
            if (!outcome.ended || outcome.done > 0)
                ShowInfo(CountedText(outcome.done, u"Es wurden %1 Datensätze gedruckt."_s,
                                     u"Es wurde 1 Datensatz gedruckt."_s));
        }))
        refreshHeads();
}

void TF_DocList::Loeschen() {
    run(this, [&] {
        if (!askMarked(u"löschen"_s))
            return;
        TMarkedRunOutcome outcome;
        // The held object lives until this lambda returns, so it spans every single delete.
        const std::shared_ptr<void> held =
            m_decl.holdWhileDeleting ? m_decl.holdWhileDeleting() : nullptr;
        if (m_decl.deleteCurrent) {
            table::Table& h = headTable();
            for (const int id : MarkedDocumentIds(h)) {
                if (!h.locate({u"R_ID"_s}, {id}))
                    continue;
                // A failed single delete is located again and unmarked, so that it does not stay
                // marked for the next command.
                if (m_decl.deleteCurrent(*this))
                    ++outcome.done;
                else if (h.locate({u"R_ID"_s}, {id}))
                    WriteDocumentMark(h, false);
            }
            refreshHeads();
        } else {
            WaitCursor wait;
            outcome = DeleteMarkedDocuments(headTable(), m_decl.beforeDelete);
            refreshHeads();
        }
        // Any failed document switches the summary from an info message to an error.
        if (outcome.failed.isEmpty())
            ShowInfo(DeletedDocumentsText(outcome));
        else
            ShowError(DeletedDocumentsText(outcome));
    });
    refreshHeads();
}

void TF_DocList::Ablage() {
    if (!m_decl.archive)
        return;
    // This destructor runs on every exit after the confirmation: a stopped pre-move step, a failed
    // archive, or a finished archive. It reopens the head, lookup and line tables and then
    // refreshes.
    struct Reopen {
        TF_DocList& f;
        ~Reopen() {
            // The archive run may have closed the shared tables; the list
            // needs them open again, also after a failure.
            run(&f, [&] {
                TDataModule1& dm = DataModule1();
                for (const QString& name : QStringList{f.m_decl.headTable} + f.m_decl.lookupTables +
                                               QStringList{f.m_decl.lineTable})
                    if (!dm.table(name).isOpen())
                        dm.table(name).open();
            });
            if (f.m_decl.afterArchive)
                run(&f, [&] { f.m_decl.afterArchive(); });
            f.m_headSource->notifyViewChanged();
            f.refreshHeads();
        }
    };
    // A declared check replaces the plain mark count. If the check is refused or throws, nothing
    // is reopened, because Reopen does not exist yet.
    if (m_decl.beforeArchive) {
        bool go = false;
        run(this, [&] { go = m_decl.beforeArchive(*this); });
        refreshHeads();
        if (!go)
            return;
    } else if (!beginMarked()) {
        return;
    }
    Reopen reopen{*this};
    if (m_decl.beforeArchiveMove && !run(this, [&] { m_decl.beforeArchiveMove(); }))
        return;
    run(this, [&] { ArchiveDocuments(*m_decl.archive); });
}

void TF_DocList::Liste() {
    run(this, [&] {
        // This prints the overview list with form type 81000, variant A2, in the head table's
        // current index order.
        const PrintLayout layout = ResolvePrintLayout(
            {PrintVariant::A2, 81000}, WindowPrintFormChoosers(this, &m_head->searchEdit()));
        if (layout.prints())
            PrintFaktList(true, m_decl.listTitle, layout.layoutPath(), headTable().indexName(),
                          m_decl.listTableName, kWorkingDatabase, this);
    });
}

void TF_DocList::editWith(const QString& nr) {
    // Mark mode ends, and a pending line edit is committed and posted before the head, so that the
    // editor sees stored data.
    m_head->setMarkMode(false);
    run(this, [&] {
        m_lineGrid->commitEdit();
        if (lineTable().isEditing())
            lineTable().post();
        if (headTable().isEditing())
            headTable().post();
        // Behind the editor's questions the list shows the document as
        // stored, which another workstation may have changed or deleted.
        if (!nr.isEmpty()) {
            // After the refresh the same R_ID must still be current. Otherwise the DbError thrown
            // here is shown and the editor does not open.
            const int id = FieldInt(headTable(), u"R_ID"_s);
            refreshHeads();
            if (headTable().isEmpty() || FieldInt(headTable(), u"R_ID"_s) != id)
                throw DbError(u"Der Beleg %1 ist nicht mehr vorhanden."_s.arg(nr));
        }
        m_decl.openEditor(nr);
    });
    refreshHeads();
}

void TF_DocList::Editor() {
    table::Table& h = headTable();
    if (!h.isOpen() || h.isEmpty()) {
        ShowError(u"Es ist kein Datensatz angewählt! Verwenden Sie bitte\rzur Neuerstellung den "
                  u"Button \"Neuanlage\"."_s);
        return;
    }
    // A throwing or refusing mayEdit check keeps the editor closed.
    if (m_decl.mayEdit) {
        bool may = false;
        if (!run(this, [&] { may = m_decl.mayEdit(h); }) || !may)
            return;
    }
    editWith(FieldText(h, u"R_Nr"_s));
}

void TF_DocList::Neuanlage() {
    editWith(QString());
}

void TF_DocList::Vorschau() {
    printCurrent(true);
}

void TF_DocList::printCurrent(bool preview) {
    table::Table& h = headTable();
    // Nothing is printed in mark mode, on an empty head, or for a list without a print hook.
    if (m_head->markMode() || !h.isOpen() || h.isEmpty() || !m_decl.print)
        return;
    run(this, [&] {
        m_lineGrid->commitEdit();
        if (lineTable().isEditing())
            lineTable().post();
        table::Field& formNo = h.field(u"R_PrintFormNo"_s);
        if (m_decl.beforePrintOne)
            m_decl.beforePrintOne(h);
        const int id = FieldInt(h, u"R_ID"_s);
        // The form a document is printed with is kept with it; a preview
        // keeps it only for a user who may change the document.
        PrintFormChoosers choosers = WindowPrintFormChoosers(this, nullptr, &formNo,
                                                             preview ? EditRightOf(m_decl.right)
                                                                     : PrintRightOf(m_decl.right));
        // Lists that print one form per run use the plain chooser also where the field-storing
        // chooser would run.
        if (m_decl.oneFormPerRun)
            choosers.chooseForField = choosers.choose;
        const PrintLayout layout = ResolvePrintLayout(
            {PrintVariant::D, m_decl.formType, GetFieldIntOrDefault(&formNo, 0)}, choosers);
        if (layout.prints())
            m_decl.print(id, preview, layout.layoutPath(), this);
    });
}

void TF_DocList::ChooseKopfFussText() {
    table::Table& h = headTable();
    // Changing the head's texts needs the edit right, the same as the sources' rights check.
    if (!h.isOpen() || h.isEmpty() || !HasEditRight(m_decl.right))
        return;
    run(this, [&] {
        if (ChooseHeadKopfFussText(h))
            m_headSource->notifyRecordChanged();
    });
}

void TF_DocList::showAddress(int index) {
    table::Table& h = headTable();
    // With no current document the address id is 0.
    const int id = h.isOpen() && !h.isEmpty() ? FieldInt(h, DocumentAddressField(index)) : 0;
    m_addressText[index]->setText(DocumentAddressText(id));
}

void TF_DocList::PickZusatzAdresse() {
    // The address index comes from the open tab, so tabs 0 and 1 give a negative index and nothing
    // happens.
    const int index = m_pages->currentIndex() - 2;
    table::Table& h = headTable();
    if (index < 0 || !h.isOpen() || h.isEmpty() || !HasEditRight(m_decl.right))
        return;
    run(this, [&] {
        // The picker's sort choice persists across calls for the whole run.
        static QString sort;
        PickAdressIntoField(h.field(DocumentAddressField(index)), true, sort);
        m_headSource->notifyRecordChanged();
        showAddress(index);
    });
}

void TF_DocList::ClearZusatzAdresse() {
    const int index = m_pages->currentIndex() - 2;
    table::Table& h = headTable();
    if (index < 0 || !h.isOpen() || h.isEmpty() || !HasEditRight(m_decl.right))
        return;
    run(this, [&] {
        ClearHeadAddress(h, index);
        m_headSource->notifyRecordChanged();
        showAddress(index);
    });
}

// These are the same columns as DeliveredLineColumns, without "Geliefert" and with a wider
// Kurztext.
QList<widgets::GridColumn> DocumentLineColumns() {
    return {{u"S_PosNr"_s, u"Pos"_s, 6},          DocumentKindColumn(u"Art"_s, 9),
            {u"S_SrcNr"_s, u"Art./Lst-Nr"_s, 10}, {u"S_Menge"_s, u"Mge"_s, 7},
            {u"S_MengBez"_s, u"Einheit"_s, 7},    {u"S_Kurztext"_s, u"Kurztext"_s, 28},
            {u"S_EPreis"_s, u"E-Preis"_s, 9},     {u"S_Mwst"_s, u"Mwst %"_s, 6},
            {u"S_Netto"_s, u"Netto"_s, 10}};
}

widgets::GridColumn DocumentMarkColumn(const QString& title, int width) {
    widgets::GridColumn mark{u"R_Selected"_s, title, width};
    // R_Selected is shown as "Ja"/"Nein" mapped to true/false.
    mark.items = {u"Ja"_s, u"Nein"_s};
    mark.values = {true, false};
    return mark;
}

QCheckBox* DocumentCopyMarkBox(TF_DocList& list, const QString& objectName) {
    auto* box = new QCheckBox(u"Zweitdruck mit Kopievermerk"_s, &list);
    box->setObjectName(objectName);
    // The box starts from the global copy-mark setting and writes every toggle straight back to
    // it.
    box->setChecked(GetKopieVermerk());
    QObject::connect(box, &QCheckBox::toggled, box, [](bool on) { SetKopieVermerk(on); });
    return box;
}

void ShowDocumentList(const TDocListDecl& decl,
                      const std::function<std::unique_ptr<TF_DocList>(QWidget* parent)>& makeForm) {
    // The locals are destroyed in reverse order. The form is destroyed first, then the list's own
    // tables holder, then ListTables closes the opened tables, and the pause ends last.
    TDataModule1& dm = DataModule1();
    TimerWorkPause pause(dm);
    ListTables tables(dm);
    std::shared_ptr<void> ownTables;
    // A declaration with its own opener makes ListTables open nothing. A failed open returns
    // before any form is built.
    if (decl.openTables)
        ownTables = decl.openTables();
    else if (!openListTables(tables, decl))
        return;
    const std::unique_ptr<TF_DocList> form = makeForm(MainForm());
    PlaceBelowMainForm(form.get(), 0, 0, -32);
    form->exec();
}

void ShowDocumentList(const TDocListDecl& decl) {
    // The captured reference is used only while this call runs the form.
    ShowDocumentList(
        decl, [&decl](QWidget* parent) { return std::make_unique<TF_DocList>(decl, parent); });
}
