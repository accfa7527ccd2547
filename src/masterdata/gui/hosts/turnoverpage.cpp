/*
 * Adds a turnover tab to a list form's declaration and implements that tab. The tab shows a grid
 * of one year's month rows from a shared detail table, a year spin box and a TurnoverChart.
 * AddTurnoverPage registers build, show and redraw callbacks for the tab and wraps the form's
 * activation hook so that the table is opened first. The global TodayYear carries the chosen year
 * between forms. chooseYear and pageShown set or read it, write it into the current master
 * record's year field, and then reload, which sums the month rows into the chart.
 */
#include "masterdata/gui/hosts/turnoverpage.h"

#include "core/data/datamodule.h"
#include "core/data/masterrules/turnover.h"
#include "masterdata/gui/hosts/detailgridpage.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/hosts/turnoverchart.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/userprompts.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Returns null when the form has no page of that title or the page is not a TurnoverPage.
TurnoverPage* turnoverPageOf(TF_ListForm& form, const QString& title) {
    return qobject_cast<TurnoverPage*>(form.page(title));
}

// The turnover tab in front shows TodayYear again.
void followTodayYear(TF_ListForm& form) {
    const QString& title = form.listDeclaration().turnoverPage;
    // Only a tab currently in front is refreshed. A hidden one catches up through its show
    // callback when it is brought forward.
    if (!form.pageShown(title))
        return;
    if (TurnoverPage* page = turnoverPageOf(form, title))
        page->pageShown();
}

} // namespace

void AddTurnoverPage(ListFormDecl& decl, const TurnoverPageDecl& page) {
    const QString title = page.title;
    // In order: title, the tab it stands before, the builder, the on-show callback, an unset fifth
    // callback, and the redraw callback that reloads the chart.
    decl.customPages.append({title,
                             page.before,
                             [page](TF_ListForm& form) { return new TurnoverPage(page, form); },
                             [title](TF_ListForm& form) {
                                 if (TurnoverPage* p = turnoverPageOf(form, title))
                                     p->pageShown();
                             },
                             {},
                             [title](TF_ListForm& form) {
                                 if (TurnoverPage* p = turnoverPageOf(form, title))
                                     p->reload();
                             }});
    // Kept so that followTodayYear can find this form's turnover tab by title.
    decl.turnoverPage = title;
    // The hook set so far is captured and still called by the wrapper. A later assignment to
    // decl.activated would replace the wrapper, so AddTurnoverPage has to run after the form's own
    // activation hook is set.
    auto activated = decl.activated;
    decl.activated = [activated, table = page.table](TF_ListForm& form) {
        table::Table& rows = DataModule1().table(table);
        // The table is opened before the earlier hook runs, so that hook and the page both see an
        // open table.
        if (!rows.isOpen())
            rows.open();
        if (activated)
            activated(form);
        // A year chosen meanwhile in another form: a tab still in front follows.
        followTodayYear(form);
    };
}

TF_ListForm& ShowTurnoverForm(const QString& formClass) {
    // The shared year goes back to the current calendar year before the form is shown or brought
    // forward.
    TodayYear = QDate::currentDate().year();
    TF_ListForm& form = ShowListForm(formClass);
    // An inactive form follows on its activation.
    if (form.isActivated())
        followTodayYear(form);
    return form;
}

TurnoverPage::TurnoverPage(const TurnoverPageDecl& decl, TF_ListForm& form)
    : m_decl(decl), m_form(form), m_table(DataModule1().table(decl.table)),
      m_source(std::make_unique<widgets::DataSource>(m_table)) {
    FollowSharedMasterRows(*m_source, decl.table);
    m_grid = new widgets::DataGrid(*m_source, this);
    m_grid->setObjectName(decl.gridName);
    // Column order: month name, then costs only when withCosts is set, then revenue.
    QList<widgets::GridColumn> columns{{u"U_MonatsName"_s, u"Monat"_s, 10, true}};
    if (decl.withCosts)
        columns.append({u"U_Kosten"_s, u"Kosten"_s, 11, true});
    columns.append({u"U_Betrag"_s, u"Erlöse"_s, 11, true});
    m_grid->setColumns(columns);
    // Wide enough for about forty '0' digits of the grid font. The fixed horizontal policy leaves
    // all extra width to the chart, which gets stretch 1.
    m_grid->setMinimumWidth(m_grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
    m_grid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_year = new QSpinBox(this);
    m_year->setObjectName(u"EditJahr"_s);
    m_year->setRange(1999, 2100);
    // Keeps typing to four digits, matching the 1999..2100 range.
    if (auto* edit = m_year->findChild<QLineEdit*>())
        edit->setMaxLength(4);
    m_year->setValue(QDate::currentDate().year());
    // valueChanged also fires when pageShown sets the value. m_settingYear suppresses chooseYear
    // then, so only a user change writes the year.
    connect(m_year, &QSpinBox::valueChanged, this, [this](int year) {
        if (!m_settingYear)
            chooseYear(year);
    });
    auto* yearLabel = new QLabel(decl.yearLabel, this);
    yearLabel->setBuddy(m_year);

    m_chart = new TurnoverChart(decl.withCosts, this);

    auto* left = new QVBoxLayout;
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(m_year);
    yearRow->addStretch();
    left->addLayout(yearRow);
    left->addWidget(m_grid, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_chart, 1);
}

// The grid is deleted while its source still exists. Left to the defaults, m_source would be
// destroyed first and the child grid only afterwards by QWidget.
TurnoverPage::~TurnoverPage() {
    delete m_grid;
    m_source.reset();
}

void TurnoverPage::reload() {
    // Value-initialised to zero, so a month without rows shows 0.
    TurnoverChart::Months revenue{};
    TurnoverChart::Months costs{};
    // With the table closed or no master record, the axis is titled with TodayYear.
    int year = TodayYear;
    if (m_table.isOpen()) {
        widgets::RowReader& rows = m_source->rows();
        // Rows of the same month add up. For example, two rows for month 3 with 100 and 50 give
        // bar 3 the value 150. A row whose month is outside 1..12 is skipped.
        for (int r = 0, n = rows.rowCount(); r < n; ++r) {
            const int month = rows.value(r, u"U_Monat"_s).toInt();
            if (month < 1 || month > 12)
                continue;
            revenue[month - 1] += rows.value(r, u"U_Betrag"_s).toDouble();
            // The supplier's rows have no costs field.
            if (m_decl.withCosts)
                costs[month - 1] += rows.value(r, u"U_Kosten"_s).toDouble();
        }
        table::Table& master = m_form.table();
        if (master.isOpen() && !master.isEmpty())
            year = master.field(m_decl.yearField).asIntegerOr(TodayYear);
    }
    m_chart->setMonths(year, revenue, costs);
}

void TurnoverPage::writeYear(int year) {
    table::Table& master = m_form.table();
    // Returns when there is no record, or when the record already holds that year, so no needless
    // edit and post happen.
    if (!master.isOpen() || master.isEmpty() ||
        master.field(m_decl.yearField).asIntegerOr(0) == year)
        return;
    // Writing the year only chooses what is shown: a record that cannot be
    // written (read-only without the edit right, locked elsewhere) keeps its
    // year, and the chart shows the rows of that year.
    const bool wasEditing = master.isEditing();
    try {
        if (!wasEditing)
            master.edit();
        master.field(m_decl.yearField).setValue(year);
        master.post();
    } catch (const DbError&) {
        if (!wasEditing && master.isEditing())
            master.cancel();
    } catch (const Abort&) {
        if (!wasEditing && master.isEditing())
            master.cancel();
    }
}

void TurnoverPage::chooseYear(int year) {
    // TodayYear is set before the write, so reload's fallback and the other forms use the new year
    // even when writing fails.
    TodayYear = year;
    writeYear(year);
    reload();
}

void TurnoverPage::pageShown() {
    // The flag brackets setValue, so the valueChanged handler does not call chooseYear a second
    // time. pageShown writes and reloads itself.
    m_settingYear = true;
    m_year->setValue(TodayYear);
    m_settingYear = false;
    writeYear(TodayYear);
    reload();
}
