/*
 * Shows monthly, yearly or total cost sums in two linked read-only grids. One of two declarations
 * decides whether objects or cost types head the list; the other side fills the detail grid. The
 * constructor opens the head table filtered by the current month and the detail table slaved to it
 * on year, month and key, then builds the grids and buttons. Mode buttons and the month/year box
 * both end in periodChosen, which rebuilds the period and has applyPeriod refilter the heads. On
 * the cost-type view, one button distributes the selected cost type from the main store onto the
 * objects and then reloads both tables.
 */
#include "operations/gui/tf_kostsum.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/datagui/moduleopener.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "core/settings/formplacement.h"
#include "core/values/datetext.h"
#include "masterdata/gui/hosts/detailgridpage.h"
#include "operations/gui/monthyearbox.h"
#include "operations/gui/tf_choosekey.h"
#include "operations/gui/zeiterfparts.h"
#include "operations/overheaddistribution.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/userprompts.h"
#include "printing/gui/printbutton.h"
#include "printing/operations/kostsumprints.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using widgets::guarded;

namespace {

// "Kostenauswertung": the views' function.
constexpr int kCostEvaluationRight = 38;
// "Kostenverteilung": distributing the main store's overheads books cost
// entries on every object.
constexpr FunctionRight kDistributionRight = EditRightOf(39);

// The five money columns, appended after the two key columns of every grid in both declarations.
const QList<widgets::GridColumn> kMoneyColumns{{u"K_Zugang"_s, u"Zugang"_s, 11},
                                               {u"K_Bestand"_s, u"Bestand"_s, 11},
                                               {u"Diff"_s, u"Kosten Periode"_s, 12},
                                               {u"K_Erloes"_s, u"Erlöse"_s, 11},
                                               {u"Saldo"_s, u"Saldo"_s, 11}};
// Key and name columns come in pairs; each declaration puts one pair in the head grid and the
// other pair in the detail grid, so the two views mirror each other.
const widgets::GridColumn kObjektNr{u"K_ObjektNr"_s, u"Obj-Nr."_s, 7};
const widgets::GridColumn kObjektName{u"ObjektName"_s, u"Objekt-Bezeichnung"_s, 26};
const widgets::GridColumn kKostartNr{u"K_Kostart"_s, u"Kost-Nr."_s, 7};
const widgets::GridColumn kKostartName{u"KostartName"_s, u"Kostenart"_s, 26};

// Overhead cost types in green, as their "Kostenart" cells.
class KostartColorDelegate : public QStyledItemDelegate {
public:
    // Holds a reference to the form, so the delegate must not outlive it; the constructor makes
    // the head grid its parent.
    KostartColorDelegate(const TF_Kostsum& form, QObject* parent)
        : QStyledItemDelegate(parent), m_form(form) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // An invalid colour from kostartColor leaves the default background, so only overhead rows
        // are painted.
        if (const QColor color = m_form.kostartColor(index.row()); color.isValid())
            option->backgroundBrush = color;
    }

private:
    const TF_Kostsum& m_form;
};

} // namespace

// Objects head the grid, and the cost types booked on the selected object form the detail, linked
// on year, month and object number; this declaration does not set distribution.
KostsumViewDecl KostsumODeclaration() {
    KostsumViewDecl d;
    d.side = KostsumSide::Objekte;
    d.objectName = u"TF_KostsumO"_s;
    d.caption = u"Objektkosten"_s;
    d.headIndex = u"I_JMO"_s;
    d.detailIndex = u"I_JMOK"_s;
    d.link = {u"K_Jahr"_s, u"K_Monat"_s, u"K_ObjektNr"_s};
    d.keyField = u"K_ObjektNr"_s;
    d.headColumns = QList<widgets::GridColumn>{kObjektNr, kObjektName} + kMoneyColumns;
    d.detailColumns = QList<widgets::GridColumn>{kKostartNr, kKostartName} + kMoneyColumns;
    d.formType = 59000;
    d.print = &PrintKostSumObjekt;
    return d;
}

// The mirror of the object view: cost types head the grid and the objects booked on the selected
// cost type form the detail. Only this declaration sets distribution, which reads K_Kostart from
// the current head row.
KostsumViewDecl KostsumKDeclaration() {
    KostsumViewDecl d;
    d.side = KostsumSide::Kostenarten;
    d.objectName = u"TF_KostsumK"_s;
    d.caption = u"Kostenarten-Übersicht"_s;
    d.headIndex = u"I_JMK"_s;
    d.detailIndex = u"I_JMKO"_s;
    d.link = {u"K_Jahr"_s, u"K_Monat"_s, u"K_Kostart"_s};
    d.keyField = u"K_Kostart"_s;
    d.headColumns = QList<widgets::GridColumn>{kKostartNr, kKostartName} + kMoneyColumns;
    d.detailColumns = QList<widgets::GridColumn>{kObjektNr, kObjektName} + kMoneyColumns;
    d.formType = 58000;
    d.print = &PrintKostSumKostart;
    d.distribution = true;
    return d;
}

// The period starts as today's month, matching the Monat button checked in buildTop and the month
// put into the box. The heads get their index and filter before open, and the details are opened
// only after setMaster, so their rows follow the current head on the three link fields.
TF_Kostsum::TF_Kostsum(KostsumViewDecl decl, const QDate& today, QWidget* parent)
    : QDialog(parent), m_decl(std::move(decl)),
      m_period(KostsumPeriod::monthOf(today.year(), today.month())) {
    setObjectName(m_decl.objectName);
    setWindowTitle(m_decl.caption);
    m_choosers = std::make_unique<PrintFormChoosers>(WindowPrintFormChoosers(this));
    m_chooseKey = [this] { return ChooseDistributionKey(this); };
    const std::shared_ptr<table::Database> lumo = table::aliases::database(u"LumoDB"_s);

    m_heads = std::make_unique<table::Table>(lumo, u"KostSumH.db"_s);
    m_details = std::make_unique<table::Table>(lumo, u"KostSumD.db"_s);
    for (table::Table* t : {m_heads.get(), m_details.get()}) {
        t->setReadOnly(true);
        AddKostsumFields(*t);
    }
    m_heads->setIndexName(m_decl.headIndex);
    m_heads->setFilter(m_period.headFilter(m_decl.side));
    m_heads->setFiltered(true);
    m_heads->open();
    m_details->setIndexName(m_decl.detailIndex);
    m_details->setMaster(m_heads.get(), m_decl.link, m_decl.link);
    m_details->open();
    {
        // Cost types whose A_Personal flag is set count as overheads, and a missing or null flag
        // counts as false. The set is read once here and feeds both the green colouring and the
        // question in sbtnUmlageClick.
        auto types = OpenTempTable(u"LumoDB"_s, u"Kostart.DB"_s);
        for (types->first(); !types->eof(); types->next())
            if (types->field(u"A_Personal"_s).asBooleanOr(false))
                m_overheadTypes.insert(FieldInt(*types, u"A_Nr"_s));
    }

    m_headSource = std::make_unique<widgets::DataSource>(*m_heads);
    m_detailSource = std::make_unique<widgets::DataSource>(*m_details);
    for (widgets::DataSource* s : {m_headSource.get(), m_detailSource.get()})
        s->setRightsCheck([](widgets::EditAction) { return false; });
    // Keeps the detail source's rows in step with the head table's current row through the same
    // link fields.
    FollowMasterRows(*m_detailSource, *m_heads, m_decl.link, m_decl.link);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildTop());
    auto* middle = new QHBoxLayout;
    auto* grids = new QSplitter(Qt::Vertical, this);
    m_headGrid = new widgets::DataGrid(*m_headSource, grids);
    m_headGrid->setObjectName(u"GridKostSumH"_s);
    m_headGrid->setColumns(m_decl.headColumns);
    m_detailGrid = new widgets::DataGrid(*m_detailSource, grids);
    m_detailGrid->setObjectName(u"GridKostSumD"_s);
    m_detailGrid->setColumns(m_decl.detailColumns);
    for (widgets::DataGrid* grid : {m_headGrid, m_detailGrid}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->gridModel().setMessageParent(this);
    }
    // Only the cost-type view colours its name column; on the object side kostartColor returns no
    // colour anyway.
    if (m_decl.side == KostsumSide::Kostenarten)
        m_headGrid->setItemDelegateForColumn(m_headGrid->gridModel().columnOf(u"KostartName"_s),
                                             new KostartColorDelegate(*this, m_headGrid));
    grids->addWidget(m_headGrid);
    grids->addWidget(m_detailGrid);
    middle->addWidget(grids, 1);
    middle->addWidget(buildButtons());
    layout->addLayout(middle, 1);

    // Placement is stored under the object name minus its first three characters, e.g.
    // "TF_KostsumO" becomes "KostsumO", so the two views keep separate placements.
    new FormStorage(this, kPlacementFile03, m_decl.objectName.mid(3));
    resize(900, 560);
    widgets::KeepOnScreen(*this);
}

// Teardown follows the dependencies in reverse: the grids read from the data sources, which read
// from the tables, so the grids go first and the tables last.
TF_Kostsum::~TF_Kostsum() {
    delete m_headGrid;
    delete m_detailGrid;
    m_headGrid = m_detailGrid = nullptr;
    m_detailSource.reset();
    m_headSource.reset();
    m_details.reset();
    m_heads.reset();
}

QWidget* TF_Kostsum::buildTop() {
    auto* top = new QWidget(this);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    // The group keeps the checkable mode buttons exclusive, so once Monat starts checked,
    // periodChosen can infer the mode from whichever button is checked.
    auto* modes = new QButtonGroup(top);
    const struct {
        const char16_t* name;
        const char16_t* caption;
        KostsumMode mode;
    } buttons[] = {{u"btnMonat", u"&Monat", KostsumMode::Monat},
                   {u"btnJahr", u"&Jahr", KostsumMode::Jahr},
                   {u"btnGesamt", u"&Gesamt", KostsumMode::Gesamt}};
    for (const auto& b : buttons) {
        QPushButton* button =
            MakeFormButton(top, QString::fromUtf16(b.name), QString::fromUtf16(b.caption));
        button->setCheckable(true);
        button->setChecked(b.mode == KostsumMode::Monat);
        modes->addButton(button);
        // Copied so that each slot captures its own mode value rather than the loop element.
        const KostsumMode mode = b.mode;
        connect(button, &QPushButton::clicked, this,
                [this, mode] { guarded(this, [&] { setMode(mode); }); });
        row->addWidget(button);
    }
    row->addSpacing(12);
    m_monthYear = new MonthYearBox(top);
    m_monthYear->setMonth(m_period.year, m_period.month);
    // Changing month or year takes the same path as the mode buttons, with the mode read back from
    // the checked button.
    connect(m_monthYear, &MonthYearBox::changed, this, [this] { periodChosen(); });
    row->addWidget(m_monthYear);
    row->addStretch();
    auto* info = MakeFormButton(top, u"SpeedButton1"_s, u"&?Info?"_s);
    connect(info, &QPushButton::clicked, this,
            [this] { guarded(this, [] { ShowHandbuchPage(u"kostenkontrolle.html"_s); }); });
    row->addWidget(info);
    return top;
}

QWidget* TF_Kostsum::buildButtons() {
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    QPushButton* print = MakeFormButton(side, u"sbtnPrint"_s, u"Druck"_s);
    QPushButton* preview = MakeFormButton(side, u"sbtnPreview"_s, u"Vorsc&hau"_s);
    MarkPreviewButton(preview);
    // Printing is gated by the cost evaluation print right, while preview is connected without
    // that gate.
    RightsGate::of(*this).button(print, PrintRightOf(kCostEvaluationRight),
                                 [this, print] { guarded(this, [&] { PrintClick(print); }); });
    connect(preview, &QPushButton::clicked, this,
            [this, preview] { guarded(this, [&] { PrintClick(preview); }); });
    column->addWidget(print);
    column->addWidget(preview);
    if (m_decl.distribution) {
        column->addSpacing(12);
        QPushButton* umlage = MakeFormButton(side, u"sbtnUmlage"_s, u"&GMK verteilen"_s);
        umlage->setToolTip(u"Die Gemeinkosten des Hauptlagers auf alle Objekte verteilen"_s);
        // sbtnUmlageClick wraps its own work in guarded and checks the right again itself, so the
        // slot is connected without a wrapper.
        RightsGate::of(*this).button(umlage, kDistributionRight, [this] { sbtnUmlageClick(); });
        column->addWidget(umlage);
    }
    column->addStretch();
    QPushButton* close = MakeFormButton(side, u"btnClose"_s, u"S&chließen"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(close);
    return side;
}

// Looks a button up by object name and returns null when none matches, e.g. sbtnUmlage on the
// object view.
QPushButton* TF_Kostsum::button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

// Copies the given choosers into the object made in the constructor, replacing the window's own
// choosers that PrintClick uses.
void TF_Kostsum::setPrintFormChoosers(const PrintFormChoosers& choosers) {
    *m_choosers = choosers;
}

// Colour for a head row: green when the row's K_Kostart is in the overhead set. Otherwise the
// colour is invalid, as it is on the object side, for other cost types, and for a row past the
// loaded rows.
QColor TF_Kostsum::kostartColor(int row) const {
    if (m_decl.side != KostsumSide::Kostenarten || row >= m_headSource->rows().rowCount())
        return {};
    const QVariant kostart = m_headSource->rows().value(row, u"K_Kostart"_s);
    return m_overheadTypes.contains(kostart.toInt()) ? QColor(0, 255, 0) : QColor();
}

// Checks the matching button itself, so a call from code leaves the same state as a click. Jahr
// disables the month field and Gesamt disables both fields; periodChosen then rebuilds the filter.
void TF_Kostsum::setMode(KostsumMode mode) {
    if (auto* b = button(mode == KostsumMode::Monat  ? u"btnMonat"_s
                         : mode == KostsumMode::Jahr ? u"btnJahr"_s
                                                     : u"btnGesamt"_s))
        b->setChecked(true);
    m_monthYear->setMonthEnabled(mode == KostsumMode::Monat);
    m_monthYear->setYearEnabled(mode != KostsumMode::Gesamt);
    periodChosen();
}

void TF_Kostsum::periodChosen() {
    guarded(this, [this] {
        // Gesamt is tested before Jahr, and Monat is the fallback when neither is checked.
        const KostsumMode mode = button(u"btnGesamt"_s)->isChecked() ? KostsumMode::Gesamt
                                 : button(u"btnJahr"_s)->isChecked() ? KostsumMode::Jahr
                                                                     : KostsumMode::Monat;
        switch (mode) {
        case KostsumMode::Monat:
            m_period = KostsumPeriod::monthOf(m_monthYear->year(), m_monthYear->month());
            break;
        case KostsumMode::Jahr:
            // Jahr ignores the box's month, and Gesamt below ignores both fields.
            m_period = KostsumPeriod::yearOf(m_monthYear->year());
            break;
        case KostsumMode::Gesamt:
            m_period = KostsumPeriod::total();
            break;
        }
        applyPeriod();
    });
}

// Does nothing before the head table is open. It saves the key of the current head row, changes
// the filter and puts the cursor back on that key, so the same object or cost type stays selected
// across periods when it has sums there.
void TF_Kostsum::applyPeriod() {
    if (!m_heads->isOpen())
        return;
    const bool hadRow = !m_heads->isEmpty();
    const QVariant key = hadRow ? m_heads->field(m_decl.keyField).value() : QVariant();
    {
        // Both sources stay quiet while the filter and cursor move; each is told once afterwards,
        // after the guards end with the block.
        widgets::ControlsDisabled quietHeads(*m_headSource);
        widgets::ControlsDisabled quietDetails(*m_detailSource);
        m_heads->setFilter(m_period.headFilter(m_decl.side));
        // first() gives the cursor a defined row before locate searches for the old key.
        m_heads->first();
        if (hadRow)
            m_heads->locate({m_decl.keyField}, {key});
    }
    m_headSource->notifyViewChanged();
    m_detailSource->notifyViewChanged();
}

// Rereads both tables and tells both grids; sbtnUmlageClick runs this after a distribution has
// booked new cost entries.
void TF_Kostsum::refreshTables() {
    guarded(this, [this] {
        m_heads->refresh();
        m_details->refresh();
        m_headSource->notifyViewChanged();
        m_detailSource->notifyViewChanged();
    });
}

void TF_Kostsum::PrintClick(QAbstractButton* button) {
    // The print gets the heads' current filter and the period text, so it covers the same rows and
    // period as the grids; the preview flag and the layout come from the callback.
    PrintButtonClicked(button, {PrintVariant::A, m_decl.formType}, *m_choosers,
                       [&](bool preview, const QString& layout) {
                           m_decl.print(m_heads->filter(), TodayStr(), m_period.text(), preview,
                                        layout, this);
                       });
}

void TF_Kostsum::sbtnUmlageClick() {
    // Both tables show what was booked, also after a failure.
    const auto refresh = qScopeGuard([this] { refreshTables(); });
    guarded(this, [this] {
        RequireRight(kDistributionRight);
        // Distribution books into one month, so only the month view with both year and month set
        // is accepted.
        if (m_period.mode != KostsumMode::Monat || m_period.year == 0 || m_period.month == 0) {
            ShowError(u"Die Gemeinkostenverteilung kann nur in\rder Monatsansicht vorgenommen "
                      "werden!"_s);
            return;
        }
        if (m_heads->isEmpty())
            return;
        // The current head row is a cost type here, because the distribution button exists only on
        // the cost-type view.
        const int kostart = FieldInt(*m_heads, u"K_Kostart"_s);
        if (!m_overheadTypes.contains(kostart) &&
            !AskYesNo(u"Die gewählte Kostenart gehört nicht zu den Gemeinkosten.\rSoll die "
                      "Kostenart dennoch auf alle Objekte verteilt werden?"_s))
            return;
        OverheadDistribution distribution(kostart, m_period.year, m_period.month);
        // A failed read covers both cases the message names: an entry already distributed, or no
        // costs booked on the main store.
        if (!distribution.readMainStore()) {
            ShowError(u"Der Eintrag wurde bereits verteilt oder auf\rdem Hauptlager sind keine "
                      "Kosten gebucht!"_s);
            return;
        }
        const int key = m_chooseKey();
        // Any index outside the known distribution keys, e.g. a negative return, ends the
        // distribution without a message.
        if (key < 0 || key >= int(DistributionKeyTexts().size()))
            return;
        if (!distribution.plan(DistributionKey(key))) {
            ShowError(u"Es konnte kein Verteil-Schlüssel errechnet werden!"_s);
            return;
        }
        // book is reached only after every check above has passed, so each failure shown earlier
        // books nothing.
        distribution.book();
    });
}

namespace {

// Each view opens as a module on DataModule1. The form is parented to the main window and placed
// directly below it; e.g. a main window at y 0 with a frame height of 120 puts the form at y 120.
void showView(const KostsumViewDecl& decl) {
    ModuleForm module;
    module.build = [&]() -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TF_Kostsum>(decl, QDate::currentDate(), MainForm());
        if (QWidget* main = MainForm())
            form->move(main->x(), main->y() + main->frameGeometry().height());
        return form;
    };
    OpenModuleOn(DataModule1(), {}, module);
}

} // namespace

void ShowKostsumOForm() {
    showView(KostsumODeclaration());
}

void ShowKostsumKForm() {
    showView(KostsumKDeclaration());
}
