/*
 * Hosts a long-lived master-data list on TF_TableForm: hostDeclaration turns the ListFormDecl into
 * a table-form declaration before the base class builds grid, navigator and pages, then the
 * constructor adds the search line, the record-position labels, the hidden "lbSort" label and the
 * extra pages. Window activation calls activate, deactivation and hiding call deactivate, and
 * m_activated keeps the two paired. The event filter turns focus on the search line and on watched
 * boxes into searchEntered and searchLeft, and m_shownPage lets each page change run the hidden
 * and shown hooks of the detail and custom pages once.
 */
#include "masterdata/gui/hosts/tf_listform.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/deletequestion.h"
#include "core/data/recordrules.h"
#include "core/datagui/gridservices.h"
#include "core/gui/placement.h"
#include "core/gui/rightsclosure.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "masterdata/dialogs/gridsearch.h"
#include "masterdata/gui/hosts/detailgridpage.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/smalltables/smalltableforms.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/userprompts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using widgets::DbNavigator;
using widgets::FieldDecl;
using widgets::FieldKind;
using widgets::guarded;

namespace {

// Modifiers must match exactly: Ctrl+Shift+PgDn is not Ctrl+PgDn.
bool isKey(const QEvent* event, int key, Qt::KeyboardModifiers modifiers) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    return k->key() == key && k->modifiers() == modifiers;
}

TF_ListForm* listFormOf(QWidget& widget) {
    return qobject_cast<TF_ListForm*>(widget.window());
}

QList<widgets::FieldMenuItem> bankMenu() {
    return {{u"&Neuer Eintrag"_s, QKeySequence(Qt::CTRL | Qt::Key_N),
             [](QWidget& editor) {
                 // Ctrl+N opens the bank list; the lookups are reloaded afterwards so the new bank
                 // shows in this form's combo.
                 ShowBankenForm(true);
                 // The new bank was written through the bank list's own cursor.
                 if (auto* form = qobject_cast<TF_TableForm*>(editor.window()))
                     form->refreshLookups();
             }},
            {u"A&bbrechen"_s, {}, {}}};
}

// A bank list: the key and text of one field of the bank table, and the
// other field of the pair filled from the chosen row.
void makeBankList(FieldDecl& f, const QString& listField, const QString& otherListField,
                  const QString& otherField) {
    // Key and text are the same column; choosing a row copies the pair's other column. For the
    // name field, BankName is listed and BankBLZ goes into the code field.
    f.kind = FieldKind::LookupCombo;
    f.lookupKey = listField;
    f.lookupText = listField;
    f.lookupCopies = {{otherListField, otherField}};
    f.menu = bankMenu();
}

// The text of one record-position label: right-aligned in five characters.
QString positionText(const QString& caption, int value) {
    // ("Satznummer:", 42) gives "Satznummer:   42"; six or more digits are not cut.
    return caption + QString::number(value).rightJustified(5);
}

} // namespace

TableFormDecl TF_ListForm::hostDeclaration(const ListFormDecl& list) {
    TableFormDecl d = list.form;
    // A list form always shows the data module's shared table, whatever its declaration says.
    d.source = TableSource::Shared;
    if (d.navigatorButtons.isEmpty())
        d.navigatorButtons = BrowseNavigator();
    d.postCancelButtons = true;
    // The print buttons (not the previews) need the print right of the form.
    if (list.right > 0)
        for (PrintButtonDecl& print : d.prints)
            if (print.tag != 1 && !print.need)
                print.need = PrintRightOf(list.right);
    if (d.titleSort == TitleSort::None)
        d.titleSort = TitleSort::ByColumn;
    const NumberProposalDecl& number = list.numberProposal;
    // The number field gets the proposal from its grid column (double-click or Alt+W) and from the
    // pick of its editor on the pages.
    if (!number.field.isEmpty()) {
        d.columnActions.append({number.field, [](TF_TableForm& form) {
                                    // The action receives the base class; on another form kind it
                                    // does nothing.
                                    if (auto* host = qobject_cast<TF_ListForm*>(&form))
                                        host->proposeNumber();
                                }});
    }
    const BankPairDecl& bank = list.bankPair;
    for (FieldDecl& f : d.fields) {
        if (!number.field.isEmpty() && f.field.compare(number.field, Qt::CaseInsensitive) == 0) {
            f.pick = [](QWidget& editor) {
                if (TF_ListForm* host = listFormOf(editor))
                    host->proposeNumber();
            };
            if (f.hint.isEmpty())
                f.hint = u"Doppelklick für Nummern-Vorschlag"_s;
        }
        if (bank.nameField.isEmpty())
            continue;
        if (f.field.compare(bank.nameField, Qt::CaseInsensitive) == 0)
            makeBankList(f, u"BankName"_s, u"BankBLZ"_s, bank.codeField);
        else if (f.field.compare(bank.codeField, Qt::CaseInsensitive) == 0)
            makeBankList(f, u"BankBLZ"_s, u"BankName"_s, bank.nameField);
    }
    // Both name TabBanken, so the base class builds one data source for the two combos, which
    // refreshLookups reloads.
    if (!bank.nameField.isEmpty())
        d.lookups += {{bank.nameField, u"TabBanken"_s}, {bank.codeField, u"TabBanken"_s}};
    // The host sorts on activation by the sort the form keeps in "lbSort".
    d.initialSortField.clear();
    return d;
}

// The base constructor, the declaration's setup included, runs before m_list is set:
// listDeclaration() is valid only from the body on.
TF_ListForm::TF_ListForm(const ListFormDecl& decl, table::Table& table, QWidget* parent)
    : TF_TableForm(hostDeclaration(decl), table, parent), m_list(decl) {
    buildSearchLine();
    if (decl.recordPosition)
        buildRecordPosition();
    // The declared sort lives in the hidden label, as the host copy had it cleared;
    // sortOnActivation reads it and titleSorted overwrites it.
    m_lbSort = new QLabel(decl.form.initialSortField, this);
    m_lbSort->setObjectName(decl.sortLabel);
    m_lbSort->hide();
    buildExtraPages();
    // A long-lived form keeps its function whichever window opens it.
    if (decl.right > 0)
        SetWindowFunction(*this, decl.right);
    // Without a right number there is no delete guard and no rights gate on the data source.
    if (decl.right > 0) {
        source().setDeleteGuard([this] { guardDelete(this->table()); });
        RightsGate::of(*this).dataSource(source(), decl.right, &navigator());
    }
    // Connected after the base class's title sort, so it runs after that sort and records its
    // result.
    connect(&grid(), &widgets::DataGrid::titleClicked, this, [this] { titleSorted(); });
    // Alt+PgUp and Alt+PgDn move the table from anywhere in the window, not only from the grid.
    if (decl.altPageMoves) {
        auto* up = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_PageUp), this);
        auto* down = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_PageDown), this);
        connect(up, &QShortcut::activated, this,
                [this] { guarded(this, [this] { this->table().prior(); }); });
        connect(down, &QShortcut::activated, this,
                [this] { guarded(this, [this] { this->table().next(); }); });
    }
    // Starts on the first page; later tab changes run the pages' shown and hidden hooks.
    if (fields() && fields()->pages()) {
        fields()->pages()->setCurrentIndex(0);
        connect(fields()->pages(), &QTabWidget::currentChanged, this,
                [this] { updateShownPage(); });
    }
    PlaceBelowMainForm(this, 0, 0, 0);
    if (m_list.build)
        m_list.build(*this);
}

TF_ListForm::~TF_ListForm() {
    // What hiding does (detail grids let go of the navigator, tables
    // closed) needs the widgets the table form's destructor frees first.
    hide();
}

void TF_ListForm::buildSearchLine() {
    auto* label = new QLabel(u"&Suchen"_s, this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"EditSearch"_s);
    m_search->setToolTip(u"Suchbegriff eingeben"_s);
    m_search->setFixedWidth(m_search->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 18);
    label->setBuddy(m_search);
    // Label, box and an 8-pixel gap go in front of the navigator.
    topRow().insertWidget(0, label);
    topRow().insertWidget(1, m_search);
    topRow().insertSpacing(2, 8);
    // The lambdas read m_sortColumn at each use, so search and typing filter follow every later
    // sort.
    m_gridSearch = new GridSearch(*m_search, grid(), [this] { return m_sortColumn; });
    if (m_list.filterGridTyping)
        new GridTypingFilter(grid(), *m_search, [this] { return m_sortColumn; });
    // After the search has moved the table.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (this->table().isOpen())
            remember();
    });
    m_search->installEventFilter(this);
}

void TF_ListForm::buildRecordPosition() {
    m_recordCount = new QLabel(this);
    m_recordNumber = new QLabel(this);
    // Monospace so the right-justified numbers line up; each label goes just before the top row's
    // last item.
    for (QLabel* label : {m_recordCount, m_recordNumber}) {
        label->setFont(QFont(u"monospace"_s, font().pointSize()));
        topRow().insertWidget(topRow().count() - 1, label);
    }
    connect(&source(), &widgets::DataSource::recordChanged, this, [this] { showRecordPosition(); });
    connect(&source(), &widgets::DataSource::viewChanged, this, [this] { showRecordPosition(); });
}

void TF_ListForm::showRecordPosition() {
    if (!m_recordCount)
        return;
    table::Table& t = table();
    const bool open = t.isOpen();
    // A closed table shows 0 for both.
    m_recordCount->setText(positionText(u"Datensätze:"_s, open ? t.recordCount() : 0));
    m_recordNumber->setText(positionText(u"Satznummer:"_s, open ? t.recNo() : 0));
}

void TF_ListForm::buildExtraPages() {
    if (m_list.gridPages.isEmpty() && m_list.customPages.isEmpty())
        return;
    QTabWidget* tabs = fields() ? fields()->pages() : nullptr;
    // Extra pages without field pages are refused when the form is built, not when a page is
    // looked up.
    if (!tabs)
        throw DbError(
            u"Das Formular %1 hat keine Seiten für seine Listen."_s.arg(m_list.form.formClass));
    // Inserted before the tab titled `before`, or last when that is empty or not yet a tab;
    // focusable children get the form's filter, which sends Ctrl+PgUp to the grid.
    auto insert = [&](QWidget* page, const QString& title, const QString& before) {
        const int at = before.isEmpty() ? -1 : pageIndex(before);
        tabs->insertTab(at < 0 ? tabs->count() : at, page, title);
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus)
                w->installEventFilter(this);
    };
    // Grid pages go in first: a custom page can be placed before a grid page, but a grid page
    // naming a custom page is appended.
    for (const GridPageDecl& g : m_list.gridPages)
        insert(new DetailGridPage(g, table(), tabs), g.title, g.before);
    for (const CustomPageDecl& c : m_list.customPages) {
        QWidget* page = c.build ? c.build(*this) : new QWidget(tabs);
        page->setObjectName(c.title);
        insert(page, c.title, c.before);
    }
}

// Compares the tab text as it stands, '&' included; hidden tabs still count.
int TF_ListForm::pageIndex(const QString& title) const {
    QTabWidget* tabs = fields() ? fields()->pages() : nullptr;
    if (!tabs)
        return -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title)
            return i;
    return -1;
}

QWidget* TF_ListForm::page(const QString& title) const {
    const int at = pageIndex(title);
    return at < 0 ? nullptr : fields()->pages()->widget(at);
}

void TF_ListForm::showPage(const QString& title) {
    const int at = pageIndex(title);
    // A tab taken away is not brought forward.
    if (at >= 0 && fields()->pages()->isTabVisible(at))
        fields()->pages()->setCurrentIndex(at);
}

QString TF_ListForm::currentPage() const {
    QTabWidget* tabs = fields() ? fields()->pages() : nullptr;
    // Unlike the base class's shownPage the '&' stays, so the text matches pageIndex and the
    // declared page titles.
    return tabs && tabs->currentIndex() >= 0 ? tabs->tabText(tabs->currentIndex()) : QString();
}

bool TF_ListForm::pageShown(const QString& title) const {
    return isVisible() && currentPage() == title;
}

void TF_ListForm::takeAwayPage(const QString& title) {
    const int at = pageIndex(title);
    // The tab is hidden, not removed, so the other tabs keep their indexes.
    if (at < 0 || m_takenAway.contains(title))
        return;
    QTabWidget* tabs = fields()->pages();
    // Moves to the first tab before the one in front is hidden.
    if (tabs->currentIndex() == at)
        tabs->setCurrentIndex(0);
    tabs->setTabVisible(at, false);
    m_takenAway.insert(title);
}

void TF_ListForm::takeAwayField(const QString& field) {
    QWidget* editor = fields() ? fields()->editor(field) : nullptr;
    if (!editor)
        return;
    editor->hide();
    if (QLabel* label = fields()->label(field))
        label->hide();
    // Pages and fields share one set: a field named like a page counts as taken away with it.
    m_takenAway.insert(field);
}

QString TF_ListForm::sortField() const {
    return m_lbSort->text();
}

void TF_ListForm::activate() {
    if (m_activated)
        return;
    m_activated = true;
    guarded(this, [this] {
        // Rights first: they set the table read-only or not before the sort and the hooks.
        applyRights();
        sortOnActivation();
        if (m_list.activated)
            m_list.activated(*this);
        showRecordPosition();
    });
}

void TF_ListForm::deactivate() {
    if (!m_activated)
        return;
    m_activated = false;
    // Undoes applyRights' read-only setting, only for forms with a right number and while the data
    // module has its tables.
    guarded(this, [this] {
        // The table is shared: other forms and runs write to it meanwhile.
        if (m_list.right > 0 && HasDataModule1() && DataModule1().hasTables())
            DataModule1().SetTableReadOnly(table(), false);
        if (m_list.deactivated)
            m_list.deactivated(*this);
    });
}

void TF_ListForm::applyRights() {
    const int right = m_list.right;
    // The rights may have changed since the last activation (another login).
    RightsGate::of(*this).apply();
    if (right > 0) {
        // Without the edit right the table is read-only and the context menu and field menus are
        // off.
        const bool mayEdit = HasEditRight(right);
        DataModule1().SetTableReadOnly(table(), !mayEdit);
        if (contextMenu())
            grid().setContextMenuPolicy(mayEdit ? Qt::CustomContextMenu : Qt::NoContextMenu);
        if (fields())
            fields()->setMenusEnabled(mayEdit);
        // Delete shows only with the delete right and when listed in the host declaration, which
        // is BrowseNavigator() when none were declared.
        navigator().setButtonVisible(
            DbNavigator::Delete,
            HasDeleteRight(right) && declaration().navigatorButtons.contains(DbNavigator::Delete));
    }
    if (m_list.applyRights)
        m_list.applyRights(*this);
}

void TF_ListForm::sortOnActivation() {
    const QString field = sortField();
    if (field.isEmpty() || !table().isOpen())
        return;
    // Sorting moves to the first record: only when another form changed the index.
    if (m_sortColumn >= 0 && table().indexName() == m_sortIndex)
        return;
    if (declaration().titleSort == TitleSort::ByField)
        SortGridByField(field, grid(), true);
    else
        SortGridByColumn(grid(), field);
    // Records column and index, so the next activation skips the sort while no other form changes
    // the index.
    titleSorted();
}

void TF_ListForm::titleSorted() {
    const QString field = LastSortField();
    // Column and index are renewed on every call; the label keeps its field when LastSortField
    // gives none.
    m_sortColumn = grid().gridModel().columnOf(field);
    m_sortIndex = table().indexName();
    if (!field.isEmpty())
        m_lbSort->setText(field);
}

void TF_ListForm::guardDelete(table::Table& rows, const QString& question) {
    ConfirmRecordDelete(rows, m_list.right, question);
}

void TF_ListForm::proposeNumber() {
    guarded(this, [this] {
        const NumberProposalDecl& p = m_list.numberProposal;
        ProposeNumber(*this, p.field, p.question, p.propose);
    });
}

void TF_ListForm::remember() {
    guarded(this, [this] {
        // A declared remember replaces RememberNr entirely.
        if (m_list.remember)
            m_list.remember();
        else
            RememberNr(m_list.form.table);
    });
}

void TF_ListForm::watchLikeSearch(QLineEdit& box) {
    m_searchLike.append(&box);
    box.installEventFilter(this);
}

void TF_ListForm::searchEntered(QLineEdit& box) {
    if (m_sortColumn >= 0)
        grid().selectField(grid().gridModel().fieldAt(m_sortColumn));
    QPalette p = box.palette();
    // The box takes the colour a focused grid gets from the base class, and the navigator is off
    // while the box has the focus.
    p.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    box.setPalette(p);
    navigator().setEnabled(false);
}

void TF_ListForm::searchLeft(QLineEdit& box) {
    QPalette p = box.palette();
    p.setColor(QPalette::Base, palette().color(QPalette::Base));
    box.setPalette(p);
    navigator().setEnabled(true);
    // Leaving the box records the record the search led to.
    if (table().isOpen())
        remember();
}

void TF_ListForm::redrawPages() {
    for (const CustomPageDecl& c : m_list.customPages)
        if (c.redraw)
            guarded(this, [&] { c.redraw(*this); });
}

void TF_ListForm::showRecord() {
    guarded(this, [this] {
        showRecordPosition();
        if (m_list.recordShown)
            m_list.recordShown(*this);
    });
}

void TF_ListForm::updateShownPage() {
    // A hidden form has no page in front: hiding runs the current page's hidden hook, and showing
    // again runs its shown hook.
    const QString now = isVisible() ? currentPage() : QString();
    if (now == m_shownPage)
        return;
    const QString before = m_shownPage;
    m_shownPage = now;
    // Detail grid pages first, then custom pages: from grid page "A" to custom page "B", A's
    // pageHidden runs before B's shown.
    for (DetailGridPage* page : findChildren<DetailGridPage*>()) {
        if (page->title() == before)
            guarded(this, [&] { page->pageHidden(); });
        if (page->title() == now)
            guarded(this, [&] { page->pageShown(); });
    }
    for (const CustomPageDecl& c : m_list.customPages) {
        if (c.title == before && c.hidden)
            guarded(this, [&] { c.hidden(*this); });
        if (c.title == now && c.shown)
            guarded(this, [&] { c.shown(*this); });
    }
}

void TF_ListForm::changeEvent(QEvent* event) {
    TF_TableForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        activate();
    else
        deactivate();
}

void TF_ListForm::showEvent(QShowEvent* event) {
    TF_TableForm::showEvent(event);
    grid().setFocus();
    updateShownPage();
}

void TF_ListForm::hideEvent(QHideEvent* event) {
    TF_TableForm::hideEvent(event);
    // After the base hide isVisible is false, so the page hooks see no page in front.
    updateShownPage();
    deactivate();
}

bool TF_ListForm::eventFilter(QObject* watched, QEvent* event) {
    // Watched boxes only follow focus; returning false lets the box still handle the event.
    if (auto* box = qobject_cast<QLineEdit*>(watched); box && m_searchLike.contains(box)) {
        if (event->type() == QEvent::FocusIn)
            searchEntered(*box);
        else if (event->type() == QEvent::FocusOut)
            searchLeft(*box);
        return false;
    }
    if (watched == m_search) {
        if (event->type() == QEvent::FocusIn) {
            searchEntered(*m_search);
        } else if (event->type() == QEvent::FocusOut) {
            searchLeft(*m_search);
        } else if (isKey(event, Qt::Key_PageDown, Qt::ControlModifier)) {
            // Ctrl+PgDn is used up even when the form has no pages.
            if (fields() && fields()->pages())
                fields()->pages()->setFocus();
            return true;
        } else if (isKey(event, Qt::Key_Delete, Qt::ControlModifier)) {
            // Deletes through the data source, so a delete guard set in the constructor applies.
            guarded(this, [this] { source().deleteRecord(); });
            return true;
        }
        return false;
    }
    // Everything else goes to the base filter: grid colours, Ctrl+PgUp, Esc and the column
    // actions.
    return TF_TableForm::eventFilter(watched, event);
}
