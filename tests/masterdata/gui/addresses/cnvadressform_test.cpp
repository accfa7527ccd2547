/*
 * Tests TF_CnvAdress, which builds the address book from the customers, the staff and the other
 * sources. Each source is a grid row holding its number range, an editable offset, the shifted
 * range and a status. The fixture stores two customers and one staff member and logs in a user
 * with every right of function 62. The tests type offsets into the grid, press start, and read
 * back the presenter's messages, the address table and the form's memo log.
 */
#include "core/data/recordrulesfixture.h"
#include "core/rightsfixture.h"
#include "core/settings/programsettings.h"
#include "masterdata/gui/addresses/cnvadressform.h"

#include <QPlainTextEdit>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

class CnvAdressForm : public datatest::RecordRules {
protected:
    // Building the address book writes and may empty it: function 62.
    rightstest::LoggedInUser user{{62, rbAllRights}};
    // The customer numbers span 1 to 5 and the one staff number is 2, so with zero offsets the two
    // ranges overlap.
    void SetUp() override {
        RecordRules::SetUp();
        addCustomer(1, 1);
        addCustomer(2, 5);
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 2}, {u"P_Name1"_s, u"Kurz"_s}});
    }
    static QString cell(const TF_CnvAdress& form, int row, int column) {
        return form.grid().item(row, column)->text();
    }
    static QStringList column(const TF_CnvAdress& form, int c) {
        QStringList texts;
        // Rows 1 to 5 are the five source rows; row 0 is never read.
        for (int r = 1; r <= 5; ++r)
            texts << cell(form, r, c);
        return texts;
    }
};

TEST_F(CnvAdressForm, TypedOffsetsShiftTheRangesAndSettleTheStatus) {
    TF_CnvAdress form;
    // Columns 1 and 2 hold each source's range: customers 1 to 5 in row 1, staff 2 to 2 in row 4,
    // and 0 in the three empty sources.
    EXPECT_EQ(column(form, 1), (QStringList{u"1"_s, u"0"_s, u"0"_s, u"2"_s, u"0"_s}));
    EXPECT_EQ(column(form, 2), (QStringList{u"5"_s, u"0"_s, u"0"_s, u"2"_s, u"0"_s}));
    // The staff row is FEHLER because its 2 lies inside the customers' 1 to 5.
    EXPECT_EQ(column(form, 6), (QStringList{u"OK"_s, u"OK"_s, u"OK"_s, u"FEHLER"_s, u"OK"_s}));
    EXPECT_EQ(form.grid().currentRow(), 1);
    // The cursor starts in the first source row, in the offset column 3.
    EXPECT_EQ(form.grid().currentColumn(), 3);
    // Only the offsets are editable.
    EXPECT_FALSE(form.grid().item(1, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(form.grid().item(4, 3)->flags() & Qt::ItemIsEditable);

    form.btnStartClick();
    // While any row is in error, start refuses with a single error and writes no address.
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"Fehler in der Nummernzuteilung"_s});
    EXPECT_EQ(open(u"Adress.DB"_s)->recordCount(), 0);

    form.grid().item(4, 3)->setText(u"x"_s); // no number counts 0
    EXPECT_EQ(cell(form, 4, 6), u"FEHLER"_s);
    form.grid().item(4, 3)->setText(u"100"_s);
    // Column 4 is the shifted start: staff number 2 plus offset 100 gives 102, which is clear of 1
    // to 5.
    EXPECT_EQ(cell(form, 4, 4), u"102"_s);
    EXPECT_EQ(cell(form, 4, 6), u"OK"_s);

    form.btnStartClick();
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Erstellung der Adressdatenbank beendet"_s});
    // The two customers without name or address are one duplicate key.
    EXPECT_EQ(open(u"Adress.DB"_s)->recordCount(), 2);
    const QString memo = form.memo().toPlainText();
    const QStringList lines = memo.split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], u"Konvertiere Mandant "_s + QString::number(MandantNr));
    // The memo opens and closes with a rule of 47 equals signs.
    EXPECT_EQ(lines[1], QString(47, u'='));
    EXPECT_EQ(lines[2], u"Zufügen der Kundendaten"_s);
    EXPECT_TRUE(lines.contains(u"Ergänzt: 102"_s));
    // One rule of 31 dashes is written for each of the five source rows.
    EXPECT_EQ(lines.count(QString(31, u'-')), 5);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QString(47, u'='), u"Erstellung der Adressdatenbank beendet"_s}));
    EXPECT_TRUE(form.grid().isEnabled());

    presenter.answers = {false}; // "Vorhandene Adressen löschen?" No: nothing new
    form.btnStartClick();
    EXPECT_TRUE(presenter.texts(Kind::Question).contains(u"Vorhandene Adressen löschen?"_s));
    // Declining to delete keeps the two addresses, and the count is unchanged.
    EXPECT_EQ(open(u"Adress.DB"_s)->recordCount(), 2);
}

TEST_F(CnvAdressForm, TheCellCursorStaysInTheOffsetColumn) {
    TF_CnvAdress form;
    // Any cell set as current snaps to the offset column 3, and row 0 moves down to row 1, so only
    // offsets can be reached.
    form.grid().setCurrentCell(4, 1);
    EXPECT_EQ(form.grid().currentRow(), 4);
    EXPECT_EQ(form.grid().currentColumn(), 3);
    form.grid().setCurrentCell(0, 5);
    EXPECT_EQ(form.grid().currentRow(), 1);
    EXPECT_EQ(form.grid().currentColumn(), 3);
}

TEST_F(CnvAdressForm, ACollisionKeepsTheOldBookAndSaysSoInTheMemo) {
    // An existing address already holds 102, the number that staff member 2 will get.
    addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 102}, {u"A_Name1"_s, u"Alt"_s}});
    TF_CnvAdress form;
    form.grid().item(4, 3)->setText(u"100"_s); // staff 2 becomes 102
    presenter.answers = {false};               // keep the existing addresses
    // The clash aborts the build with one error and no completion message; the old book keeps its
    // single row and the grid is usable again.
    EXPECT_THROW(form.btnStartClick(), Abort);
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty());
    auto a = open(u"Adress.DB"_s);
    EXPECT_EQ(a->recordCount(), 1);
    const QString memo = form.memo().toPlainText();
    EXPECT_TRUE(memo.startsWith(u"Konvertiere Mandant "_s));
    EXPECT_TRUE(memo.endsWith(u"Abgebrochen: Das Adressbuch bleibt unverändert."_s));
    EXPECT_TRUE(form.grid().isEnabled());
}

TEST_F(CnvAdressForm, TheEntryAsksBeforeASecondBuild) {
    addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 1}});
    presenter.answers = {false};
    // When the book already has entries, the entry asks first, and declining ends it after that
    // one question.
    RunCnvAdressEntry();
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Es existieren bereits Adresseneinträge!\rTrotzdem fortfahren?"_s});
}

// Without the create right of the address book the entry is refused before
// it asks anything; without its delete right the book is never offered for
// emptying, and nothing of it goes.
TEST_F(CnvAdressForm, BuildingNeedsTheCreateRightAndEmptyingTheDeleteRight) {
    addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 900}, {u"A_Name1"_s, u"Alt"_s}});
    {
        // The viewer's rights end at the closing brace, before the creator logs in.
        const rightstest::LoggedInUser viewer{{62, rbView}};
        EXPECT_THROW(RunCnvAdressEntry(), Abort);
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        EXPECT_EQ(presenter.texts(Kind::Info),
                  QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 62 "
                              u"„Adressen-Verwaltung“, Recht „erzeugen“"_s});
    }
    // View, edit and create are granted, but delete is not.
    const rightstest::LoggedInUser creator{{62, quint8(rbView | rbEdit | rbCreate)}};
    TF_CnvAdress form;
    form.btnStartClick();
    // Without the delete right, the question about deleting the existing addresses is never put.
    EXPECT_FALSE(presenter.texts(Kind::Question).contains(u"Vorhandene Adressen löschen?"_s));
    auto a = open(u"Adress.DB"_s);
    EXPECT_TRUE(a->locate({u"A_Nr"_s}, {900})) << "the existing address stays";
}

} // namespace
