/*
 * Provides the control-report windows. TF_Bericht works on the working tables (LumoDB) and
 * TF_BerAblage on the archive (AblageDB); TF_Openlist completes open activities at once, and
 * TF_EdBerTxt edits the reports' header and footer texts. Both report windows show the objects,
 * the heads of the current object and the lines of the current head, and each change of current
 * row reloads the grids below it. A checkable button switches them into a marking mode that hides
 * these panes and shows every head with its Ja/Nein mark. Print, delete and move work on the
 * marked heads; reports that would print no line are left out of the prints, and in the working
 * window a print run that fails part-way is followed by no delete or move.
 */
#include "operations/gui/tf_bericht.h"

#include "commercial/companysettings.h"
#include "commercial/scheduling/fixtermtable.h"
#include "core/data/dailyrules/berichteprompt.h"
#include "core/data/datamodule.h"
#include "core/data/timerworkpause.h"
#include "core/data/worktables/layoutfiles.h"
#include "core/data/worktables/printforms.h"
#include "core/data/worktables/reportsource.h"
#include "core/datagui/tf_selform.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/gui/previewrights.h"
#include "core/gui/rightsgate.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/rights/rights.h"
#include "core/values/datetimevalue.h"
#include "datasafety/autobackup.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/dialogs/tf_daterange.h"
#include "masterdata/dialogs/tf_daterangedlg.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "operations/countedtexts.h"
#include "operations/gui/zeiterfparts.h"
#include "operations/untakendays.h"
#include "platform/errors.h"
#include "platform/report/printjob.h"
#include "platform/richtext/rtf.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/userprompts.h"
#include "printing/forms/defaultprintforms.h"
#include "printing/operations/controlreportprints.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using widgets::guarded;

namespace {

// The rights function of the working report window; its edit, create, print, delete and export
// rights are read through this constant throughout.
constexpr int kRightsFunction = 19;
// "Ablage Berichte": the archived reports.
constexpr int kReportArchiveRight = 46;
// The marks are stored with the reports: they serve printing, deleting and
// moving into the archive; the archived reports' marks printing and deleting.
constexpr FunctionRight kReportMarking{kRightsFunction, quint8(rbPrint | rbDelete | rbExport)};
constexpr FunctionRight kArchivedMarking{kReportArchiveRight, quint8(rbPrint | rbDelete)};
const QString kReportHeads = u"BerKopf.db"_s;
const QString kMarkField = u"B_Selected"_s;
const QString kLumo = u"LumoDB"_s;
const QString kAblage = u"AblageDB"_s;
const QString kBackupQuestion =
    u"Sie sollten vor der Datenübertragung eine Datensicherung vornehmen!\rMöchten Sie jetzt die Daten sichern?"_s;

// An invalid date gives an empty cell instead of a formatted null date.
QString dateText(const QDate& d) {
    return d.isValid() ? d.toString(u"dd.MM.yyyy"_s) : QString();
}

// Every grid of these windows starts read-only with single-row selection; TF_Openlist later
// switches its grid to extended selection.
QTableWidget* makeGrid(QWidget* parent, const QString& name, const QStringList& titles) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Only the first cell carries the key, under Qt::UserRole, and currentKey and selectKey read it
// from column 0 alone. cells must therefore start at column 0.
void setRow(QTableWidget* grid, int row, const QStringList& cells, int key) {
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == 0)
            item->setData(Qt::UserRole, key);
        grid->setItem(row, c, item);
    }
}

// Gives 0 when no row is current or the first cell is missing; every caller treats 0 as "no head"
// or "no object".
int currentKey(const QTableWidget* grid) {
    const int row = grid->currentRow();
    if (row < 0 || !grid->item(row, 0))
        return 0;
    return grid->item(row, 0)->data(Qt::UserRole).toInt();
}

// Keeps the row of the same key current after a reload.
void selectKey(QTableWidget* grid, int key) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->data(Qt::UserRole).toInt() == key) {
            grid->setCurrentCell(r, 0);
            return;
        }
    // When the key is no longer present, for example after a delete, the first row becomes
    // current; an empty grid is left with no current row.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, 0);
}

// The old current key is read before the rows are replaced. The signal blocker keeps
// currentCellChanged quiet during the refill and the reselect, so the dependent grids reload only
// when the caller asks, not once per row.
void fillObjects(QTableWidget* grid) {
    const int key = currentKey(grid);
    const QList<ReportObject> objects = ReportObjects();
    QSignalBlocker block(grid);
    grid->setRowCount(int(objects.size()));
    for (int r = 0; r < objects.size(); ++r)
        setRow(grid, r, {QString::number(objects[r].nr), objects[r].match, objects[r].kunde},
               objects[r].nr);
    selectKey(grid, key);
}

// Heads of the given object only; with an empty object grid the key is 0. The heads are returned
// for callers that need more than the grid shows.
QList<ReportHead> fillHeads(QTableWidget* grid, const QString& alias, int objektNr) {
    const int key = currentKey(grid);
    const QList<ReportHead> heads = ReportHeads(alias, objektNr);
    QSignalBlocker block(grid);
    grid->setRowCount(int(heads.size()));
    for (int r = 0; r < heads.size(); ++r) {
        const ReportHead& h = heads[r];
        setRow(grid, r,
               {dateText(h.reportDate), dateText(h.first), dateText(h.last),
                QString::number(h.positions), QString::number(h.printed)},
               h.id);
    }
    selectKey(grid, key);
    return heads;
}

// Declared here and defined further down, next to the object settings it reads.
bool skippedIgnoredFor(int objektNr);

// The lines of the report, as many columns as the grid has. A line the paper
// leaves out under the object's setting is struck through, and the note
// under the grid says why.
void fillLines(QTableWidget* grid, const QString& alias, const ReportHead* head) {
    // Without a head the lines grid is simply emptied and the note below it is hidden.
    const QList<ReportLine> lines =
        head ? ReportLines(alias, head->objektNr, head->reportDate) : QList<ReportLine>{};
    // The object's setting for skipped positions is read once per fill, not once per line.
    const bool skippedIgnored = head && skippedIgnoredFor(head->objektNr);
    grid->setRowCount(int(lines.size()));
    int leftOut = 0;
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells{QString::number(lines[r].taetigNr), lines[r].text,
                                QString::number(lines[r].wieOft), dateText(lines[r].tourDate)};
        // cells.mid cuts the four values to the grid's column count, so the archive's three-column
        // line grid drops the date.
        setRow(grid, r, cells.mid(0, grid->columnCount()), lines[r].id);
        // Lines that print keep their normal look. Every cell of a line that does not print is
        // struck through, greyed and given a tooltip, and the line is counted.
        if (LinePrints(lines[r], skippedIgnored))
            continue;
        ++leftOut;
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem* item = grid->item(r, c);
            QFont font = item->font();
            font.setStrikeOut(true);
            item->setFont(font);
            item->setForeground(grid->palette().color(QPalette::Disabled, QPalette::Text));
            item->setToolTip(u"Ausgelassen: wird nicht gedruckt"_s);
        }
    }
    // The note is found by object name among the children of the grid's parent, the panel
    // reportPanes builds, so both report windows get it.
    if (auto* note = grid->parentWidget()->findChild<QLabel*>(u"lbNichtGedruckt"_s)) {
        // Example: 4 lines with all 4 left out give the "Keine erledigte Tätigkeit" text; 1 of 4
        // gives the struck-through text; 0 hides the note.
        note->setText(leftOut == 0 ? QString()
                      : leftOut == lines.size()
                          ? u"Keine erledigte Tätigkeit: Der Bericht druckt keine Zeile, "
                            u"denn beim Objekt steht „Unerledigte Positionen: ignorieren“."_s
                          : u"Durchgestrichene Zeilen sind ausgelassen und werden nicht gedruckt, "
                            u"denn beim Objekt steht „Unerledigte Positionen: ignorieren“."_s);
        note->setVisible(leftOut > 0);
    }
}

// Linear search through the object's heads. A head id of 0 or an id not among them gives nullopt,
// which empties the lines.
std::optional<ReportHead> headOf(const QString& alias, int objektNr, int headId) {
    for (const ReportHead& h : ReportHeads(alias, objektNr))
        if (h.id == headId)
            return h;
    return std::nullopt;
}

QStringList headTitles() {
    return {u"Drucktermin"_s, u"Zeitraum von"_s, u"Zeitraum bis"_s, u"Sätze"_s, u"Drucke"_s};
}
QStringList lineTitles() {
    return {u"T.-Nr"_s, u"Tätigkeit"_s, u"Ausf."_s, u"Datum"_s};
}
QStringList objectTitles() {
    return {u"Objekt"_s, u"Objektbezeichnung"_s, u"Kunde"_s};
}

// Positions the object grid on the first object whose number (digits) or
// search name (other text) starts with the text.
void searchObjects(QTableWidget* grid, const QString& text) {
    // Blanks around the text and its case are ignored; an empty text leaves the current row where
    // it is.
    const QString wanted = text.trimmed().toUpper();
    if (wanted.isEmpty())
        return;
    bool number = false;
    // A text that parses as an integer searches the number column; any other text searches the
    // name column.
    wanted.toInt(&number);
    const int column = number ? 0 : 1;
    // The whole cell text must equal the search text. For example, "12" finds object 12 and not
    // 120, and a text matching no row leaves the current row unchanged.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, column) && grid->item(r, column)->text().toUpper() == wanted) {
            grid->setCurrentCell(r, 0);
            return;
        }
}

// Hidden until the marking mode shows it. Column 7 ("Wahl") holds Ja or Nein, which toggleMark
// reads and rewrites.
QTableWidget* makeMarkGrid(QWidget* parent) {
    auto* grid =
        makeGrid(parent, u"DBGridMark"_s,
                 {u"Objekt-Nr"_s, u"Objekt-Bezeichnung"_s, u"Drucktermin"_s, u"Zeitraum von"_s,
                  u"Zeitraum bis"_s, u"Sätze"_s, u"Drucke"_s, u"Wahl"_s});
    grid->setColumnWidth(0, 70);
    grid->setColumnWidth(1, 170);
    grid->hide();
    return grid;
}

// Number, name and customer; the name gets the room it needs.
QTableWidget* makeObjectGrid(QWidget* parent) {
    auto* grid = makeGrid(parent, u"GridObjekt"_s, objectTitles());
    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(1, 170);
    return grid;
}

// Heads of every object (-1) with object number, name and mark, refilled around the current key
// like the other grids.
void loadMarkGrid(QTableWidget* grid, const QString& alias) {
    const int key = currentKey(grid);
    const QList<ReportHead> heads = ReportHeads(alias, -1);
    grid->setRowCount(int(heads.size()));
    for (int r = 0; r < heads.size(); ++r) {
        const ReportHead& h = heads[r];
        setRow(grid, r,
               {QString::number(h.objektNr), h.objektName, dateText(h.reportDate),
                dateText(h.first), dateText(h.last), QString::number(h.positions),
                QString::number(h.printed), h.selected ? u"Ja"_s : u"Nein"_s},
               h.id);
    }
    selectKey(grid, key);
}

// setTo: 1 marks, 0 unmarks, -1 toggles the current head.
void toggleMark(QTableWidget* grid, const QString& alias, FunctionRight marking, int setTo) {
    // With no current row or no mark cell nothing happens, and no right is checked.
    const int row = grid->currentRow();
    if (row < 0 || !grid->item(row, 7))
        return;
    // The marking right is required before each toggle, before anything is written.
    RequireRight(marking);
    const bool marked = grid->item(row, 7)->text() == u"Ja"_s;
    // Example: the cell shows Nein and setTo is -1, so now becomes true and Ja is written; setTo 0
    // on a Nein row writes Nein again.
    const bool now = setTo < 0 ? !marked : setTo == 1;
    // The mark is written to the database first; the cell text changes only if that returned
    // without an exception.
    SetBerichtMark(currentKey(grid), now, alias);
    grid->item(row, 7)->setText(now ? u"Ja"_s : u"Nein"_s);
}

// The keys and clicks of the marking mode on the marking grid: Enter or
// Space toggle, "J"/"j" mark, "N"/"n" unmark (each moving down), Escape
// closes. True when the event was used.
bool markingEvent(QWidget* form, QTableWidget* grid, const QString& alias, FunctionRight marking,
                  QObject* watched, QEvent* event, const std::function<void()>& close) {
    if (event->type() == QEvent::KeyPress && watched == grid) {
        auto* key = static_cast<QKeyEvent*>(event);
        int setTo = 0;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            setTo = -1;
            break;
        case Qt::Key_J:
            setTo = 1;
            break;
        case Qt::Key_N:
            setTo = 0;
            break;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            return false;
        }
        // The row is taken before the toggle, so the cursor moves down one row even when the
        // toggle failed inside guarded; on the last row it stays.
        const int row = grid->currentRow();
        guarded(form, [&] { toggleMark(grid, alias, marking, setTo); });
        if (row + 1 < grid->rowCount())
            grid->setCurrentCell(row + 1, grid->currentColumn());
        return true;
    }
    // A left-button release over a valid cell toggles the current row, which the press has already
    // moved there. The event is not consumed, so the grid still handles it.
    if (event->type() == QEvent::MouseButtonRelease && watched == grid->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && grid->indexAt(mouse->pos()).isValid())
            guarded(form, [&] { toggleMark(grid, alias, marking, -1); });
    }
    return false;
}

} // namespace

namespace {
QPushButton* namedButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// The report windows open below the main window and stay on the screen.
void setUpReportWindow(QDialog& window, const QString& name, const QString& title) {
    window.setObjectName(name);
    window.setWindowTitle(title);
    window.resize(960, 640);
    PlaceBelowMainForm(&window, 0, 0, 0);
    // The size is set before and again after PlaceBelowMainForm, so the window ends at 960 by 640
    // wherever it is placed; KeepOnScreen then fits that rectangle to the screen.
    window.resize(960, 640);
    widgets::KeepOnScreen(window);
}

// The objects on the left; on the right the heads above the read-only lines,
// in a splitter of the given name.
QSplitter* reportPanes(QWidget* form, QTableWidget* objects, QTableWidget* heads,
                       QTableWidget* lines, const QString& rightName) {
    // Returns the outer splitter. The inner vertical one is its widget(1), which the callers reach
    // with static_cast to add panels or set sizes.
    auto* splitter = new QSplitter(Qt::Horizontal, form);
    splitter->addWidget(objects);
    auto* right = new QSplitter(Qt::Vertical, splitter);
    right->setObjectName(rightName);
    right->addWidget(heads);
    auto* linesPanel = new QWidget(right);
    auto* linesLayout = new QVBoxLayout(linesPanel);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->addWidget(new QLabel(u"Keine Änderungen möglich"_s, linesPanel));
    linesLayout->addWidget(lines, 1);
    auto* note = new QLabel(linesPanel);
    // fillLines looks this label up by the name lbNichtGedruckt, so the two names must stay the
    // same.
    note->setObjectName(u"lbNichtGedruckt"_s);
    note->setWordWrap(true);
    note->hide();
    linesLayout->addWidget(note);
    right->addWidget(linesPanel);
    splitter->addWidget(right);
    splitter->setSizes({380, 560});
    return splitter;
}

// The focused grid takes the hint colour, the others the window colour.
void showGridFocus(QTableWidget* grid, bool focused) {
    // Only the Base colour changes, and it is taken from the application palette, so losing the
    // focus restores the plain colour.
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(focused ? QPalette::ToolTipBase
                                                                           : QPalette::Base));
    grid->setPalette(palette);
}

// A click on a grid makes it the navigator's; the search line takes the
// hint colour and disables the navigator while it has the focus.
void followFocus(GridNavigator* navigator, const QList<QTableWidget*>& grids, QLineEdit* search,
                 QObject* watched, QEvent* event) {
    // Only FocusIn and FocusOut events are used; every other event returns at once.
    const bool in = event->type() == QEvent::FocusIn;
    if (!in && event->type() != QEvent::FocusOut)
        return;
    for (QTableWidget* grid : grids)
        if (watched == grid) {
            showGridFocus(grid, in);
            // The navigator follows a grid only on focus in; focus out restores the colour and
            // leaves the navigator on that grid.
            if (in)
                navigator->setGrid(grid);
            return;
        }
    if (watched == search) {
        QPalette palette = search->palette();
        palette.setColor(QPalette::Base, QApplication::palette().color(in ? QPalette::ToolTipBase
                                                                          : QPalette::Base));
        search->setPalette(palette);
        navigator->setEnabled(!in);
    }
}
} // namespace

// ------------------------------------------------------------- GridNavigator

GridNavigator::GridNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName(u"DBNavigator"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    using Nav = widgets::DbNavigator;
    // The buttons are stored by the index of the Button enum, so looks must list the looks in that
    // same order, First to Refresh.
    const Nav::Button looks[ButtonCount] = {Nav::First, Nav::Prior,  Nav::Next,
                                            Nav::Last,  Nav::Delete, Nav::Refresh};
    for (int i = 0; i < ButtonCount; ++i) {
        m_buttons[i] = Nav::makeButton(looks[i], this);
        connect(m_buttons[i], &QAbstractButton::clicked, this,
                [this, i] { guarded(this, [this, i] { click(Button(i)); }); });
        layout->addWidget(m_buttons[i]);
    }
}

void GridNavigator::setGrid(QTableWidget* grid) {
    m_grid = grid;
}

void GridNavigator::click(Button which) {
    // Delete and Refresh never move the row; they call their callbacks and do nothing when none is
    // set.
    if (which == Delete) {
        if (onDelete)
            onDelete();
        return;
    }
    if (which == Refresh) {
        if (onRefresh)
            onRefresh();
        return;
    }
    // Moving needs a grid with rows; without one the click is ignored.
    if (!m_grid || m_grid->rowCount() == 0)
        return;
    const int last = m_grid->rowCount() - 1;
    const int row = m_grid->currentRow();
    int to = row;
    switch (which) {
    case First:
        to = 0;
        break;
    case Prior:
        // Example: with 5 rows and row 0 current, Prior stays at 0 and Next goes to 1. With no
        // current row (-1), both Prior and Next go to 0.
        to = std::max(0, row - 1);
        break;
    case Next:
        to = std::min(last, row + 1);
        break;
    // default covers Last only, because Delete and Refresh returned above.
    default:
        to = last;
        break;
    }
    const int column = std::max(0, m_grid->currentColumn());
    // In single selection, setCurrentCell also selects the new row, which is how these grids show
    // the current record.
    if (m_grid->selectionMode() == QAbstractItemView::SingleSelection) {
        m_grid->setCurrentCell(to, column);
        return;
    }
    // Where rows are marked, moving must not touch the marks; the grid takes
    // the focus so that its current row shows.
    const QModelIndex index = m_grid->model()->index(to, column);
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_grid->scrollTo(index);
    m_grid->setFocus();
}

// ---------------------------------------------------------------- TF_Bericht

namespace {
// A client older than the reports' shipped forms gets them here; without
// them the window still works (the prints then skip or use the design).
void EnsureReportForms() {
    // A DbError is shown and swallowed, so the window opens anyway; other exceptions pass on to
    // the caller.
    try {
        EnsureClientDefaultPrintForms({26000, 27000, 28000});
    } catch (const DbError& error) {
        ShowError(error.message());
    }
}
} // namespace

namespace {
void previewReport(QWidget* form, const QString& alias, int objektNr, int headId);
}

TF_Bericht::TF_Bericht(QWidget* parent) : QDialog(parent) {
    setUpReportWindow(*this, u"TF_Bericht"_s, u"Kontrollberichte"_s);

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    m_create = namedButton(u"Er&zeugen"_s, u"btnCreateBer"_s, this);
    m_markButton = namedButton(u"W&ählen"_s, u"sbtnMark"_s, this);
    m_markButton->setCheckable(true);
    auto* print = namedButton(u"Dr&uck"_s, u"sbtnPrint"_s, this);
    auto* del = namedButton(u"&Löschen"_s, u"sbtnDel"_s, this);
    auto* printDel = namedButton(u"Druck+L."_s, u"sbtnPrintDel"_s, this);
    auto* move = namedButton(u"Abla&ge"_s, u"sbtnMove"_s, this);
    auto* printMove = namedButton(u"Druck+A."_s, u"sbtnPrintMove"_s, this);
    m_texts = namedButton(u"&Zusatztext"_s, u"btnEdTexte"_s, this);
    // The extra-text button is built for every user but shown only with the edit right.
    m_texts->setVisible(HasEditRight(kRightsFunction));
    auto* info = namedButton(u"&?Info?"_s, u"sbtnInfo"_s, this);
    auto* close = new QPushButton(u"S&chließen"_s, this);
    auto* searchLabel = new QLabel(u"&Suchen"_s, this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"EditSearch"_s);
    searchLabel->setBuddy(m_search);
    for (QPushButton* b :
         {m_create, m_markButton, print, del, printDel, move, printMove, m_texts, info, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search);
    searchRow->addSpacing(20);
    m_navigator = new GridNavigator(this);
    // The working window deletes nothing through the navigator: Delete is hidden, and onDelete is
    // never set here.
    m_navigator->button(GridNavigator::Delete)->hide();
    m_navigator->onRefresh = [this] { reload(); };
    searchRow->addWidget(m_navigator);
    auto* post = namedButton(u"Überneh&men"_s, u"SpeedButton1"_s, this);
    auto* cancel = namedButton(u"&Abbrechen"_s, u"SpeedButton2"_s, this);
    post->setToolTip(u"Änderung des Kontrolltextes speichern (F10)"_s);
    cancel->setToolTip(u"Änderung des Kontrolltextes verwerfen (Alt+Rücktaste)"_s);
    for (QPushButton* b : {post, cancel}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        searchRow->addWidget(b);
    }
    searchRow->addStretch();
    layout->addLayout(searchRow);

    // Create is shown only with the create right; preview and print follow the print right.
    m_create->setVisible(HasCreateRight(kRightsFunction));
    SetPreviewPrintRight(*this, PrintRightOf(kRightsFunction));
    // Each command over the marked reports checks its own rights; what it
    // writes (print counters, the move) is written on its behalf.
    RightsGate& gate = RightsGate::of(*this);
    struct Command {
        QPushButton* button;
        int tag;
        FunctionRight need;
        std::optional<FunctionRight> also;
    };
    // The tag tells printDeleteMove the command: 0 prints, 1 deletes, 2 prints and deletes, 3
    // moves to the archive, 4 prints and moves.
    const Command commands[] = {
        {print, 0, PrintRightOf(kRightsFunction), std::nullopt},
        {del, 1, DeleteRightOf(kRightsFunction), std::nullopt},
        {printDel, 2, PrintRightOf(kRightsFunction), DeleteRightOf(kRightsFunction)},
        {move, 3, ExportRightOf(kRightsFunction), std::nullopt},
        {printMove, 4, PrintRightOf(kRightsFunction), ExportRightOf(kRightsFunction)},
    };
    for (const Command& c : commands) {
        // A command that needs a second right is shown only while the window holds it. That right
        // is checked again on each click before printDeleteMove runs, so a refusal starts nothing.
        if (c.also)
            RightsGate::setShownByWindow(*c.button, Holds(*c.also));
        gate.button(c.button, c.need, [this, tag = c.tag, also = c.also] {
            if (!also || CheckFunctionRight(*also))
                guarded(this, [this, tag] { printDeleteMove(tag); });
        });
    }
    // The gate's marking entry names the B_Selected field of BerKopf.db with the marking right.
    // Its action clicks the mark button, so the rights check in the button's slot applies to it
    // too.
    gate.marking({kReportHeads, kMarkField, kReportMarking}, m_markButton,
                 [this] { m_markButton->click(); });

    m_objects = makeObjectGrid(this);
    m_heads = makeGrid(this, u"GridBerkopf"_s, headTitles());
    m_lines = makeGrid(this, u"GridBerSatz"_s, lineTitles());
    m_mark = makeMarkGrid(this);
    m_mark->setContextMenuPolicy(Qt::CustomContextMenu);

    // The control text of the current line, editable with the edit right.
    m_lineTable = std::make_unique<table::Table>(table::aliases::database(kLumo), u"BerSatz.db"_s);
    m_lineTable->open();
    m_lineSource = std::make_unique<widgets::DataSource>(*m_lineTable);
    // Only editing is ever allowed, and only with the edit right; every other action is refused.
    m_lineSource->setRightsCheck([](widgets::EditAction action) {
        return action == widgets::EditAction::Edit && HasEditRight(kRightsFunction);
    });
    m_lineSource->setAutoEdit(HasEditRight(kRightsFunction));

    auto* splitter = reportPanes(this, m_objects, m_heads, m_lines, u"Splitter2"_s);
    splitter->setObjectName(u"Splitter1"_s);
    // widget(1) is the vertical splitter that reportPanes built; the control text becomes its
    // third panel, after heads and lines.
    auto* right = static_cast<QSplitter*>(splitter->widget(1));
    auto* textPanel = new QWidget(right);
    auto* textLayout = new QVBoxLayout(textPanel);
    textLayout->setContentsMargins(0, 0, 0, 0);
    m_controlLabel = namedButton(u"Kontrolltext"_s, u"lbKontrollText"_s, textPanel);
    m_controlLabel->setFlat(true);
    m_controlLabel->setAutoDefault(false);
    m_controlLabel->setToolTip(u"Kontrolltext im Editor bearbeiten"_s);
    m_controlLabel->setEnabled(HasEditRight(kRightsFunction));
    m_controlText = new widgets::DbRichEdit(*m_lineSource, u"B_KontrollText"_s, textPanel);
    m_controlText->setObjectName(u"DBREKontrollText"_s);
    textLayout->addWidget(m_controlLabel, 0, Qt::AlignLeft);
    textLayout->addWidget(m_controlText, 1);
    right->addWidget(textPanel);
    // Starting heights of the heads, the lines with their note, and the control text; the stored
    // Splitter2 sizes replace them.
    right->setSizes({180, 220, 120});
    m_mainArea = splitter;
    layout->addWidget(splitter, 1);
    layout->addWidget(m_mark, 1);

    // Splitter sizes and column widths are stored under "Bericht" in kPlacementFile02; the archive
    // window uses the same section with its own key only.
    auto* storage = new FormStorage(this, kPlacementFile02, u"Bericht"_s, 0);
    storage->setStoredProperties({u"Splitter1.sizes"_s, u"Splitter2.sizes"_s,
                                  u"GridObjekt.Columns"_s, u"GridBerkopf.Columns"_s,
                                  u"GridBerSatz.Columns"_s});

    m_state = new QLabel(this);
    m_state->setObjectName(u"PanelState"_s);
    m_state->setFrameShape(QFrame::Panel);
    m_state->hide();
    layout->addWidget(m_state);

    // Focus events of all four grids and of the search line pass through eventFilter, which moves
    // the navigator and colours the focused widget; the mark grid's keys drive the marking mode.
    for (QTableWidget* grid : {m_objects, m_heads, m_lines, m_mark})
        grid->installEventFilter(this);
    m_search->installEventFilter(this);
    m_navigator->setGrid(m_objects);
    connect(m_lines, &QTableWidget::currentCellChanged, this,
            [this] { guarded(this, [this] { positionLine(); }); });
    connect(m_controlLabel, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { editControlText(); }); });
    connect(post, &QPushButton::clicked, this, [this] { guarded(this, [this] { postLine(); }); });
    connect(cancel, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { cancelLine(); }); });
    auto* postKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(postKey, &QShortcut::activated, post, &QPushButton::click);
    auto* cancelKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace), this);
    connect(cancelKey, &QShortcut::activated, cancel, &QPushButton::click);
    for (QTableWidget* grid : {m_objects, m_heads})
        grid->viewport()->installEventFilter(this);
    m_mark->viewport()->installEventFilter(this);

    connect(m_objects, &QTableWidget::currentCellChanged, this,
            [this] { guarded(this, [this] { loadHeads(); }); });
    connect(m_heads, &QTableWidget::currentCellChanged, this,
            [this] { guarded(this, [this] { loadLines(); }); });
    connect(m_create, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { createReports(); }); });
    // Turning the mode on needs the marking right. When it is refused, the button is unchecked
    // again and the mode is left alone; turning it off needs no right.
    connect(m_markButton, &QPushButton::clicked, this, [this](bool on) {
        if (on && !CheckFunctionRight(kReportMarking)) {
            m_markButton->setChecked(false);
            return;
        }
        guarded(this, [this, on] { setMarkMode(on); });
    });
    m_heads->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_heads, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        QAction* show = menu.addAction(u"Vorschau"_s);
        menu.setDefaultAction(show);
        menu.addAction(u"Abbrechen"_s);
        if (menu.exec(m_heads->viewport()->mapToGlobal(pos)) == show)
            guarded(this, [this] { preview(); });
    });
    connect(m_heads, &QTableWidget::cellDoubleClicked, this,
            [this] { guarded(this, [this] { preview(); }); });
    connect(m_texts, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { ShowBerTextForm(this); }); });
    connect(info, &QPushButton::clicked, this, [] { ShowHandbuchPage(u"berichte.html"_s); });
    connect(close, &QPushButton::clicked, this, &TF_Bericht::reject);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { searchObjects(m_objects, text); });
    connect(m_mark, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { guarded(this, [this, pos] { markMenu(pos); }); });
    // The first fill of all grids. The fill functions block signals, so loadHeads and loadLines
    // are called along the chain, not through currentCellChanged.
    reload();
}

void TF_Bericht::reload() {
    fillObjects(m_objects);
    loadHeads();
    if (m_markMode)
        loadMarks();
}

void TF_Bericht::loadHeads() {
    // The heads of the current object, then the lines of the current head. The chain keeps the
    // three grids consistent after any change of object, reload or leaving the marking mode.
    fillHeads(m_heads, kLumo,
              currentKey(m_objects) == 0 && m_objects->rowCount() == 0 ? 0 : currentKey(m_objects));
    loadLines();
}

TF_Bericht::~TF_Bericht() {
    // A control text typed in place is kept when the window closes.
    try {
        // Members are destroyed before the Qt children. The table and source would go before the
        // rich edit bound to them, so the edit is deleted by hand. A failing post cancels the edit
        // so the table leaves edit mode.
        postLine();
    } catch (...) {
        m_lineTable->cancel();
    }
    delete m_controlText;
}

void TF_Bericht::loadLines() {
    const std::optional<ReportHead> head =
        headOf(kLumo, currentKey(m_objects), currentKey(m_heads));
    {
        // Signals stay blocked while filling and while picking row 0, so positionLine runs exactly
        // once, below.
        QSignalBlocker block(m_lines);
        fillLines(m_lines, kLumo, head ? &*head : nullptr);
        if (m_lines->rowCount() > 0 && m_lines->currentRow() < 0)
            m_lines->setCurrentCell(0, 0);
    }
    positionLine();
}

void TF_Bericht::positionLine() {
    // A pending edit of the previous line's control text is written before the table moves to
    // another line.
    postLine();
    const int id = currentKey(m_lines);
    // No line: an empty range, so the memo shows nothing.
    m_lineTable->setRange({id == 0 ? -1 : id}, {id == 0 ? -1 : id});
    m_lineTable->first();
    m_lineSource->notifyViewChanged();
    // The text button is enabled only with the edit right and with a line to edit.
    m_controlLabel->setEnabled(HasEditRight(kRightsFunction) && !m_lineTable->isEmpty());
}

void TF_Bericht::postLine() {
    // The rich edit commits its text first; the table is posted only when it is in edit mode,
    // otherwise nothing is written.
    m_controlText->commit();
    if (m_lineTable->isEditing())
        m_lineTable->post();
}

void TF_Bericht::cancelLine() {
    if (m_lineTable->isEditing())
        m_lineTable->cancel();
    // What the text box holds typed and not written goes too.
    widgets::DiscardTypedInput(*this);
    m_lineSource->notifyRecordChanged();
}

void TF_Bericht::editControlText() {
    if (m_lineTable->isEmpty())
        return;
    // The focused widget is remembered before the editor opens and gets the focus back afterwards,
    // if it is still inside this window.
    QWidget* focused = QApplication::focusWidget();
    postLine();
    ShowRtfEditor(this, *m_controlText);
    if (focused && isAncestorOf(focused))
        focused->setFocus();
}

void TF_Bericht::loadMarks() {
    loadMarkGrid(m_mark, kLumo);
}

void TF_Bericht::setMarkMode(bool on) {
    // Creating and editing texts are off in marking mode. Turning the mode off reloads every pane,
    // because marks, prints or deletes may have changed the heads.
    m_markMode = on;
    m_markButton->setChecked(on);
    m_create->setEnabled(!on);
    m_texts->setEnabled(!on);
    m_mainArea->setVisible(!on);
    m_mark->setVisible(on);
    if (on) {
        loadMarks();
        if (m_mark->rowCount() > 0)
            m_mark->setCurrentCell(0, 0);
        m_mark->setFocus();
    } else {
        reload();
    }
}

bool TF_Bericht::eventFilter(QObject* watched, QEvent* event) {
    followFocus(m_navigator, {m_objects, m_heads, m_lines, m_mark}, m_search, watched, event);
    // followFocus always runs first and consumes nothing; only in marking mode can markingEvent
    // take a key or a click.
    if (m_markMode && markingEvent(this, m_mark, kLumo, kReportMarking, watched, event,
                                   [this] { setMarkMode(false); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TF_Bericht::markMenu(const QPoint& pos) {
    QMenu menu(this);
    QAction* none = menu.addAction(u"Alle aus"_s);
    QAction* all = menu.addAction(u"Alle ein"_s);
    QAction* summary = menu.addAction(u"summarisch ein"_s);
    QAction* counted = menu.addAction(u"gezählt ein"_s);
    QAction* complete = menu.addAction(u"komplett ein"_s);
    QAction* range = menu.addAction(u"wählen von-bis"_s);
    menu.addAction(u"Abbruch"_s);
    QAction* chosen = menu.exec(m_mark->viewport()->mapToGlobal(pos));
    // A menu closed without a choice, or with "Abbruch", returns before the right check and before
    // the wait cursor.
    if (!chosen || chosen->text() == u"Abbruch"_s)
        return;
    RequireRight(kReportMarking);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restore lifts the wait cursor on every exit, including exceptions and the early returns
    // below.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (chosen == none || chosen == all)
        MarkAllBerichte(chosen == all);
    else if (chosen == summary)
        MarkBerichteByModus(ModeSummary);
    else if (chosen == counted)
        MarkBerichteByModus(ModeCounted);
    else if (chosen == complete)
        MarkBerichteByModus(ModeComplete);
    else if (chosen == range) {
        QDate from, to;
        ProposedMarkRange(from, to);
        TDateTime f = DateTimeOfDate(from), t = DateTimeOfDate(to);
        // The cursor is lifted while the date-range dialog is open and set again afterwards, so
        // Restore always has exactly one override to undo.
        QApplication::restoreOverrideCursor();
        const bool ok = EnterDateRange(f, t, x() + 122, y() + 128, u"Berichtssätze markieren"_s);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!ok)
            return;
        MarkBerichteByDate(DateOfDateTime(f), DateOfDateTime(t));
    } else
        return;
    // The marks were written to the database, so the grid is read again from there.
    loadMarks();
}

void TF_Bericht::showState(const QString& text, int count) {
    // Example: "Datenübernahme" with 42 shows the text, three spaces and the count right-aligned
    // in five places ("   42").
    m_state->setText(text + u"   "_s + QString::number(count).rightJustified(5, u' '));
    m_state->show();
    // Only events other than user input are processed, so the label repaints during a long run
    // without starting other commands.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Bericht::hideState() {
    m_state->hide();
}

void TF_Bericht::createReports() {
    if (!ConfirmCreateBerichte())
        return;
    // Building empties the daily lists that time entry's day records read.
    const QString untaken = UntakenDaysQuestion(DaysNotTakenIntoTimeEntry());
    if (!untaken.isEmpty() && !AskYesNo(untaken))
        return;
    WriteLog(u"Berichte:Create"_s);
    // Release re-enables Create, hides the status and lifts one wait cursor on every exit from
    // here. The cursor is set right after it, so each return leaves the cursor balanced.
    m_create->setEnabled(false);
    struct Release {
        TF_Bericht* form;
        QPushButton* button;
        ~Release() {
            button->setEnabled(true);
            form->hideState();
            QApplication::restoreOverrideCursor();
        }
    } release{this, m_create};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showState(u"Datenübernahme"_s, 0);
    // Stopped ends the action before anything is built; Release tidies up.
    if (OfferRunBackup(DataModule1(), u"F_AutoSichernKontroll"_s, u"Datenübertragung"_s,
                       AutoBackupComment(u"Autosicherung vor Berichtserstellung am  "_s)) ==
        AutoBackupOutcome::Stopped)
        return;
    const QDate today = QDate::currentDate();
    ReportBuildResult result;
    {
        const TimerWorkPause pause;
        result =
            CreateBerichte(today, [this](int taken) { showState(u"Datenübernahme"_s, taken); });
    }
    if (result.taken > 0)
        showState(u"Leersätze löschen"_s, result.taken);
    reload();
    // The cursor is lifted for the message and set again, so Release's restore stays balanced. The
    // fixed terms are advanced to today only after the user has seen the result.
    QApplication::restoreOverrideCursor();
    ShowInfo(TakenIntoReportsText(result.taken));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AdvanceFixTermine(DataModule1(), today);
}

void TF_Bericht::printDeleteMove(int tag) {
    static const char* const verbs[] = {"drucken", "löschen", "drucken und löschen", "auslagern",
                                        "drucken und auslagern"};
    // clamp keeps an unexpected tag inside the five verbs.
    const QString verb = QString::fromUtf8(verbs[std::clamp(tag, 0, 4)]);
    const bool prints = tag == 0 || tag == 2 || tag == 4;
    const bool toArchive = tag == 3 || tag == 4;
    // The marking mode is shown while the question is asked and left again before any work,
    // whatever the answer.
    if (!m_markMode)
        setMarkMode(true);
    const int marked = CountMarkedBerichte();
    bool go = false;
    if (marked > 0)
        go = AskYesNo(MarkedReportsQuestion(marked, verb));
    else
        ShowInfo(u"Es sind keine Sätze markiert!"_s);
    setMarkMode(false);
    if (!go)
        return;
    // printedWhole stays true when nothing is printed, so delete (1) and move (3) always go on to
    // the backup offer.
    bool printedWhole = true;
    if (prints) {
        const TimerWorkPause pause;
        // Only tag 0 clears the marks of printed reports. Tags 2 and 4 keep them, so the delete or
        // move that follows still finds the same reports.
        printMarked(tag == 0, &printedWhole);
    }
    // What did not go out on paper is neither deleted nor moved.
    if (tag == 0 || !printedWhole)
        return;
    const QString word = toArchive ? u"Auslagerung"_s : u"Löschung"_s;
    if (OfferRunBackup(DataModule1(), u"F_AutoSichernAblage"_s, u"Datenübertragung"_s,
                       AutoBackupComment(u"Autosicherung vor %1 am  "_s.arg(word))) ==
        AutoBackupOutcome::Stopped)
        return;
    const QString suffix = toArchive ? u" in die Datenablage überstellt."_s : u" gelöscht."_s;
    int lines = 0;
    // report runs after success and after failure: it hides the status, lifts the cursor, reloads
    // and tells how many lines were handled so far; a failure is then rethrown.
    auto report = [&] {
        hideState();
        QApplication::restoreOverrideCursor();
        reload();
        ShowInfo(ReportLinesText(lines, suffix));
    };
    const TimerWorkPause pause;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showState(word, 0);
    // progress keeps the last count for report and shows it.
    auto progress = [&](int n) {
        lines = n;
        showState(word, n);
    };
    try {
        if (toArchive)
            MoveMarkedBerichte(progress);
        else
            DeleteMarkedBerichte(progress);
    } catch (...) {
        report();
        throw;
    }
    report();
}

namespace {

// Defaults used when the object is missing or a field is null: mode 1, skipped positions ignored,
// one copy, form 0.
struct ObjectReportSettings {
    bool exists = false;
    int mode = 1;
    bool skippedIgnored = true;
    int copies = 1;
    int form = 0;
};

// The report settings of the object as the prints use them.
ObjectReportSettings reportSettingsOf(int objektNr) {
    ObjectReportSettings r;
    table::Table& objects = DataModule1().TabLUObjekt();
    // The shared objects table is opened on demand and left positioned on the object it located.
    if (!objects.isOpen())
        objects.open();
    if (!objects.locate({u"O_Nr"_s}, {objektNr}))
        return r;
    r.exists = true;
    auto intOf = [&](const char* name, int fallback) {
        const table::Field& f = objects.field(QString::fromLatin1(name));
        return f.isNull() ? fallback : f.value().toInt();
    };
    r.mode = intOf("O_BerichtModus", 1);
    // Only a stored 1 means skipped positions are ignored; a null counts as 1.
    r.skippedIgnored = intOf("O_BerichtUnerledigt", 1) == 1;
    // A null, zero or negative copy count still prints once.
    r.copies = std::max(1, intOf("O_KopienKB", 1));
    r.form = intOf("O_PrintFormNoKB", 0);
    return r;
}

bool skippedIgnoredFor(int objektNr) {
    return reportSettingsOf(objektNr).skippedIgnored;
}

QString noDoneActivitiesText(const ReportHead& head) {
    return u"Bericht für Objekt %1 (%2) vom %3 enthält keine erledigten Tätigkeiten."_s.arg(
        head.objektName, QString::number(head.objektNr), dateText(head.reportDate));
}

// Whether the report's paper shows a line under the object's setting.
bool printsALine(const QString& alias, const ReportHead& head, bool skippedIgnored) {
    // Stops at the first line that prints; a report without lines gives false.
    const QList<ReportLine> lines = ReportLines(alias, head.objektNr, head.reportDate);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const ReportLine& line) { return LinePrints(line, skippedIgnored); });
}

// The marked reports of existing objects whose paper would show no line are
// named once before a print run and left out of it: a report without its
// lines is neither printed nor counted as printed.
QSet<int> nameReportsWithoutLines(const QString& alias, const QList<ReportHead>& heads) {
    QSet<int> empty;
    QStringList named;
    for (const ReportHead& head : heads) {
        if (!head.selected)
            continue;
        const ObjectReportSettings settings = reportSettingsOf(head.objektNr);
        // Unmarked heads and heads of objects that no longer exist are not named; the print loops
        // skip the latter through their settings.
        if (!settings.exists || printsALine(alias, head, settings.skippedIgnored))
            continue;
        empty.insert(head.id);
        named << noDoneActivitiesText(head);
    }
    // One message for all: each report's sentence on a line of its own, then a singular or plural
    // closing sentence.
    if (!named.isEmpty())
        ShowInfo(named.join(u'\r') + (named.size() == 1
                                          ? u"\rEr wird nicht gedruckt."_s
                                          : u"\rDiese Berichte werden nicht gedruckt."_s));
    return empty;
}

// "Vorschau" of one report of the alias's tables.
void previewReport(QWidget* form, const QString& alias, int objektNr, int headId) {
    const std::optional<ReportHead> head = headOf(alias, objektNr, headId);
    // A missing head and a head without lines give the same error; a head whose lines all drop out
    // gives the information text instead.
    if (!head || ReportLines(alias, head->objektNr, head->reportDate).isEmpty()) {
        ShowError(u"Es wurden keine passenden Datensätze gefunden!"_s);
        return;
    }
    const ObjectReportSettings settings = reportSettingsOf(head->objektNr);
    if (!printsALine(alias, *head, settings.skippedIgnored)) {
        ShowInfo(noDoneActivitiesText(*head));
        return;
    }
    const int type = BerichtFormType(settings.mode);
    // The user picks the form. Cancelling (0) ends the preview, and an id that no longer exists
    // falls back to the first user form of the type.
    int chosen = ChoosePrintForm(type, 0, form->x() + 100, form->y() + 140);
    if (chosen == 0)
        return;
    if (!PrintFormExists(chosen))
        chosen = FirstUserPrintForm(type);
    // One copy, with the preview flag true; the filter carries the object's setting for skipped
    // positions.
    PrintKbericht(type, head->objektNr, 1,
                  BerichtFilter(head->objektNr, head->reportDate, settings.skippedIgnored),
                  head->reportDate, true, LayoutFilePath(chosen));
}

} // namespace

void TF_Bericht::preview() {
    previewReport(this, kLumo, currentKey(m_objects), currentKey(m_heads));
}

namespace {

// Prints the report's copies; false as soon as one did not go out whole,
// which ends the run with this report neither counted nor unmarked.
bool printCopies(int type, const ReportHead& head, const QString& filter, int copies,
                 const QString& layout) {
    // Example: with 3 copies and a failing second print, one copy has gone out; false comes back
    // and the caller ends the run.
    for (int copy = 0; copy < copies; ++copy) {
        if (!PrintKbericht(type, head.objektNr, 1, filter, head.reportDate, false, layout))
            return false;
        // Non-input events are processed between copies, so the window stays painted during the
        // run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

} // namespace

int TF_Bericht::printMarked(bool clearMarks, bool* complete) {
    int printed = 0;
    bool whole = true;
    // complete is false until the loop has run through, and an exception leaves it false.
    if (complete)
        *complete = false;
    auto report = [&] { ShowInfo(PrintedReportsText(printed)); };
    // The heads and their marks are read once before the run; the skipped reports are named once,
    // before the first print.
    const QList<ReportHead> heads = ReportHeads(kLumo, -1);
    const QSet<int> withoutLines = nameReportsWithoutLines(kLumo, heads);
    try {
        // One PDF file (or printer) for the whole run, asked for once.
        report::PrintRun run;
        for (const ReportHead& head : heads) {
            if (!head.selected || withoutLines.contains(head.id))
                continue;
            const ObjectReportSettings settings = reportSettingsOf(head.objektNr);
            if (!settings.exists)
                continue;
            const int type = BerichtFormType(settings.mode);
            int form = settings.form;
            if (!PrintFormExists(form))
                form = FirstUserPrintForm(type);
            if (form == 0)
                continue; // no form of the type: the mark stays
            const QString filter =
                BerichtFilter(head.objektNr, head.reportDate, settings.skippedIgnored);
            if (!printCopies(type, head, filter, settings.copies, LayoutFilePath(form))) {
                whole = false;
                break;
            }
            // A report is counted only after all its copies went out; clearMarks unmarks it at the
            // same time.
            CountBerichtPrinted(head.id, clearMarks);
            ++printed;
        }
        // The run is finished only when no exception left the loop.
        run.finish();
    } catch (const Abort&) {
        // A run the user ended before anything was printed says nothing more.
        if (printed > 0)
            report();
        // Every outcome ends in a reload, because print counts and marks may have changed.
        reload();
        throw;
    } catch (...) {
        report();
        reload();
        throw;
    }
    report();
    reload();
    if (complete)
        *complete = whole;
    return printed;
}

void TF_Bericht::reject() {
    // Escape and "Schließen" in marking mode leave the mode instead of closing the window.
    if (m_markMode) {
        setMarkMode(false);
        return;
    }
    QDialog::reject();
}

void ShowBerichtForm() {
    // The shipped forms are ensured before the window opens; a failure there is shown and the
    // window still opens.
    EnsureReportForms();
    TF_Bericht form(MainForm());
    WriteLog(u"Berichte IN"_s);
    // The object grid takes the focus first, so the navigator and its colour start there.
    form.objectGrid()->setFocus();
    form.exec();
    // The objects window reads what the reports changed; an object being
    // added or changed there stays as it is, to be read once it is stored.
    if (HasDataModule1())
        for (table::Table* t : {&DataModule1().TabObjekt()})
            if (t->isOpen() && !t->isEditing())
                t->refresh();
}

// --------------------------------------------------------------- TF_Openlist

TF_Openlist::TF_Openlist(QWidget* parent) : QDialog(parent), m_completion(QDate::currentDate()) {
    // The completion date starts at today and is used only while the box is checked.
    setObjectName(u"TF_Openlist"_s);
    setWindowTitle(u"Soforterledigung offener Tätigkeiten"_s);
    resize(900, 560);
    // A main window wider than 400 pixels makes this one 200 pixels narrower than it. After
    // placing, the height is set back to 560.
    if (QWidget* main = MainForm())
        if (main->width() > 400)
            resize(main->width() - 200, 560);
    PlaceBelowMainForm(this, 100, 100, -200);
    resize(width(), 560);
    widgets::KeepOnScreen(*this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_useDate = new QCheckBox(u"Erledigungsdatum setzen auf den "_s, this);
    m_useDate->setObjectName(u"cbDate"_s);
    m_date = new QLineEdit(this);
    m_date->setObjectName(u"EditDate"_s);
    m_date->setReadOnly(true);
    // Wide enough for a date text plus 16 pixels of margin.
    m_date->setFixedWidth(m_date->fontMetrics().horizontalAdvance(u"00.00.00000"_s) + 16);
    m_date->setToolTip(u"Doppelklick: Kalender"_s);
    m_date->installEventFilter(this);
    m_dayUp = MakeArrowButton(this, u"UpDownDateUp"_s, Qt::UpArrow, u"Einen Tag später"_s);
    m_dayDown = MakeArrowButton(this, u"UpDownDateDown"_s, Qt::DownArrow, u"Einen Tag früher"_s);
    m_navigator = new GridNavigator(this);
    m_navigator->button(GridNavigator::Delete)->hide();
    m_navigator->button(GridNavigator::Refresh)->hide();
    top->addWidget(m_useDate);
    top->addWidget(m_date);
    top->addWidget(m_dayUp);
    top->addWidget(m_dayDown);
    top->addSpacing(24);
    top->addWidget(m_navigator);
    top->addStretch();
    layout->addLayout(top);
    // The date controls start disabled, like the unchecked box.
    setDateEnabled(false);
    showCompletionDate();

    m_grid = makeGrid(this, u"GridSelect"_s,
                      {u"Datum"_s, u"Tour-Nr."_s, u"Bezeichnung"_s, u"Obj-Nr."_s,
                       u"Objektbezeichnung"_s, u"Tätigkeit"_s});
    // Extended selection lets several open activities be marked at once. The navigator moves only
    // the current row and leaves the selection as it is.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setColumnWidth(2, 140);
    m_grid->setColumnWidth(4, 200);
    m_navigator->setGrid(m_grid);
    layout->addWidget(m_grid, 3);
    m_protocol = new QPlainTextEdit(this);
    m_protocol->setObjectName(u"Memo1"_s);
    m_protocol->setReadOnly(true);
    layout->addWidget(m_protocol, 1);
    // The tour text with its formatting, as the daily list prints it.
    m_tourText = new QTextEdit(this);
    m_tourText->setObjectName(u"DBRichEdit1"_s);
    m_tourText->setReadOnly(true);
    m_tourText->setMaximumHeight(80);
    layout->addWidget(m_tourText);

    auto* buttons = new QHBoxLayout;
    auto* complete = namedButton(u"Erledigen"_s, u"btnErledigen"_s, this);
    complete->setDefault(true);
    auto* close = namedButton(u"S&chließen"_s, u"btnClose"_s, this);
    close->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(complete);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_useDate, &QCheckBox::toggled, this, [this](bool on) { setDateEnabled(on); });
    connect(m_dayUp, &QToolButton::clicked, this, [this] { shiftDate(1); });
    connect(m_dayDown, &QToolButton::clicked, this, [this] { shiftDate(-1); });
    connect(complete, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { completeMarked(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The tour text of the new row is rebuilt from RTF or plain text; a row outside m_rows leaves
    // the box empty.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        m_tourText->clear();
        if (row >= 0 && row < m_rows.size())
            guarded(this, [this, row] {
                const auto document = richtext::fromRtfOrPlainText(m_rows[row].tourText);
                QTextCursor(m_tourText->document())
                    .insertFragment(QTextDocumentFragment(document.get()));
            });
    });
    reload();
}

void TF_Openlist::setDateEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_date, m_dayUp, m_dayDown})
        w->setEnabled(on);
}

void TF_Openlist::showCompletionDate() {
    m_date->setText(dateText(m_completion));
}

void TF_Openlist::shiftDate(int days) {
    // Negative days go back; the text is shown again after each step.
    m_completion = m_completion.addDays(days);
    showCompletionDate();
}

void TF_Openlist::pickDate() {
    TDateTime chosen = DateTimeOfDate(m_completion);
    // A cancelled calendar keeps the old date; the text is shown again either way.
    if (PickDateBeside(chosen, *this, 122, 128))
        m_completion = DateOfDateTime(chosen);
    showCompletionDate();
}

bool TF_Openlist::eventFilter(QObject* watched, QEvent* event) {
    // Double click and the arrow keys act on the date only while it is enabled; arrows with
    // modifiers are left to the line edit.
    if (watched == m_date && m_date->isEnabled()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            guarded(this, [this] { pickDate(); });
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            if (k->modifiers() == Qt::NoModifier &&
                (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
                shiftDate(k->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Openlist::reload() {
    // Open activities dated before today. The selection is cleared first, so no old marks remain
    // on the new rows.
    m_rows = OpenActivitiesBefore(QDate::currentDate());
    m_grid->clearSelection();
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const OpenActivity& a = m_rows[r];
        setRow(m_grid, r,
               {dateText(a.date), QString::number(a.tourNr), a.tourName,
                QString::number(a.objektNr), a.objektName, QString::number(a.taetigNr)},
               a.totId);
    }
}

void TF_Openlist::completeMarked() {
    m_protocol->clear();
    QList<int> marked;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        marked.append(index.row());
    // Rows are sorted, so they are completed top to bottom whatever order they were marked in.
    std::sort(marked.begin(), marked.end());
    if (marked.isEmpty()) {
        ShowError(u"Keine Datensätze markiert!"_s);
        return;
    }
    // Completing removes the rows and the daily objects they empty, which
    // time entry's day records read: as before building, a day time entry
    // has not taken yet is named first.
    QSet<int> completed;
    // The question covers only the days of these activities; "Nein" ends before anything is
    // changed.
    for (int row : std::as_const(marked))
        completed.insert(m_rows[row].totId);
    const QString untaken =
        UntakenDaysQuestion(DaysNotTakenIntoTimeEntry(completed), EmptyingRun::ImmediateCompletion);
    if (!untaken.isEmpty() && !AskYesNo(untaken))
        return;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        TF_Openlist* form;
        ~Restore() {
            form->setEnabled(true);
            QApplication::restoreOverrideCursor();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    {
        // Leaving this block re-enables the window, lifts the cursor and flushes events, also when
        // a completion throws; the reload below then does not run.
        Restore restore{this};
        // An invalid date is passed when the box is unchecked.
        const QDate date = m_useDate->isChecked() ? m_completion : QDate();
        for (int row : marked) {
            // The current cell follows the row being completed, so its tour text shows while it is
            // worked.
            m_grid->setCurrentCell(row, 0);
            const CompletedActivity done = CompleteOpenActivity(m_rows[row], date);
            m_protocol->appendPlainText(CompletionProtocolLine(m_rows[row].taetigNr, done));
        }
        m_protocol->appendPlainText(u"Beendet"_s);
    }
    // m_rows stays unchanged through the loop, because only reload replaces it.
    reload();
}

void ShowOpenlistForm() {
    TF_Openlist form(MainForm());
    form.exec();
}

// -------------------------------------------------------------- TF_BerAblage

TF_BerAblage::TF_BerAblage(QWidget* parent) : QDialog(parent) {
    setUpReportWindow(*this, u"TF_BerAblage"_s, u"Kontrollberichte [Ablage]"_s);

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    m_markButton = namedButton(u"W&ählen"_s, u"btnMark"_s, this);
    m_markButton->setCheckable(true);
    auto* print = namedButton(u"Dr&uck"_s, u"btnPrint"_s, this);
    auto* del = namedButton(u"&Löschen"_s, u"sbtnDel"_s, this);
    auto* info = new QPushButton(u"&?Info?"_s, this);
    auto* close = new QPushButton(u"S&chließen"_s, this);
    auto* searchLabel = new QLabel(u"&Suchen"_s, this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"EditSearch"_s);
    searchLabel->setBuddy(m_search);
    for (QPushButton* b : {m_markButton, print, del, info, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addSpacing(20);
    buttons->addWidget(searchLabel);
    buttons->addWidget(m_search);
    buttons->addSpacing(20);
    m_navigator = new GridNavigator(this);
    // The archive's function: its delete right for a report's delete.
    m_navigator->onDelete = [this] {
        guarded(this, [this] {
            RequireRight(DeleteRightOf(kReportArchiveRight));
            deleteCurrentHead();
        });
    };
    m_navigator->onRefresh = [this] { reload(); };
    buttons->addWidget(m_navigator);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_objects = makeObjectGrid(this);
    m_heads = makeGrid(this, u"GridBerkopf"_s, headTitles());
    m_lines = makeGrid(this, u"GridBerSatz"_s, {u"T.-Nr"_s, u"Tätigkeit"_s, u"Ausf."_s});
    auto* splitter = reportPanes(this, m_objects, m_heads, m_lines, u"AblageSplitter"_s);
    // Starting heights of the archive's heads and lines; the stored AblageSplitter sizes replace
    // them.
    static_cast<QSplitter*>(splitter->widget(1))->setSizes({200, 320});
    m_mainArea = splitter;
    layout->addWidget(splitter, 1);
    m_mark = makeMarkGrid(this);
    layout->addWidget(m_mark, 1);
    // The lower panel's height; the working window keeps its own keys there.
    auto* storage = new FormStorage(this, kPlacementFile02, u"Bericht"_s, 0);
    storage->setStoredProperties({u"AblageSplitter.sizes"_s});
    for (QTableWidget* grid : {m_objects, m_heads, m_lines, m_mark})
        grid->installEventFilter(this);
    m_search->installEventFilter(this);
    m_mark->viewport()->installEventFilter(this);
    // The navigator starts on the objects, where its Delete is hidden.
    showNavigatorOn(m_objects);
    for (QTableWidget* grid : {m_heads, m_mark}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
            QMenu menu(this);
            QAction* show = menu.addAction(u"Vorschau"_s);
            menu.setDefaultAction(show);
            menu.addAction(u"Abbrechen"_s);
            if (menu.exec(grid->viewport()->mapToGlobal(pos)) != show)
                return;
            guarded(this, [this, grid] {
                const int headId = currentKey(grid);
                int objektNr = currentKey(m_objects);
                // In the mark grid the object number comes from the row's first cell, because that
                // grid holds the heads of every object; in the heads grid it is the current
                // object.
                if (grid == m_mark && grid->currentRow() >= 0 && grid->item(grid->currentRow(), 0))
                    objektNr = grid->item(grid->currentRow(), 0)->text().toInt();
                previewReport(this, kAblage, objektNr, headId);
            });
        });
    }
    connect(m_heads, &QTableWidget::cellDoubleClicked, this, [this] {
        guarded(this, [this] {
            previewReport(this, kAblage, currentKey(m_objects), currentKey(m_heads));
        });
    });
    RightsGate& gate = RightsGate::of(*this);
    connect(m_markButton, &QPushButton::clicked, this, [this](bool on) {
        if (on && !CheckFunctionRight(kArchivedMarking)) {
            m_markButton->setChecked(false);
            return;
        }
        guarded(this, [this, on] { setMarkMode(on); });
    });
    gate.marking({kReportHeads, kMarkField, kArchivedMarking}, m_markButton,
                 [this] { m_markButton->click(); });
    gate.button(print, PrintRightOf(kReportArchiveRight),
                [this] { guarded(this, [this] { printMarked(); }); });
    // The navigator's Delete is declared to the gate under the archive's delete right and greyed
    // without it; the gate presses it through click.
    gate.declare(
        u"Löschen (Navigator)"_s, DeleteRightOf(kReportArchiveRight),
        m_navigator->button(GridNavigator::Delete),
        [this] { m_navigator->click(GridNavigator::Delete); }, RightsGate::Absent::Grey);

    connect(m_objects, &QTableWidget::currentCellChanged, this,
            [this] { guarded(this, [this] { loadHeads(); }); });
    connect(m_heads, &QTableWidget::currentCellChanged, this,
            [this] { guarded(this, [this] { loadLines(); }); });
    gate.button(del, DeleteRightOf(kReportArchiveRight),
                [this] { guarded(this, [this] { deleteClicked(); }); });
    connect(info, &QPushButton::clicked, this, [] { ShowHandbuchPage(u"datenablage.html"_s); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { searchObjects(m_objects, text); });
    reload();
}

void TF_BerAblage::showNavigatorOn(QTableWidget* grid) {
    m_navigator->setGrid(grid);
    // Only a whole archived report may be deleted, never an object or a line.
    m_navigator->button(GridNavigator::Delete)->setVisible(grid == m_heads);
    // Enabled only while there are heads to delete.
    m_navigator->button(GridNavigator::Delete)->setEnabled(m_heads->rowCount() > 0);
}

void TF_BerAblage::reload() {
    fillObjects(m_objects);
    loadHeads();
}

void TF_BerAblage::loadHeads() {
    fillHeads(m_heads, kAblage, currentKey(m_objects));
    m_navigator->button(GridNavigator::Delete)->setEnabled(m_heads->rowCount() > 0);
    loadLines();
}

void TF_BerAblage::loadLines() {
    const std::optional<ReportHead> head =
        headOf(kAblage, currentKey(m_objects), currentKey(m_heads));
    fillLines(m_lines, kAblage, head ? &*head : nullptr);
}

void TF_BerAblage::setMarkMode(bool on) {
    m_markMode = on;
    m_markButton->setChecked(on);
    m_mainArea->setVisible(!on);
    m_mark->setVisible(on);
    if (on) {
        loadMarkGrid(m_mark, kAblage);
        // On the current archived head, else on the first.
        selectKey(m_mark, currentKey(m_heads));
        m_mark->setFocus();
    } else {
        reload();
    }
}

bool TF_BerAblage::eventFilter(QObject* watched, QEvent* event) {
    followFocus(m_navigator, {m_objects, m_heads, m_lines, m_mark}, m_search, watched, event);
    // Each grid that takes the focus gets the navigator, and decides whether its Delete shows.
    if (event->type() == QEvent::FocusIn)
        if (auto* grid = qobject_cast<QTableWidget*>(watched))
            showNavigatorOn(grid);
    if (m_markMode && markingEvent(this, m_mark, kAblage, kArchivedMarking, watched, event,
                                   [this] { setMarkMode(false); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TF_BerAblage::reject() {
    if (m_markMode) {
        setMarkMode(false);
        return;
    }
    QDialog::reject();
}

void TF_BerAblage::printMarked() {
    // m_printing stops a second run from starting while one is busy.
    if (m_printing)
        return;
    if (!m_markMode)
        setMarkMode(true);
    const int marked = CountMarkedBerichte(kAblage);
    bool go = false;
    if (marked > 0)
        go = AskYesNo(MarkedObjectsQuestion(marked));
    else
        ShowInfo(u"Es sind keine Objekte markiert!"_s);
    setMarkMode(false);
    if (!go)
        return;
    m_printing = true;
    const TimerWorkPause pause;
    int printed = 0;
    // A run the user ended before anything was printed says nothing more.
    auto finish = [&](bool say) {
        m_printing = false;
        QApplication::restoreOverrideCursor();
        if (say)
            ShowInfo(PrintedControlReportsText(printed));
        reload();
    };
    const QList<ReportHead> heads = ReportHeads(kAblage, -1);
    const QSet<int> withoutLines = nameReportsWithoutLines(kAblage, heads);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        report::PrintRun run;
        for (const ReportHead& head : heads) {
            if (!head.selected || withoutLines.contains(head.id))
                continue;
            const ObjectReportSettings settings = reportSettingsOf(head.objektNr);
            if (!settings.exists)
                continue;
            const int type = BerichtFormType(settings.mode);
            int form = settings.form;
            if (!PrintFormExists(form))
                form = FirstUserPrintForm(type);
            // Without any form of the type the report prints in its designed layout.
            const QString layout = form == 0 ? QString() : LayoutFilePath(form);
            const QString filter =
                BerichtFilter(head.objektNr, head.reportDate, settings.skippedIgnored);
            // A copy that did not go out ends the loop. The reports printed so far stay counted,
            // and nothing else depends on the failure here.
            if (!printCopies(type, head, filter, settings.copies, layout))
                break;
            // Recorded as printed only after all copies went out.
            SetArchivedBerichtPrinted(head.id);
            ++printed;
        }
        run.finish();
    } catch (const Abort&) {
        // An Abort says nothing when no report was printed; any other failure reports the count.
        // finish always clears m_printing and reloads.
        finish(printed > 0);
        throw;
    } catch (...) {
        finish(true);
        throw;
    }
    finish(true);
}

void TF_BerAblage::deleteCurrentHead() {
    const int id = currentKey(m_heads);
    // With no current head, or "Nein", nothing is deleted.
    if (id == 0 || !AskYesNo(u"Datensatz löschen?"_s))
        return;
    DeleteBericht(kAblage, id);
    loadHeads();
}

void TF_BerAblage::deleteClicked() {
    // The limit proposed is the day before the first of January of the current year.
    TDateTime limit = DateTimeOfDate(QDate(QDate::currentDate().year(), 1, 1).addDays(-1));
    if (!EnterLimitDate(limit, x() + 542, y() + 376, EmptyDate,
                        u"Kontrollberichte löschen bis einschließlich"_s, QString()))
        return;
    // Stopped ends before anything is deleted.
    if (OfferAutomaticBackupAsking(
            AutoBackupSwitch::Ask, kBackupQuestion,
            AutoBackupComment(u"Autosicherung vor Berichtserstellung am  "_s)) ==
        AutoBackupOutcome::Stopped)
        return;
    deleteUpTo(DateOfDateTime(limit));
}

void TF_BerAblage::deleteUpTo(const QDate& limit) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Abort passes on after the cursor is lifted; a std::exception becomes one error message and a
    // reload.
    try {
        DeleteArchivedBerichteUpTo(limit);
    } catch (const Abort&) {
        QApplication::restoreOverrideCursor();
        throw;
    } catch (const std::exception&) {
        QApplication::restoreOverrideCursor();
        ShowError(u"Beim Löschen der Berichte ist ein Fehler aufgetreten!"_s);
        reload();
        return;
    }
    QApplication::restoreOverrideCursor();
    reload();
}

void ShowBerAblageForm() {
    EnsureReportForms();
    // The scope object is held until after the window's modal loop has returned.
    const ReportDatabaseScope archive(kAblage);
    TF_BerAblage form(MainForm());
    form.objectGrid()->setFocus();
    form.exec();
}

// --------------------------------------------------------------- TF_EdBerTxt

struct TF_EdBerTxt::Texts {
    // source refers to row, so both are owned together and live exactly as long as the dialog.
    std::unique_ptr<table::Table> row;
    std::unique_ptr<widgets::DataSource> source;
};

TF_EdBerTxt::TF_EdBerTxt(QWidget* parent) : QDialog(parent), m_texts(std::make_unique<Texts>()) {
    setObjectName(u"TF_EdBerTxt"_s);
    setWindowTitle(u"Berichts-Zusatztexte bearbeiten"_s);
    resize(640, 460);
    if (parent)
        move(parent->x(), parent->y() + 24);
    widgets::KeepOnScreen(*this);

    // The first row is the one every report prints; a client without one gets it.
    auto db = table::aliases::database(kLumo);
    m_texts->row = std::make_unique<table::Table>(db, u"BerText.db"_s);
    m_texts->row->open();
    // An empty table gets one row with ID 1, posted at once; the dialog then always works on the
    // first row.
    if (m_texts->row->isEmpty()) {
        m_texts->row->append();
        m_texts->row->field(u"ID"_s).setValue(1);
        m_texts->row->post();
    }
    m_texts->row->first();
    m_texts->source = std::make_unique<widgets::DataSource>(*m_texts->row);

    auto* layout = new QVBoxLayout(this);
    auto* panels = new QSplitter(Qt::Vertical, this);
    panels->setObjectName(u"Splitter1"_s);
    layout->addWidget(panels, 1);
    auto addText = [&](const QString& caption, const QString& field, const QString& name) {
        auto* panel = new QWidget(panels);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        auto* open = new QPushButton(caption, panel);
        open->setFlat(true);
        open->setAutoDefault(false);
        open->setToolTip(u"Text im Editor bearbeiten"_s);
        auto* edit = new widgets::DbRichEdit(*m_texts->source, field, panel);
        edit->setObjectName(name);
        // The panels are read-only; their text changes only through ShowRtfEditor behind the
        // caption button.
        edit->setReadOnly(true);
        panelLayout->addWidget(open, 0, Qt::AlignLeft);
        panelLayout->addWidget(edit, 1);
        panels->addWidget(panel);
        connect(open, &QPushButton::clicked, this,
                [this, edit] { guarded(this, [this, edit] { ShowRtfEditor(this, *edit); }); });
    };
    addText(u"Vorspann-Text"_s, u"E_Head"_s, u"DBRichEdit1"_s);
    addText(u"Nachspann-Text"_s, u"E_Foot"_s, u"DBRichEdit2"_s);
    // The height of the lower panel is kept between runs.
    auto* storage = new FormStorage(this, kPlacementFile03, u"Bericht_Zusatz"_s, 0);
    storage->setStoredProperties({u"Splitter1.sizes"_s});
    auto* close = new QPushButton(u"S&chließen"_s, this);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

TF_EdBerTxt::~TF_EdBerTxt() {
    // A changed text is kept also when the dialog ended by an error.
    try {
        // A pending edit is posted; if posting throws, the edit is cancelled, so the destructor
        // itself throws nothing.
        if (m_texts->row && m_texts->row->isEditing())
            m_texts->row->post();
    } catch (...) {
        m_texts->row->cancel();
    }
}

void ShowBerTextForm(QWidget* parent) {
    TF_EdBerTxt form(parent);
    form.exec();
}
