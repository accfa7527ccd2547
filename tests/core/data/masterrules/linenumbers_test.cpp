// "Art./Lst-Nr." of a paper's line names the activity or the article the
// line's kind says. A renumber carries it on every line still to be worked
// (papers not printed yet, customers' orders not delivered in full,
// templates, the objects' standard invoices); printed papers and the open
// items keep the number printed on them and hold it against reuse, and the
// delete question counts the lines. A free line names the master by what
// it was made from, as a line taken over from an open item does.
#include "core/data/masterrules/masterfields.h"
#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"

#include <tuple>

namespace linenumbers {
namespace {

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

struct Master {
    const char* object;
    const char* file;
    const char* keyField;
    const char* numberField;
    int key;
    QVariant oldNr, newNr;
    int lineKind;       // S_PosTyp of its lines
    int otherKind;      // S_PosTyp of the other master's lines
    int origin;         // S_Origin of its open-item lines, and of lines made from it
    const char* former; // how a refusal names a former record
};

const Master kMasters[] = {
    {"TabTaetig", "Taetig.DB", "T_ID", "T_Nr", 61, 6066, 6067, 1, 0, 8, "einer früheren Tätigkeit"},
    {"TabArtikel", "Artikel.DB", "A_ID", "A_ArtNo", 71, u"A777"_s, u"A778"_s, 0, 1, 3,
     "einem früheren Artikel"},
};

void PrintTo(const Master& m, std::ostream* os) {
    *os << m.object;
}

using Values = QList<std::pair<const char*, QVariant>>;

// What a line is, beside naming the master's key and number.
enum class LineKind {
    Own,           // the master's kind
    Other,         // the other master's kind
    FreeFrom,      // a free line made from the master (taken over from an open item)
    FreeOtherwise, // a free line made otherwise
};

// A line of a paper (its head of headFile with headValues) naming the master.
struct Line {
    const char* what;
    const char* headFile;
    const char* lineFile;
    Values headValues;
    Values lineValues;
    LineKind kind;
    bool follows;
};

const QList<Line>& lines() {
    static const QList<Line> all{
        {"unprinted invoice",
         "Rechkopf.DB",
         "RechSatz.DB",
         {{"R_Buchung", 0}, {"R_Drucke", 0}, {"R_Nr", u"*000101"_s}},
         {},
         LineKind::Own,
         true},
        {"printed invoice",
         "Rechkopf.DB",
         "RechSatz.DB",
         {{"R_Buchung", 1}, {"R_Drucke", 1}},
         {},
         LineKind::Own,
         false},
        {"unprinted credit note",
         "GSkopf.DB",
         "GsSatz.DB",
         {{"R_Buchung", 0}, {"R_Drucke", 0}},
         {},
         LineKind::Own,
         true},
        {"unprinted offer", "Angkopf.DB", "AngSatz.DB", {{"R_Drucke", 0}}, {}, LineKind::Own, true},
        {"printed offer", "Angkopf.DB", "AngSatz.DB", {{"R_Drucke", 1}}, {}, LineKind::Own, false},
        {"unprinted order",
         "Auftkopf.DB",
         "AuftSatz.DB",
         {{"R_Drucke", 0}},
         {{"S_Menge", 2}, {"S_MengeGeliefert", 2}},
         LineKind::Own,
         true},
        {"customer order not delivered in full",
         "Auftkopf.DB",
         "AuftSatz.DB",
         {{"R_Drucke", 1}},
         {{"S_PosArt", 0}, {"S_Menge", 5}, {"S_MengeGeliefert", 2}},
         LineKind::Own,
         true},
        {"customer order delivered in full",
         "Auftkopf.DB",
         "AuftSatz.DB",
         {{"R_Drucke", 1}},
         {{"S_PosArt", 0}, {"S_Menge", 5}, {"S_MengeGeliefert", 5}},
         LineKind::Own,
         false},
        {"unprinted delivery note",
         "LSkopf.DB",
         "LSsatz.DB",
         {{"R_Drucke", 0}},
         {},
         LineKind::Own,
         true},
        {"unprinted delivery note billed by the unprinted invoice",
         "LSkopf.DB",
         "LSsatz.DB",
         {{"R_Drucke", 0}, {"R_Buchung", 101}, {"R_RechNr", u"*000101"_s}},
         {},
         LineKind::Own,
         true},
        {"printed delivery note billed by the unprinted invoice",
         "LSkopf.DB",
         "LSsatz.DB",
         {{"R_Drucke", 1}, {"R_Buchung", 101}, {"R_RechNr", u"*000101"_s}},
         {},
         LineKind::Own,
         false},
        {"template", "Rgvkopf.DB", "RgvSatz.DB", {}, {}, LineKind::Own, true},
        {"other kind on an unprinted invoice",
         "Rechkopf.DB",
         "RechSatz.DB",
         {{"R_Buchung", 0}, {"R_Drucke", 0}},
         {},
         LineKind::Other,
         false},
        {"free line from an open item on an unprinted credit note",
         "GSkopf.DB",
         "GsSatz.DB",
         {{"R_Buchung", 0}, {"R_Drucke", 0}},
         {},
         LineKind::FreeFrom,
         true},
        {"free line from an open item on a printed credit note",
         "GSkopf.DB",
         "GsSatz.DB",
         {{"R_Buchung", 1}, {"R_Drucke", 1}},
         {},
         LineKind::FreeFrom,
         false},
        {"free line made otherwise on an unprinted invoice",
         "Rechkopf.DB",
         "RechSatz.DB",
         {{"R_Buchung", 0}, {"R_Drucke", 0}},
         {},
         LineKind::FreeOtherwise,
         false},
    };
    return all;
}

class LineNumbers : public datatest::RecordRulesWithDeleteRight,
                    public ::testing::WithParamInterface<Master> {
protected:
    void buildWorld() {
        const Master& m = GetParam();
        QList<std::pair<QString, QVariant>> record{{QString::fromLatin1(m.keyField), m.key},
                                                   {QString::fromLatin1(m.numberField), m.oldNr}};
        if (m.oldNr.typeId() == QMetaType::QString) // the central stock's article
            record.append({u"A_ObjID"_s, 0});
        addRow(QString::fromLatin1(m.file), record);
        int id = 100;
        for (const Line& l : lines()) {
            ++id;
            Values head = l.headValues;
            head.append({"R_ID", id});
            addRow(QString::fromLatin1(l.headFile), fieldValues(head));
            Values line = l.lineValues;
            const bool free = l.kind == LineKind::FreeFrom || l.kind == LineKind::FreeOtherwise;
            line.append({{"S_ID", id},
                         {"S_Ref", id},
                         {"S_PosTyp", free                        ? 4
                                      : l.kind == LineKind::Other ? m.otherKind
                                                                  : m.lineKind},
                         {"S_Origin", l.kind == LineKind::FreeFrom ? m.origin : 0},
                         {"S_MatID", m.key},
                         {"S_SrcNr", m.oldNr.toString()}});
            addRow(QString::fromLatin1(l.lineFile), fieldValues(line));
        }
        addRow(u"ORgDef.db"_s, {{u"T_ID"_s, 1},
                                {u"T_ObjektNr"_s, 5},
                                {u"T_PosTyp"_s, m.lineKind},
                                {u"T_SrcID"_s, m.key},
                                {u"T_SrcNr"_s, m.oldNr.toString()}});
        addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, 1}});
        addRow(u"OpSatz.DB"_s, {{u"S_ID"_s, 1},
                                {u"S_Ref"_s, 1},
                                {u"S_Origin"_s, m.origin},
                                {u"S_MatID"_s, m.key},
                                {u"S_SrcNr"_s, m.oldNr.toString()}});
    }
    static QList<std::pair<QString, QVariant>> fieldValues(const Values& values) {
        QList<std::pair<QString, QVariant>> named;
        for (const auto& [field, value] : values)
            named.append({QString::fromLatin1(field), value});
        return named;
    }
    std::string numberOnLine(const char* file, const char* field, int id) {
        auto t = open(QString::fromLatin1(file));
        EXPECT_TRUE(t->locate({t->field(0).name()}, {id}));
        return t->field(QString::fromLatin1(field)).asStringOr(QString()).toStdString();
    }
    table::Table& master() {
        const Master& m = GetParam();
        table::Table& t = shared(QString::fromLatin1(m.object));
        EXPECT_TRUE(t.locate({QString::fromLatin1(m.keyField)}, {m.key}));
        return t;
    }
};

TEST_P(LineNumbers, EveryLiveLineFollowsThePrintedOnesKeepTheNumberAgainstReuse) {
    const Master& m = GetParam();
    buildWorld();
    presenter.answers = {true};
    table::Table& t = master();
    t.edit();
    t.field(QString::fromLatin1(m.numberField)).setValue(m.newNr);
    t.post();
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{RenumberQuestionText()});

    int id = 100;
    for (const Line& l : lines()) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(numberOnLine(l.lineFile, "S_SrcNr", ++id),
                  (l.follows ? m.newNr : m.oldNr).toString().toStdString());
    }
    EXPECT_EQ(numberOnLine("ORgDef.db", "T_SrcNr", 1), m.newNr.toString().toStdString())
        << "standard invoice";
    EXPECT_EQ(numberOnLine("OpSatz.DB", "S_SrcNr", 1), m.oldNr.toString().toStdString())
        << "open item";

    // The printed lines hold the old number: a new record is refused it.
    const QString kept =
        u"Die Nummer %1 gehört %2: 6 Belegzeilen tragen sie noch. Bitte wählen "
        u"Sie eine andere Nummer."_s.arg(m.oldNr.toString(), QString::fromUtf8(m.former));
    EXPECT_EQ(
        NumberKeptText(TableRulesOf(QString::fromLatin1(m.object)).kept, m.oldNr).toStdString(),
        kept.toStdString());
    t.append();
    try {
        t.field(QString::fromLatin1(m.numberField)).setValue(m.oldNr);
        t.post();
        ADD_FAILURE() << "a new record took the number the printed lines hold";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message().toStdString(), kept.toStdString());
    }
    if (t.isEditing())
        t.cancel();

    // The delete question counts the lines that name the new number.
    presenter.boxes.clear();
    presenter.answers = {false};
    EXPECT_THROW(master().deleteRecord(), Abort);
    EXPECT_EQ(presenter.texts(Kind::Question).join(u'|').toStdString(),
              DeleteQuestionText(
                  u"8 Belegzeilen, 1 Vorlagenzeile und 1 Standardrechnungszeile behalten die "
                  u"Nummer %1; sie wird nicht neu vergeben."_s.arg(m.newNr.toString()))
                  .toStdString());
}

// A renumber made by mistake is undone: the number that only the record's
// own printed lines and open items carry (they name it by key) is its own.
TEST_P(LineNumbers, ARecordTakesBackTheNumberOnlyItsOwnLinesKeep) {
    const Master& m = GetParam();
    buildWorld();
    presenter.answers = {true, true};
    for (const QVariant& nr : {m.newNr, m.oldNr}) {
        table::Table& t = master();
        t.edit();
        t.field(QString::fromLatin1(m.numberField)).setValue(nr);
        t.post();
    }
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty())
        << presenter.texts(Kind::Error).join(u'|').toStdString();
    EXPECT_EQ(master().field(QString::fromLatin1(m.numberField)).value(), m.oldNr);
    int id = 100;
    for (const Line& l : lines()) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(numberOnLine(l.lineFile, "S_SrcNr", ++id), m.oldNr.toString().toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(ActivityAndArticle, LineNumbers, ::testing::ValuesIn(kMasters),
                         [](const ::testing::TestParamInfo<Master>& info) {
                             return std::string(info.param.object);
                         });

// An object's copy of an article shares the central article's number; the
// lines name each by key. A renumber of the central article carries its own
// lines and leaves the copy's with the number the copy still has.
class ArticleCopyLines : public datatest::RecordRulesWithDeleteRight {};

TEST_F(ArticleCopyLines, TheCentralArticlesLinesFollowItTheCopysKeepTheCopysNumber) {
    addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 71}, {u"A_ArtNo"_s, u"A777"_s}, {u"A_ObjID"_s, 0}});
    addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 72}, {u"A_ArtNo"_s, u"A777"_s}, {u"A_ObjID"_s, 5}});
    addRow(u"Angkopf.DB"_s, {{u"R_ID"_s, 1}, {u"R_Drucke"_s, 0}});
    addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 2}, {u"R_Drucke"_s, 0}, {u"R_Buchung"_s, 0}});
    for (const auto& [file, id, article] :
         {std::tuple{"AngSatz.DB", 1, 71}, std::tuple{"RechSatz.DB", 2, 72}})
        addRow(QString::fromLatin1(file), {{u"S_ID"_s, id},
                                           {u"S_Ref"_s, id},
                                           {u"S_PosTyp"_s, 0},
                                           {u"S_MatID"_s, article},
                                           {u"S_SrcNr"_s, u"A777"_s}});
    presenter.answers = {true};
    table::Table& t = shared(u"TabArtikel"_s);
    ASSERT_TRUE(t.locate({u"A_ID"_s}, {71}));
    t.edit();
    t.field(u"A_ArtNo"_s).setValue(u"A778"_s);
    t.post();
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{RenumberQuestionText()});
    auto number = [this](const char* file) {
        auto lines = open(QString::fromLatin1(file));
        lines->first();
        return lines->field(u"S_SrcNr"_s).asString().toStdString();
    };
    EXPECT_EQ(number("AngSatz.DB"), "A778") << "the central article's line";
    EXPECT_EQ(number("RechSatz.DB"), "A777") << "the object's copy's line";
}

} // namespace
} // namespace linenumbers
