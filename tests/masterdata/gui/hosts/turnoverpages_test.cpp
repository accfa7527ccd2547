/*
 * Tests the "&Umsatz" tab of the article, supplier and customer forms. The chosen year is kept in
 * the global TodayYear and written into the master record's year field, and the chart and grid
 * show that year's month rows. The fixture saves TodayYear in SetUp and restores it in TearDown,
 * after releasing the forms held in a LongLivedForms object that each case creates anew. addMonth
 * writes one month row with a running U_ID. Further tests check that opening a form again from the
 * menu returns to the current year and that the year label's mnemonic clashes with no tab or
 * visible button.
 */
#include "core/data/datamodule.h"
#include "core/data/masterrules/turnover.h"
#include "masterdata/gui/addresses/kundenform.h"
#include "masterdata/gui/articles/artikelform.h"
#include "masterdata/gui/articles/lieferantform.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/hosts/turnoverchart.h"
#include "masterdata/gui/hosts/turnoverpage.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"

#include <QAbstractButton>
#include <QDate>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The article and supplier forms show their records' month rows like the
// customer form: one year for all records, chosen on the turnover tab.
struct TurnoverCase {
    // Label shown by SCOPED_TRACE for the case.
    const char* name;
    QString formClass;
    // Shows the form; it is called before FindListForm can find the form.
    std::function<void()> show;
    QString masterFile;
    QString keyField; // the field the month rows refer to
    // The master row's id; for articles it is the same as keyField, for suppliers K_ID while the
    // month rows refer to K_Nr.
    QString idField;
    // Appended to both master rows, e.g. A_ObjID 0 for articles.
    QList<std::pair<QString, QVariant>> masterExtra;
    QString turnoverFile;
    // Month row column that holds the master record's keyField value.
    QString linkField;
    // Master column that receives the year chosen on the tab.
    QString yearField;
    // Whether month rows carry U_Kosten; it also sets the expected grid column count, 3 with costs
    // and 2 without.
    bool withCosts;
    QString before; // the tab after the turnover tab; empty: it is the last
};

class TurnoverPages : public formtest::TableFormTest {
protected:
    void SetUp() override {
        TableFormTest::SetUp();
        // TodayYear is a global that the tests overwrite, so its value is kept for TearDown.
        m_savedYear = TodayYear;
    }
    void TearDown() override {
        // The forms are released first, before the global year, SetArtikelFormStock and the base
        // fixture are reset.
        forms.reset();
        TodayYear = m_savedYear;
        SetArtikelFormStock(0, 0);
        TableFormTest::TearDown();
    }
    void addMonth(const TurnoverCase& c, int key, int year, int month, double amount,
                  double costs) {
        // ++m_nextId keeps ids unique across files: the first test writes ids 1 to 3 into
        // AUmsatz.DB and 4 to 6 into LUmsatz.db.
        QList<std::pair<QString, QVariant>> row{{u"U_ID"_s, ++m_nextId},
                                                {c.linkField, key},
                                                {u"U_Jahr"_s, year},
                                                {u"U_Monat"_s, month},
                                                {u"U_Betrag"_s, amount}};
        // Only files with costs get a U_Kosten value.
        if (c.withCosts)
            row.append({u"U_Kosten"_s, costs});
        addRow(c.turnoverFile, row);
    }

    // Holds the forms that show opens; reset between cases so each case starts with no form.
    std::unique_ptr<LongLivedForms> forms;

private:
    int m_savedYear = 0;
    int m_nextId = 0;
};

TEST_F(TurnoverPages, ChartShowsTheChosenYearAndFollowsRecordAndYearEdit) {
    const TurnoverCase cases[] = {
        {"article",
         u"TF_Artikel"_s,
         [] { ShowArtikelForm(0, 0); },
         u"Artikel.DB"_s,
         u"A_ID"_s,
         u"A_ID"_s,
         {{u"A_ObjID"_s, 0}},
         u"AUmsatz.DB"_s,
         u"U_ArtikelID"_s,
         u"A_AktJahr"_s,
         true,
         {}},
        {"supplier",
         u"TF_Lieferant"_s,
         [] { ShowLieferantForm(); },
         u"Liefrnt.db"_s,
         u"K_Nr"_s,
         u"K_ID"_s,
         {},
         u"LUmsatz.db"_s,
         u"U_Kunde"_s,
         u"K_Aktjahr"_s,
         false,
         u"Versc&hiedenes"_s},
    };
    formtest::TestUser user{1, 9};
    const int thisYear = QDate::currentDate().year();
    for (const TurnoverCase& c : cases) {
        // Two master records, keys 10 and 20, both stored with the current year in their year
        // field.
        for (const int key : {10, 20}) {
            QList<std::pair<QString, QVariant>> row{
                {c.idField, key}, {c.keyField, key}, {c.yearField, thisYear}};
            row.append(c.masterExtra);
            addRow(c.masterFile, row);
        }
        // Key 10 has March 2024 (100, costs 40) and March 2025 (200); key 20 has only May 2025
        // (50, costs 5).
        addMonth(c, 10, 2024, 3, 100, 40);
        addMonth(c, 10, 2025, 3, 200, 0);
        addMonth(c, 20, 2025, 5, 50, 5);
    }
    // Each of these tables is opened unless already open, before any form is shown.
    for (table::Table* t : {&dm->TabVE(), &dm->TabBestMode(), &dm->TabKostart(),
                            &dm->TabLieferant(), &dm->TabLiefArt(), &dm->TabArtikel()})
        if (!t->isOpen())
            t->open();
    for (const TurnoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        TodayYear = 2020; // a stale year from earlier work in the program
        // The tab must start on TodayYear (2020), not on the year stored in the master record, as
        // the check below shows.
        forms = std::make_unique<LongLivedForms>();
        c.show();
        TF_ListForm* form = FindListForm(c.formClass);
        ASSERT_NE(form, nullptr);
        formtest::ShowActive(*form);
        table::Table& master = form->table();
        ASSERT_TRUE(master.locate({c.keyField}, {10}));

        auto* tabs = form->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        // beforeTab defaults to the tab count, so a case whose "before" caption is not found
        // expects the turnover tab at count - 1.
        int turnoverTab = -1, beforeTab = tabs->count();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == u"&Umsatz"_s)
                turnoverTab = i;
            if (tabs->tabText(i) == c.before)
                beforeTab = i;
        }
        // Without a "before" caption the turnover tab must be last; otherwise it sits directly in
        // front of it, e.g. in front of "Versc&hiedenes" for suppliers.
        EXPECT_EQ(turnoverTab, c.before.isEmpty() ? tabs->count() - 1 : beforeTab - 1);

        form->showPage(u"&Umsatz"_s);
        auto* page = qobject_cast<TurnoverPage*>(form->page(u"&Umsatz"_s));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->yearEdit().value(), TodayYear);
        EXPECT_EQ(page->grid().model()->columnCount(), c.withCosts ? 3 : 2);

        // Changing the spin box sets the global year and writes it into the master record's year
        // field, which must not leave the master table in edit mode.
        page->yearEdit().setValue(2025);
        EXPECT_EQ(TodayYear, 2025);
        EXPECT_EQ(master[c.yearField].asIntegerOr(0), 2025);
        EXPECT_FALSE(master.isEditing());
        const TurnoverChart& chart = page->chart();
        EXPECT_EQ(chart.year(), 2025);
        EXPECT_DOUBLE_EQ(chart.revenue(3), 200);
        // Only one month row of key 10 falls in 2025, so the grid shows one row.
        EXPECT_EQ(page->grid().model()->rowCount(), 1);

        // Another record shows the same year.
        ASSERT_TRUE(master.locate({c.keyField}, {20}));
        EXPECT_EQ(master[c.yearField].asIntegerOr(0), 2025);
        EXPECT_EQ(chart.year(), 2025);
        // Key 20 has nothing in March and 50 in May of 2025.
        EXPECT_DOUBLE_EQ(chart.revenue(3), 0);
        EXPECT_DOUBLE_EQ(chart.revenue(5), 50);
        if (c.withCosts) {
            EXPECT_DOUBLE_EQ(chart.costs(5), 5);
        }

        // Key 20 has no 2024 rows, so May drops to 0; returning to key 10 keeps 2024 and shows
        // March's 100 and costs 40.
        page->yearEdit().setValue(2024);
        EXPECT_DOUBLE_EQ(chart.revenue(5), 0);
        ASSERT_TRUE(master.locate({c.keyField}, {10}));
        EXPECT_EQ(chart.year(), 2024);
        EXPECT_DOUBLE_EQ(chart.revenue(3), 100);
        if (c.withCosts) {
            EXPECT_DOUBLE_EQ(chart.costs(3), 40);
        }
        // Each case ends with no form, so the next case's show builds its own.
        forms.reset();
    }
}

// The three forms with a turnover tab, each with one record.
struct FormCase {
    const char* name;
    QString formClass;
    std::function<void()> show;
    QString masterFile;
    QList<std::pair<QString, QVariant>> row;
    QString yearField;
};

// Built once and shared by the two tests below; each row is the whole master record added for that
// form.
const QList<FormCase>& turnoverForms() {
    static const QList<FormCase> cases{
        {"article",
         u"TF_Artikel"_s,
         [] { ShowArtikelForm(0, 0); },
         u"Artikel.DB"_s,
         {{u"A_ID"_s, 1}, {u"A_ArtNo"_s, u"000001"_s}, {u"A_ObjID"_s, 0}},
         u"A_AktJahr"_s},
        {"supplier",
         u"TF_Lieferant"_s,
         [] { ShowLieferantForm(); },
         u"Liefrnt.db"_s,
         {{u"K_ID"_s, 1}, {u"K_Nr"_s, 10}},
         u"K_Aktjahr"_s},
        {"customer",
         u"TF_Kunden"_s,
         [] { ShowKundenForm(); },
         u"Kunden.DB"_s,
         {{u"K_ID"_s, 1}, {u"K_Nr"_s, 10}},
         u"K_Aktjahr"_s},
    };
    return cases;
}

// Each opening from the menu starts on today's year, also when the form is
// still open on its turnover tab with a year chosen there or in another form.
TEST_F(TurnoverPages, OpeningAgainFromTheMenuGoesBackToTodaysYear) {
    const QList<FormCase>& cases = turnoverForms();
    formtest::TestUser user{1, 2, 3, 4, 5, 9};
    const int thisYear = QDate::currentDate().year();
    for (const auto& c : cases)
        addRow(c.masterFile, c.row);
    for (table::Table* t :
         {&dm->TabVE(), &dm->TabBestMode(), &dm->TabKostart(), &dm->TabLieferant(),
          &dm->TabLiefArt(), &dm->TabArtikel(), &dm->TabKunden()})
        if (!t->isOpen())
            t->open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget mainWindow; // where the menu entry is chosen
        forms = std::make_unique<LongLivedForms>();
        c.show();
        TF_ListForm* form = FindListForm(c.formClass);
        ASSERT_NE(form, nullptr);
        formtest::ShowActive(*form);
        form->showPage(u"&Umsatz"_s);
        auto* page = qobject_cast<TurnoverPage*>(form->page(u"&Umsatz"_s));
        ASSERT_NE(page, nullptr);
        // 2021 is chosen on the tab and must already be in the master record before the form is
        // opened again.
        page->yearEdit().setValue(2021);
        ASSERT_EQ(form->table()[c.yearField].asIntegerOr(0), 2021);

        // The main window becomes active so that the second show reaches a form that is open but
        // not active, as after choosing the menu entry.
        formtest::ShowActive(mainWindow);
        c.show();
        formtest::ShowActive(*form);
        // The global year, the spin box, the chart and the master record's field must all be back
        // on the current year.
        EXPECT_EQ(TodayYear, thisYear);
        EXPECT_EQ(page->yearEdit().value(), thisYear);
        EXPECT_EQ(page->chart().year(), thisYear);
        EXPECT_EQ(form->table()[c.yearField].asIntegerOr(0), thisYear);

        // Chosen again while the form stays the active window.
        page->yearEdit().setValue(2022);
        // Also with the form still active, a new opening discards 2022 and returns to the current
        // year.
        c.show();
        EXPECT_EQ(page->yearEdit().value(), thisYear);
        EXPECT_EQ(page->chart().year(), thisYear);
        EXPECT_EQ(form->table()[c.yearField].asIntegerOr(0), thisYear);
        forms.reset();
    }
}

// Alt with the year label's letter reaches the year edit, not a tab.
TEST_F(TurnoverPages, TheYearLabelsMnemonicIsItsOwn) {
    static const QRegularExpression mnemonic(u"&([^&])"_s);
    // Returns the lowercased letter after the first single "&", or a null QChar when the caption
    // has none.
    const auto letterOf = [](const QString& caption) {
        const auto m = mnemonic.match(caption);
        return m.hasMatch() ? m.captured(1).at(0).toLower() : QChar();
    };
    formtest::TestUser user{1, 2, 3, 4, 5, 9};
    for (const FormCase& c : turnoverForms()) {
        SCOPED_TRACE(c.name);
        forms = std::make_unique<LongLivedForms>();
        c.show();
        TF_ListForm* form = FindListForm(c.formClass);
        ASSERT_NE(form, nullptr);
        form->showPage(u"&Umsatz"_s);
        auto* page = qobject_cast<TurnoverPage*>(form->page(u"&Umsatz"_s));
        ASSERT_NE(page, nullptr);
        QLabel* yearLabel = nullptr;
        // The year label is the QLabel whose buddy is the year edit; with several, the last found
        // is used.
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->buddy() == &page->yearEdit())
                yearLabel = label;
        ASSERT_NE(yearLabel, nullptr);
        const QChar letter = letterOf(yearLabel->text());
        // A label without a mnemonic would make the comparisons below pass trivially, so it stops
        // the case here.
        ASSERT_FALSE(letter.isNull());
        auto* tabs = form->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_NE(letterOf(tabs->tabText(i)), letter) << tabs->tabText(i).toStdString();
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
            // Only buttons visible within the form count; hidden buttons' letters cannot clash.
            if (button->isVisibleTo(form)) {
                EXPECT_NE(letterOf(button->text()), letter) << button->text().toStdString();
            }
        }
        forms.reset();
    }
}

} // namespace
