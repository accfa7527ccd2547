/*
 * A modal browser for archived documents in the AblageDB database: a head grid above a line grid
 * with its position text, a search field, a navigator and a button column, all shaped by an
 * ArchiveViewDecl. The constructor makes the tables, sources, grids and buttons but opens nothing;
 * ShowArchiveView then calls openTables, sizes and places the window and runs it. The first show
 * sorts the heads, and the sort column remembered per form name lasts for the program's run and
 * also serves as the search column. Marking mode shows the "Wahl" column and lets keys and clicks
 * set R_Selected, which printing and deleting of marked heads read. User actions go through
 * guarded, so Abort is silent and a DbError is shown.
 */
#include "datasafety/gui/tf_archiveview.h"

#include "commercial/documents/positionnumbers.h"
#include "commercial/gui/accounts/tf_fakadr.h"
#include "commercial/gui/editors/doceditdecl.h"
#include "core/data/dbhelpers.h"
#include "core/data/timerworkpause.h"
#include "core/data/worktables/printforms.h"
#include "core/data/worktables/reportsource.h"
#include "core/datagui/gridservices.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/messages/countedtext.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/settings/formplacement.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/screenfit.h"
#include "printing/documents/faktlistprint.h"
#include "printing/forms/printprotocol.h"
#include "printing/gui/printbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using widgets::DataGrid;

namespace {

// The alias of every table of this window except the lookup tables from LumoDB.
const QString kAblage = u"AblageDB"_s;
// The head's mark field, shown as the "Wahl" column.
const QString kSelected = u"R_Selected"_s;
// The head's stored print form number; previewCurrent treats 0 as none stored.
const QString kFormNo = u"R_PrintFormNo"_s;
// The form type printList asks for.
constexpr int kListFormType = 81000;

// The remembered search column of each member, for the program's run.
QHash<QString, int>& rememberedColumns() {
    // Created on first use and shared by all windows of the run; forgetRemembered clears the
    // entries of every form at once.
    static QHash<QString, int> columns;
    return columns;
}

// "Wahl" as "Ja"/"Nein", and the delivered-quantity cell of a plain line
// light green once everything is delivered.
class ArchiveGridDelegate : public QStyledItemDelegate {
public:
    ArchiveGridDelegate(DataGrid& grid, bool delivered)
        : QStyledItemDelegate(&grid), m_grid(grid), m_delivered(delivered) {}

protected:
    // The field name of the column decides; for the mark column the check box is removed and its
    // state shown as text, so a checked cell reads "Ja".
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString field = m_grid.gridModel().fieldAt(index.column());
        if (field.compare(kSelected, Qt::CaseInsensitive) == 0) {
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
            option->text = on ? u"Ja"_s : u"Nein"_s;
            return;
        }
        if (m_delivered && field.compare(u"S_MengeGeliefert"_s, Qt::CaseInsensitive) == 0) {
            widgets::RowReader& rows = m_grid.source().rows();
            // The row bound guards against a reader with fewer rows than the view. A plain line
            // (S_PosArt 0) with Menge 5 and Geliefert 4.9995 differs by 0.0005 and is coloured;
            // Geliefert 6 gives -1 and is coloured too.
            if (index.row() < rows.rowCount() &&
                rows.value(index.row(), u"S_PosArt"_s).toInt() == 0 &&
                rows.value(index.row(), u"S_Menge"_s).toDouble() -
                        rows.value(index.row(), u"S_MengeGeliefert"_s).toDouble() <
                    0.001)
                option->backgroundBrush = QColor(0xA0, 0xFF, 0xA0);
        }
    }

private:
    DataGrid& m_grid;
    bool m_delivered;
};

// The browsers show and print; their grids change nothing but the marks,
// which the window sets itself. Records go only through the delete.
bool viewOnly(widgets::EditAction action) {
    // Allows only Delete; the constructor later gives the head source a check that also needs the
    // delete right, so this one stays on the line source only.
    return action == widgets::EditAction::Delete;
}

// Replaces every "%d": "Es sind %d Einträge markiert." with 3 gives "Es sind 3 Einträge
// markiert.".
QString withCount(QString text, int count) {
    return text.replace(u"%d"_s, QString::number(count));
}

// A failing construction becomes ArchiveOpenError with the table name, which ShowArchiveView
// reports and logs.
std::unique_ptr<table::Table> tableOf(std::shared_ptr<table::Database> db, const QString& name) {
    try {
        return std::make_unique<table::Table>(std::move(db), name);
    } catch (const DbError& e) {
        throw ArchiveOpenError(name, e.message());
    }
}

// Restores the cursor at every exit of the block that holds it, also when an exception leaves it.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ArchiveOpenError::ArchiveOpenError(QString table, const QString& message)
    : DbError(message), m_table(std::move(table)) {}

TF_ArchiveView::TF_ArchiveView(const ArchiveViewDecl& decl, QWidget* parent)
    : QDialog(parent), m_decl(decl),
      m_reportDatabase(std::make_unique<ReportDatabaseScope>(kAblage)) {
    // The print source scope exists only when the declaration has one, and lasts as long as the
    // window.
    if (decl.rgPrintSource)
        m_printSource = std::make_unique<RgPrintSourceScope>(*decl.rgPrintSource);
    setObjectName(decl.formName);
    setWindowTitle(decl.caption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(780, 520);
    auto db = table::aliases::database(kAblage);
    m_head = tableOf(db, decl.headTable);
    m_lines = tableOf(db, decl.lineTable);
    // The lines follow the current head: a line belongs to it when its S_Ref equals the head's
    // R_ID.
    m_lines->setMaster(m_head.get(), {u"R_ID"_s}, {u"S_Ref"_s});
    setupLineTexts();
    // Before the grids read the lines: the position as dotted text.
    m_lines->afterOpen += [](table::Table& lines) {
        if (table::Field* posNr = lines.findField(u"S_PosNr"_s))
            posNr->onGetText = [](const table::Field& f) {
                // A null position shows as empty text instead of a formatted 0.
                return f.isNull() ? QString() : FormatPosNr(QString::number(f.asInteger()));
            };
    };

    // A deleted head takes its lines with it, in one transaction.
    m_head->beforeDelete += [this](table::Table& head) {
        // The transaction opens before any line goes; with OnDeleteFailure::Raise a failing line
        // delete throws out of this handler.
        m_deleting = std::make_unique<table::Transaction>(*head.database());
        DeleteRecordsWithValue(kAblage, m_decl.lineTable, u"S_Ref"_s,
                               head.field(u"R_ID"_s).asInteger(), OnDeleteFailure::Raise);
    };
    // Commits only when beforeDelete made a transaction; the reset ends it either way.
    m_head->afterDelete += [this](table::Table&) {
        if (m_deleting)
            m_deleting->commit();
        m_deleting.reset();
    };
    // On a failed delete the transaction is dropped without a commit.
    m_head->deleteFailed += [this](table::Table&) { m_deleting.reset(); };

    m_headSource = std::make_unique<widgets::DataSource>(*m_head);
    m_lineSource = std::make_unique<widgets::DataSource>(*m_lines);
    // Both sources start view-only; the head source's check is replaced below once the right is
    // known.
    m_headSource->setRightsCheck(&viewOnly);
    m_lineSource->setRightsCheck(&viewOnly);
    // The row reader is a table of its own, so it needs the same master link for its rows to be
    // the current head's lines.
    m_lineSource->rows().setSetup([this](table::Table& reader) {
        reader.setMaster(m_head.get(), {u"R_ID"_s}, {u"S_Ref"_s});
    });

    buildGrids();
    buildRightPanel();
    buildTopLine();
    // The navigator's delete removes an archived document: the archive's
    // delete right. Nothing else of a head or line changes through the grids.
    const int right = m_decl.right;
    RightsGate::of(*this).dataSource(
        *m_headSource, {EditRightOf(right), CreateRightOf(right), DeleteRightOf(right)},
        DBNavigator);
    // Replaces viewOnly on the head source: deleting stays possible only while the delete right is
    // held, checked at each action.
    m_headSource->setRightsCheck([right](widgets::EditAction action) {
        return action == widgets::EditAction::Delete && Holds(DeleteRightOf(right));
    });

    // The search row and the splitters take all spare width; the button column keeps its own.
    auto* left = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(LbEdSearch);
    top->addWidget(EditSearch);
    top->addStretch();
    top->addWidget(DBNavigator);
    left->addLayout(top);
    left->addWidget(m_vertical, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(Panel3);
}

TF_ArchiveView::~TF_ArchiveView() {
    // closeTables is noexcept, so the destructor cannot throw from a failing close.
    closeTables();
}

void TF_ArchiveView::setupLineTexts() {
    // Only the lookup tables the line kind needs are created; the others stay null, and openTables
    // and closeTables skip them.
    auto lumo = table::aliases::database(u"LumoDB"_s);
    switch (m_decl.lineKinds) {
    case ArchiveLineKinds::None:
        break;
    case ArchiveLineKinds::PositionKinds:
        m_posArt = tableOf(lumo, u"Posart.db"_s);
        m_lines->addCalculatedField(u"PosArtText"_s, table::FieldType::String, 10);
        // Looks up each line's kind text by S_PosArt; no match gives an invalid QVariant and
        // leaves the field null.
        m_lines->onCalcFields += [this](table::Table& t) {
            const QVariant text =
                m_posArt->lookup({u"A_Nr"_s}, {FieldInt(t, u"S_PosArt"_s)}, u"A_Text"_s);
            t.field(u"PosArtText"_s).setValue(text.isValid() ? text : QVariant());
        };
        break;
    case ArchiveLineKinds::ObjectAndCostType:
        m_objekte = tableOf(lumo, u"Objekte.DB"_s);
        m_kostart = tableOf(lumo, u"Kostart.DB"_s);
        m_lines->addCalculatedField(u"ObjNrText"_s, table::FieldType::Integer);
        m_lines->addCalculatedField(u"KostArtText"_s, table::FieldType::String, 40);
        // The object number and the cost type text are looked up on their own, so a line can have
        // one without the other.
        m_lines->onCalcFields += [this](table::Table& t) {
            const QVariant nr =
                m_objekte->lookup({u"O_ID"_s}, {FieldInt(t, u"S_ObjID"_s)}, u"O_Nr"_s);
            t.field(u"ObjNrText"_s).setValue(nr.isValid() ? nr : QVariant());
            const QVariant text =
                m_kostart->lookup({u"A_Nr"_s}, {FieldInt(t, u"S_KostArt"_s)}, u"A_Text"_s);
            t.field(u"KostArtText"_s).setValue(text.isValid() ? text : QVariant());
        };
        break;
    }
}

void TF_ArchiveView::buildGrids() {
    GridAnKopf = new DataGrid(*m_headSource, this);
    GridAnKopf->setObjectName(u"GridAnKopf"_s);
    GridAnKopf->setToolTip(u"Vorschau : Doppelclick"_s);
    GridAnKopf->setColumns(m_decl.headColumns);
    GridAnKopf->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAnKopf->setItemDelegate(new ArchiveGridDelegate(*GridAnKopf, false));
    GridAnKopf->installEventFilter(this);
    GridAnKopf->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridAnKopf, &DataGrid::titleClicked, this,
            [this](int column, const QString&) { guarded([&] { sortByTitle(column); }); });
    connect(GridAnKopf, &QAbstractItemView::doubleClicked, this, [this] {
        guarded([this] {
            // With CurrentDocument the form chooser opens below the head grid, otherwise below the
            // search field.
            preview(m_decl.printRun == ArchivePrintRun::CurrentDocument
                        ? static_cast<QWidget*>(GridAnKopf)
                        : EditSearch);
        });
    });
    connect(GridAnKopf, &QAbstractItemView::clicked, this, [this] {
        // A click toggles the mark only in marking mode; otherwise it just moves the cursor.
        if (m_marking)
            guarded([this] { toggleCurrentMark(); });
    });
    m_headMenu = new QMenu(this);
    QAction* show = m_headMenu->addAction(u"Vorschau"_s);
    m_headMenu->setDefaultAction(show);
    connect(show, &QAction::triggered, this, [this] { guarded([this] { preview(EditSearch); }); });
    // Abbrechen has no connection: choosing it only closes the menu.
    m_headMenu->addAction(u"&Abbrechen"_s);
    connect(GridAnKopf, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_headMenu->exec(GridAnKopf->viewport()->mapToGlobal(at));
    });

    GridSatz = new DataGrid(*m_lineSource, this);
    GridSatz->setObjectName(u"GridSatz"_s);
    GridSatz->setToolTip(u"Keine Änderungen möglich"_s);
    GridSatz->setColumns(m_decl.lineColumns);
    GridSatz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridSatz->setItemDelegate(new ArchiveGridDelegate(*GridSatz, m_decl.deliveredColour));
    GridSatz->installEventFilter(this);
    if (m_decl.lineColours) {
        const QHash<int, QColor> colours = DocumentKindColours();
        // Lines whose S_PosArt has an entry in the colour table get it as background, others none;
        // the table is copied into the lambda once, when the grid is built.
        GridSatz->gridModel().setRowBrush([this, colours](int row) {
            const auto it =
                colours.constFind(m_lineSource->rows().value(row, u"S_PosArt"_s).toInt());
            return it == colours.cend() ? QBrush(Qt::NoBrush) : QBrush(*it);
        });
    }

    DBRERgText = new widgets::DbRichEdit(*m_lineSource, u"S_Text"_s, this);
    DBRERgText->setObjectName(u"DBRERgText"_s);
    DBRERgText->setReadOnly(true);
    auto* textPanel = new QWidget(this);
    auto* textLayout = new QVBoxLayout(textPanel);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(new QLabel(u"Positionstext"_s, textPanel));
    textLayout->addWidget(DBRERgText);

    m_horizontal = new QSplitter(Qt::Horizontal, this);
    m_horizontal->setObjectName(u"PanelSatz"_s);
    m_horizontal->addWidget(GridSatz);
    m_horizontal->addWidget(textPanel);
    // The line grid gets three parts to one for the text; the head grid three to two for the lower
    // panel.
    m_horizontal->setStretchFactor(0, 3);
    m_horizontal->setStretchFactor(1, 1);
    m_vertical = new QSplitter(Qt::Vertical, this);
    m_vertical->addWidget(GridAnKopf);
    m_vertical->addWidget(m_horizontal);
    m_vertical->setStretchFactor(0, 3);
    m_vertical->setStretchFactor(1, 2);
    // Neither splitter lets a pane shrink to nothing.
    m_vertical->setChildrenCollapsible(false);
    m_horizontal->setChildrenCollapsible(false);
}

void TF_ArchiveView::buildTopLine() {
    EditSearch = new QLineEdit(this);
    EditSearch->setObjectName(u"EditSearch"_s);
    // The search field's focus and key events go through eventFilter.
    EditSearch->installEventFilter(this);
    EditSearch->setMaximumWidth(200);
    connect(EditSearch, &QLineEdit::textChanged, this,
            [this](const QString& text) { guarded([&] { searchChanged(text); }); });
    LbEdSearch = new QLabel(u"&Suchen"_s, this);
    LbEdSearch->setObjectName(u"LbEdSearch"_s);
    LbEdSearch->setBuddy(EditSearch);
    DBNavigator = new widgets::DbNavigator(*m_headSource, this);
    DBNavigator->setObjectName(u"DBNavigator"_s);
    // Insert, Edit and Cancel are hidden, as heads are only deleted here; Post shows only when the
    // declaration asks for it.
    for (auto b :
         {widgets::DbNavigator::Insert, widgets::DbNavigator::Edit, widgets::DbNavigator::Cancel})
        DBNavigator->setButtonVisible(b, false);
    DBNavigator->setButtonVisible(widgets::DbNavigator::Post, m_decl.navigatorPost);
}

void TF_ArchiveView::buildRightPanel() {
    Panel3 = new QWidget(this);
    Panel3->setObjectName(u"Panel3"_s);
    auto* column = new QVBoxLayout(Panel3);
    column->setContentsMargins(0, 0, 0, 0);
    const auto add = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, Panel3);
        b->setObjectName(name);
        b->setMinimumWidth(90);
        column->addWidget(b);
        // button() finds these by exact caption, so the captions it asks for ("W&ählen", "Dr&uck",
        // "&Liste") must match these strings.
        m_buttons.append(b);
        return b;
    };
    const auto on = [this](QPushButton* b, std::function<void()> action) {
        connect(b, &QPushButton::clicked, this,
                [this, action = std::move(action)] { guarded(action); });
    };
    RightsGate& gate = RightsGate::of(*this);
    const auto gated = [this, &gate](QPushButton* b, FunctionRight need,
                                     std::function<void()> action) {
        gate.button(b, need, [this, action = std::move(action)] { guarded(action); });
    };
    on(add(u"&?Info?"_s, u"sbtnInfo"_s), [] { ShowHandbuchPage(u"Datenablage.html"_s); });
    if (m_decl.marking) {
        QPushButton* mark = add(u"W&ählen"_s, u"sbtnMark"_s);
        mark->setCheckable(true);
        // Switching on without the mark right is undone with signals blocked, so this handler does
        // not run a second time.
        connect(mark, &QPushButton::toggled, this, [this, mark](bool checked) {
            if (checked && !CheckFunctionRight(markNeed())) {
                const QSignalBlocker quiet(mark);
                mark->setChecked(false);
                return;
            }
            guarded([&] { setMarkingMode(checked); });
        });
        gate.marking({m_decl.headTable, kSelected, markNeed()}, mark,
                     [this] { reachMarkingKey(); });
    }
    // With CurrentDocument "Druck" prints and "Vorsc&hau" previews the current head; otherwise
    // "Dr&uck" prints the marked heads, the only caption printMarked looks up.
    if (m_decl.printRun == ArchivePrintRun::CurrentDocument) {
        gated(add(u"Druck"_s, u"sbtnPrint"_s), PrintRightOf(m_decl.right),
              [this] { printCurrent(false); });
        QPushButton* show = add(u"Vorsc&hau"_s, u"sbtnPreview"_s);
        MarkPreviewButton(show);
        on(show, [this] { printCurrent(true); });
    } else {
        gated(add(u"Dr&uck"_s, u"sbtnPrint"_s), PrintRightOf(m_decl.right),
              [this] { printMarked(); });
    }
    // Deleting works on the marked heads, so it exists only with marking.
    if (m_decl.marking)
        gated(add(u"L&öschen"_s, u"sBtnDelete"_s), DeleteRightOf(m_decl.right),
              [this] { deleteMarked(); });
    if (!m_decl.listTitle.isEmpty()) {
        QPushButton* list = add(u"&Liste"_s, u"SpeedButton2"_s);
        MarkPreviewButton(list); // the list is shown in the preview
        on(list, [this] { printList(); });
    }
    if (m_decl.marking && m_decl.changeAddress)
        on(add(u"Ändern"_s, u"Button1"_s), [this] { changeAddress(); });
    column->addStretch();
}

QPushButton* TF_ArchiveView::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    // nullptr when the declaration left that button out.
    return nullptr;
}

// Lookup tables open before the head and lines, as the lines' calculated fields read them; the
// line table gets index S_IRef before it opens.
void TF_ArchiveView::openTables() {
    const auto open = [this](table::Table* t) {
        if (!t)
            return;
        try {
            if (t == m_lines.get())
                t->setIndexName(u"S_IRef"_s);
            t->open();
        } catch (const DbError& e) {
            // The table's name goes with the error for ShowArchiveView's message; tables opened
            // before stay open until closeTables.
            throw ArchiveOpenError(t->tableName(), e.message());
        }
    };
    for (table::Table* t :
         {m_posArt.get(), m_objekte.get(), m_kostart.get(), m_head.get(), m_lines.get()})
        open(t);
    m_headSource->notifyViewChanged();
    m_lineSource->notifyViewChanged();
    // The buttons are disabled when the archive holds no head.
    Panel3->setEnabled(!m_head->isEmpty());
    // Starts with the mark column hidden; widths stay as they are, as the grid is not yet visible.
    applyMarkingColumns(false);
}

void TF_ArchiveView::closeTables() noexcept {
    // Lines close before their master head; a null table is skipped.
    for (table::Table* t :
         {m_lines.get(), m_head.get(), m_posArt.get(), m_objekte.get(), m_kostart.get()}) {
        if (!t)
            continue;
        try {
            t->close();
        } catch (const std::exception&) {
            // Closing gives nothing back to save; the next opening reads afresh.
        }
    }
}

// Abort ends the action without a message and a DbError is shown; any other exception passes on.
void TF_ArchiveView::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const Abort&) {
    } catch (const DbError& e) {
        ShowError(e.message());
    }
}

void TF_ArchiveView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The frame is known now: the whole window stays on the screen.
    widgets::FitToScreen(*this);
    if (!m_activated) {
        m_activated = true;
        // Only the first show sorts and positions; later shows only refit the window.
        guarded([this] { activateFirstTime(); });
    }
}

void TF_ArchiveView::activateFirstTime() {
    // With no remembered column (-1) the declared firstSortField sorts; if sorting reports column
    // 2, it is stored under the form name and the next window of that form sorts by column 2.
    const int remembered = rememberedColumns().value(m_decl.formName, -1);
    // Every opening sorts: first by the declared field, later by the column
    // remembered from an earlier opening.
    const QString field =
        remembered >= 0 ? GridAnKopf->gridModel().fieldAt(remembered) : m_decl.firstSortField;
    int column = -1;
    if (m_decl.sortByColumn)
        column = SortGridByColumn(*GridAnKopf, field);
    else
        column = SortGridByField(field, *GridAnKopf, true);
    if (column >= 0)
        rememberedColumns()[m_decl.formName] = column;
    // After sorting the cursor goes to the first head and the grid follows it.
    m_head->first();
    m_headSource->notifyViewChanged();
    GridAnKopf->followCursor();
    GridAnKopf->setFocus();
}

int TF_ArchiveView::searchColumn() const {
    // The search column is the remembered sort column; -1 until a sort succeeded, and then
    // eventFilter swallows every search key.
    return rememberedColumns().value(m_decl.formName, -1);
}

void TF_ArchiveView::sortByTitle(int column) {
    const QString field = GridAnKopf->gridModel().fieldAt(column);
    const int sorted = m_decl.sortByColumn ? SortGridByColumn(*GridAnKopf, field)
                                           : SortGridByField(field, *GridAnKopf, false);
    if (sorted >= 0)
        rememberedColumns()[m_decl.formName] = sorted;
}

void TF_ArchiveView::forgetRemembered() {
    // Clears the columns of every form, not only this one.
    rememberedColumns().clear();
}

void TF_ArchiveView::searchEntered() {
    const int column = searchColumn();
    // The current cell moves to the search column in the same row, or row 0 when no row is
    // current.
    if (column >= 0 && m_head->isOpen())
        GridAnKopf->setCurrentIndex(
            GridAnKopf->model()->index(std::max(0, GridAnKopf->currentIndex().row()), column));
    QPalette p = EditSearch->palette();
    p.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    EditSearch->setPalette(p);
    // The navigator is disabled while the search field has the focus; searchLeft enables it and
    // restores the colour.
    DBNavigator->setEnabled(false);
}

void TF_ArchiveView::searchLeft() {
    EditSearch->setPalette(palette());
    DBNavigator->setEnabled(true);
}

void TF_ArchiveView::searchChanged(const QString& text) {
    if (!m_head->isOpen())
        return;
    {
        // Controls are disabled for the search, so the grid follows only the final position.
        widgets::ControlsDisabled quiet(*m_headSource);
        FindKeyUpperCase(*m_head, text);
    }
    GridAnKopf->followCursor();
}

void TF_ArchiveView::gridFocused(DataGrid& grid, bool in) {
    // The focused grid takes the tooltip colour and becomes the navigator's source; leaving only
    // resets the colour, so the navigator keeps the last focused grid.
    SetGridColor(grid, palette().color(in ? QPalette::ToolTipBase : QPalette::Base));
    if (in)
        DBNavigator->setDataSource(grid.source());
}

bool TF_ArchiveView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditSearch) {
        if (event->type() == QEvent::FocusIn)
            searchEntered();
        else if (event->type() == QEvent::FocusOut)
            searchLeft();
        else if (event->type() == QEvent::KeyPress) {
            QChar typed = TypedSearchKey(*static_cast<QKeyEvent*>(event));
            // A null character is no search key and goes on to the edit as usual.
            if (typed.isNull())
                return false;
            if (searchColumn() < 0)
                return true;
            FilterSearchKey(*GridAnKopf, *EditSearch, searchColumn(), typed);
            return typed.isNull();
        }
        return false;
    }
    if (watched == GridAnKopf || watched == GridSatz) {
        auto* grid = static_cast<DataGrid*>(watched);
        if (event->type() == QEvent::FocusIn)
            gridFocused(*grid, true);
        else if (event->type() == QEvent::FocusOut)
            gridFocused(*grid, false);
        else if (watched == GridAnKopf && m_marking && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            bool taken = true;
            guarded([&] { taken = markingKey(key->key(), key->text()); });
            return taken;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_ArchiveView::applyMarkingColumns(bool on) {
    // The "Wahl" column shows only in marking mode.
    const int wahl = GridAnKopf->gridModel().columnOf(kSelected);
    if (wahl >= 0)
        GridAnKopf->setColumnHidden(wahl, !on);
    for (const ArchiveMarkingChange& change : m_decl.markingChanges) {
        const int column = GridAnKopf->gridModel().columnOf(change.field);
        if (column < 0)
            continue;
        if (change.hide)
            GridAnKopf->setColumnHidden(column, on);
        // Widths change only while the grid is visible: with delta 20 a 100-pixel column becomes
        // 120 when on and 100 again when off, never below 10.
        if (change.widthDelta != 0 && GridAnKopf->isVisible())
            GridAnKopf->setColumnWidth(column, std::max(10, GridAnKopf->columnWidth(column) +
                                                                (on ? 1 : -1) * change.widthDelta));
    }
}

void TF_ArchiveView::setMarkingMode(bool on) {
    // An unchanged mode returns early, so column widths are never shifted twice in the same
    // direction.
    if (!m_decl.marking || on == m_marking)
        return;
    m_marking = on;
    applyMarkingColumns(on);
    if (QPushButton* mark = button(u"W&ählen"_s)) {
        // Signals are blocked so the button's toggled handler does not call back into this method.
        const QSignalBlocker quiet(mark);
        mark->setChecked(on);
    }
}

void TF_ArchiveView::setMark(bool on) {
    if (!m_head->isOpen() || m_head->isEmpty())
        return;
    RequireRight(markNeed());
    // Only a mark that changes puts the head into edit.
    if (m_head->field(kSelected).asBooleanOr(false) == on)
        return;
    // The edit and post happen for the single head under the cursor.
    CancelEditOnError(*m_head, [&] {
        m_head->edit();
        m_head->field(kSelected).setValue(on);
        m_head->post();
    });
}

void TF_ArchiveView::toggleCurrentMark() {
    if (!m_head->isOpen() || m_head->isEmpty())
        return;
    setMark(!m_head->field(kSelected).asBooleanOr(false));
    // The grid repaints the changed mark of the current row.
    m_headSource->notifyRecordChanged();
}

FunctionRight TF_ArchiveView::markNeed() const {
    // The archive's right, with the print and delete bits as the needed part.
    return {m_decl.right, quint8(rbPrint | rbDelete)};
}

void TF_ArchiveView::reachMarkingKey() {
    // Sends a "J" through the head grid's event filter in marking mode, which marks the current
    // head and moves on, then restores the mode it found.
    const bool was = m_marking;
    setMarkingMode(true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier, u"J"_s);
    QCoreApplication::sendEvent(GridAnKopf, &press);
    setMarkingMode(was);
}

bool TF_ArchiveView::markingKey(int key, const QString& text) {
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    // The marks are stored with the heads: they serve printing and deleting.
    const bool marks = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
                       c == u'J' || c == u'j' || c == u'N' || c == u'n';
    // The right is checked before the empty test, so a marking key without the right fails even on
    // an empty table.
    if (marks)
        RequireRight(markNeed());
    if (!m_head->isOpen() || m_head->isEmpty())
        return true;
    // On the last head, J marks it and next reaches eof; last() then puts the cursor back on it. N
    // and Space move on without that return.
    const auto moveOn = [this](bool stayOnLast) {
        m_head->next();
        if (m_head->eof() && stayOnLast)
            m_head->last();
    };
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        setMark(!m_head->field(kSelected).asBooleanOr(false));
        moveOn(false);
    } else if (c == u'J' || c == u'j') {
        setMark(true);
        moveOn(true);
    } else if (c == u'N' || c == u'n') {
        setMark(false);
        moveOn(false);
    } else if (key == Qt::Key_Up) {
        m_head->prior();
    } else if (key == Qt::Key_Down) {
        m_head->next();
    } else {
        return true; // every other key is swallowed
    }
    m_headSource->notifyRecordChanged();
    GridAnKopf->followCursor();
    return true;
}

int TF_ArchiveView::countMarked() {
    // Counts in the database by filter, not in the open table, so it sees the marks already
    // posted.
    return CountRecordsFiltered(kAblage, m_decl.headTable, u"R_Selected=true"_s);
}

// Steps 1 to 3 of printing and deleting: marking mode on for the count,
// the question, marking mode off. False when nothing is to be done.
bool TF_ArchiveView::askMarked(const QString& question, const QString& whole) {
    setMarkingMode(true);
    const int count = countMarked();
    bool yes = false;
    // Zero marked shows an info and returns false. Otherwise "Drucken?" with 3 marked asks "Es
    // sind 3 Einträge markiert.\rDrucken?"; a non-empty whole replaces the full text and keeps its
    // %d.
    if (count == 0)
        ShowInfo(u"Es sind keine Sätze markiert!"_s);
    else
        yes = AskYesNo(withCount(
            whole.isEmpty() ? u"Es sind %d Einträge markiert.\r"_s + question : whole, count));
    setMarkingMode(false);
    return yes;
}

void TF_ArchiveView::printMarked() {
    if (!askMarked(m_decl.printQuestion, m_decl.printQuestionWhole))
        return;
    QPushButton* printButton = button(u"Dr&uck"_s);
    const bool preview = m_decl.printRun == ArchivePrintRun::MarkedInPreview;
    int printed = 0;
    {
        WaitCursor wait;
        widgets::ControlsDisabled quietHeads(*m_headSource);
        widgets::ControlsDisabled quietLines(*m_lineSource);
        for (m_head->first(); !m_head->eof(); m_head->next()) {
            if (!m_head->field(kSelected).asBooleanOr(false))
                continue;
            // A stored form number that yields a layout is used without asking; otherwise the user
            // chooses below the print button, once for each head.
            const int stored = FieldInt(*m_head, kFormNo);
            // A cancelled choice leaves the head marked and unprinted.
            const std::optional<PrintLayout> own = StoredDocumentLayout(stored, m_decl.formType);
            const PrintLayout layout =
                own ? *own
                    : ResolvePrintLayout({PrintVariant::A2, m_decl.formType},
                                         WindowPrintFormChoosers(this, printButton));
            if (!layout.prints())
                continue;
            try {
                m_decl.print(FieldInt(*m_head, u"R_ID"_s), preview, layout.layoutPath(), this);
            } catch (const DbError& e) {
                // With printErrorEndsRun the error leaves the loop and reaches guarded; otherwise
                // it is shown and the head stays marked.
                if (m_decl.printErrorEndsRun)
                    throw;
                ShowError(u"Beim Drucken ist ein Fehler aufgetreten!\r"_s + e.message());
                continue;
            }
            // Lets the window paint between documents.
            QApplication::processEvents();
            CancelEditOnError(*m_head, [&] {
                m_head->edit();
                m_head->field(kSelected).setValue(false);
                // Only a preview run stores the chosen form on the head, and only a form layout
                // has a form number.
                if (m_decl.printRun == ArchivePrintRun::MarkedInPreview &&
                    layout.kind == PrintLayout::Kind::Form)
                    m_head->field(kFormNo).setValue(layout.formId);
                m_head->post();
            });
            ++printed;
        }
    }
    // Refreshed after the controls are enabled again, so the grids show the cleared marks.
    m_headSource->refresh();
    ShowInfo(CountedText(printed, u"Es wurden %1 Datensätze gedruckt."_s,
                         u"Es wurde %1 Datensatz gedruckt."_s));
}

void TF_ArchiveView::deleteMarked() {
    if (!askMarked(m_decl.deleteQuestion, {}))
        return;
    int deleted = 0;
    {
        WaitCursor wait;
        widgets::ControlsDisabled quietHeads(*m_headSource);
        widgets::ControlsDisabled quietLines(*m_lineSource);
        // The loop advances only past unmarked heads; after a delete it tests the head the cursor
        // stands on then.
        for (m_head->first(); !m_head->eof();) {
            if (!m_head->field(kSelected).asBooleanOr(false)) {
                m_head->next();
                continue;
            }
            // Goes through beforeDelete, so each head takes its lines in its own transaction.
            m_head->deleteRecord();
            ++deleted;
            QApplication::processEvents();
        }
    }
    m_headSource->refresh();
    // The buttons are enabled even if no head is left.
    Panel3->setEnabled(true);
    ShowInfo(CountedText(deleted, u"Es wurden %1 Datensätze gelöscht."_s,
                         u"Es wurde %1 Datensatz gelöscht."_s));
}

void TF_ArchiveView::printList() {
    const PrintLayout layout = ResolvePrintLayout({PrintVariant::A2, kListFormType},
                                                  WindowPrintFormChoosers(this, EditSearch));
    if (!layout.prints())
        return;
    // The list follows the head table's current index, so it matches the grid's sort; the Liste
    // button's preview mark decides between preview and print.
    PrintFaktList(IsPreviewButton(button(u"&Liste"_s)), m_decl.listTitle, layout.layoutPath(),
                  m_head->indexName(), m_decl.headTable, kAblage, this);
}

void TF_ArchiveView::preview(QWidget* below) {
    // A double-click in marking mode does not preview.
    if (m_marking || !m_head->isOpen() || m_head->isEmpty())
        return;
    previewCurrent(below);
}

void TF_ArchiveView::printCurrent(bool preview) {
    if (!m_head->isOpen() || m_head->isEmpty())
        return;
    const int stored = FieldInt(*m_head, kFormNo);
    // Variant D gets the stored form number, which previewCurrent's stored variants also use.
    const PrintLayout layout = ResolvePrintLayout({PrintVariant::D, m_decl.formType, stored},
                                                  WindowPrintFormChoosers(this, EditSearch));
    if (layout.prints())
        m_decl.print(FieldInt(*m_head, u"R_ID"_s), preview, layout.layoutPath(), this);
}

// The preview of the current head in the print form the member's rule gives,
// chosen below `control`; nothing when the choice was cancelled.
void TF_ArchiveView::previewCurrent(QWidget* control) {
    const int stored = FieldInt(*m_head, kFormNo);
    const int type = m_decl.formType;
    PrintLayout layout;
    switch (m_decl.previewForm) {
    // Both asked variants ask every time; AskedStoredWhenNone then stores a form choice on the
    // head when none was stored.
    case ArchivePreviewForm::AlwaysAsked:
    case ArchivePreviewForm::AskedStoredWhenNone:
        layout =
            ResolvePrintLayout({PrintVariant::A2, type}, WindowPrintFormChoosers(this, control));
        break;
    case ArchivePreviewForm::StoredElseAskedStored:
        // The chooser gets the form field and the edit right, so it can store the choice itself.
        layout = ResolvePrintLayout({PrintVariant::D, type, stored},
                                    WindowPrintFormChoosers(this, control, &m_head->field(kFormNo),
                                                            EditRightOf(m_decl.right)));
        break;
    case ArchivePreviewForm::StoredElseAsked:
        layout = ResolvePrintLayout({PrintVariant::D, type, stored},
                                    WindowPrintFormChoosers(this, control));
        break;
    }
    if (!layout.prints())
        return;
    // Storing the choice changes the head: only for a user who may change it.
    if (m_decl.previewForm == ArchivePreviewForm::AskedStoredWhenNone && stored == 0 &&
        layout.kind == PrintLayout::Kind::Form && Holds(EditRightOf(m_decl.right)))
        CancelEditOnError(*m_head, [&] {
            m_head->edit();
            m_head->field(kFormNo).setValue(layout.formId);
            m_head->post();
        });
    m_decl.print(FieldInt(*m_head, u"R_ID"_s), true, layout.layoutPath(), this);
}

void TF_ArchiveView::changeAddress() {
    if (!m_head->isOpen() || m_head->isEmpty())
        return;
    // Without the archive's edit right the addresses are only shown.
    EditFakAdr(*m_head, EditRightOf(m_decl.right));
    // Refreshed so the grid shows a changed address.
    m_headSource->refresh();
}

void TF_ArchiveView::closeEvent(QCloseEvent* event) {
    // Marking mode is switched off first, so the window closes with the normal columns and widths.
    setMarkingMode(false);
    QDialog::closeEvent(event);
}

int TF_ArchiveView::lineGridWidth() const {
    return GridSatz->width();
}

void TF_ArchiveView::setLineGridWidth(int width) {
    const int total = m_horizontal->width();
    // With a splitter 900 wide, 600 gives 600 and 300; 0 or any width of 900 and more is ignored.
    if (width <= 0 || total <= width)
        return;
    m_horizontal->setSizes({width, total - width});
}

int TF_ArchiveView::lowerPanelHeight() const {
    return m_horizontal->height();
}

void TF_ArchiveView::setLowerPanelHeight(int height) {
    const int total = m_vertical->height();
    if (height <= 0 || total <= height)
        return;
    // The height goes to the lower pane, the rest to the head grid; a height of 0, or one at least
    // the total, is ignored.
    m_vertical->setSizes({total - height, height});
}

int TF_ArchiveView::headGridHeight() const {
    return GridAnKopf->height();
}

void TF_ArchiveView::setHeadGridHeight(int height) {
    const int total = m_vertical->height();
    if (height <= 0 || total <= height)
        return;
    // The same split as setLowerPanelHeight, measured from the head grid's side.
    m_vertical->setSizes({height, total - height});
}

void ShowArchiveView(const ArchiveViewDecl& decl) {
    TimerWorkPause pause;
    std::unique_ptr<TF_ArchiveView> form;
    try {
        form = std::make_unique<TF_ArchiveView>(decl, MainForm());
        form->openTables();
    } catch (const ArchiveOpenError& e) {
        // The half-built window is destroyed before the message, and its destructor closes
        // whatever had opened.
        form.reset();
        ShowError(u"Beim Öffnen einer Datei ist ein Fehler aufgetreten!\rMessage: "_s +
                  e.message() + u'\r' + e.table());
        WriteLog(e.table() + u": ERROR OPEN"_s);
        return;
    }
    // Below the main window, as wide as it less 32 pixels, down to the
    // bottom of the screen's free part.
    PlaceBelowMainForm(form.get(), 0, 0, -32);
    if (const QScreen* screen = form->screen()) {
        const QRect room = screen->availableGeometry();
        // frame is the title bar and border height: with the free room ending at 1040, the frame
        // top at 100 and frame 30, the height becomes 910, at least 520.
        const int frame = form->frameGeometry().height() - form->geometry().height();
        form->resize(std::max(form->width(), 780),
                     std::max(520, room.bottom() - form->frameGeometry().top() - frame));
    }
    auto* storage = new FormStorage(form.get(), kPlacementFile04, decl.iniSection, 0);
    QStringList stored = {u"GridAnKopf.Columns"_s, u"GridSatz.Columns"_s};
    // The grids' columns are always stored, plus either the head grid height or the line grid
    // width, and the lower panel height when the declaration asks; the names are those of the size
    // accessors above.
    stored << (decl.storeHeadHeightNotLineWidth ? u"headGridHeight"_s : u"lineGridWidth"_s);
    if (decl.storeLowerPanelHeight)
        stored << u"lowerPanelHeight"_s;
    storage->setStoredProperties(stored);
    form->exec();
}
