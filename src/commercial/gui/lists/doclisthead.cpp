/*
 * Builds the head grid of a document list with its search line and mark mode, plus the head-text
 * and contact-address tabs and the head edits those tabs trigger. TDocListHead owns no table: it
 * works on the DataSource's table and watches the grid and the search line through its event
 * filter. In mark mode, clicks and keys change marks; otherwise a double-click emits
 * headActivated. The current sort field is kept as the text of a hidden label.
 * TearDownDocumentList deletes the grid, the form's remaining child widgets, the head and both
 * sources, in that order.
 */
#include "commercial/gui/lists/doclisthead.h"

#include "commercial/documents/kopffusstext.h"
#include "commercial/gui/editors/tf_rechhead.h"
#include "core/data/dbhelpers.h"
#include "core/datagui/gridservices.h"
#include "masterdata/dialogs/gridsearch.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/userprompts.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace Qt::StringLiterals;

// The grid, search line and labels are created on parent, not on this object. TearDownDocumentList
// deletes them explicitly.
TDocListHead::TDocListHead(TDocListHeadDecl decl, widgets::DataSource& source, QWidget* parent)
    : QObject(parent), m_decl(std::move(decl)), m_source(source) {
    m_grid = new widgets::DataGrid(source, parent);
    m_grid->setObjectName(m_decl.gridName);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click on a row toggles its mark through the list's own rule (see the
    // clicked handler); a check box the grid toggled by itself would mark the
    // row and the click would at once unmark it.
    QList<widgets::GridColumn> columns = m_decl.columns;
    // The field match ignores case, so every column naming the mark field becomes read-only.
    for (widgets::GridColumn& c : columns)
        if (c.field.compare(m_decl.markField, Qt::CaseInsensitive) == 0)
            c.readOnly = true;
    m_grid->setColumns(columns);
    // The brush asks the source for its rows on each call, so it always paints the current rows.
    if (m_decl.rowBrush)
        m_grid->gridModel().setRowBrush(
            [this](int row) { return m_decl.rowBrush(m_source.rows(), row); });
    // Both colours are read once, from the palette at construction. The event filter switches
    // between them on focus changes.
    m_windowColour = m_grid->palette().color(QPalette::Base);
    m_focusColour = m_grid->palette().color(QPalette::ToolTipBase);
    m_grid->installEventFilter(this);
    // The column index is dropped; sorting goes by the field name.
    connect(m_grid, &widgets::DataGrid::titleClicked, this,
            [this](int, const QString& field) { titleClicked(field); });
    connect(m_grid, &QAbstractItemView::clicked, this, [this] {
        if (m_markMode)
            toggleMark();
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_markMode)
            Q_EMIT headActivated();
    });
    // A new view gives the columns their declared widths again.
    // The grid follows its cursor to the first column after a new view; while
    // marking, the mark column stays in sight.
    connect(&m_grid->gridModel(), &QAbstractItemModel::modelReset, this, [this] {
        applyMarkLayout();
        if (m_markMode)
            scrollToMarkColumn();
    });

    m_searchLabel = new QLabel(u"&Suchen"_s, parent);
    m_search = new QLineEdit(parent);
    m_search->setObjectName(u"EditSearch"_s);
    m_search->setToolTip(u"Suchbegriff eingeben"_s);
    m_search->setFixedWidth(m_search->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 18);
    m_searchLabel->setBuddy(m_search);
    // GridSearch gets a function rather than a value, so it always searches the column sorted
    // last.
    m_gridSearch = new GridSearch(*m_search, *m_grid, [this] { return m_sortColumn; });
    m_search->installEventFilter(this);

    m_sortLabel = new QLabel(parent);
    m_sortLabel->setObjectName(u"lbSort"_s);
    m_sortLabel->hide();
    // The columns start in the layout of the current mark mode.
    applyMarkLayout();
}

TDocListHead::~TDocListHead() = default;

table::Table& TDocListHead::table() const {
    return m_source.table();
}

// The label is set only when a sort found a field. So this returns the last field sorted by, and
// is empty before any sort.
QString TDocListHead::sortField() const {
    return m_sortLabel->text();
}

void TDocListHead::sortBy(const QString& field) {
    // A saved sort field may be empty, and the table may not be open yet; both cases are skipped.
    if (field.isEmpty() || !table().isOpen())
        return;
    titleClicked(field);
}

void TDocListHead::titleClicked(const QString& field) {
    guarded(m_grid, [&] {
        m_sortColumn = SortGridByColumn(*m_grid, field);
        // If the sort gives no field, the label keeps the previous one.
        const QString sorted = m_grid->gridModel().fieldAt(m_sortColumn);
        if (!sorted.isEmpty())
            m_sortLabel->setText(sorted);
        m_source.notifyViewChanged();
        m_grid->followCursor();
    });
}

void TDocListHead::setMarkMode(bool on) {
    // Returning here means markModeChanged is emitted only on a real change.
    if (m_markMode == on)
        return;
    m_markMode = on;
    applyMarkLayout();
    if (on)
        scrollToMarkColumn();
    Q_EMIT markModeChanged(on);
}

void TDocListHead::scrollToMarkColumn() {
    // The mark column often comes last: in a window narrower than the grid
    // it would open outside the view, and the marks a click sets could not
    // be seen.
    const int mark = m_grid->gridModel().columnOf(m_decl.markField);
    QAbstractItemModel* model = m_grid->model();
    // With no mark column or no rows, there is nothing to scroll to.
    if (mark < 0 || model->rowCount() == 0)
        return;
    const int row = m_grid->gridModel().cursorRow();
    // A negative cursor row still scrolls to row 0, but the current index is left unchanged.
    const QModelIndex cell = model->index(std::max(row, 0), mark);
    // As the current column it also holds when the grid follows its cursor.
    if (row >= 0)
        m_grid->setCurrentIndex(cell);
    m_grid->scrollTo(cell, QAbstractItemView::EnsureVisible);
}

void TDocListHead::applyMarkLayout() {
    const widgets::DataGridModel& model = m_grid->gridModel();
    if (const int mark = model.columnOf(m_decl.markField); mark >= 0)
        m_grid->setColumnHidden(mark, !m_markMode);
    if (const int hidden = model.columnOf(m_decl.hiddenWhileMarking); hidden >= 0)
        m_grid->setColumnHidden(hidden, m_markMode);
    if (const int wide = model.columnOf(m_decl.widenedWhileMarking); wide >= 0) {
        // From the declared width, so switching twice does not widen twice.
        const int charWidth = m_grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        // The base width is the declared character count times the width of '0', plus 8, or the
        // header's hint if that is larger. For example, 20 characters at 7 pixels gives 148; with
        // widenBy -40 it is 108 while marking.
        const int declared = std::max(model.columns()[wide].width * charWidth + 8,
                                      m_grid->horizontalHeader()->sectionSizeHint(wide));
        m_grid->setColumnWidth(wide, declared + (m_markMode ? m_decl.widenBy : 0));
    }
    // Actions added for the mark menu are visible only in mark mode.
    for (QAction* action : m_markActions)
        action->setVisible(m_markMode);
}

void TDocListHead::addMarkModeAction(QAction* action) {
    m_markActions.append(action);
    // An action added late gets the current visibility at once.
    action->setVisible(m_markMode);
}

// Mark mode is switched on first so the user sees the marks. If countOrTell returns 0, the list
// stays in mark mode and the command stops. Any other count leaves mark mode and lets the command
// run.
bool TDocListHead::beginMarkedCommand(const std::function<int()>& countOrTell) {
    setMarkMode(true);
    if (countOrTell() == 0)
        return false;
    setMarkMode(false);
    return true;
}

void TDocListHead::setMark(bool mark) {
    table::Table& t = table();
    if (!t.isOpen() || t.isEmpty() || !m_decl.setMark)
        return;
    // A marking right is checked only when one is declared (function above 0).
    if (m_decl.marking.function > 0)
        RequireRight(m_decl.marking);
    m_decl.setMark(t, mark);
    // The source is told of the change so the grid repaints the row.
    m_source.notifyRecordChanged();
    if (m_markMode)
        scrollToMarkColumn();
}

void TDocListHead::toggleMark() {
    guarded(m_grid, [&] {
        table::Table& t = table();
        if (!t.isOpen() || t.isEmpty())
            return;
        // A null mark reads as unmarked, so toggling it marks the row.
        setMark(!GetFieldBoolOrDefault(t.findField(m_decl.markField), false));
    });
}

void TDocListHead::moveOn() {
    table::Table& t = table();
    if (t.isOpen() && !t.isEmpty())
        t.next();
    // The grid follows the cursor even when the table is closed or empty.
    m_grid->followCursor();
}

bool TDocListHead::markKey(int key, const QString& text) {
    // Outside mark mode, keys go to the grid as usual. In mark mode, every key is consumed,
    // including ones not handled below, such as Left or Right.
    if (!m_markMode)
        return false;
    guarded(m_grid, [&] {
        table::Table& t = table();
        const QString upper = text.toUpper();
        // For example, Space on the third row toggles that row's mark and moves to the fourth. "J"
        // and "N" are compared upper-cased, so "j" and "n" work too.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            toggleMark();
            moveOn();
        } else if (upper == u"J"_s) {
            setMark(true);
            moveOn();
        } else if (upper == u"N"_s) {
            setMark(false);
            moveOn();
        } else if (key == Qt::Key_Down) {
            moveOn();
        } else if (key == Qt::Key_Up && t.isOpen() && !t.isEmpty()) {
            t.prior();
            m_grid->followCursor();
        }
    });
    return true;
}

bool TDocListHead::eventFilter(QObject* watched, QEvent* event) {
    // Marking keys are taken before the focus handling below.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (markKey(key->key(), key->text()))
            return true;
    }
    // The list that has the focus shows it in the tool-tip colour.
    if (watched == m_grid &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        SetGridColor(*m_grid, event->type() == QEvent::FocusIn ? m_focusColour : m_windowColour);
    // The search goes by the sorted column: it is the one selected.
    if (watched == m_search && event->type() == QEvent::FocusIn && m_sortColumn >= 0)
        m_grid->selectField(m_grid->gridModel().fieldAt(m_sortColumn));
    // Events not consumed above go on to the base filter.
    return QObject::eventFilter(watched, event);
}

QString DocumentAddressText(int id) {
    // Address number 0 means no address and gives empty text.
    if (id == 0)
        return {};
    table::Table t(table::aliases::database(u"LumoDB"_s), u"Adress.DB"_s);
    t.setReadOnly(true);
    t.open();
    // The address table is opened read-only on each call. A missing address gives a note with its
    // number instead of text.
    if (!t.locate({u"A_ID"_s}, {id}))
        return u"(Adresse %1 nicht gefunden)"_s.arg(id);
    QStringList lines;
    for (const char* name : {"A_Name1", "A_Name2", "A_Name3", "A_Strasse"})
        if (const QString v = FieldText(t, QString::fromLatin1(name)).trimmed(); !v.isEmpty())
            lines.append(v);
    // Postcode and town are joined and trimmed. "12345" with an empty town gives "12345"; both
    // empty adds no line.
    const QString city =
        QString(FieldText(t, u"A_Plz"_s).trimmed() + u' ' + FieldText(t, u"A_Ort"_s).trimmed())
            .trimmed();
    if (!city.isEmpty())
        lines.append(city);
    return lines.join(u'\n');
}

QString DocumentAddressField(int index) {
    // Index 1 gives "R_AnrID1", matching the purpose field "R_AdrZweck1" on the address page.
    return u"R_AnrID%1"_s.arg(index);
}

QWidget* BuildDocumentTextsPage(widgets::DataSource& head, const QStringList& fieldOrder,
                                bool footTextChooses, QObject* filter,
                                QList<QWidget*>& chooserTargets) {
    static const QHash<QString, QString> captions{
        {u"R_KopfText"_s, u"Vorspanntext allgemein (Auswahl: Doppelclick/AltW)"_s},
        {u"R_FussText"_s, u"Nachspanntext allgemein"_s},
        {u"R_VorspannText"_s, u"Vorspanntext individuell"_s},
        {u"R_NachspannText"_s, u"Nachspanntext individuell"_s},
    };
    // The page has no parent; the caller takes ownership.
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    int column = 0;
    for (const QString& field : fieldOrder) {
        // A field without a known caption is captioned with its own name.
        auto* caption = new QLabel(captions.value(field, field), page);
        auto* edit = new widgets::DbRichEdit(head, field, page);
        edit->setObjectName(field);
        const bool general = field == u"R_KopfText"_s || field == u"R_FussText"_s;
        if (general) {
            caption->setToolTip(u"Doppelklick: Kopf-/Fußtext auswählen"_s);
            caption->installEventFilter(filter);
            // The caller's filter gets the watched objects in chooserTargets, so it can tell a
            // chooser double-click from other events.
            chooserTargets.append(caption);
            if (field == u"R_FussText"_s && footTextChooses) {
                edit->viewport()->installEventFilter(filter);
                chooserTargets.append(edit->viewport());
            }
        }
        layout->addWidget(caption, 0, column);
        layout->addWidget(edit, 1, column);
        ++column;
    }
    return page;
}

TDocAddressPage BuildDocumentAddressPage(widgets::DataSource& head, int index,
                                         const QString& numberCaption, QObject* filter,
                                         QMenu* menu) {
    // p.text starts empty; the caller fills it, for example from DocumentAddressText.
    TDocAddressPage p;
    p.page = new QWidget;
    auto* layout = new QGridLayout(p.page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* nrLabel = new QLabel(numberCaption, p.page);
    const QString field = DocumentAddressField(index);
    auto* nr = new widgets::DbEdit(head, field, p.page);
    nr->setObjectName(field);
    nr->setAlwaysReadOnly(true);
    nr->setFixedWidth(nr->fontMetrics().horizontalAdvance(u"0"_s) * 10);
    nr->setToolTip(u"Doppelklick: andere Adresse wählen"_s);
    nr->installEventFilter(filter);
    nr->setContextMenuPolicy(Qt::CustomContextMenu);
    // The shared menu opens at the click point. With the menu as the context object, the
    // connection ends when the menu is destroyed.
    QObject::connect(nr, &QWidget::customContextMenuRequested, menu,
                     [menu, nr](const QPoint& at) { menu->popup(nr->mapToGlobal(at)); });
    p.number = nr;
    auto* purposeLabel = new QLabel(u"Verwendung der Adresse"_s, p.page);
    const QString purposeField = u"R_AdrZweck%1"_s.arg(index);
    auto* purpose = new widgets::DbEdit(head, purposeField, p.page);
    purpose->setObjectName(purposeField);
    p.text = new QLabel(p.page);
    p.text->setObjectName(u"lbAdresse%1"_s.arg(index));
    p.text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    p.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(nrLabel, 0, 0);
    layout->addWidget(nr, 0, 1);
    layout->addWidget(purposeLabel, 0, 2);
    layout->addWidget(purpose, 0, 3);
    layout->addWidget(p.text, 1, 0, 1, 4);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(1, 1);
    return p;
}

bool ChooseHeadKopfFussText(table::Table& h) {
    // The chooser opens on the head's current text id. A cancel returns false and leaves the head
    // untouched.
    const std::optional<int> chosen = SelectKopfFussText(FieldInt(h, u"R_KFID"_s));
    // Cancel in the chooser changes nothing.
    if (!chosen)
        return false;
    QString kopf, fuss;
    LoadKopfFussText(*chosen, kopf, fuss);
    CancelEditOnError(h, [&] {
        // A head already in edit is not put into edit again.
        if (!h.isEditing())
            h.edit();
        h.field(u"R_KFID"_s).setValue(*chosen);
        h.field(u"R_KopfText"_s).setValue(kopf);
        h.field(u"R_FussText"_s).setValue(fuss);
        h.post();
    });
    return true;
}

void ClearHeadAddress(table::Table& h, int index) {
    CancelEditOnError(h, [&] {
        if (!h.isEditing())
            h.edit();
        // Number 0 is what DocumentAddressText shows as no address.
        h.field(DocumentAddressField(index)).setValue(0);
        h.post();
    });
}

void TearDownDocumentList(QWidget& form, TDocListHead*& head, widgets::DataSource*& headSource,
                          widgets::DataSource*& lineSource) {
    // The grid goes first, while the head that watches it still exists. The sources go last, after
    // every widget that reads them. Each pointer is reset through its reference, so the caller
    // keeps no dangling pointer.
    delete &head->grid();
    qDeleteAll(form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete head;
    head = nullptr;
    delete lineSource;
    lineSource = nullptr;
    delete headSource;
    headSource = nullptr;
}
