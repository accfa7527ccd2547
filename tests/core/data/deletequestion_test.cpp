// Before a master record is deleted, its one question names with their
// counts the rows that go with it, those set to 0 and those that keep its
// number, and says which of those stay only until the record they also
// belong to is deleted. The question comes after the delete right and
// before anything is written.
#include "core/data/deletequestion.h"
#include "core/data/recordrulesfixture.h"
#include "core/regionalguard.h"

namespace {

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

// Customer 1 with object 5, which tour 3 visits with employee 102; activity
// 7 done there, emergency service 4, supplier 12 with article 000003 in his
// assortment, cost type 9; papers, hours and bookings, appointments and
// daily lists naming them.
class DeleteQuestion : public datatest::RecordRulesWithDeleteRight {
protected:
    void SetUp() override {
        RecordRulesWithDeleteRight::SetUp();
        addCustomer(1, 1);
        addRow(u"Objekte.DB"_s,
               {{u"O_ID"_s, 5}, {u"O_Nr"_s, 5}, {u"O_Kunde"_s, 1}, {u"O_Aktiv"_s, true}});
        addRow(u"KundDV.DB"_s, {{u"OD_ID"_s, 1}, {u"OD_KundID"_s, 1}});
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 1}, {u"A_KundenNr"_s, 1}});
        addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 1},
                                  {u"R_Nr"_s, u"AR0001"_s},
                                  {u"R_KundenNr"_s, 1},
                                  {u"R_ObjektNr"_s, 5},
                                  {u"R_Buchung"_s, 1}});
        addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, 1},
                                {u"R_Nr"_s, u"AR0001"_s},
                                {u"R_KundenNr"_s, 1},
                                {u"R_ObjektNr"_s, 5},
                                {u"O_OffenSumme"_s, 69.0},
                                {u"O_Erledigt"_s, false}});
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 102}});
        addRow(u"Zeiterf.DB"_s, {{u"Z_ID"_s, 1}, {u"Z_PersNr"_s, 102}, {u"Z_ObjNr"_s, 5}});
        addRow(u"Schluess.DB"_s,
               {{u"S_ID"_s, 1}, {u"S_Objekt"_s, u"5 Hof"_s}, {u"S_PersNo"_s, 102}});
        addRow(u"Touren.DB"_s, {{u"TO_ID"_s, 1}, {u"TO_Nr"_s, 3}, {u"TO_Person"_s, 102}});
        addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 1}, {u"TO_TourNr"_s, 3}, {u"TO_Objekt"_s, 5}});
        addRow(u"TourPers.DB"_s, {{u"TP_ID"_s, 1}, {u"TP_TourNr"_s, 3}, {u"TP_Pnr"_s, 102}});
        addRow(u"TermObj.DB"_s, {{u"T_ID"_s, 1},
                                 {u"T_Objekt"_s, 5},
                                 {u"T_Kunde"_s, 1},
                                 {u"T_PersNo"_s, 102},
                                 {u"T_TourNr"_s, 3}});
        addRow(u"TglTour.DB"_s, {{u"A_TourID"_s, 1}, {u"A_TourNr"_s, 3}, {u"A_PersNr"_s, 102}});
        addRow(u"TglObj.DB"_s,
               {{u"A_TOID"_s, 1}, {u"A_TourID"_s, 1}, {u"A_ObjektNr"_s, 5}, {u"A_Kunde"_s, 1}});
        addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}});
        addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1}, {u"TS_Objekt"_s, 5}, {u"TS_Taetigkeit"_s, 7}});
        addRow(u"TglTaet.DB"_s, {{u"A_TOTID"_s, 1},
                                 {u"A_TourID"_s, 1},
                                 {u"A_ObjNr"_s, 5},
                                 {u"A_TaetigNr"_s, 7},
                                 {u"A_Source"_s, 0}});
        addRow(u"OMieter.DB"_s, {{u"OM_ID"_s, 1}, {u"OM_ONr"_s, 5}});
        addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 1}, {u"ND_Nr"_s, 4}});
        addRow(u"ObjektND.DB"_s, {{u"OND_ID"_s, 1}, {u"OND_ObjNr"_s, 5}, {u"OND_NdNr"_s, 4}});
        addRow(u"Liefrnt.DB"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 12}});
        addRow(u"ERKopf.DB"_s, {{u"R_ID"_s, 1}, {u"R_KundenNr"_s, 12}});
        addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 1},
                                 {u"A_ObjID"_s, 0},
                                 {u"A_ArtNo"_s, u"000003"_s},
                                 {u"A_HauptLiefID"_s, 2},
                                 {u"A_Kostart"_s, 9}});
        // The object's own stock.
        addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 2}, {u"A_ObjID"_s, 5}, {u"A_ArtNo"_s, u"000004"_s}});
        addRow(u"Liefart.DB"_s,
               {{u"A_ID"_s, 1}, {u"A_LieferantID"_s, 2}, {u"A_ArtNo"_s, u"000003"_s}});
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 9}, {u"A_RubrikNr"_s, 1}});
        addRow(u"Kosten.DB"_s, {{u"K_ID"_s, 1}, {u"K_ArtNo"_s, u"000003"_s}, {u"K_KostArt"_s, 9}});
        // A tour whose delete takes only its daily lists.
        addRow(u"Touren.DB"_s, {{u"TO_ID"_s, 2}, {u"TO_Nr"_s, 8}});
        for (int id = 2; id <= 5; ++id)
            addRow(u"TglTour.DB"_s, {{u"A_TourID"_s, id}, {u"A_TourNr"_s, 8}});
    }

    // The shared object of the master moved to the record.
    table::Table& record(const QString& tableObject, const QString& field, const QVariant& value) {
        table::Table& t = shared(tableObject);
        EXPECT_TRUE(t.locate({field}, {value})) << tableObject.toStdString();
        return t;
    }

    // The record deleted as a window deletes it, with "Ja" to the question:
    // the questions asked.
    QStringList deletedAnsweringYes(const QString& tableObject, const QString& field,
                                    const QVariant& value) {
        presenter.boxes.clear();
        presenter.answers = {true};
        table::Table& t = record(tableObject, field, value);
        ConfirmRecordDelete(t, 10);
        t.deleteRecord();
        return presenter.texts(Kind::Question);
    }

    RegionalGuard regional;
};

QString guardQuestion(const QString& lines) {
    return u"Möchten Sie den Datensatz löschen?\r\r"_s + lines;
}

TEST_F(DeleteQuestion, NamesWhatGoesWhatIsSetToZeroAndWhatKeepsTheNumberForEveryMaster) {
    struct Case {
        const char* tableObject;
        const char* field;
        QVariant value;
        QString lines;
    } cases[] = {
        {"TabKunden", "K_Nr", 1,
         u"Es wird mitgelöscht: 1 Dokument.\r"
         "Bei 1 Objekt und 1 Adresse wird die Nummer 1 auf 0 gesetzt.\r"
         "1 Beleg und 1 offener Posten über 69,00 € behalten die Nummer 1; sie wird nicht neu "
         "vergeben.\r"
         "1 Termin und 1 Tageslisteneintrag von Objekt 5 behalten die Nummer 1, bis das Objekt "
         "gelöscht wird."_s},
        {"TabObjekt", "O_Nr", 5,
         u"Es werden mitgelöscht: 1 Tätigkeit, 1 Mieter, 1 Notdienst-Zuordnung, 1 Platz in "
         "einer Tour, 1 Termin, 1 Tageslisteneintrag, 1 Tagesliste, 1 Tätigkeit in "
         "Tageslisten und 1 Lagerartikel.\r"
         "1 gedruckter Beleg, 1 offener Posten über 69,00 €, 1 Arbeitszeit und 1 Schlüssel "
         "behalten die Nummer 5; sie wird nicht neu vergeben."_s},
        {"TabPersonal", "P_Nr", 102,
         u"Es wird mitgelöscht: 1 Platz in einer Tour.\r"
         "Bei 1 Tour und 1 Schlüssel wird die Nummer 102 auf 0 gesetzt.\r"
         "1 Arbeitszeit behält die Nummer 102; sie wird nicht neu vergeben.\r"
         "1 Tagesliste von Tour 3 behält die Nummer 102, bis die Tour gelöscht wird.\r"
         "1 Termin von Objekt 5 behält die Nummer 102, bis das Objekt gelöscht wird."_s},
        {"TabTour", "TO_Nr", 3,
         u"Es werden mitgelöscht: 1 Objektzeile, 1 Mitarbeiterzeile und 1 Tagesliste.\r"
         "1 Termin von Objekt 5 behält die Nummer 3, bis das Objekt gelöscht wird.\r"
         "Bis dahin wird die Nummer 3 nicht neu vergeben."_s},
        // Also when nothing but rows that go name the record.
        {"TabTour", "TO_Nr", 8, u"Es werden mitgelöscht: 4 Tageslisten."_s},
        {"TabTaetig", "T_Nr", 7,
         u"Es wird mitgelöscht: 1 Objekt-Tätigkeit.\r"
         "1 Tageslisteneintrag von Objekt 5 behält die Nummer 7, bis das Objekt gelöscht "
         "wird.\r"
         "Bis dahin wird die Nummer 7 nicht neu vergeben."_s},
        {"TabNotdienst", "ND_Nr", 4, u"Es wird mitgelöscht: 1 Zuordnung zu einem Objekt."_s},
        {"TabLieferant", "K_Nr", 12,
         u"Es wird mitgelöscht: 1 Sortimentsartikel.\r"
         "Bei 1 Artikel wird die Nummer 12 auf 0 gesetzt.\r"
         "1 Eingangsrechnung behält die Nummer 12; sie wird nicht neu vergeben."_s},
        {"TabArtikel", "A_ArtNo", u"000003"_s,
         u"1 Kostenbuchung behält die Nummer 000003; sie wird nicht neu vergeben.\r"
         "1 Eintrag im Lieferantensortiment von Lieferant 12 behält die Nummer 000003, bis "
         "der Lieferant gelöscht wird."_s},
        {"TabKostart", "A_Nr", 9,
         u"Bei 1 Artikel wird die Nummer 9 auf 0 gesetzt.\r"
         "1 Kostenbuchung behält die Nummer 9; sie wird nicht neu vergeben."_s},
    };
    for (const Case& c : cases) {
        const QString tableObject = QString::fromLatin1(c.tableObject);
        SCOPED_TRACE(c.tableObject + std::string(" ") + c.value.toString().toStdString());
        table::Table& t = record(tableObject, QString::fromLatin1(c.field), c.value);
        EXPECT_EQ(CountDeleteEffects(TableRulesOf(tableObject), t).lines, c.lines);
        // "Nein" writes nothing.
        presenter.boxes.clear();
        presenter.answers = {false};
        EXPECT_THROW(ConfirmRecordDelete(t, 10), Abort);
        EXPECT_EQ(presenter.texts(Kind::Question), QStringList{guardQuestion(c.lines)});
        record(tableObject, QString::fromLatin1(c.field), c.value); // still there
    }
    EXPECT_EQ(column(u"Objekte.DB"_s, u"O_Kunde"_s), QList<int>{1});
    EXPECT_EQ(column(u"TglTour.DB"_s, u"A_TourID"_s), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(column(u"TermObj.DB"_s, u"T_ID"_s), QList<int>{1});
}

// The guard asks once, after the right; the record's rules do not ask the
// same again, and the rows go and stay as the question said: the
// customer's appointment stays with his number until its object goes.
TEST_F(DeleteQuestion, TheGuardAsksOnceAndTheRowsFareAsItSaid) {
    rights.allowed = false;
    EXPECT_THROW(ConfirmRecordDelete(record(u"TabKunden"_s, u"K_Nr"_s, 1), 2), Abort);
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty()) << "no question without the right";
    rights.allowed = true;

    EXPECT_EQ(deletedAnsweringYes(u"TabKunden"_s, u"K_Nr"_s, 1).size(), 1);
    EXPECT_EQ(column(u"Kunden.DB"_s, u"K_Nr"_s), QList<int>{});
    EXPECT_EQ(column(u"TermObj.DB"_s, u"T_Kunde"_s), QList<int>{1});
    EXPECT_EQ(column(u"TglObj.DB"_s, u"A_Kunde"_s), QList<int>{1});

    EXPECT_EQ(deletedAnsweringYes(u"TabObjekt"_s, u"O_Nr"_s, 5).size(), 1);
    EXPECT_TRUE(column(u"TermObj.DB"_s, u"T_ID"_s).isEmpty());
    EXPECT_TRUE(column(u"TglObj.DB"_s, u"A_TOID"_s).isEmpty());
    EXPECT_EQ(column(u"Rechkopf.DB"_s, u"R_KundenNr"_s), QList<int>{1});
    // The daily list of tour 3 had no other work.
    EXPECT_EQ(column(u"TglTour.DB"_s, u"A_TourID"_s), (QList<int>{2, 3, 4, 5}));

    // The tour's daily lists go with it, after the one question.
    EXPECT_EQ(deletedAnsweringYes(u"TabTour"_s, u"TO_Nr"_s, 8),
              QStringList{guardQuestion(u"Es werden mitgelöscht: 4 Tageslisten."_s)});
    EXPECT_TRUE(column(u"TglTour.DB"_s, u"A_TourID"_s).isEmpty());
}

// A delete that comes without the window's guard (or finds more than the
// guard counted) asks the rules' own question with the same lines.
TEST_F(DeleteQuestion, ADeleteWithoutTheGuardAsksTheRulesQuestion) {
    presenter.answers = {false};
    EXPECT_THROW(record(u"TabNotdienst"_s, u"ND_Nr"_s, 4).deleteRecord(), Abort);
    EXPECT_EQ(
        presenter.texts(Kind::Question),
        QStringList{DeleteQuestionText(u"Es wird mitgelöscht: 1 Zuordnung zu einem Objekt."_s)});

    presenter.boxes.clear();
    presenter.answers = {true, true};
    table::Table& service = record(u"TabNotdienst"_s, u"ND_Nr"_s, 4);
    ConfirmRecordDelete(service, 10);
    addObject(6, 6, 0);
    addRow(u"ObjektND.DB"_s, {{u"OND_ID"_s, 2}, {u"OND_ObjNr"_s, 6}, {u"OND_NdNr"_s, 4}});
    service.deleteRecord();
    EXPECT_EQ(presenter.texts(Kind::Question).value(1),
              DeleteQuestionText(u"Es werden mitgelöscht: 2 Zuordnungen zu Objekten."_s));
    EXPECT_TRUE(column(u"ObjektND.DB"_s, u"OND_ID"_s).isEmpty());
}

// Every row a master's delete removes or sets to 0 is named in its question,
// and a master whose delete takes along rows that keep another master's
// number has the words that question names it by: a new step cannot slip
// past unnamed.
TEST(DeleteQuestionWords, EveryRowADeleteTakesAlongIsNamed) {
    for (const NumberedTableRules& r : MasterTableRules())
        for (const auto* cascade : {&r.onDelete, &r.alwaysOnDelete})
            for (const CascadeStep& step : *cascade) {
                EXPECT_FALSE(step.one.isEmpty() || step.many.isEmpty())
                    << r.tableObject.toStdString() << ": " << step.file.toStdString() << "."
                    << step.field.toStdString();
            }
    for (const NumberedTableRules& keeper : MasterTableRules())
        for (const KeptRows& kind : keeper.kept.rows)
            for (const NumberedTableRules& taker : MasterTableRules())
                for (const auto* cascade : {&taker.onDelete, &taker.alwaysOnDelete})
                    for (const CascadeStep& step : *cascade) {
                        const NumberedTableRules::RecordWords& w = taker.words;
                        if (step.action != CascadeAction::SetZero &&
                            step.file.compare(kind.file, Qt::CaseInsensitive) == 0) {
                            EXPECT_FALSE(w.one.isEmpty() || w.many.isEmpty() ||
                                         w.manyDative.isEmpty() || w.theOne.isEmpty())
                                << taker.tableObject.toStdString() << " takes "
                                << kind.file.toStdString() << " of "
                                << keeper.tableObject.toStdString();
                        }
                    }
}

} // namespace
