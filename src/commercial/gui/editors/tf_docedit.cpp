#include "commercial/gui/editors/tf_docedit.h"

#include "commercial/documents/documentediting.h"
#include "commercial/documents/linecopies.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/positionnumbers.h"
#include "commercial/documents/positiontable.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/timerworkpause.h"
#include "core/datagui/gridservices.h"
#include "core/datagui/moduleopener.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "core/values/numberparsing.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/pendingrows.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/typedinput.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using widgets::DbNavigator;

namespace {

Qt::KeyboardModifiers plainModifiers(const QKeyEvent* key) {
    return key->modifiers() & ~Qt::KeypadModifier;
}

// The key code the position numbers look at: only Insert puts a new line
// before the current one.
int lineKeyCode(int key) {
    return key == Qt::Key_Insert ? InsertLineKey : 0;
}

bool isNewKey(const QVariant& key) {
    const QString text = key.toString().trimmed();
    return !key.isValid() || key.isNull() || text.isEmpty() || text == "0"_L1;
}

} // namespace

QHash<int, QColor> DocumentKindColours() {
    return {{1, QColor(224, 224, 224)},
            {2, QColor(211, 240, 241)},
            {3, QColor(160, 160, 0)},
            {4, QColor(0, 160, 160)},
            {5, QColor(160, 240, 240)}};
}

widgets::GridColumn DocumentKindColumn(const QString& title, int width) {
    widgets::GridColumn column{u"S_PosArt"_s, title, width};
    auto kinds = OpenTempTable(u"LumoDB"_s, u"Posart.db"_s, u"I_Anr"_s);
    for (kinds->first(); !kinds->eof() && !kinds->isEmpty(); kinds->next()) {
        column.values.append(FieldInt(*kinds, u"A_Nr"_s));
        column.items.append(FieldText(*kinds, u"A_Text"_s));
    }
    return column;
}

TF_DocEdit::TF_DocEdit(const TDocEditDecl& decl, table::Table& head, table::Table& lines,
                       bool isNew, QWidget* parent)
    : QDialog(parent), m_decl(decl), m_head(head), m_lines(lines),
      m_headSource(std::make_unique<widgets::DataSource>(head)),
      m_lineSource(std::make_unique<widgets::DataSource>(lines)), m_isNew(isNew) {
    setObjectName(decl.formClass);
    setWindowTitle(decl.designCaption);
    // Its close stores the lines itself (done), its session's end the head.
    widgets::SettlesOwnRows(*this);
    // The key last pressed in another editor's lines (an Einfg refused
    // there) puts no line of this one before another.
    SetLastLineKey(0);
    m_lineSource->setDeleteGuard([] {
        if (!AskYesNo(u"Möchten Sie den Datensatz löschen?"_s))
            throw Abort{};
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    buildHead(*layout);
    buildToolRow(*layout);
    buildGrid(*layout);
    buildLineArea(*layout);
    buildMenus();
    // A line's write recomputes the head's sums in the head record itself,
    // after the grid has heard of the write: the head's fields show them once
    // the write is through.
    connect(m_lineSource.get(), &widgets::DataSource::viewChanged, m_headSource.get(),
            &widgets::DataSource::notifyRecordChanged, Qt::QueuedConnection);
    // A value typed into a field of the document, or of a line, was refused
    // because its record is gone (the refusal told): when the document is
    // gone, the editor closes as after a command refused for it.
    connect(m_headSource.get(), &widgets::DataSource::recordGone, this,
            [this] { dropVanishedDocument(); });
    connect(m_lineSource.get(), &widgets::DataSource::recordGone, this, [this] {
        const QVariant id = m_head.isOpen() && m_head.state() != table::TableState::Insert
                                ? m_head.field(u"R_ID"_s).value()
                                : QVariant();
        if (id.isValid() && !id.isNull() && !documentStored(id))
            dropVanishedDocument();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            [this] { postAll(); });
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace), this), &QShortcut::activated,
            this, [this] { cancelCurrent(); });
    setMinimumSize(640, 420);
    resize(decl.designSize);
    setLineControlsEnabled(false);
    if (m_decl.setup)
        m_decl.setup(*this);
}

TF_DocEdit::~TF_DocEdit() {
    m_tearingDown = true;
    // The widgets are bound to the data sources: they go first.
    qDeleteAll(m_headForms);
    delete m_lineForm;
    delete m_lineText;
    delete m_grid;
    delete m_navigator;
}

widgets::FieldDecl TF_DocEdit::fieldDecl(const TDocField& field) {
    widgets::FieldDecl d = field.decl;
    if (field.pick)
        d.pick = [this, pick = field.pick](QWidget& editor) { run([&] { pick(*this, editor); }); };
    if (field.addressMenu) {
        for (const TDocAction& action : m_decl.addressMenu)
            d.menu.append({action.caption, {}, [this, action](QWidget&) {
                               run([&] { action.run(*this); });
                           }});
        d.menu.append({u"Abbrechen"_s, {}, {}});
    }
    return d;
}

void TF_DocEdit::watch(QWidget& w, bool headField) {
    w.installEventFilter(this);
    if (headField)
        m_headEditors.append(&w);
}

widgets::FieldForm* TF_DocEdit::headForm(const QList<TDocField>& decls) {
    QList<widgets::FieldDecl> fields;
    for (const TDocField& f : decls)
        fields.append(fieldDecl(f));
    auto* form = new widgets::FieldForm(*m_headSource, fields, this);
    m_headForms.append(form);
    for (QWidget* w : form->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            watch(*w, true);
    return form;
}

QPushButton* TF_DocEdit::addButton(const QString& caption, bool lineButton) {
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    // A click must not take the focus from the grid it acts on.
    b->setFocusPolicy(Qt::NoFocus);
    m_buttons.append(b);
    if (lineButton)
        m_lineButtons.append(b);
    return b;
}

void TF_DocEdit::buildHead(QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (qsizetype i = 0; i < m_decl.head.size(); ++i) {
        const TDocHeadColumn& column = m_decl.head[i];
        widgets::FieldForm* form = headForm(column.fields);
        if (i + 1 < m_decl.head.size()) {
            row->addWidget(form, column.stretch, Qt::AlignTop);
            continue;
        }
        // The form's own buttons stand below the last column.
        auto* last = new QVBoxLayout;
        last->addWidget(form);
        last->addStretch(1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        for (const TDocAction& action : m_decl.headButtons) {
            QPushButton* b = addButton(action.caption, false);
            connect(b, &QPushButton::clicked, this,
                    [this, action] { run([&] { action.run(*this); }); });
            buttons->addWidget(b);
        }
        if (!m_decl.helpPage.isEmpty()) {
            QPushButton* info = addButton(u"&?Info?"_s, false);
            connect(info, &QPushButton::clicked, this,
                    [this] { ShowHandbuchPage(m_decl.helpPage); });
            buttons->addWidget(info);
        }
        QPushButton* close = addButton(u"S&chließen"_s, false);
        connect(close, &QPushButton::clicked, this, [this] { accept(); });
        buttons->addWidget(close);
        last->addLayout(buttons);
        row->addLayout(last, column.stretch);
    }
    layout.addLayout(row);
}

void TF_DocEdit::buildToolRow(QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    auto add = [this, row](const QString& caption, bool lineButton) {
        QPushButton* b = addButton(caption, lineButton);
        row->addWidget(b);
        return b;
    };
    for (const TDocLineButton& line : m_decl.lineButtons) {
        QPushButton* b = add(line.caption, true);
        connect(b, &QPushButton::clicked, this,
                [this, caption = line.caption] { runLineButton(caption); });
    }
    if (!m_decl.copyButton.isEmpty()) {
        m_copyButton = add(m_decl.copyButton, false);
        connect(m_copyButton, &QPushButton::clicked, this, [this] {
            if (copyButtonEnabled())
                showCopyMenu();
        });
    }
    for (const TDocAction& action : m_decl.toolButtons) {
        QPushButton* b = add(action.caption, false);
        connect(b, &QPushButton::clicked, this,
                [this, action] { run([&] { action.run(*this); }); });
    }
    row->addStretch(1);
    m_navigator = new DbNavigator(*m_lineSource, this);
    for (int b = 0; b < DbNavigator::ButtonCount; ++b) {
        const auto which = DbNavigator::Button(b);
        m_navigator->setButtonVisible(
            which, which == DbNavigator::Prior || which == DbNavigator::Next ||
                       which == DbNavigator::Insert || which == DbNavigator::Delete ||
                       which == DbNavigator::Post || which == DbNavigator::Cancel);
    }
    // The navigator's buttons keep the focus in the grid: what a cell editor
    // holds is written before a button acts on the line (thrown away before
    // a cancel), so no editor outlives the line it was typed into.
    for (int b = 0; b < DbNavigator::ButtonCount; ++b) {
        const bool cancel = b == DbNavigator::Cancel;
        connect(m_navigator->button(DbNavigator::Button(b)), &QToolButton::pressed, this,
                [this, cancel] { cancel ? m_grid->cancelEdit() : m_grid->commitEdit(); });
    }
    // The navigator's insert puts the new line before the current one.
    connect(m_navigator->button(DbNavigator::Insert), &QToolButton::pressed, this,
            [] { SetLastLineKey(InsertLineKey); });
    row->addWidget(m_navigator);
    connect(add(u"Überneh&men"_s, false), &QPushButton::clicked, this, [this] { postAll(); });
    connect(add(u"&Abbrechen"_s, false), &QPushButton::clicked, this, [this] { cancelCurrent(); });
    layout.addLayout(row);
}

void TF_DocEdit::buildGrid(QVBoxLayout& layout) {
    m_grid = new widgets::DataGrid(*m_lineSource, this);
    m_grid->setObjectName(m_decl.gridName);
    m_grid->setColumns(m_decl.columns);
    m_grid->gridModel().setRowBrush([this](int row) -> QBrush {
        if (m_textEditing)
            return Qt::NoBrush;
        const QVariant kind = m_lineSource->rows().value(row, m_decl.kindField);
        const auto colour = m_decl.kindColours.constFind(kind.toInt());
        return colour == m_decl.kindColours.cend() ? QBrush(Qt::NoBrush) : QBrush(*colour);
    });
    SetGridColor(*m_grid, palette().color(QPalette::Base));
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                currentCellChanged(current.row(), current.column(), previous.row(),
                                   previous.column());
            });
    // Enter in a cell editor writes the cell; then it moves on as Enter does.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QTimer::singleShot(0, this, [this] { advanceOnEnter(); });
            });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_grid->indexAt(at);
        if (index.isValid())
            m_grid->setCurrentIndex(index);
        const QPoint global = m_grid->viewport()->mapToGlobal(at);
        if (m_positionMenu &&
            m_grid->selectedField().compare(m_decl.positionField, Qt::CaseInsensitive) == 0) {
            m_positionMenu->exec(global);
        } else if (m_lineMenu && hasLines() &&
                   (!m_decl.lineMenuWhen || m_decl.lineMenuWhen(*this))) {
            m_lineMenu->exec(global);
        }
    });
    layout.addWidget(m_grid, 1);
}

void TF_DocEdit::buildLineArea(QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    m_lineText = new widgets::DbRichEdit(*m_lineSource, m_decl.textField, this);
    m_lineText->setObjectName(u"LineText"_s);
    m_lineText->setCalcField(m_decl.priceField);
    m_lineText->setFocusPolicy(Qt::NoFocus);
    m_lineText->setFixedHeight(fontMetrics().height() * 7 + 12);
    m_lineText->viewport()->installEventFilter(this);
    row->addWidget(m_lineText, 1);
    if (!m_decl.lineFields.isEmpty()) {
        QList<widgets::FieldDecl> fields;
        for (const TDocField& f : m_decl.lineFields)
            fields.append(fieldDecl(f));
        m_lineForm = new widgets::FieldForm(*m_lineSource, fields, this);
        // Forty digits wide, or wider where a field needs it whole (a list of
        // long entries).
        m_lineForm->setFixedWidth(std::max(fontMetrics().horizontalAdvance(QString(40, u'0')),
                                           m_lineForm->minimumSizeHint().width()));
        row->addWidget(m_lineForm, 0, Qt::AlignTop);
        for (QWidget* w : m_lineForm->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus)
                watch(*w, false);
    }
    if (!m_decl.headFooter.isEmpty())
        row->addWidget(headForm(m_decl.headFooter), 0, Qt::AlignTop);
    layout.addLayout(row);
}

void TF_DocEdit::buildMenus() {
    if (!m_decl.copySources.isEmpty()) {
        m_copyMenu = new QMenu(this);
        m_copyMenu->setObjectName(u"PopupVorlage"_s);
        for (const TDocCopySource& s : m_decl.copySources) {
            QAction* a = m_copyMenu->addAction(s.caption, this,
                                               [this, source = s.source] { runCopy(source); });
            a->setData(int(s.source));
            if (s.isDefault)
                m_copyMenu->setDefaultAction(a);
        }
        m_copyMenu->addAction(u"A&bbruch"_s);
        for (const QString& field : m_decl.copyMenuFields) {
            QWidget* editor = fieldEditor(field);
            if (!editor)
                continue;
            editor->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(editor, &QWidget::customContextMenuRequested, this,
                    [this, editor](const QPoint& at) { showCopyMenuAt(editor->mapToGlobal(at)); });
        }
    }
    if (m_decl.positionMenu) {
        m_positionMenu = new QMenu(this);
        m_positionMenu->setObjectName(u"PopupPos"_s);
        m_positionMenu->addAction(u"Neu nummerieren ab hier"_s, this,
                                  [this] { renumberFromHere(); });
        m_positionMenu->addAction(u"Neu nummerieren alles"_s, this, [this] { renumberAll(); });
        m_positionMenu->addAction(u"Satz kopieren"_s, this, [this] { copyLine(); });
        m_positionMenu->addAction(u"Satz einfügen"_s, this, [this] { pasteLine(); });
        connect(m_positionMenu, &QMenu::aboutToShow, this, [this] { preparePositionMenu(); });
    }
    if (!m_decl.lineMenu.isEmpty()) {
        m_lineMenu = new QMenu(this);
        m_lineMenu->setObjectName(u"PopupLine"_s);
        for (const TDocAction& action : m_decl.lineMenu)
            m_lineMenu->addAction(action.caption, this,
                                  [this, action] { run([&] { action.run(*this); }); });
    }
}

QWidget* TF_DocEdit::fieldEditor(const QString& field) const {
    for (widgets::FieldForm* form : m_headForms)
        if (QWidget* w = form->editor(field))
            return w;
    return m_lineForm ? m_lineForm->editor(field) : nullptr;
}

QPushButton* TF_DocEdit::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

QAction* TF_DocEdit::menuAction(QMenu* menu, const QString& caption) {
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

int TF_DocEdit::lineKind() const {
    if (!m_lines.isOpen() || (m_lines.isEmpty() && !m_lines.isEditing()))
        return 0;
    return FieldInt(m_lines, m_decl.kindField);
}

bool TF_DocEdit::lineTakesCommands() const {
    const int kind = lineKind();
    return kind >= 0 && kind <= 2;
}

bool TF_DocEdit::hasLines() const {
    return DocumentHasLines(m_lines);
}

bool TF_DocEdit::run(const std::function<void()>& command) {
    const QVariant shown = m_head.isOpen() && m_head.state() != table::TableState::Insert
                               ? m_head.field(u"R_ID"_s).value()
                               : QVariant();
    const bool ran = RunShowingErrors(command);
    // A document deleted at another workstation meanwhile takes nothing more:
    // after the one message its editor drops what it holds and closes.
    if (!ran && shown.isValid() && !documentStored(shown)) {
        dropVanishedDocument();
        return false;
    }
    showTablesAgain();
    return ran;
}

void TF_DocEdit::dropVanishedDocument() {
    if (m_documentVanished)
        return;
    m_documentVanished = true;
    // Nothing typed in a box is offered to the gone document on the way out.
    widgets::DiscardTypedInput(*this);
    RunShowingErrors([this] {
        if (m_lines.isOpen() && m_lines.isEditing())
            m_lines.cancel();
        if (m_head.isOpen() && m_head.isEditing())
            m_head.cancel();
    });
    m_freshLine.clear();
    reject();
}

bool TF_DocEdit::documentStored(const QVariant& id) const {
    return m_head.database()
        ->selectValue(
            u"SELECT 1 FROM %1 WHERE %2 = ?"_s.arg(
                table::quoted(table::physicalName(m_head.tableName())), table::quoted(u"R_ID"_s)),
            {id})
        .isValid();
}

void TF_DocEdit::showTablesAgain() {
    if (m_copyButton)
        m_copyButton->setEnabled(copyButtonEnabled());
    const QString field = m_grid->selectedField();
    m_headSource->notifyRecordChanged();
    m_lineSource->notifyViewChanged();
    if (!field.isEmpty())
        selectColumn(field);
}

void TF_DocEdit::focusGrid() {
    if (!linesAllowed()) {
        focusField(m_decl.firstField);
        return;
    }
    m_grid->setFocus();
    setLineControlsEnabled(true);
}

void TF_DocEdit::focusField(const QString& field) {
    if (QWidget* w = fieldEditor(field)) {
        w->setFocus();
        if (m_headEditors.contains(w))
            setLineControlsEnabled(false);
    }
}

void TF_DocEdit::selectColumn(const QString& field) {
    const bool was = m_selecting;
    m_selecting = true;
    SelectGridField(*m_grid, field);
    m_selecting = was;
}

void TF_DocEdit::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TF_DocEdit::setLineControlsEnabled(bool enabled) {
    m_lineControls = enabled;
    m_navigator->setEnabled(enabled && !m_textEditing);
    for (QPushButton* b : m_lineButtons)
        b->setEnabled(enabled && !m_textEditing);
    SetGridColor(*m_grid, palette().color(enabled ? QPalette::ToolTipBase : QPalette::Base));
}

const TDocColumnAction* TF_DocEdit::columnAction(const QString& field) const {
    for (const TDocColumnAction& a : m_decl.columnActions)
        if (a.field.compare(field, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

void TF_DocEdit::runLineButton(const QString& caption, bool fromKey) {
    for (const TDocLineButton& b : m_decl.lineButtons) {
        if (b.caption != caption)
            continue;
        if (!b.anyKind && !(fromKey && b.keyAnyKind) && !lineTakesCommands())
            return;
        const bool newLine = !hasLines() || m_lines.state() == table::TableState::Insert;
        if (b.run)
            run([&] { b.run(*this); });
        focusGrid();
        // A line the command started goes on at its quantity.
        if (newLine && hasLines())
            selectColumn(m_decl.quantityField);
        return;
    }
}

bool TF_DocEdit::runColumnAction(const QString& field) {
    const TDocColumnAction* action = columnAction(field);
    if (!action)
        return false;
    if (!action->anyKind && !lineTakesCommands())
        return true;
    selectColumn(field);
    if (action->run)
        run([&] { action->run(*this); });
    focusGrid();
    return true;
}

bool TF_DocEdit::copyEnabled() {
    return m_copyMenu && (!m_decl.copyEnabled || m_decl.copyEnabled(*this));
}

bool TF_DocEdit::copyButtonEnabled() {
    return copyEnabled() && (!m_decl.copyButtonEnabled || m_decl.copyButtonEnabled(*this));
}

bool TF_DocEdit::linesAllowed() {
    return !m_decl.linesAllowed || m_decl.linesAllowed(*this);
}

void TF_DocEdit::refuseLines() {
    // Once the focus has settled: the message, then back to the head.
    QTimer::singleShot(0, this, [this] {
        focusField(m_decl.firstField);
        if (!m_decl.linesRefusal.isEmpty())
            ShowError(m_decl.linesRefusal);
    });
}

void TF_DocEdit::showCopyMenu() {
    const QWidget* anchor = m_copyButton ? static_cast<QWidget*>(m_copyButton) : m_grid;
    showCopyMenuAt(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void TF_DocEdit::showCopyMenuAt(const QPoint& globalPos) {
    if (!copyEnabled())
        return;
    // Copied lines come after the last line.
    SetLastLineKey(0);
    m_copyMenu->exec(globalPos);
}

void TF_DocEdit::runCopy(TDocSource source) {
    if (m_decl.copyFrom)
        run([&] { m_decl.copyFrom(*this, source); });
    focusGrid();
}

void TF_DocEdit::preparePositionMenu() {
    if (!m_positionMenu)
        return;
    const bool always = m_decl.positionCopyAlwaysEnabled;
    if (QAction* a = menuAction(m_positionMenu, u"Satz kopieren"_s))
        a->setEnabled(always || (hasLines() && lineTakesCommands()));
    if (QAction* a = menuAction(m_positionMenu, u"Satz einfügen"_s))
        a->setEnabled(always || m_rememberedLine != 0);
}

bool TF_DocEdit::askStartValue(QString& value) {
    QInputDialog dialog(this);
    dialog.setWindowTitle(u"Neuen Anfangswert eingeben"_s);
    dialog.setLabelText(u"Neuer Anfangswert:"_s);
    dialog.setTextValue(value);
    widgets::FitCaption(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

void TF_DocEdit::renumberFromHere() {
    run([&] {
        if (m_lines.isEditing())
            m_lines.post();
        if (!hasLines())
            return;
        const int proposal = StripPosNr(FieldInt(m_lines, m_decl.positionField));
        QString text = QString::number(proposal);
        for (;;) {
            if (!askStartValue(text))
                return;
            const int value = StrToIntZero(text.trimmed());
            if (value >= proposal) {
                RenumberPositions(proposal, value, m_lines);
                return;
            }
            ShowError(u"Minimalwert muss >= %1 sein!"_s.arg(proposal));
            text = QString::number(proposal);
        }
    });
}

void TF_DocEdit::renumberAll() {
    run([&] {
        if (m_lines.isEditing())
            m_lines.post();
        QString text = u"1"_s;
        if (!askStartValue(text))
            return;
        RenumberPositions(0, std::max(1, StrToIntZero(text.trimmed())), m_lines);
    });
}

void TF_DocEdit::copyLine() {
    run([&] {
        if (!hasLines() || !lineTakesCommands())
            return;
        if (m_lines.isEditing())
            m_lines.post();
        m_rememberedLine = FieldInt(m_lines, u"S_ID"_s);
    });
}

void TF_DocEdit::pasteLine() {
    run([&] {
        SetLastLineKey(0);
        PasteDocumentLine(m_lines, m_rememberedLine);
    });
}

void TF_DocEdit::openLineText(bool fromColumn) {
    if (m_textEditing || !m_lines.isOpen() || !hasLines())
        return;
    // The editor posts the line: what a cell holds goes in first, and no
    // cell editor is left open on a row the post takes away.
    m_grid->commitEdit();
    const QString before = m_grid->selectedField();
    const auto triggers = m_grid->editTriggers();
    m_textEditing = true;
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setLineControlsEnabled(m_lineControls);
    m_grid->viewport()->update();
    run([&] { ShowRtfEditor(this, *m_lineText, m_decl.priceField); });
    m_textEditing = false;
    m_grid->setEditTriggers(triggers);
    focusGrid();
    selectColumn(fromColumn ? (m_forward ? m_decl.priceField : m_decl.unitField) : before);
}

void TF_DocEdit::currentCellChanged(int row, int column, int previousRow, int previousColumn) {
    (void)row;
    (void)previousRow;
    if (m_textEditing || m_selecting || m_enterMoving || column == previousColumn)
        return;
    if (m_grid->gridModel().fieldAt(column).compare(m_decl.textColumn, Qt::CaseInsensitive) != 0)
        return;
    // Once the move has settled: the editor opens on the line now current.
    QTimer::singleShot(0, this, [this] { openLineText(true); });
}

void TF_DocEdit::advanceOnEnter() {
    const auto& model = m_grid->gridModel();
    const int column = m_grid->currentIndex().column();
    const int from = model.columnOf(m_decl.enterNextLineFrom);
    if (column >= 0 && column + 1 < model.columnCount() && (from < 0 || column < from)) {
        // Enter passes the text column without opening the long text: the
        // next Enter moves on again instead of breaking the long text's line.
        // What is typed there is the short text, which the long text follows.
        const QScopedValueRollback passing(m_enterMoving, true);
        m_grid->selectField(model.fieldAt(column + 1));
        return;
    }
    bool moved = false;
    run([&] {
        if (m_lines.isEditing())
            m_lines.post();
        if (m_lines.isEmpty()) {
            startNewLine();
            moved = true;
            return;
        }
        // The last line stays current: what is typed next (its short text
        // under the grid, say) belongs to it. A new line is started by Down
        // or a double-click below the lines.
        m_lines.next();
        moved = !m_lines.eof();
    });
    if (moved)
        selectColumn(m_decl.quantityField);
}

void TF_DocEdit::appendLine() {
    run([&] {
        // What is still in a cell's editor belongs to the line before it is judged.
        m_grid->commitEdit();
        if (untouchedNewLine())
            m_lines.cancel();
        else if (m_lines.isEditing())
            m_lines.post();
        startNewLine();
    });
    selectColumn(m_decl.quantityField);
}

void TF_DocEdit::startNewLine() {
    m_freshLine.clear();
    SetLastLineKey(0);
    m_lineSource->insert();
    m_freshLine = lineValues();
}

QVariantList TF_DocEdit::lineValues() {
    QVariantList values;
    values.reserve(m_lines.fieldCount());
    for (int i = 0; i < m_lines.fieldCount(); ++i)
        values.append(m_lines.field(i).value());
    return values;
}

// The new line's defaults (its number, quantity 1, the VAT code) are not
// something the user wrote: as long as they are all it holds, the line is
// not worth a position on the paper.
bool TF_DocEdit::untouchedNewLine() {
    if (m_lines.state() != table::TableState::Insert || m_freshLine.isEmpty())
        return false;
    return lineValues() == m_freshLine;
}

bool TF_DocEdit::dropUntouchedNewLine() {
    m_grid->commitEdit();
    if (!untouchedNewLine())
        return false;
    m_lines.cancel();
    m_freshLine.clear();
    return true;
}

bool TF_DocEdit::belowLastLine(const QPoint& viewportPoint) const {
    const int rows = m_grid->gridModel().rowCount();
    if (rows == 0)
        return true;
    const QRect last = m_grid->visualRect(m_grid->gridModel().index(rows - 1, 0));
    return viewportPoint.y() > last.bottom();
}

void TF_DocEdit::postAll() {
    // F10 passes no button: what a field under the lines or of the head
    // holds typed goes into its record first, and a refused value (told)
    // stays in its box, nothing stored.
    if (!widgets::TakeTypedInput(*this))
        return;
    run([&] {
        m_grid->commitEdit();
        if (dropUntouchedNewLine())
            m_lineSource->notifyViewChanged();
        else if (m_lines.isEditing())
            m_lines.post();
        if (m_head.isEditing())
            m_head.post();
    });
}

namespace {

// The head's totals as its buffer holds them.
std::array<QVariant, 3> totalsOf(table::Table& head) {
    std::array<QVariant, 3> totals;
    const QString names[] = {u"R_Netto"_s, u"R_Mwst"_s, u"R_Brutto"_s};
    for (size_t i = 0; i < totals.size(); ++i)
        if (const table::Field* f = head.findField(names[i]))
            totals[i] = f->value();
    return totals;
}

} // namespace

void TF_DocEdit::cancelCurrent() {
    run([&] {
        if (m_lines.isEditing() && (m_lineControls || !m_head.isEditing())) {
            m_lines.cancel();
        } else if (m_head.isEditing()) {
            // A new head cancelled leaves the cursor on another document.
            const bool stored = m_head.state() == table::TableState::Edit;
            const std::array<QVariant, 3> pending = totalsOf(m_head);
            m_head.cancel();
            if (stored)
                keepSumsOfStoredLines(pending);
        }
    });
}

// The sums a stored line brought into the head are no typing to take back: a
// head cancelled without them would keep totals its stored lines no longer
// give. They are stored when the cancelled head held just what the stored
// lines give; totals typed into the head go back with the rest of the typing.
// A line still in edit brings its sums when it is posted. Called on the
// stored head just cancelled.
void TF_DocEdit::keepSumsOfStoredLines(const std::array<QVariant, 3>& pending) {
    if (m_lines.isEditing() || totalsOf(m_head) == pending)
        return;
    CancelEditOnError(m_head, [&] {
        RecalcDocumentSums(m_lines, m_head);
        if (!m_head.isEditing())
            return;
        if (totalsOf(m_head) == pending)
            m_head.post();
        else
            m_head.cancel();
    });
}

void TF_DocEdit::done(int result) {
    m_grid->commitEdit();
    // The line being written is stored as "Übernehmen" stores it, one nothing
    // was typed into dropped: a refused line keeps the editor open after its
    // one message, to be corrected or cancelled; a document deleted
    // elsewhere meanwhile has been dropped and the editor closed instead.
    if (!m_documentVanished && m_lines.isOpen()) {
        const bool stored = run([&] {
            if (!dropUntouchedNewLine() && m_lines.isEditing())
                m_lines.post();
        });
        if (!stored || m_documentVanished)
            return;
    }
    QDialog::done(result);
}

// Esc in a box or the lines that the box kept nothing of (its typing taken
// back, or none): a line begun or changed goes whole, as "Abbrechen" drops
// it, and a stored line shows its stored values again; the editor stays, so
// that Esc there never stores a line half typed. Esc with no such line, or
// from a control that is neither (a button, a field that only shows a
// value), closes the editor as "Schließen" does, which stores the line.
void TF_DocEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && plainModifiers(event) == Qt::NoModifier &&
        m_lines.isOpen() && m_lines.isEditing() &&
        widgets::TakesTyping(QApplication::focusWidget())) {
        event->accept();
        run([&] {
            m_grid->cancelEdit();
            m_lines.cancel();
        });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_DocEdit::eventFilter(QObject* watched, QEvent* event) {
    // A widget deleted with the editor still tells its parent, which may be
    // watched, while the grid or the line text beside it is already gone.
    if (m_tearingDown)
        return false;
    if (watched == m_grid) {
        if (event->type() == QEvent::FocusIn) {
            if (!linesAllowed()) {
                refuseLines();
                return false;
            }
            setLineControlsEnabled(true);
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods = plainModifiers(key);
            if (mods == Qt::NoModifier)
                SetLastLineKey(lineKeyCode(key->key()));
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                m_forward = key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
            const bool editing = m_grid->indexWidget(m_grid->currentIndex()) != nullptr;
            if (mods == Qt::NoModifier && !editing) {
                if (m_decl.swallowedKeys.contains(key->key()))
                    return true;
                for (const TDocLineButton& b : m_decl.lineButtons)
                    if (b.key != 0 && b.key == key->key()) {
                        runLineButton(b.caption, true);
                        return true;
                    }
                if (m_decl.copyKey != 0 && key->key() == m_decl.copyKey) {
                    if (!m_decl.copyKeyOutsideGrid &&
                        (!m_decl.copyKeyEnabled || m_decl.copyKeyEnabled(*this)))
                        showCopyMenu();
                    return true;
                }
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    advanceOnEnter();
                    return true;
                }
                // Down on the last line starts a new one, as in any list of lines.
                if (key->key() == Qt::Key_Down &&
                    (m_lines.isEmpty() ||
                     m_grid->currentIndex().row() + 1 >= m_grid->gridModel().rowCount())) {
                    appendLine();
                    return true;
                }
            }
            if (mods == Qt::ControlModifier && key->key() == Qt::Key_PageUp) {
                focusField(m_decl.firstField);
                return true;
            }
            if (mods == Qt::ControlModifier && key->key() == Qt::Key_PageDown &&
                m_decl.lineTextKey) {
                openLineText(false);
                return true;
            }
            if (mods == Qt::AltModifier && key->key() == Qt::Key_W)
                return runColumnAction(m_grid->selectedField());
        }
    } else if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex at = m_grid->indexAt(point);
            // Below the last line (or in an empty grid) a double-click starts
            // a new line at the end: the mouse's way to add one.
            if (!at.isValid() && belowLastLine(point)) {
                if (!linesAllowed()) {
                    refuseLines();
                    return true;
                }
                m_grid->setFocus();
                appendLine();
                return true;
            }
            if (at.isValid()) {
                const QString field = m_grid->gridModel().fieldAt(at.column());
                if (columnAction(field)) {
                    m_grid->setCurrentIndex(at);
                    return runColumnAction(field);
                }
            }
        }
    } else if (watched == m_lineText->viewport()) {
        // The line text is edited in the rich-text editor only.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            openLineText(false);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            return true;
    } else if (auto* w = qobject_cast<QWidget*>(watched); w && m_headEditors.contains(w)) {
        if (event->type() == QEvent::FocusIn) {
            setLineControlsEnabled(false);
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (plainModifiers(key) == Qt::ControlModifier && key->key() == Qt::Key_PageDown) {
                focusGrid();
                return true;
            }
            if (plainModifiers(key) == Qt::NoModifier && m_decl.copyKeyOutsideGrid &&
                m_decl.copyKey != 0 && key->key() == m_decl.copyKey) {
                if (!m_decl.copyKeyEnabled || m_decl.copyKeyEnabled(*this))
                    showCopyMenu();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// Puts the hook back that was there before, on every way out.
class FocusHookScope {
public:
    FocusHookScope(std::function<void(const QString&)> DocumentFormHooks::*hook,
                   std::function<void(const QString&)> value)
        : m_hook(hook) {
        if (!m_hook)
            return;
        m_previous = DocumentFormHooksRegistry().*m_hook;
        DocumentFormHooksRegistry().*m_hook = std::move(value);
    }
    ~FocusHookScope() { restore(); }
    void restore() {
        if (m_hook)
            DocumentFormHooksRegistry().*m_hook = std::move(m_previous);
        m_hook = nullptr;
    }
    FocusHookScope(const FocusHookScope&) = delete;
    FocusHookScope& operator=(const FocusHookScope&) = delete;

private:
    std::function<void(const QString&)> DocumentFormHooks::*m_hook;
    std::function<void(const QString&)> m_previous;
};

// Directly below the main window, 32 pixels narrower (or as wide as it was
// designed), no taller than the screen leaves below it. Where that leaves
// less than the window needs (a maximized main window), it stands over the
// main window instead, as tall as designed or as the screen is.
void placeEditor(QWidget& form, const QSize& design, bool designWidth) {
    form.resize(design);
    const QWidget* main = MainForm();
    if (!main)
        return;
    if (designWidth)
        MoveFrameTo(form, main->frameGeometry().bottomLeft() + QPoint(0, 1));
    else
        PlaceBelowMainForm(&form, 0, 0, -32);
    const QScreen* screen = main->screen();
    if (!screen)
        return;
    const QRect screenRoom = screen->availableGeometry();
    // A window not shown yet has no frame: it gets one as the main window's.
    int frame = form.frameGeometry().height() - form.height();
    if (frame == 0)
        frame = main->frameGeometry().height() - main->height();
    const int room = screenRoom.bottom() - form.y() - frame;
    if (room >= form.minimumHeight()) {
        form.resize(form.width(), std::min(room, design.height()));
        return;
    }
    // The layout's own minimum, as it stands once the window is shown.
    if (form.layout())
        form.layout()->activate();
    const int needed = std::max(form.minimumHeight(), form.minimumSizeHint().height());
    const int height = std::max(needed, std::min(screenRoom.height() - frame, design.height()));
    form.resize(form.width(), height);
    MoveFrameTo(form, QPoint(form.frameGeometry().left(),
                             std::max(screenRoom.top(), screenRoom.bottom() + 1 - frame - height)));
}

} // namespace

int OpenDocumentEditorOn(const TDocEditDecl& decl, table::Table& head, table::Table& lines,
                         const QVariant& key) {
    TimerWorkPause pause;
    std::optional<TablesOpenedHere> opened;
    if (decl.openTables)
        decl.openTables();
    else
        opened.emplace(QList<table::Table*>{&lines, &head});
    struct Closer {
        const TDocEditDecl& decl;
        ~Closer() {
            if (decl.closeTables)
                try {
                    decl.closeTables();
                } catch (...) {
                }
        }
    } closer{decl};

    const QString oldIndex = lines.indexName();
    if (!decl.lineIndex.isEmpty())
        lines.setIndexName(decl.lineIndex);
    const bool isNew = isNewKey(key);
    auto form = std::make_unique<TF_DocEdit>(decl, head, lines, isNew, MainForm());
    FocusHookScope hook(decl.focusHook,
                        [f = form.get()](const QString& name) { f->selectColumn(name); });

    std::exception_ptr error;
    int headId = 0;
    try {
        if (isNew) {
            if (!decl.createHead)
                throw DbError(
                    u"Das Formular %1 kann keinen neuen Beleg anlegen."_s.arg(decl.formClass));
            decl.createHead(*form);
        } else if (!head.locate({decl.keyField}, {key})) {
            throw DbError(DbEntryNotFoundText);
        }
        headId = FieldInt(head, u"R_ID"_s);
        if (!isNew) {
            if (!lines.isEmpty())
                lines.first();
            if (decl.openExisting)
                decl.openExisting(*form);
        }
        form->setCaption(isNew ? decl.newCaption : decl.editCaption);
        placeEditor(*form, decl.designSize, decl.designWidth);
        if (!decl.placementFile.isEmpty()) {
            new FormStorage(form.get(), decl.placementFile, decl.placementSection);
            widgets::KeepOnScreen(*form);
        }
        form->showTablesAgain();
        if (isNew) {
            form->focusField(decl.firstField);
        } else {
            form->focusGrid();
            form->selectColumn(decl.quantityField);
        }
        form->exec();
        form->dropUntouchedNewLine();
    } catch (...) {
        error = std::current_exception();
    }

    int result = headId;
    try {
        // A document deleted elsewhere has been told and dropped: nothing is
        // left to finish, and no second message comes.
        if (form->documentVanished()) {
            result = 0;
        } else if (headId != 0) {
            if (FieldInt(head, u"R_ID"_s) != headId) {
                if (head.isEditing())
                    head.post();
                head.locate({u"R_ID"_s}, {headId});
            }
            const bool deleted =
                decl.finish ? decl.finish(*form) : FinishDocumentEditing(head, lines, isNew);
            if (deleted)
                result = 0;
        }
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    hook.restore();
    form.reset();
    try {
        if (lines.isOpen() && lines.indexName() != oldIndex)
            lines.setIndexName(oldIndex);
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (error)
        std::rethrow_exception(error);
    return result;
}

int OpenDocumentEditor(const TDocEditDecl& decl, const QVariant& key) {
    TDataModule1& dm = DataModule1();
    return OpenDocumentEditorOn(decl, dm.table(decl.headTable), dm.table(decl.lineTable), key);
}
