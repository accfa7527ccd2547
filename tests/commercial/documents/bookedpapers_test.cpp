#include "commercial/documentrulesfixture.h"
#include "commercial/documents/bookedpapers.h"
#include "platform/errors.h"
#include "platform/table/table.h"

using table::Table;

namespace {

class BookedPapers : public doctest::DocumentRules {
protected:
    // What the post or delete of the line object raised; empty: nothing.
    static QString refusal(const std::function<void()>& write) {
        try {
            write();
        } catch (const RefusedInput& e) {
            return e.message();
        }
        return {};
    }
};

struct Paper {
    const char* line;
    const char* head;
    const char* headFile;
    const char* lineFile;
    const char* noun;
    const char* list;
};
const Paper kPapers[] = {
    {"TabRechSatz", "TabRechKopf", "Rechkopf.DB", "Rechsatz.db", "Rechnung", "Rechnungen"},
    {"TabGsSatz", "TabGsKopf", "GSkopf.DB", "GSSatz.DB", "Gutschrift", "Gutschriften"},
};

// Workstation 2 has the paper in its editor and a quantity typed into its
// line when workstation 1 books and prints it: the line is not stored, the
// editor's line shows the stored values again and the head keeps the sums
// that were booked and printed. Only the re-booking takes a change.
TEST_F(BookedPapers, ALineOfAPaperBookedElsewhereIsRefusedAndPutBackTheHeadKeepsItsSums) {
    for (const Paper& p : kPapers) {
        SCOPED_TRACE(p.noun);
        Table& head = dm->table(QLatin1String(p.head));
        Table& lines = dm->table(QLatin1String(p.line));
        const int headId = newHead(head, lines);
        const int lineId = addLine(lines, 1, 50);
        head.post();
        const QString headFile = QString::fromLatin1(p.headFile);
        const QString lineFile = QString::fromLatin1(p.lineFile);
        const auto stored = [&](const char* field) {
            return valueOf(lineFile, QStringLiteral("S_ID"), lineId, QString::fromLatin1(field))
                .toDouble();
        };
        const auto headSum = [&](const char* field) {
            return valueOf(headFile, QStringLiteral("R_ID"), headId, QString::fromLatin1(field))
                .toDouble();
        };
        ASSERT_DOUBLE_EQ(headSum("R_Brutto"), 59.5);

        lines.edit();
        lines.field(QStringLiteral("S_Menge")).setValue(2.0);
        ASSERT_DOUBLE_EQ(num(lines, "S_Netto"), 100.0);
        doctest::BookElsewhere(headFile, headId, QStringLiteral("AR0002"));

        const QString noun = QString::fromLatin1(p.noun);
        const QString hint = QStringLiteral("\rÄndern können Sie die %1 über \"Editor\" in der "
                                            "Liste \"%2\": dort wird sie neu gebucht.")
                                 .arg(noun, QString::fromLatin1(p.list));
        EXPECT_EQ(refusal([&] { lines.post(); }),
                  QStringLiteral("Die %1 AR0002 ist bereits gebucht und gedruckt; die Position "
                                 "wird nicht gespeichert.")
                          .arg(noun) +
                      hint);
        EXPECT_FALSE(lines.isEditing());
        EXPECT_DOUBLE_EQ(num(lines, "S_Menge"), 1.0) << "the line shows what is stored";
        EXPECT_DOUBLE_EQ(stored("S_Menge"), 1.0);
        EXPECT_DOUBLE_EQ(stored("S_Netto"), 50.0);
        EXPECT_FALSE(head.isEditing());
        EXPECT_DOUBLE_EQ(headSum("R_Netto"), 50.0);
        EXPECT_DOUBLE_EQ(headSum("R_Brutto"), 59.5);

        // A new line goes, a delete leaves the line where it is.
        lines.append();
        lines.field(QStringLiteral("S_Menge")).setValue(3.0);
        lines.field(QStringLiteral("S_EPreis")).setValue(10.0);
        EXPECT_FALSE(refusal([&] { lines.post(); }).isEmpty());
        EXPECT_FALSE(lines.isEditing());
        ASSERT_TRUE(lines.locate({QStringLiteral("S_ID")}, {lineId}));
        EXPECT_EQ(refusal([&] { lines.deleteRecord(); }),
                  QStringLiteral("Die %1 AR0002 ist bereits gebucht und gedruckt; die Position "
                                 "wird nicht gelöscht.")
                          .arg(noun) +
                      hint);
        EXPECT_EQ(rows(lineFile, QStringLiteral("S_Ref"), headId), 1);
        EXPECT_DOUBLE_EQ(headSum("R_Brutto"), 59.5);

        // Its text is no amount: corrected as under the list, it is stored.
        lines.edit();
        lines.field(QStringLiteral("S_Text")).setValue(QStringLiteral("Grundreinigung"));
        lines.post();
        EXPECT_EQ(valueOf(lineFile, QStringLiteral("S_ID"), lineId, QStringLiteral("S_Text")),
                  QStringLiteral("Grundreinigung"));
        EXPECT_DOUBLE_EQ(headSum("R_Brutto"), 59.5);

        // Booked again around the editor, the change is taken with its sums.
        {
            const RebookingPaper rebooking(headFile, headId);
            lines.edit();
            lines.field(QStringLiteral("S_Menge")).setValue(2.0);
            lines.post();
            if (head.isEditing())
                head.post();
        }
        EXPECT_DOUBLE_EQ(stored("S_Netto"), 100.0);
        EXPECT_DOUBLE_EQ(headSum("R_Brutto"), 119.0);

        // The booked paper's own delete takes its lines along.
        ASSERT_TRUE(head.locate({QStringLiteral("R_ID")}, {headId}));
        head.deleteRecord();
        EXPECT_EQ(rows(lineFile, QStringLiteral("S_Ref"), headId), 0);
    }
}

} // namespace
