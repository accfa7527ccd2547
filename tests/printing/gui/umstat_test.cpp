/*
 * Exercises the four statistics windows for objects, customers, suppliers and the whole firm, each
 * built for a given today over the fixture's booking tables. A window collects the rows for its
 * selected master record, ticked kind boxes and date range into its own work table. It lists them
 * in the grid and shows their signed sum in editSumme, and the tests read both back through
 * column() and sum(). The fixture installs a user with view and print rights and points QrfdDir at
 * a fresh layout directory, restoring both afterwards. Date picking, print form choosing and
 * report output are replaced by callbacks, so these paths run without dialogs.
 */
#include "commercial/bookings/umsatzstatistik.h"
#include "commercial/umsatzfixture.h"
#include "core/files/programdirs.h"
#include "core/rights/rights.h"
#include "core/values/money.h"
#include "platform/errors.h"
#include "platform/report/printersystem.h"
#include "platform/report/report.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "printing/forms/reportentry.h"
#include "printing/gui/tf_umstat.h"
#include "printing/printingsetup.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Kind = frametest::RecordingPresenter::Kind;

// A fixed today, so every window starts with February 2024, a leap month ending on the 29th.
const QDate kToday(2024, 2, 10);

class UmStatWindow : public umsatztest::UmsatzFixture {
protected:
    void SetUp() override {
        UmsatzFixture::SetUp();
        // A user who may print the statistics of every kind.
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        for (int f : {3, 9, 10, 24})
            CurrentUser.rights.set(f, rbView | rbPrint);
        InitPrinting();
        m_savedQrfd = QrfdDir;
        // Layouts are looked up under the fixture's own QRFD0001 directory, which is created here.
        QrfdDir = path(u"QRFD0001/"_s);
        QDir().mkpath(QrfdDir);
    }
    void TearDown() override {
        QrfdDir = m_savedQrfd;
        CurrentUser = m_savedUser;
        UmsatzFixture::TearDown();
    }

    // The list's numbers and the grid's texts of one column, top to bottom.
    static QStringList column(const TF_UmStat& form, const QString& field = u"R_Nr"_s) {
        const widgets::DataGridModel& model = form.listGrid()->gridModel();
        QStringList texts;
        // The column is found by field name, so the check does not depend on column order.
        const int c = model.columnOf(field);
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.data(model.index(r, c)).toString();
        return texts;
    }
    static QStringList titles(const widgets::DataGrid& grid) {
        QStringList texts;
        for (int c = 0; c < grid.gridModel().columnCount(); ++c)
            texts << grid.gridModel().headerData(c, Qt::Horizontal).toString();
        return texts;
    }
    // Rounds to cents first, then formats the amount the way editSumme shows a sum.
    static QString sum(double amount) { return UmsatzSummeText(RoundCents(amount)); }
    bool tableExists(const QString& name) {
        return table::aliases::database(u"LumoDB"_s)->exists(name);
    }
    void selectMaster(TF_UmStat& form, int nr) {
        // The object window's master is keyed by O_Nr and the other kinds by K_Nr. Locating a row
        // is what changes the window's key.
        const QString field = form.kind() == UmStatKind::Objekte ? u"O_Nr"_s : u"K_Nr"_s;
        ASSERT_TRUE(form.masterTable()->locate({field}, {nr}));
    }

private:
    QString m_savedQrfd;
    TUserRec m_savedUser;
};

TEST_F(UmStatWindow, TheObjectWindowListsTheSelectedActiveObjectsRows) {
    TF_UmStatObj form(kToday);
    EXPECT_EQ(form.windowTitle(), u"Umsatzstatistik Objekte"_s);
    EXPECT_EQ(form.objectName(), u"TF_UmStatObj"_s);
    // The range is today's month, from its first to its last day.
    EXPECT_EQ(form.editVon()->text(), u"01.02.2024"_s);
    EXPECT_EQ(form.editBis()->text(), u"29.02.2024"_s);
    EXPECT_TRUE(form.editVon()->isReadOnly() && form.editBis()->isReadOnly() &&
                form.editSumme()->isReadOnly());
    EXPECT_EQ(titles(*form.masterGrid()), (QStringList{u"Objekt-Nr."_s, u"Objektbezeichnung"_s}));
    EXPECT_EQ(titles(*form.listGrid()),
              (QStringList{u"Nummer"_s, u"Art"_s, u"Datum"_s, u"Buchungstext"_s, u"Betrag"_s}));
    ASSERT_TRUE(form.boxAR() && form.boxGS());
    // The object window offers AR and GS boxes but none for ER.
    EXPECT_EQ(form.boxER(), nullptr);
    EXPECT_TRUE(form.boxAR()->isChecked() && form.boxGS()->isChecked());

    // Only active objects; the inactive object's rows are collected all the same.
    EXPECT_EQ(form.masterTable()->recordCount(), 2);
    EXPECT_EQ(form.key(), 10);
    // The rows of object 10. J2 is a GS row and is subtracted: 119.00 + 59.50 - 23.80.
    EXPECT_EQ(column(form), (QStringList{u"J1"_s, u"R1"_s, u"J2"_s}));
    EXPECT_EQ(column(form, u"R_Art"_s), (QStringList{u"AR"_s, u"AR"_s, u"GS"_s}));
    EXPECT_EQ(form.editSumme()->text(), sum(119.00 + 59.50 - 23.80));
    // Object 11 is not in the master list, yet its rows are in the work table with a sum of
    // 100.00.
    EXPECT_EQ(UmsatzSumme(form.workTable(), UmStatKind::Objekte, 11), 100.00);

    // Selecting object 12 collects again for that object: 10.00 + 5.00 - 11.90.
    selectMaster(form, 12);
    EXPECT_EQ(form.key(), 12);
    EXPECT_EQ(column(form), (QStringList{u"J6"_s, u"R2"_s, u"G1"_s}));
    EXPECT_EQ(form.editSumme()->text(), sum(10.00 + 5.00 - 11.90));

    // Unticking collects again without the kind; both unticked: empty, 0.
    form.boxGS()->setChecked(false);
    EXPECT_EQ(column(form), (QStringList{u"J6"_s, u"R2"_s}));
    EXPECT_EQ(form.editSumme()->text(), sum(15.00));
    form.boxAR()->setChecked(false);
    EXPECT_TRUE(column(form).isEmpty());
    EXPECT_EQ(form.editSumme()->text(), sum(0));
    // A zero sum still fills 16 characters.
    EXPECT_EQ(form.editSumme()->text().size(), 16);
}

TEST_F(UmStatWindow, EachWindowHasItsMasterColumnsBoxesAndSigns) {
    {
        TF_UmStatKund form(kToday);
        EXPECT_EQ(form.windowTitle(), u"Umsatzstatistik Kunden"_s);
        EXPECT_EQ(titles(*form.masterGrid()),
                  (QStringList{u"Kunden-Nr."_s, u"Kundenbezeichnung"_s}));
        EXPECT_EQ(titles(*form.listGrid()).first(), u"Obj-Nr."_s);
        // The customer window starts on customer 100. It colours GS rows red and gives ER rows no
        // colour.
        EXPECT_EQ(form.key(), 100);
        EXPECT_EQ(column(form), (QStringList{u"J1"_s, u"R1"_s, u"J2"_s}));
        EXPECT_EQ(form.kindColor(kSatzartGS), QColor(255, 0, 0));
        EXPECT_FALSE(form.kindColor(kSatzartER).isValid());
    }
    {
        TF_UmStatLief form(kToday);
        EXPECT_EQ(form.windowTitle(), u"Umsatzstatistik Lieferanten"_s);
        EXPECT_EQ(form.boxAR(), nullptr);
        EXPECT_EQ(form.key(), 500);
        // It collects when activated, and again at every activation.
        EXPECT_TRUE(column(form).isEmpty());
        form.FormActivate();
        EXPECT_EQ(column(form), (QStringList{u"E1"_s, u"J3"_s})); // E1 has no object
        EXPECT_EQ(form.editSumme()->text(), sum(50.00 + 30.00));
        // E3 for supplier 500 falls inside the range. It shows only at the next activation,
        // raising the sum from 80 to 87.
        addRow(u"ERKopf.DB"_s, {{u"R_ID"_s, 3},
                                {u"R_Nr"_s, u"E3"_s},
                                {u"R_KundenNr"_s, 500},
                                {u"R_DatumDruck"_s, QDate(2024, 2, 3)},
                                {u"R_Brutto"_s, 7.00}});
        form.FormActivate();
        EXPECT_EQ(form.editSumme()->text(), sum(87.00));
        EXPECT_FALSE(form.kindColor(kSatzartGS).isValid());
    }
    {
        TF_UmStatGesamt form(kToday);
        EXPECT_EQ(form.windowTitle(), u"Umsatzstatistik gesamt"_s);
        EXPECT_EQ(form.masterGrid(), nullptr);
        ASSERT_TRUE(form.boxER());
        EXPECT_EQ(
            titles(*form.listGrid()),
            (QStringList{u"Nummer"_s, u"Art"_s, u"Datum"_s, u"Obj-Nr"_s, u"Objektbezeichnung"_s,
                         u"Kd-Nr."_s, u"Kundenbezeichnung"_s, u"Buchungstext"_s, u"Betrag"_s}));
        // All ten rows of the range, across every master.
        EXPECT_EQ(column(form).size(), 10);
        // Incoming invoices lower the whole firm's sum (E3 came in above).
        EXPECT_EQ(form.editSumme()->text(), sum(119.00 - 23.80 - 50.00 + 100.00 + 10.00 + 59.50 +
                                                5.00 - 11.90 - 30.00 - 7.00));
        // ER rows are green here and GS rows red.
        EXPECT_EQ(form.kindColor(kSatzartER), QColor(0, 255, 0));
        EXPECT_EQ(form.kindColor(kSatzartGS), QColor(255, 0, 0));
        form.boxER()->setChecked(false);
        // The three ER rows drop out.
        EXPECT_EQ(column(form).size(), 7);
    }
}

TEST_F(UmStatWindow, TheCalendarChangesABoundAndAnEmptyRangeChangesNothing) {
    TF_UmStatObj form(kToday);
    QList<QDate> answers{QDate(2024, 2, 16), QDate(2024, 2, 12), QDate()};
    QList<QDate> shown;
    // Each picker call records the date it was shown and answers with the next queued date. An
    // invalid date means the pick was cancelled.
    form.setDatePicker([&](TDateTime& date) {
        shown << DateOfDateTime(date);
        const QDate answer = answers.takeFirst();
        if (!answer.isValid())
            return false;
        date = DateTimeOfDate(answer);
        return true;
    });
    form.VonDblClick();
    // From 16.02.2024 on, only R1 lies in the range, with a sum of 59.50.
    EXPECT_EQ(form.editVon()->text(), u"16.02.2024"_s);
    EXPECT_EQ(column(form), QStringList{u"R1"_s});
    EXPECT_EQ(form.editSumme()->text(), sum(59.50));

    // "Bis" before "Von": refused, everything stays as it was.
    form.BisDblClick();
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"Datumsbereich ist leer!"_s});
    EXPECT_EQ(form.editBis()->text(), u"29.02.2024"_s);
    EXPECT_EQ(DateOfDateTime(form.range().to), QDate(2024, 2, 29));
    EXPECT_EQ(column(form), QStringList{u"R1"_s});
    EXPECT_EQ(form.editSumme()->text(), sum(59.50));

    // Cancelled: nothing changes either.
    form.VonDblClick();
    EXPECT_EQ(form.editVon()->text(), u"16.02.2024"_s);
    // Each picker call was shown the bound's current value: 1 and 29 February, then the new 16
    // February.
    EXPECT_EQ(shown, (QList<QDate>{QDate(2024, 2, 1), QDate(2024, 2, 29), QDate(2024, 2, 16)}));
}

TEST_F(UmStatWindow, TheRangeStartsAsTodaysMonthInLeapYearsToo) {
    // The last day follows the month length: 29 in the leap year 2000 and 28 in 2023.
    TF_UmStatGesamt leap(QDate(2000, 2, 29));
    EXPECT_EQ(leap.editVon()->text(), u"01.02.2000"_s);
    EXPECT_EQ(leap.editBis()->text(), u"29.02.2000"_s);
    TF_UmStatGesamt common(QDate(2023, 2, 3));
    EXPECT_EQ(common.editBis()->text(), u"28.02.2023"_s);
}

TEST_F(UmStatWindow, TheWorkTableLivesAsLongAsItsWindow) {
    QString name;
    {
        TF_UmStatKund form(kToday);
        // Each window creates its own work table under a name of its own and drops it when the
        // window is destroyed.
        name = form.workTable().name();
        EXPECT_TRUE(tableExists(name));
        TF_UmStatKund second(kToday);
        EXPECT_NE(second.workTable().name(), name);
    }
    EXPECT_FALSE(tableExists(name));

    // A source that cannot be read: the error reaches the opener, the table is gone.
    table::aliases::database(u"LumoDB"_s)->dropTable(u"Gskopf.DB"_s);
    // A missing source table makes the constructor throw DbError to the caller.
    EXPECT_THROW(TF_UmStatObj form(kToday), DbError);
    // Checks again the name that the first window used.
    EXPECT_FALSE(tableExists(name));
}

TEST_F(UmStatWindow, WithoutAMasterRowTheListIsEmptyAndNothingPrints) {
    table::aliases::database(u"LumoDB"_s)->emptyTable(u"Kunden.DB"_s);
    TF_UmStatKund form(kToday);
    // With no customers, the key stays 0.
    EXPECT_FALSE(form.key());
    EXPECT_TRUE(column(form).isEmpty());
    EXPECT_EQ(form.editSumme()->text(), sum(0));
    // Key 0 would print every customer's rows.
    EXPECT_FALSE(form.btnPrint()->isEnabled());
    EXPECT_FALSE(form.btnPreview()->isEnabled());
}

TEST_F(UmStatWindow, AFailedCollectionOnActivationIsNotRepeatedByTheNextActivation) {
    TF_UmStatLief form(kToday);
    // The first activation fails after ERKopf.DB is dropped, and the second must return without
    // throwing.
    table::aliases::database(u"LumoDB"_s)->dropTable(u"ERKopf.DB"_s);
    // The error box closing activates the window again: no second error.
    EXPECT_THROW(form.FormActivate(), DbError);
    EXPECT_NO_THROW(form.FormActivate());
}

TEST_F(UmStatWindow, PrintsThroughTheChosenFormWithKeyNameAndRange) {
    // A print form of type 47000, with its layout file whose L_Titel caption becomes the report
    // title.
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 47001},
                              {u"Q_FormType"_s, 47000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Comment"_s, u"Umsatzstatistiken"_s}});
    QFile layout(QrfdDir + u"ORM47001.QFD"_s);
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write("L_Titel\r\nCaption=Ums\xe4tze\r\n");
    layout.close();

    struct Seen {
        bool preview;
        QString title, key, name, from, to, table, index;
        bool limited;
        QVariant rangeKey;
        bool operator==(const Seen&) const = default;
    };
    QList<Seen> seen;
    // Report output is captured instead of printed. The previous handler is kept so it can be
    // restored at the end.
    const ReportOutput previous = SetReportOutput([&](report::Report& rep, bool preview, QWidget*) {
        const report::DatasetDef& list = rep.datasetDef(u"TabList"_s);
        seen.append({preview, rep.component(u"L_Titel"_s).caption,
                     rep.component(u"L_Nummer"_s).caption,
                     rep.component(u"L_Bezeichnung"_s).caption, rep.component(u"L_Von"_s).caption,
                     rep.component(u"L_Bis"_s).caption, list.table, list.index, list.hasRange,
                     list.rangeFrom});
    });
    // Answers are taken in call order: 0 chooses nothing, 47001 twice picks the form, and 1000 is
    // a form of another type.
    QList<int> answers{0, 47001, 47001, 1000};
    PrintFormChoosers choosers;
    choosers.choose = [&](int type) {
        EXPECT_EQ(type, 47000);
        return answers.takeFirst();
    };
    {
        TF_UmStatKund form(kToday);
        form.setPrintFormChoosers(choosers);
        selectMaster(form, 101);
        form.PrintClick(form.btnPrint()); // no form chosen: nothing prints
        EXPECT_TRUE(seen.isEmpty());
        form.PrintClick(form.btnPreview());
        ASSERT_EQ(seen.size(), 1);
        // The customer report gets the key and name of customer 101, the range, and a dataset over
        // the window's work table limited to key 101.
        EXPECT_EQ(seen.last(),
                  (Seen{true, u"Umsätze"_s, u"101"_s, u"Schulz KG"_s, u"01.02.2024"_s,
                        u"29.02.2024"_s, form.workTable().name(), u"I_KdObjSaDat"_s, true, 101}));
    }
    {
        TF_UmStatGesamt form(kToday);
        form.setPrintFormChoosers(choosers);
        form.PrintClick(form.btnPrint());
        ASSERT_EQ(seen.size(), 2);
        // Without a master, the whole-firm report has no key, a fixed name and no range limit.
        EXPECT_EQ(seen.last(), (Seen{false, u"Umsätze"_s, QString(), u"Alle Kunden/Objekte"_s,
                                     u"01.02.2024"_s, u"29.02.2024"_s, form.workTable().name(),
                                     u"I_KdObjSaDat"_s, false, QVariant()}));
        // A form of another type prints nothing.
        form.PrintClick(form.btnPrint());
        EXPECT_EQ(seen.size(), 2);
    }
    // Puts the previous output handler back.
    SetReportOutput(previous);
}

} // namespace
