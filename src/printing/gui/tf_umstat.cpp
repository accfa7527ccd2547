/*
 * Builds the turnover statistics dialog for one of four kinds, and the functions that open it. The
 * constructor opens the window's work table and the list table on it. Except for the whole-firm
 * kind, it also opens a master table of objects, customers or suppliers, then lays out the grids
 * and the bottom row. Moving in the master grid changes m_key, and showKey then filters the list
 * to that key and recomputes the sum. Changing the date range or the ticked record kinds calls
 * collect, which refills the work table before showing the key again; the supplier window collects
 * on window activation instead of in the constructor.
 */
#include "printing/gui/tf_umstat.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/datagui/moduleopener.h"
#include "core/gui/mainform.h"
#include "core/gui/rightsgate.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "core/values/datetext.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/dialogs/pickerfilters.h"
#include "platform/table/field.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/rowreader.h"
#include "printing/gui/printbutton.h"
#include "printing/lists/umsstatprint.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The form type handed to the print-button protocol in PrintClick.
constexpr int kFormType = 47000;
// Name of the calculated field that shows the record kind as text; the list column and the calc
// handler in openList both use it.
const QString kArt = u"R_Art"_s;

struct WindowText {
    const char* objectName;
    QString title;
};

// Gesamt, and any value outside the enum, fall through the switch to the whole-firm names.
WindowText textOf(UmStatKind kind) {
    switch (kind) {
    case UmStatKind::Objekte:
        return {"TF_UmStatObj", u"Umsatzstatistik Objekte"_s};
    case UmStatKind::Kunden:
        return {"TF_UmStatKund", u"Umsatzstatistik Kunden"_s};
    case UmStatKind::Lieferanten:
        return {"TF_UmStatLief", u"Umsatzstatistik Lieferanten"_s};
    case UmStatKind::Gesamt:
        break;
    }
    return {"TF_UmStatGesamt", u"Umsatzstatistik gesamt"_s};
}

// Objekte and Lieferanten get the five shared columns. Kunden puts the object number in front of
// them, and Gesamt inserts object and customer number and name between date and booking text.
QList<widgets::GridColumn> listColumns(UmStatKind kind) {
    const widgets::GridColumn nummer{u"R_Nr"_s, u"Nummer"_s, 12};
    const widgets::GridColumn art{kArt, u"Art"_s, 4};
    const widgets::GridColumn datum{u"R_DatumDruck"_s, u"Datum"_s, 10};
    const widgets::GridColumn text{u"R_Buchtext"_s, u"Buchungstext"_s, 24};
    const widgets::GridColumn betrag{u"R_Brutto"_s, u"Betrag"_s, 12};
    switch (kind) {
    case UmStatKind::Kunden:
        return {{u"R_ObjektNr"_s, u"Obj-Nr."_s, 7}, nummer, art, datum, text, betrag};
    case UmStatKind::Gesamt:
        return {nummer,
                art,
                datum,
                {u"R_ObjektNr"_s, u"Obj-Nr"_s, 7},
                {u"R_OMatch"_s, u"Objektbezeichnung"_s, 20},
                {u"R_KundenNr"_s, u"Kd-Nr."_s, 7},
                {u"R_KMatch"_s, u"Kundenbezeichnung"_s, 20},
                text,
                betrag};
    case UmStatKind::Objekte:
    case UmStatKind::Lieferanten:
        break;
    }
    return {nummer, art, datum, text, betrag};
}

// Paints each list row in the colour of its record kind.
class KindColorDelegate : public QStyledItemDelegate {
public:
    KindColorDelegate(const TF_UmStat& form, widgets::DataSource& source, QObject* parent)
        : QStyledItemDelegate(parent), m_form(form), m_source(source) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Rows past the data source's current row count keep the default colours.
        if (index.row() >= m_source.rows().rowCount())
            return;
        const QVariant kind = m_source.rows().value(index.row(), u"R_Satzart"_s);
        const QColor color = m_form.kindColor(kind.toInt());
        if (color.isValid()) {
            // Setting both roles keeps the kind's colour on selected rows too.
            option->palette.setColor(QPalette::Text, color);
            option->palette.setColor(QPalette::HighlightedText, color);
        }
    }

private:
    const TF_UmStat& m_form;
    widgets::DataSource& m_source;
};

// The width that shows every column of a grid without scrolling sideways.
int fullWidth(const widgets::DataGrid& grid) {
    // The vertical header counts only while visible. The vertical scroll bar's width is always
    // added, so a scroll bar that appears later does not cover the last column.
    const int header = grid.verticalHeader()->isVisible() ? grid.verticalHeader()->width() : 0;
    return grid.horizontalHeader()->length() + header + 2 * grid.frameWidth() +
           grid.verticalScrollBar()->sizeHint().width();
}

QLineEdit* readOnlyEdit(QWidget* parent, const QString& name, int chars) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    widgets::ShowAsReadOnly(*edit);
    edit->setFocusPolicy(Qt::ClickFocus);
    // The width fits the given number of zero digits plus 14 pixels, e.g. ten digits for a date.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(chars, u'0')) + 14);
    return edit;
}

} // namespace

TF_UmStat::TF_UmStat(UmStatKind kind, const QDate& today, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_range(UmStatMonthRange(today)),
      m_kinds(UmStatBoxKinds(kind)) {
    const WindowText text = textOf(kind);
    setObjectName(QString::fromLatin1(text.objectName));
    setWindowTitle(text.title);
    // The default calendar; setDatePicker can replace it.
    m_pickDate = [this](TDateTime& date) { return PickDateBeside(date, *this, 122, 128); };
    m_choosers = WindowPrintFormChoosers(this);

    // The work table must exist before openList, which opens the list table on its database and
    // name.
    m_work = std::make_unique<UmsatzWorkTable>();
    openList();
    openMaster();

    auto* layout = new QVBoxLayout(this);
    buildGrids();
    auto* grids = new QSplitter(Qt::Horizontal, this);
    if (m_masterGrid)
        grids->addWidget(m_masterGrid);
    grids->addWidget(m_listGrid);
    // The last widget, the list grid, takes all extra width when the splitter grows.
    grids->setStretchFactor(grids->count() - 1, 1);
    if (m_masterGrid)
        grids->setSizes({fullWidth(*m_masterGrid), fullWidth(*m_listGrid)});
    layout->addWidget(grids, 1);
    layout->addWidget(buildBottom());
    showRange();
    // The first key comes from the master's first row; it is empty for Gesamt or an empty master.
    m_key = currentKey();
    showKey();

    // The boxes start ticked without collecting per box; one collection follows.
    m_ready = true;
    if (m_kind != UmStatKind::Lieferanten)
        collect();
    // Example: master 300 + handle 6 + list 500 gives 806, and with a left margin of 11 the width
    // is 828, raised to the 860 minimum; the height is always 560.
    const int gridsWidth = (m_masterGrid ? fullWidth(*m_masterGrid) + grids->handleWidth() : 0) +
                           fullWidth(*m_listGrid);
    resize(std::max(gridsWidth + layout->contentsMargins().left() * 2, 860), 560);
}

TF_UmStat::~TF_UmStat() {
    // Grids and data sources go before their cursors, the cursors before the table.
    delete m_listGrid;
    delete m_masterGrid;
    delete m_listSource;
    delete m_masterSource;
}

void TF_UmStat::openList() {
    m_list = std::make_unique<table::Table>(table::aliases::database(m_work->databaseName()),
                                            m_work->name());
    // The calculated field holds up to two characters and is filled by the handler for each record
    // read.
    m_list->addCalculatedField(kArt, table::FieldType::String, 2);
    m_list->onCalcFields += [](table::Table& t) {
        // A missing or non-integer record kind is passed on as -1.
        t.field(kArt).setValue(UmStatSatzartName(t.field(u"R_Satzart"_s).asIntegerOr(-1)));
    };
    m_list->setReadOnly(true);
    m_list->setIndexName(UmStatIndexName(m_kind));
}

void TF_UmStat::openMaster() {
    switch (m_kind) {
    case UmStatKind::Objekte:
        // Only active objects are listed.
        m_master = OpenTempTable(u"LumoDB"_s, u"Objekte.DB"_s, u"O_INr"_s);
        m_master->setFilter(u"O_Aktiv="_s + QuotedFilterText(u"true"_s));
        m_master->setFiltered(true);
        break;
    case UmStatKind::Kunden:
        m_master = OpenTempTable(u"LumoDB"_s, u"Kunden.DB"_s, u"K_INr"_s);
        break;
    case UmStatKind::Lieferanten:
        m_master = OpenTempTable(u"LumoDB"_s, u"Liefrnt.DB"_s, u"K_INr"_s);
        break;
    case UmStatKind::Gesamt:
        // Gesamt has no master. m_master stays null, which buildGrids, currentKey, nameText and
        // PrintClick test for.
        return;
    }
    m_master->setReadOnly(true);
    // Positions on the first row, which currentKey reads as the initial key.
    m_master->first();
}

void TF_UmStat::buildGrids() {
    if (m_master) {
        m_masterSource = new widgets::DataSource(*m_master, this);
        m_masterGrid = new widgets::DataGrid(*m_masterSource, this);
        m_masterGrid->setObjectName(u"GridMaster"_s);
        const bool objects = m_kind == UmStatKind::Objekte;
        // Customers and suppliers share the K_ field names; only objects use O_ fields.
        m_masterGrid->setColumns(
            {{objects ? u"O_Nr"_s : u"K_Nr"_s, objects ? u"Objekt-Nr."_s : u"Kunden-Nr."_s, 9},
             {objects ? u"O_Match"_s : u"K_Match"_s,
              objects ? u"Objektbezeichnung"_s : u"Kundenbezeichnung"_s, 26}});
        m_masterGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_masterGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Both a record move and a view change reach MasterMoved, which ignores signals that leave
        // the key as it was.
        connect(m_masterSource, &widgets::DataSource::recordChanged, this, &TF_UmStat::MasterMoved);
        connect(m_masterSource, &widgets::DataSource::viewChanged, this, &TF_UmStat::MasterMoved);
    }
    m_listSource = new widgets::DataSource(*m_list, this);
    m_listGrid = new widgets::DataGrid(*m_listSource, this);
    m_listGrid->setObjectName(u"GridList"_s);
    m_listGrid->setColumns(listColumns(m_kind));
    m_listGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid owns the delegate, which reads the record kind through the list data source.
    m_listGrid->setItemDelegate(new KindColorDelegate(*this, *m_listSource, m_listGrid));
}

QWidget* TF_UmStat::buildBottom() {
    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);

    auto* fields = new QGridLayout;
    m_von = readOnlyEdit(bottom, u"EditVon"_s, 10);
    m_bis = readOnlyEdit(bottom, u"EditBis"_s, 10);
    m_summe = readOnlyEdit(bottom, u"EditSumme"_s, 16);
    m_summe->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The width is set again because the fixed font changes the digit advance that readOnlyEdit
    // measured.
    m_summe->setFixedWidth(m_summe->fontMetrics().horizontalAdvance(QString(16, u'0')) + 14);
    for (QLineEdit* date : {m_von, m_bis}) {
        // The filter turns a double click on either date into pickBound (see eventFilter).
        date->installEventFilter(this);
        widgets::ShowAsReadOnly(*date, u"Doppelklick öffnet den Kalender"_s);
    }
    m_summe->setToolTip(u"Die Summe der angezeigten Umsätze"_s);
    fields->addWidget(new QLabel(u"Von"_s, bottom), 0, 0);
    fields->addWidget(m_von, 0, 1);
    fields->addWidget(new QLabel(u"Bis"_s, bottom), 1, 0);
    fields->addWidget(m_bis, 1, 1);
    fields->addWidget(new QLabel(u"Summe"_s, bottom), 0, 2);
    fields->addWidget(m_summe, 0, 3);
    fields->setColumnMinimumWidth(2, 50);
    row->addLayout(fields);

    // Which boxes exist depends on the kind. With none offered, no group is shown and all three
    // box pointers stay null.
    const QSet<int> offered = UmStatBoxKinds(m_kind);
    if (!offered.isEmpty()) {
        auto* group = new QGroupBox(u"Satzarten einbeziehen"_s, bottom);
        auto* boxes = new QVBoxLayout(group);
        const auto box = [&](int kind, const QString& caption, const QString& name) {
            if (!offered.contains(kind))
                return static_cast<QCheckBox*>(nullptr);
            auto* b = new QCheckBox(caption, group);
            b->setObjectName(name);
            // The box is ticked before the toggle is connected, so building it never calls
            // BoxClick.
            b->setChecked(true);
            boxes->addWidget(b);
            connect(b, &QCheckBox::toggled, this, &TF_UmStat::BoxClick);
            return b;
        };
        m_boxAR = box(kSatzartAR, u"Ausgangsrechnungen"_s, u"CBAusgang"_s);
        m_boxGS = box(kSatzartGS, u"Gutschriften"_s, u"CBGutschrift"_s);
        m_boxER = box(kSatzartER, u"Eingangsrechnungen"_s, u"CBEingang"_s);
        row->addSpacing(16);
        row->addWidget(group);
    }
    row->addStretch(1);

    auto* buttons = new QGridLayout;
    const auto button = [&](const QString& caption, const QString& name, int r, int c) {
        auto* b = new QPushButton(caption, bottom);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b, r, c);
        return b;
    };
    m_btnPrint = button(u"Druck"_s, u"btnDruck"_s, 0, 0);
    m_btnPreview = button(u"Vorsc&hau"_s, u"btnVorschau"_s, 0, 1);
    m_btnClose = button(u"S&chließen"_s, u"btnClose"_s, 1, 0);
    m_btnInfo = button(u"&?Info?"_s, u"btnInfo"_s, 1, 1);
    MarkPreviewButton(m_btnPreview);
    // The statistics have no function of their own: the print right of the
    // function whose documents they sum.
    const int function = m_kind == UmStatKind::Kunden        ? 3
                         : m_kind == UmStatKind::Objekte     ? 10
                         : m_kind == UmStatKind::Lieferanten ? 9
                                                             : 24;
    // The print button runs PrintClick through the rights gate, under the print right of the
    // function chosen above.
    RightsGate::of(*this).button(m_btnPrint, PrintRightOf(function),
                                 [this] { PrintClick(m_btnPrint); });
    connect(m_btnPreview, &QPushButton::clicked, this, [this] { PrintClick(m_btnPreview); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnInfo, &QPushButton::clicked, this, &TF_UmStat::InfoClick);
    row->addLayout(buttons);
    return bottom;
}

QColor TF_UmStat::kindColor(int satzart) const {
    // Credit notes show red in every kind but suppliers, and incoming invoices green only in the
    // whole-firm list. Anything else returns an invalid colour, which the delegate leaves alone.
    if (satzart == kSatzartGS && m_kind != UmStatKind::Lieferanten)
        return QColor(255, 0, 0);
    if (satzart == kSatzartER && m_kind == UmStatKind::Gesamt)
        return QColor(0, 255, 0);
    return {};
}

void TF_UmStat::showKey() {
    // The rows of the selected key; without a master row the list is closed
    // and shows nothing. A filter, unlike a range, carries over to the grid's reader.
    const QString keyField = UmStatKeyField(m_kind);
    // A kind with a key field but no current key, e.g. an empty customer master, ends here. A kind
    // without a key field gets no filter and shows every row.
    if (!keyField.isEmpty() && !m_key) {
        m_list->close();
    } else {
        if (!keyField.isEmpty()) {
            // Example: key field F and key 1002 give the filter "F=1002".
            m_list->setFilter(u"%1=%2"_s.arg(keyField).arg(*m_key));
            m_list->setFiltered(true);
        }
        if (m_list->isOpen())
            m_list->refresh();
        else
            m_list->open();
        m_list->first();
    }
    // Tells the grid to reread the list, whether it was filtered, refreshed or closed.
    m_listSource->notifyViewChanged();
    m_summe->setText(UmsatzSummeText(UmsatzSumme(*m_work, m_kind, m_key)));
    // Print and preview stay disabled while the list is closed.
    m_btnPrint->setEnabled(m_list->isOpen());
    m_btnPreview->setEnabled(m_list->isOpen());
}

std::optional<int> TF_UmStat::currentKey() const {
    if (!m_master || !m_master->isOpen() || m_master->isEmpty())
        return std::nullopt;
    // A null or non-integer number becomes key 0.
    return m_master->field(m_kind == UmStatKind::Objekte ? u"O_Nr"_s : u"K_Nr"_s).asIntegerOr(0);
}

void TF_UmStat::MasterMoved() {
    const std::optional<int> key = currentKey();
    // The same key, including no key on both sides, skips the refilter.
    if (key == m_key)
        return;
    m_key = key;
    showKey();
}

void TF_UmStat::showRange() {
    m_von->setText(DateToStrDMY(m_range.from));
    m_bis->setText(DateToStrDMY(m_range.to));
}

void TF_UmStat::collect() {
    // Checked again here because the constructor and BoxClick reach collect without pickBound's
    // check.
    if (m_range.isEmpty()) {
        ShowError(u"Datumsbereich ist leer!"_s);
        return;
    }
    // The key is reread so that the filter and the sum follow the master's current row.
    m_key = currentKey();
    CollectUmsatz(*m_work, {m_kind, m_range, m_kinds});
    showKey();
    // Set only after a successful collection, so the supplier window collects again on its next
    // activation.
    m_collectOnActivate = true;
}

void TF_UmStat::pickBound(bool from) {
    TDateTime date = from ? m_range.from : m_range.to;
    // Nothing changes when no picker is set or the picker is cancelled.
    if (!m_pickDate || !m_pickDate(date))
        return;
    // Works on a copy, so m_range stays as it was until the new range is known not to be empty.
    UmStatRange range = m_range;
    (from ? range.from : range.to) = date;
    // An empty range changes nothing: the bound, the list and the sum stay.
    if (range.isEmpty()) {
        ShowError(u"Datumsbereich ist leer!"_s);
        return;
    }
    m_range = range;
    showRange();
    collect();
}

void TF_UmStat::VonDblClick() {
    pickBound(true);
}

void TF_UmStat::BisDblClick() {
    pickBound(false);
}

void TF_UmStat::BoxClick() {
    // Rebuilt from scratch, so an unchecked or absent box leaves its kind out; unticking all boxes
    // gives an empty set.
    QSet<int> kinds;
    if (m_boxAR && m_boxAR->isChecked())
        kinds.insert(kSatzartAR);
    if (m_boxGS && m_boxGS->isChecked())
        kinds.insert(kSatzartGS);
    if (m_boxER && m_boxER->isChecked())
        kinds.insert(kSatzartER);
    m_kinds = kinds;
    // m_ready is still false while the constructor builds the boxes.
    if (m_ready)
        collect();
}

void TF_UmStat::FormActivate() {
    // Only the supplier window collects on activation, and only once the constructor has finished.
    if (m_kind != UmStatKind::Lieferanten || !m_ready || !m_collectOnActivate)
        return;
    // The error box of a failed collection activates the window again when it
    // closes: after one failure only the user's own changes collect again.
    m_collectOnActivate = false;
    collect();
}

QString TF_UmStat::nameText() const {
    // Gesamt shows this fixed text; a closed or empty master gives an empty name.
    if (!m_master)
        return u"Alle Kunden/Objekte"_s;
    if (!m_master->isOpen() || m_master->isEmpty())
        return {};
    return m_master->field(m_kind == UmStatKind::Objekte ? u"O_Match"_s : u"K_Match"_s)
        .asStringOr(QString());
}

void TF_UmStat::PrintClick(QPushButton* button) {
    // The key goes to the print as text; it is empty for Gesamt or when no master row is selected.
    const QString keyText = m_master && m_key ? QString::number(*m_key) : QString();
    PrintButtonClicked(button, {PrintVariant::A, kFormType}, m_choosers,
                       [&](bool preview, const QString& layout) {
                           PrintUmsStat(m_work->name(), UmStatIndexName(m_kind), keyText,
                                        nameText(), m_von->text(), m_bis->text(), layout,
                                        m_kind == UmStatKind::Lieferanten, preview, this);
                       });
}

void TF_UmStat::InfoClick() {
    ShowHandbuchPage(u"statistiken.html"_s);
}

bool TF_UmStat::event(QEvent* event) {
    // The base class handles the event first, so FormActivate runs once the window is already
    // active.
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

bool TF_UmStat::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_von || watched == m_bis)) {
        pickBound(watched == m_von);
        // Consumes the double click so the line edit does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

void showForm(UmStatKind kind) {
    ModuleForm module;
    module.build = [kind]() -> std::unique_ptr<QDialog> {
        // Each open builds a fresh form dated today. It is placed just below the main window when
        // there is one.
        auto form = std::make_unique<TF_UmStat>(kind, QDate::currentDate(), F_LumoMain);
        if (F_LumoMain)
            form->move(F_LumoMain->x(), F_LumoMain->y() + F_LumoMain->height());
        return form;
    };
    OpenModuleOn(DataModule1(), {}, module);
}

} // namespace

void ShowUmStatObjForm() {
    showForm(UmStatKind::Objekte);
}

void ShowUmStatKundForm() {
    showForm(UmStatKind::Kunden);
}

void ShowUmStatLiefForm() {
    showForm(UmStatKind::Lieferanten);
}

void ShowUmStatGesamtForm() {
    showForm(UmStatKind::Gesamt);
}
