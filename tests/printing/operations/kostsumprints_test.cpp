/*
 * Tests the two cost sum prints, by cost type (PrintKostSumKostart) and by object
 * (PrintKostSumObjekt), on March 2026 data. The fixture writes head rows to KostSumH.db and detail
 * rows to KostSumD.db through head, line and row, with one running key. The filters byType and
 * byObject pick the matching kind of head. The tests check printed fields by name, and they
 * compare the shipped layouts' paper against the figures the cost view reads through master-linked
 * tables. They also check how earlier shipped layout files on disk are renewed or kept, and what
 * an empty period prints.
 */
#include "commercial/bookings/kostsumperiod.h"
#include "platform/report/pagemodel.h"
#include "printing/documents/documentprintfixture.h"
#include "printing/forms/defaultprintforms.h"
#include "printing/forms/shippedlayouts.h"
#include "printing/operations/kostsumprints.h"
#include "support/testdirs.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// March 2026: cost type 0 (none) and 501 "Fahrtkosten"; object 10 "HAUS A"
// and the main store.
class KostSumPrints : public docprint::DocumentPrintFixture {
protected:
    // Per cost type heads carry object -1, and per object heads carry cost type -1. Detail lines
    // carry both.
    void SetUp() override {
        DocumentPrintFixture::SetUp();
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 10}, {u"O_Nr"_s, 10}, {u"O_Match"_s, u"HAUS A"_s}});
        addRow(u"Kostart.DB"_s,
               {{u"A_ID"_s, 501}, {u"A_Nr"_s, 501}, {u"A_Text"_s, u"Fahrtkosten"_s}});
        // Heads: per cost type (object -1) and per object (cost type -1).
        head(501, -1, 0, 1000.0, 250.0, 900.0);
        head(0, -1, 0, 20.0, 0, 0);
        head(-1, 10, 10, 1000.0, 250.0, 900.0);
        // Object 0 is the group the tests expect to be named "Hauptlager".
        head(-1, 0, 0, 20.0, 0, 0);
        // Details per cost type and object.
        line(501, 10, 10, 1000.0, 250.0, 900.0);
        line(0, 0, 0, 20.0, 0, 0);
    }
    void head(int kostart, int objektId, int objektNr, double z, double b, double e) {
        row(u"KostSumH.db"_s, kostart, objektId, objektNr, z, b, e);
    }
    void line(int kostart, int objektId, int objektNr, double z, double b, double e) {
        row(u"KostSumD.db"_s, kostart, objektId, objektNr, z, b, e);
    }
    // Every row gets K_Periode 2 and March 2026; only the cost type, object and three amounts
    // vary.
    void row(const QString& table, int kostart, int objektId, int objektNr, double z, double b,
             double e) {
        addRow(table, {{u"K_ID"_s, ++m_id},
                       {u"K_Periode"_s, 2},
                       {u"K_Jahr"_s, 2026},
                       {u"K_Monat"_s, 3},
                       {u"K_Kostart"_s, kostart},
                       {u"K_ObjektID"_s, objektId},
                       {u"K_ObjektNr"_s, objektNr},
                       {u"K_Zugang"_s, z},
                       {u"K_Bestand"_s, b},
                       {u"K_Erloes"_s, e}});
    }
    // Shared by both tables and incremented before use, so the first row gets K_ID 1 and no two
    // rows share a key.
    int m_id = 0;
    // K_Kostart>=0 drops the per-object heads (cost type -1), and byObject's K_ObjektID>=0 drops
    // the per-cost-type heads (object -1).
    const QString byType = u"K_Jahr=2026 AND K_Monat=3 AND K_Kostart>=0"_s;
    const QString byObject = u"K_Jahr=2026 AND K_Monat=3 AND K_ObjektID>=0"_s;
};

TEST_F(KostSumPrints, CostTypeGroupsComputeDiffAndSaldoAndNameTheirMainStoreLine) {
    // Writes form 58001 for class TQRKostSumK1 with D_ObjektName and L_Zeitbereich switched on,
    // and passes its path as the layout.
    const QString layout =
        writeLayoutOf(58001, u"TQRKostSumK1"_s, enable({u"D_ObjektName"_s, u"L_Zeitbereich"_s}));
    PrintKostSumKostart(byType, u"11.12.2026"_s, u"Monat 3/2026"_s, false, layout);
    ASSERT_EQ(outputs, 1);
    EXPECT_EQ(printed.of(u"L_Titel"_s), QStringList{u"Kostenarten-Übersicht"_s});
    EXPECT_EQ(printed.of(u"U_Date"_s), QStringList{u"11.12.2026"_s});
    EXPECT_EQ(printed.of(u"L_Zeitbereich"_s), QStringList{u"Monat 3/2026"_s});
    // I_JMK order: cost type 0 first.
    EXPECT_EQ(printed.of(u"H_KostartName"_s),
              (QStringList{u"ohne Kostenzuordnung"_s, u"Fahrtkosten"_s}));
    // Cost type 0 comes before 501, so its values lead: Diff 20 then 750, Saldo −20 then 150.
    EXPECT_EQ(printed.of(u"H_Diff"_s), (QStringList{money(20.0), money(750.0)}));
    EXPECT_EQ(printed.of(u"H_Saldo"_s), (QStringList{money(-20.0), money(150.0)}));
    EXPECT_EQ(printed.of(u"H_Zugang"_s), (QStringList{money(20.0), money(1000.0)}));
    EXPECT_EQ(printed.of(u"D_K_ObjektNr"_s), (QStringList{u"0"_s, u"10"_s}));
    // Each group's detail line names its object: object 0 under cost type 0 and object 10 under
    // 501.
    EXPECT_EQ(printed.of(u"D_ObjektName"_s), (QStringList{u"Hauptlager"_s, u"HAUS A"_s}));
    EXPECT_EQ(printed.of(u"L_Ende"_s), QStringList{u"Ende der Liste"_s});
    // The shipped layout names the lines and the period; the stock stays off.
    PrintKostSumKostart(byType, u"11.12.2026"_s, u"Monat 3/2026"_s, false, {});
    EXPECT_EQ(printed.of(u"D_ObjektName"_s), (QStringList{u"Hauptlager"_s, u"HAUS A"_s}));
    EXPECT_EQ(printed.of(u"L_Zeitbereich"_s), QStringList{u"Monat 3/2026"_s});
    EXPECT_TRUE(printed.of(u"H_Bestand"_s).isEmpty());
    EXPECT_TRUE(printed.of(u"L_GrpBestand"_s).isEmpty());
    EXPECT_EQ(printed.of(u"H_Diff"_s), (QStringList{money(20.0), money(750.0)}));
}

TEST_F(KostSumPrints, ObjectGroupsNameTheMainStoreAndTheirCostTypeLines) {
    const QString layout = writeLayoutOf(59001, u"TQRKostSumO1"_s, enable({u"H_ObjektName"_s}));
    PrintKostSumObjekt(byObject, u"11.12.2026"_s, u"Monat 3/2026"_s, true, layout);
    ASSERT_EQ(outputs, 1);
    EXPECT_EQ(printed.of(u"L_Titel"_s), QStringList{u"Objekt-Kosten"_s});
    // The object groups come in object number order, 0 before 10, each naming its cost type line.
    EXPECT_EQ(printed.of(u"H_K_ObjektNr"_s), (QStringList{u"0"_s, u"10"_s}));
    EXPECT_EQ(printed.of(u"H_ObjektName"_s), (QStringList{u"Hauptlager"_s, u"HAUS A"_s}));
    EXPECT_EQ(printed.of(u"D_KostartName"_s),
              (QStringList{u"ohne Kostenzuordnung"_s, u"Fahrtkosten"_s}));
    EXPECT_EQ(printed.of(u"H_Saldo"_s), (QStringList{money(-20.0), money(150.0)}));
}

// The figures of one column as the cost view shows them: the groups' and
// the lines' values of the field, group by group.
struct ViewColumn {
    // caption is the column heading text on paper, field is the table field it is read from, and
    // money says whether the value goes through money() or toString().
    QString caption;
    QString field;
    bool money = true;
};

// Both prints with the layouts they ship: every figure on the paper stands
// under the caption of its column, no text is cut, and the figures are the
// ones the view's grids show.
TEST_F(KostSumPrints, TheShippedLayoutsCaptionEveryPrintedFigureWithTheViewsValues) {
    // A second detail line, for cost type 501 and object 0, so that each print has a group with
    // two lines; the heads are left unchanged, and the figures are read from the tables anyway.
    line(501, 0, 0, 400.0, 150.0, 120.0);
    // Both print functions share this signature. headIndex and lineIndex set the order of the
    // groups and of their lines, and link is the field list that ties the lines to their head.
    struct Case {
        void (*print)(const QString&, const QString&, const QString&, bool, const QString&,
                      QWidget*);
        QString filter, headIndex, lineIndex;
        QStringList link;
        QList<ViewColumn> groupColumns, lineColumns;
    };
    const QList<ViewColumn> amounts{{u"Zugang"_s, u"K_Zugang"_s},
                                    {u"Kosten Periode"_s, u"Diff"_s},
                                    {u"Erlöse"_s, u"K_Erloes"_s},
                                    {u"Saldo"_s, u"Saldo"_s}};
    // Detail lines show only Zugang and Kosten Periode, while groups also show Erlöse and Saldo.
    const QList<ViewColumn> lineAmounts{{u"Zugang"_s, u"K_Zugang"_s},
                                        {u"Kosten Periode"_s, u"Diff"_s}};
    const Case cases[] = {
        {&PrintKostSumKostart,
         byType,
         u"I_JMK"_s,
         u"I_JMKO"_s,
         {u"K_Jahr"_s, u"K_Monat"_s, u"K_Kostart"_s},
         QList<ViewColumn>{{u"Kost-Nr."_s, u"K_Kostart"_s, false},
                           {u"Kostenart"_s, u"KostartName"_s, false}} +
             amounts,
         QList<ViewColumn>{{u"Objekt"_s, u"K_ObjektNr"_s, false},
                           {u"Objekt-Bezeichnung"_s, u"ObjektName"_s, false}} +
             lineAmounts},
        {&PrintKostSumObjekt,
         byObject,
         u"I_JMO"_s,
         u"I_JMOK"_s,
         {u"K_Jahr"_s, u"K_Monat"_s, u"K_ObjektNr"_s},
         QList<ViewColumn>{{u"Obj-Nr."_s, u"K_ObjektNr"_s, false},
                           {u"Objekt-Bezeichnung"_s, u"ObjektName"_s, false}} +
             amounts,
         QList<ViewColumn>{{u"Kost-Nr."_s, u"K_Kostart"_s, false},
                           {u"Kostenart"_s, u"KostartName"_s, false}} +
             lineAmounts},
    };
    report::Document document;
    // Every print in the loop paginates into this one document, so document.pages holds the latest
    // print.
    afterOutput = [&](report::Report& rep) { document = report::paginate(rep); };
    for (const Case& c : cases) {
        // The view's figures per caption, read as the view reads them.
        QHash<QString, QStringList> figures;
        int groups = 0;
        {
            // The tables are scoped to this block, so they are gone before the print runs.
            auto db = table::aliases::database(u"LumoDB"_s);
            table::Table heads(db, u"KostSumH.db"_s), lines(db, u"KostSumD.db"_s);
            // Both tables get AddKostsumFields before opening; the columns read below include
            // Diff, Saldo and the name fields, which the fixture rows do not carry.
            for (table::Table* t : {&heads, &lines})
                AddKostsumFields(*t);
            heads.setIndexName(c.headIndex);
            heads.setFilter(c.filter);
            heads.setFiltered(true);
            heads.open();
            lines.setIndexName(c.lineIndex);
            // The lines follow the current head through the link fields, so each heads.next()
            // changes which lines first()/eof() walk.
            lines.setMaster(&heads, c.link, c.link);
            lines.open();
            auto text = [](table::Table& t, const ViewColumn& column) {
                const QVariant v = t.field(column.field).value();
                return column.money ? money(v.toDouble()) : v.toString();
            };
            // Figures are gathered in view order: a group's columns, then its lines' columns. Each
            // caption's list therefore interleaves groups and lines as the paper should.
            for (heads.first(); !heads.eof(); heads.next(), ++groups) {
                for (const ViewColumn& column : c.groupColumns)
                    figures[column.caption] << text(heads, column);
                for (lines.first(); !lines.eof(); lines.next())
                    for (const ViewColumn& column : c.lineColumns)
                        figures[column.caption] << text(lines, column);
            }
        }
        ASSERT_EQ(groups, 2);
        c.print(c.filter, u"11.12.2026"_s, u"Monat 3/2026"_s, false, {}, nullptr);
        ASSERT_EQ(document.pages.size(), 1u);
        EXPECT_EQ(printed.of(u"L_Zeitbereich"_s), QStringList{u"Monat 3/2026"_s});

        std::vector<report::TextItem> texts;
        for (const report::PageItem& item : document.pages[0].items)
            if (const auto* t = std::get_if<report::TextItem>(&item); t && !t->text.isEmpty())
                texts.push_back(*t);
        // The sort is stable and by top edge only, so items on the same row keep their order on
        // the page.
        std::stable_sort(texts.begin(), texts.end(),
                         [](const auto& a, const auto& b) { return a.rect.top() < b.rect.top(); });
        auto isCaption = [&](const report::TextItem& t) { return figures.contains(t.text); };
        // Walk the rows between the first caption row and "Ende der Liste":
        // each figure belongs to the caption above it in the last caption row.
        QHash<QString, QStringList> found;
        std::vector<report::TextItem> captions;
        // A row is every text whose top is within 1 unit of the first one's. For example, tops
        // 100.0, 100.4 and 120 give a row of two texts, and the next row starts at 120.
        for (size_t i = 0; i < texts.size();) {
            size_t end = i;
            while (end < texts.size() && qAbs(texts[end].rect.top() - texts[i].rect.top()) < 1)
                ++end;
            const std::vector<report::TextItem> row(texts.begin() + qsizetype(i),
                                                    texts.begin() + qsizetype(end));
            i = end;
            // A row made only of caption texts becomes the current heading, and rows before the
            // first such row, such as the title, are skipped.
            if (std::all_of(row.begin(), row.end(), isCaption)) {
                captions = row;
                continue;
            }
            if (captions.empty())
                continue;
            if (row.front().text == u"Ende der Liste"_s)
                break;
            for (const report::TextItem& figure : row) {
                EXPECT_FALSE(figure.clip) << figure.text.toStdString();
                // The caption over a figure is the first one whose horizontal span overlaps the
                // figure's span.
                const auto over =
                    std::find_if(captions.begin(), captions.end(), [&](const auto& t) {
                        return t.rect.left() < figure.rect.right() &&
                               figure.rect.left() < t.rect.right();
                    });
                ASSERT_NE(over, captions.end()) << "no caption over " << figure.text.toStdString();
                found[over->text] << figure.text;
            }
        }
        // Captions must not be clipped either, wherever they stand.
        for (const report::TextItem& t : texts)
            EXPECT_TRUE(!isCaption(t) || !t.clip) << t.text.toStdString();
        // Lists are compared in order, so figures must appear on paper in the view's order under
        // the right caption.
        for (auto it = figures.begin(); it != figures.end(); ++it)
            EXPECT_EQ(found.value(it.key()), it.value()) << it.key().toStdString();
        // No caption on paper gathers figures that the view has no column for.
        EXPECT_EQ(found.size(), figures.size());
    }
}

// A client made with the earlier shipped cost forms, which printed figures
// without captions: the untouched one takes the readable layout, the one the
// firm changed stays its own.
TEST_F(KostSumPrints, AClientOnTheEarlierShippedLayoutsGetsTheReadableOnes) {
    const QString earlier =
        testsupport::sourceDir() + u"/tests/printing/fixtures/earlierlayouts/"_s;
    auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray untouched = bytesOf(earlier + u"ORM58001.QFD"_s);
    QByteArray changed = bytesOf(earlier + u"ORM59001.QFD"_s);
    ASSERT_FALSE(untouched.isEmpty());
    // Changing one caption makes form 59001 differ from the earlier shipped bytes; the test
    // expects that file to stay untouched.
    changed.replace("Caption=Objekt-Kosten\r\n", "Caption=Kosten je Objekt\r\n");
    // An older client's files may carry names in lower case.
    for (const auto& [name, bytes] :
         {std::pair{u"orm58001.qfd"_s, untouched}, std::pair{u"ORM59001.QFD"_s, changed}}) {
        QFile f(QrfdDir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The first print of the untouched form is already the readable one.
    PrintKostSumKostart(byType, u"11.12.2026"_s, u"Monat 3/2026"_s, false, LayoutFilePath(58001));
    EXPECT_EQ(printed.of(u"L_GrpDiff"_s), (QStringList{u"Kosten Periode"_s, u"Kosten Periode"_s}));
    EXPECT_EQ(printed.of(u"D_ObjektName"_s), (QStringList{u"Hauptlager"_s, u"HAUS A"_s}));
    EXPECT_EQ(printed.of(u"L_Zeitbereich"_s), QStringList{u"Monat 3/2026"_s});
    // The untouched file on disk has been rewritten by the first print.
    EXPECT_NE(bytesOf(QrfdDir + u"orm58001.qfd"_s), untouched);
    // A second renewal of the same file reports false.
    EXPECT_FALSE(RenewShippedLayout(QrfdDir + u"orm58001.qfd"_s)) << "renewed once only";
    // The form the firm changed prints as the firm made it and stays.
    PrintKostSumObjekt(byObject, u"11.12.2026"_s, u"Monat 3/2026"_s, false, LayoutFilePath(59001));
    EXPECT_EQ(bytesOf(QrfdDir + u"ORM59001.QFD"_s), changed);
    // Still two files: the form is renewed in place, with no second copy under another name.
    EXPECT_EQ(QDir(QrfdDir).entryList({u"*.qfd"_s}, QDir::Files).size(), 2);
}

TEST_F(KostSumPrints, AnEmptyPeriodPrintsTheTitleAndTheEndOfTheList) {
    // January 2025 has no rows; the print still gives one page with the title and the end line,
    // and no group figures.
    PrintKostSumObjekt(u"K_Jahr=2025 AND K_Monat=1 AND K_ObjektID>=0"_s, u"11.12.2026"_s,
                       u"Monat 1/2025"_s, false, {});
    ASSERT_EQ(outputs, 1);
    EXPECT_EQ(printed.of(u"L_Titel"_s), QStringList{u"Objekt-Kosten"_s});
    EXPECT_EQ(printed.of(u"L_Ende"_s), QStringList{u"Ende der Liste"_s});
    EXPECT_TRUE(printed.of(u"H_Zugang"_s).isEmpty());
    EXPECT_EQ(printed.pageCount, 1);
}

} // namespace
