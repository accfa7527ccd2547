#include "masterdata/gui/hosts/tf_tableform.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/datagui/gridservices.h"
#include "core/datagui/moduleopener.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/gui/previewrights.h"
#include "core/gui/rightsgate.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "masterdata/gui/hosts/detailfocus.h"
#include "masterdata/gui/hosts/rereadonreturn.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/pendingrows.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/typedinput.h"
#include "platform/widgets/userprompts.h"
#include "printing/gui/printbutton.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
using widgets::DataGrid;
using widgets::DbNavigator;
using widgets::guarded;

namespace {

ListPrinter& listPrinter() {
    static ListPrinter printer;
    return printer;
}

// The sort column each form kind was last given by a title click, for the
// rest of the program run.
QHash<QString, QString>& rememberedSorts() {
    static QHash<QString, QString> sorts;
    return sorts;
}

bool isKey(const QEvent* event, int key, Qt::KeyboardModifiers modifiers) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    return k->key() == key && k->modifiers() == modifiers;
}

QVariantList storedValues(table::Table& t) {
    QVariantList values;
    for (int i = 0; i < int(t.definition().fields.size()); ++i)
        values.append(t.field(i).value());
    return values;
}

} // namespace

TF_TableForm::TF_TableForm(const TableFormDecl& decl, table::Table& table, QWidget* parent)
    : QDialog(parent), m_decl(decl), m_table(table),
      m_source(std::make_unique<widgets::DataSource>(table)) {
    setObjectName(decl.formClass);
    setWindowTitle(decl.caption);
    setMinimumSize(decl.minimumSize);
    resize(decl.minimumSize);
    // Its close stores its rows, asks about them or keeps them for its OK.
    widgets::SettlesOwnRows(*this);
    auto* layout = new QVBoxLayout(this);
    buildTopRow(*layout);
    buildGrid(*layout);
    buildFields(*layout);
    buildBottomRow(*layout);
    buildContextMenu();
    new RereadOnReturn(*this);
    // Esc reaches the form when no box or grid took it: after a refused
    // entry it drops the entry instead of closing, which would store it.
    installEventFilter(this);
    if (!decl.placement.file.isEmpty()) {
        auto* storage = new FormStorage(this, decl.placement.file, decl.placement.section,
                                        decl.placement.options);
        storage->setStoredProperties(decl.placement.properties);
    }
    if (decl.askBeforeDiscardingPages) {
        // The table outlives the form: a handler of a form gone does nothing.
        const QPointer<TF_TableForm> self(this);
        const auto remember = [self](table::Table&) {
            if (self)
                self->rememberStartValues();
        };
        table.afterInsert += remember;
        table.afterEdit += remember;
    }
    if (decl.source == TableSource::Own) {
        const QPointer<TF_TableForm> self(this);
        table.afterInsert += [self](table::Table& t) {
            if (self)
                self->m_newRowValues = storedValues(t);
        };
    }
    if (decl.setup)
        decl.setup(*this);
}

TF_TableForm::~TF_TableForm() {
    // Each child deleted below tells this form it is gone; the form's own
    // filter must not see that and reach for a grid already deleted.
    removeEventFilter(this);
    // The widgets are bound to the data sources: they go first.
    delete std::exchange(m_fields, nullptr);
    delete std::exchange(m_grid, nullptr);
    delete std::exchange(m_navigator, nullptr);
}

void TF_TableForm::buildTopRow(QVBoxLayout& layout) {
    m_topRow = new QHBoxLayout;
    m_navigator = new DbNavigator(*m_source, this);
    if (!m_decl.navigatorButtons.isEmpty())
        for (int b = 0; b < DbNavigator::ButtonCount; ++b)
            m_navigator->setButtonVisible(DbNavigator::Button(b),
                                          m_decl.navigatorButtons.contains(DbNavigator::Button(b)));
    m_navigator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_topRow->addWidget(m_navigator);
    if (m_decl.postCancelButtons) {
        auto* post = new QPushButton(u"Überneh&men"_s, this);
        auto* cancel = new QPushButton(u"&Abbrechen"_s, this);
        for (QPushButton* b : {post, cancel}) {
            b->setAutoDefault(false);
            // As the navigator's: a click leaves the focus, and with it the
            // bound detail table, where it is.
            b->setFocusPolicy(Qt::NoFocus);
            m_topRow->addWidget(b);
            m_buttons.append(b);
        }
        connect(post, &QPushButton::clicked, this, [this] { this->post(); });
        connect(cancel, &QPushButton::clicked, this, [this] { this->cancel(); });
        connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
                [this] { this->post(); });
        connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace), this),
                &QShortcut::activated, this, [this] { this->cancel(); });
    }
    m_topRow->addStretch();
    if (!m_decl.helpPage.isEmpty()) {
        auto* info = new QPushButton(u"&?Info?"_s, this);
        info->setAutoDefault(false);
        connect(info, &QPushButton::clicked, this, [this] { showHelp(); });
        m_topRow->addWidget(info);
        m_buttons.append(info);
    }
    layout.addLayout(m_topRow);
}

void TF_TableForm::buildGrid(QVBoxLayout& layout) {
    m_grid = new DataGrid(*m_source, this);
    m_grid->setObjectName(m_decl.gridName.isEmpty() ? u"Grid"_s : m_decl.gridName);
    m_grid->setColumns(m_decl.columns);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    SetGridColor(*m_grid, palette().color(QPalette::Base));
    if (m_decl.titleSort != TitleSort::None)
        connect(m_grid, &DataGrid::titleClicked, this, [this](int column) { sortByTitle(column); });
    layout.addWidget(m_grid, 1);
}

void TF_TableForm::buildFields(QVBoxLayout& layout) {
    if (m_decl.fields.isEmpty())
        return;
    QList<widgets::FieldDecl> fields = m_decl.fields;
    QHash<QString, widgets::DataSource*> byTable;
    for (const LookupDecl& lookup : m_decl.lookups) {
        widgets::DataSource*& list = byTable[lookup.table];
        if (!list) {
            m_lookupSources.push_back(
                std::make_unique<widgets::DataSource>(DataModule1().table(lookup.table)));
            list = m_lookupSources.back().get();
        }
        for (widgets::FieldDecl& f : fields)
            if (f.field.compare(lookup.field, Qt::CaseInsensitive) == 0)
                f.lookup = list;
    }
    m_fields = new widgets::FieldForm(*m_source, fields, this);
    for (QWidget* w : m_fields->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    // The pages get the larger share: the grid scrolls, the fields should not.
    layout.addWidget(m_fields, 2);
}

void TF_TableForm::buildBottomRow(QVBoxLayout& layout) {
    m_bottomRow = new QHBoxLayout;
    for (const FormActionDecl& action : m_decl.buttons) {
        auto* b = new QPushButton(action.caption, this);
        b->setAutoDefault(false);
        auto click = [this, run = action.run] {
            if (run)
                guarded(this, [&] { run(*this); });
        };
        if (action.need)
            RightsGate::of(*this).button(b, *action.need, click);
        else
            connect(b, &QPushButton::clicked, this, click);
        m_bottomRow->addWidget(b);
        m_buttons.append(b);
    }
    m_bottomRow->addStretch();
    QHBoxLayout* groupRow = nullptr;
    for (const PrintButtonDecl& print : m_decl.prints) {
        auto* b = new QPushButton(print.caption, this);
        b->setAutoDefault(false);
        b->setProperty("formType", print.formType);
        b->setProperty("printEntry", print.entry);
        if (print.tag == 1)
            MarkPreviewButton(b);
        if (listPrinter()) {
            auto click = [this, print] {
                guarded(this, [&] {
                    postForPrint();
                    // The list's preview opens without a parent: it takes the
                    // print right from this form, not from whatever window is
                    // active once the form choice has closed.
                    std::optional<PreviewPrintRightScope> printRight;
                    if (const auto need = PreviewPrintRightOf(this))
                        printRight.emplace(*need);
                    listPrinter()(*this, print);
                });
            };
            if (print.need)
                RightsGate::of(*this).button(b, *print.need, click);
            else
                connect(b, &QPushButton::clicked, this, click);
        } else {
            b->setEnabled(false);
            b->setToolTip(u"Der Druck dieser Liste folgt mit den Listen des Druckmoduls."_s);
            if (print.need)
                RightsGate::of(*this).button(b, *print.need, [] {});
        }
        if (print.group.isEmpty()) {
            m_bottomRow->addWidget(b);
        } else {
            QGroupBox*& box = m_printGroups[print.group];
            if (!box) {
                box = new QGroupBox(print.group, this);
                auto* row = new QHBoxLayout(box);
                row->setContentsMargins(4, 2, 4, 2);
                // A row of their own above the buttons: beside them they clip.
                if (!groupRow) {
                    groupRow = new QHBoxLayout;
                    groupRow->addStretch();
                    layout.addLayout(groupRow);
                }
                groupRow->insertWidget(groupRow->count() - 1, box);
            }
            box->layout()->addWidget(b);
        }
        m_buttons.append(b);
        m_printButtons.append(b);
    }
    if (m_decl.closeButton) {
        auto* close = new QPushButton(m_decl.closeCaption, this);
        close->setAutoDefault(false);
        close->setDefault(m_decl.closeIsDefault);
        connect(close, &QPushButton::clicked, this, [this] { reject(); });
        m_bottomRow->addWidget(close);
        m_buttons.append(close);
    }
    layout.addLayout(m_bottomRow);
}

void TF_TableForm::buildContextMenu() {
    if (m_decl.contextMenu.isEmpty())
        return;
    m_contextMenu = new QMenu(this);
    // A grey entry's tooltip names the right it lacks.
    m_contextMenu->setToolTipsVisible(true);
    for (const FormActionDecl& item : m_decl.contextMenu) {
        auto run = [this, run = item.run] {
            if (run)
                guarded(this, [&] { run(*this); });
        };
        if (item.need)
            RightsGate::of(*this).action(m_contextMenu->addAction(item.caption), *item.need, run);
        else
            m_contextMenu->addAction(item.caption, this, run);
    }
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_contextMenu->exec(m_grid->viewport()->mapToGlobal(at)); });
}

QPushButton* TF_TableForm::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TF_TableForm::refreshLookups() {
    for (const auto& list : m_lookupSources)
        list->refresh();
}

void TF_TableForm::bindActions(widgets::DataSource* source) {
    m_bound = source;
    m_navigator->setDataSource(source ? *source : *m_source);
}

widgets::DataGrid* TF_TableForm::editingGrid() const {
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        if (auto* grid = qobject_cast<widgets::DataGrid*>(w))
            return isAncestorOf(grid) ? grid : nullptr;
    return nullptr;
}

void TF_TableForm::post() {
    guarded(this, [this] {
        // F10 is a key, not a click on "Übernehmen": the value typed into the
        // box with the focus is written first, and a refused one stops here.
        if (!widgets::TakeTypedInput(*this))
            return;
        // The value still in a cell editor belongs to the row posted.
        if (widgets::DataGrid* grid = editingGrid())
            grid->commitEdit();
        table::Table& t = m_bound ? m_bound->table() : m_table;
        if (t.isEditing())
            t.post();
        // A page of the record's details is in front (its activities, say):
        // the record's own input on the pages out of sight is stored after
        // the detail row, as one "Abbrechen" there asks about both.
        if (&t != &m_table && m_decl.askBeforeDiscardingPages && !fieldPageShown() &&
            m_table.isOpen() && m_table.isEditing())
            m_table.post();
    });
}

void TF_TableForm::postForPrint() {
    // The report reads the tables through cursors of its own: what the form
    // shows reaches them only when stored. A refused value raises here and
    // nothing is printed. The detail row first, its master after it.
    if (m_bound && &m_bound->table() != &m_table && m_bound->table().isEditing())
        m_bound->table().post();
    if (m_table.isOpen() && m_table.isEditing())
        m_table.post();
}

void TF_TableForm::cancel() {
    guarded(this, [this] {
        widgets::DataGrid* grid = editingGrid();
        if (m_decl.askBeforeDiscardingPages && !fieldPageShown()) {
            cancelOutOfSight(grid);
            return;
        }
        if (grid)
            grid->cancelEdit();
        table::Table& t = m_bound ? m_bound->table() : m_table;
        if (t.isEditing()) {
            if (&t == &m_table && m_decl.askBeforeDiscardingPages && !discardConfirmed())
                return;
            t.cancel();
        }
        // The record's own list is selected: what was typed for it goes,
        // the rows begun in its detail grids with it.
        if (&t == &m_table)
            widgets::DropPendingRows(detailRows(false));
        // A value refused leaves its text typed in the box: it goes as well.
        widgets::DiscardTypedInput(*this);
    });
}

QList<table::Table*> TF_TableForm::detailRows(bool onlyLeft) const {
    QList<table::Table*> rows;
    for (table::Table* t : widgets::ShownPendingRows(*this))
        if (t != &m_table && t->master() &&
            (!onlyLeft || widgets::EntryRefused(*t) || widgets::UntouchedNewRow(*t)))
            rows.append(t);
    return rows;
}

void TF_TableForm::cancelOutOfSight(widgets::DataGrid* grid) {
    // A page of the record's details is in front (its activities, say): the
    // record's own input sits on pages out of sight, and one "Abbrechen"
    // asks about all of it together with the detail row being edited, then
    // drops both, or on "Nein" neither.
    table::Table* detail = m_bound && &m_bound->table() != &m_table ? &m_bound->table() : nullptr;
    // A refused row stays in its grid while a button that took the focus
    // (the close refused with it) unbound the grid: it is the page's input.
    if (!detail)
        for (const DetailFocus* focus : findChildren<DetailFocus*>())
            if (table::Table* row = focus->editedRowInSight(); row && row != &m_table) {
                detail = row;
                break;
            }
    // A cell editor open in the detail's grid holds input of its own.
    const bool cellEditor = grid && QApplication::focusWidget() != grid;
    const bool detailInput =
        detail && (detail->isEditing() || (cellEditor && &grid->source().table() == detail));
    const bool recordEditing = m_table.isOpen() && m_table.isEditing();
    QStringList pages = recordEditing ? changedPages() : QStringList();
    if (!pages.isEmpty()) {
        if (detailInput && !pages.contains(shownPage()))
            pages.append(shownPage());
        if (!discardConfirmed(pages))
            return;
    }
    if (grid)
        grid->cancelEdit();
    if (detail && detail->isEditing())
        detail->cancel();
    if (recordEditing)
        m_table.cancel();
    widgets::DiscardTypedInput(*this);
}

QString TF_TableForm::shownPage() const {
    const QTabWidget* tabs = m_fields ? m_fields->pages() : nullptr;
    return tabs && tabs->currentIndex() >= 0 ? tabs->tabText(tabs->currentIndex()).remove(u'&')
                                             : QString();
}

bool TF_TableForm::fieldPageShown() const {
    if (!m_fields || !m_fields->pages())
        return true;
    const QString shown = shownPage();
    for (const widgets::FieldDecl& decl : std::as_const(m_decl.fields))
        if (QString(decl.page).remove(u'&') == shown)
            return true;
    return false;
}

bool TF_TableForm::untouchedNewRow() const {
    return m_table.state() == table::TableState::Insert && storedValues(m_table) == m_newRowValues;
}

void TF_TableForm::rememberStartValues() {
    m_startValues.clear();
    for (const widgets::FieldDecl& decl : std::as_const(m_decl.fields))
        if (!decl.page.isEmpty())
            if (const table::Field* f = m_table.findField(decl.field))
                m_startValues.insert(decl.field.toLower(), f->value());
}

namespace {

// A null field and an empty text are the same input.
bool sameInput(const QVariant& a, const QVariant& b) {
    const auto empty = [](const QVariant& v) {
        return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()) ||
               (v.typeId() == QMetaType::QByteArray && v.toByteArray().isEmpty());
    };
    if (empty(a) || empty(b))
        return empty(a) && empty(b);
    return a == b;
}

} // namespace

QString TF_TableForm::fieldTypedInto() const {
    // The buttons take no focus: a text typed into the box with the focus is
    // not yet written when "Abbrechen" is clicked, yet it is input all the same.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return {};
    const widgets::FieldLink* link = nullptr;
    if (auto* edit = qobject_cast<widgets::DbEdit*>(focus); edit && edit->isModified())
        link = &edit->link();
    else if (auto* memo = qobject_cast<widgets::DbMemo*>(focus);
             memo && memo->document()->isModified())
        link = &memo->link();
    if (!link || &link->source() != m_source.get() || focus->property("readOnly").toBool())
        return {};
    return link->fieldName();
}

QStringList TF_TableForm::changedPages() const {
    QStringList pages;
    if (!m_table.isOpen() || !m_table.isEditing())
        return pages;
    const QString typed = fieldTypedInto();
    for (const widgets::FieldDecl& decl : m_decl.fields) {
        const QString page = QString(decl.page).remove(u'&');
        const auto start = m_startValues.constFind(decl.field.toLower());
        if (page.isEmpty() || pages.contains(page) || start == m_startValues.cend())
            continue;
        const table::Field* f = m_table.findField(decl.field);
        if ((f && !sameInput(*start, f->value())) ||
            decl.field.compare(typed, Qt::CaseInsensitive) == 0)
            pages.append(page);
    }
    return pages;
}

bool TF_TableForm::discardConfirmed() {
    const QStringList pages = changedPages();
    QString first;
    for (const widgets::FieldDecl& decl : std::as_const(m_decl.fields))
        if (!decl.page.isEmpty()) {
            first = QString(decl.page).remove(u'&');
            break;
        }
    if (pages.isEmpty() || pages == QStringList{first})
        return true;
    return discardConfirmed(pages);
}

bool TF_TableForm::discardConfirmed(QStringList pages) {
    // Named in the order of the tabs.
    const QTabWidget* tabs = m_fields ? m_fields->pages() : nullptr;
    const auto tabOf = [tabs](const QString& page) {
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->tabText(i).remove(u'&') == page)
                return i;
        return std::numeric_limits<int>::max();
    };
    std::stable_sort(pages.begin(), pages.end(),
                     [&](const QString& a, const QString& b) { return tabOf(a) < tabOf(b); });
    QStringList quoted;
    for (const QString& page : std::as_const(pages))
        quoted << u"„"_s + page + u"“"_s;
    const QString last = quoted.takeLast();
    const QString where =
        quoted.isEmpty() ? QString(u"auf der Seite "_s + last)
                         : QString(u"auf den Seiten "_s + quoted.join(u", "_s) + u" und "_s + last);
    return AskYesNo(u"Ihre Eingaben %1 sind noch nicht gespeichert.\r"
                    u"Möchten Sie sie verwerfen?"_s.arg(where));
}

void TF_TableForm::showHelp() {
    ShowHandbuchPage(m_decl.helpPage);
}

const ColumnAction* TF_TableForm::actionOf(const QString& field) const {
    for (const ColumnAction& action : m_decl.columnActions)
        if (action.field.compare(field, Qt::CaseInsensitive) == 0)
            return &action;
    return nullptr;
}

bool TF_TableForm::runColumnAction(const QString& field) {
    const ColumnAction* action = actionOf(field);
    if (!action)
        return false;
    m_grid->selectField(field);
    guarded(this, [&] {
        // The dialog chooses a value for the row: who may not change it is
        // refused before it asks.
        RequireRowEdit(*this);
        action->run(*this);
    });
    return true;
}

void TF_TableForm::applySort(const QString& field) {
    if (field.isEmpty() || !m_table.isOpen())
        return;
    if (m_decl.titleSort == TitleSort::ByField)
        SortGridByField(field, *m_grid, true);
    else
        SortGridByColumn(*m_grid, field);
}

void TF_TableForm::sortByTitle(int column) {
    const QString field = m_grid->gridModel().fieldAt(column);
    guarded(this, [&] {
        applySort(field);
        rememberedSorts().insert(m_decl.formClass, field);
    });
}

void TF_TableForm::showEvent(QShowEvent* event) {
    // Every form of the host fits the screen, whatever its declaration or a
    // stored placement asks: a button below the screen's edge is out of reach.
    widgets::FitToScreen(*this);
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

void TF_TableForm::firstShow() {
    guarded(this, [this] {
        if (m_decl.titleSort != TitleSort::None)
            applySort(rememberedSorts().value(m_decl.formClass, m_decl.initialSortField));
        if (m_table.isOpen()) {
            if (m_startRow == StartRow::Append && m_source->mayInsert())
                m_table.append();
            else if (m_startRow == StartRow::Last)
                m_table.last();
        }
    });
    m_grid->setFocus();
    m_grid->selectField(m_grid->gridModel().fieldAt(0));
}

bool TF_TableForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && isKey(event, Qt::Key_Escape, Qt::NoModifier)) {
        // Esc drops a refused entry, also a row of a detail grid that was
        // refused or left empty while the record's own list is selected.
        table::Table& t = m_bound ? m_bound->table() : m_table;
        if (!widgets::EntryRefused(t) && !widgets::EntryRefused(m_table) &&
            (&t != &m_table || detailRows(true).isEmpty()))
            return false;
        cancel();
        return true;
    }
    if (watched == m_grid) {
        if (event->type() == QEvent::FocusIn)
            SetGridColor(*m_grid, palette().color(QPalette::ToolTipBase));
        else if (event->type() == QEvent::FocusOut)
            SetGridColor(*m_grid, palette().color(QPalette::Base));
        else if (isKey(event, Qt::Key_PageDown, Qt::ControlModifier) && m_fields) {
            if (m_fields->pages()) {
                m_fields->pages()->setFocus();
            } else {
                for (QWidget* w : m_fields->findChildren<QWidget*>())
                    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
                        w->setFocus();
                        break;
                    }
            }
            return true;
        } else if (isKey(event, Qt::Key_W, Qt::AltModifier)) {
            return runColumnAction(m_grid->selectedField());
        }
    } else if (m_grid && watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const QModelIndex at =
                m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (at.isValid()) {
                const QString field = m_grid->gridModel().fieldAt(at.column());
                if (actionOf(field)) {
                    m_grid->setCurrentIndex(at);
                    return runColumnAction(field);
                }
            }
        }
    } else if (isKey(event, Qt::Key_PageUp, Qt::ControlModifier)) {
        m_grid->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_TableForm::done(int result) {
    // A refused post keeps the form open with the change pending, to be
    // mended or cancelled there; one that dropped what it refused lets it
    // close after its one message.
    const bool ended = widgets::SettledForClose(*this, [&] {
        // The rows typed in the detail grids go with the record: stored or
        // dropped now, never later under a record that may be gone by then.
        // A row begun and left with nothing in it (its number refused and
        // told) is nothing to store or ask about: it goes without a word.
        const QList<table::Table*> details =
            widgets::DropUntouchedRows(widgets::PendingDetailRows(*this, &m_table));
        if (m_table.isOpen() && (m_table.isEditing() || !details.isEmpty())) {
            if (m_decl.askSaveOnClose) {
                const bool settled = AskSaveOnClose(
                    [&] {
                        widgets::StorePendingRows(details);
                        m_table.post();
                        return true;
                    },
                    [&] {
                        widgets::DropPendingRows(details);
                        m_table.cancel();
                    });
                // "Abbrechen": the form stays open with what was typed.
                if (!settled)
                    throw Abort{};
            } else {
                widgets::StorePendingRows(details);
                // What was typed is kept, in the shared table that outlives the
                // form as in the form's own cursor that closes with it, as its
                // "Schließen" keeps it; a new row of its own that nothing was
                // typed into just goes. A choice without "Schließen" (OK or
                // "Abbrechen") keeps what its OK stores.
                if (m_decl.source == TableSource::Shared ||
                    (m_decl.closeButton && !untouchedNewRow()))
                    m_table.post();
            }
        }
        for (const std::function<void()>& check : m_closeChecks)
            check();
    });
    if (ended)
        QDialog::done(result);
}

void InstallTableRules(const TableFormDecl& decl, table::Table& own) {
    if (!decl.keyField.isEmpty() || !decl.newRowValues.isEmpty())
        own.onNewRecord += [decl](table::Table& t) {
            if (!decl.keyField.isEmpty())
                t[decl.keyField] = GetNextId(t, decl.keyField);
            for (const auto& [field, value] : decl.newRowValues)
                t[field].setValue(value);
        };
    for (const ReferenceGuardDecl& guard : decl.deleteGuards)
        own.beforeDelete += [guard, key = decl.keyField](table::Table& t) {
            const QString filter = guard.filter.arg(FieldInt(t, key));
            if (CountRecordsFiltered(u"LumoDB"_s, guard.table, filter) > 0)
                throw RefusedInput(u"Datensatz wird von der %1 verwendet!\r\rSie können diesen "
                                   u"Datensatz erst löschen,\rnachdem Sie alle Referenzen in der "
                                   u"%1\rgelöscht haben"_s.arg(guard.fileWord));
        };
}

ListPrinter SetListPrinter(ListPrinter printer) {
    ListPrinter previous = std::move(listPrinter());
    listPrinter() = std::move(printer);
    return previous;
}

QList<table::Table*> SharedTablesOfForm(const TableFormDecl& decl) {
    TDataModule1& dm = DataModule1();
    QList<table::Table*> tables;
    for (const LookupDecl& lookup : decl.lookups)
        tables.append(&dm.table(lookup.table));
    for (const QString& name : decl.openTables)
        tables.append(&dm.table(name));
    return tables;
}

int OpenTableForm(const TableFormDecl& decl, bool append) {
    TDataModule1& dm = DataModule1();
    std::unique_ptr<table::Table> own;
    table::Table* shown = nullptr;
    if (decl.source == TableSource::Own) {
        own = std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), decl.table);
        InstallTableRules(decl, *own);
        shown = own.get();
    } else {
        if (!decl.keyField.isEmpty() || !decl.newRowValues.isEmpty() ||
            !decl.deleteGuards.isEmpty())
            throw DbError(u"Das Formular %1 darf die Regeln der gemeinsamen Tabelle nicht "
                          u"ersetzen."_s.arg(decl.formClass));
        shown = &dm.table(decl.table);
    }
    const QList<table::Table*> tables = QList<table::Table*>{shown} + SharedTablesOfForm(decl);
    ModuleForm module;
    module.build = [&]() -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TF_TableForm>(decl, *shown, MainForm());
        form->setStartRow(append ? TF_TableForm::StartRow::Append
                          : own  ? TF_TableForm::StartRow::Last
                                 : TF_TableForm::StartRow::Keep);
        PlaceBelowMainForm(form.get(), 0, 0, 0);
        return form;
    };
    return OpenModuleOn(dm, tables, module);
}
