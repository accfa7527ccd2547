#include "commercial/accounts/dunning.h"
#include "commercial/accounts/dunningtemplates.h"
#include "commercial/invoicerunfixture.h"
#include "core/data/worktables/temptablename.h"
#include "core/files/programdirs.h"
#include "core/regionalguard.h"
#include "platform/richtext/rtf.h"

#include <QDir>

namespace {

using namespace invoiceruntest;

// Open item 1 ("RE-00042", object 500 of customer 100) at level 0.
class Dunning : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        m_savedWordDir = WordDir;
        WordDir = path(QStringLiteral("Word/"));
        QDir().mkpath(WordDir);
        setCustomer(100, QStringLiteral("K_BriefAnrede"),
                    QStringLiteral("Sehr geehrte Frau Meier,"));
        auto o = open(QStringLiteral("Objekte.DB"));
        ASSERT_TRUE(o->locate({QStringLiteral("O_Nr")}, {500}));
        o->edit();
        o->field(QStringLiteral("O_Fax")).setValue(QStringLiteral("030 1234567-8901234"));
        o->post();
        addRow(QStringLiteral("OpKopf.DB"),
               {{QStringLiteral("R_ID"), 1},
                {QStringLiteral("R_Nr"), QStringLiteral("RE-00042")},
                {QStringLiteral("R_KundenNr"), 100},
                {QStringLiteral("R_Kname1"), QStringLiteral("Meier GmbH")},
                {QStringLiteral("R_KPlz"), QStringLiteral("D-12345-99")},
                {QStringLiteral("R_ObjektNr"), 500},
                {QStringLiteral("R_OPlz"), QStringLiteral("10115")},
                {QStringLiteral("R_DatumDruck"), QDate(2026, 3, 10)},
                {QStringLiteral("R_Brutto"), 119.0},
                {QStringLiteral("R_ZahlBedTage"), 14},
                {QStringLiteral("R_ZahlBedSkonto"), 2.0},
                {QStringLiteral("O_ZahlSumme"), 19.0},
                {QStringLiteral("O_OffenSumme"), 100.0},
                {QStringLiteral("R_Betreuer"), QStringLiteral("Herr Schulz")}});
        refreshAll();
        dm->TabOposten().open();
        ASSERT_TRUE(dm->TabOposten().locate({QStringLiteral("R_ID")}, {1}));
    }
    void TearDown() override {
        dm->TabOposten().close();
        WordDir = m_savedWordDir;
        InvoiceRun::TearDown();
    }
    void setCustomer(int nr, const QString& field, const QVariant& value) {
        auto k = open(QStringLiteral("Kunden.DB"));
        ASSERT_TRUE(k->locate({QStringLiteral("K_Nr")}, {nr}));
        k->edit();
        k->field(field).setValue(value);
        k->post();
        refreshAll();
    }
    void setItem(const QString& field, const QVariant& value) {
        table::Table& t = dm->TabOposten();
        t.edit();
        t.field(field).setValue(value);
        t.post();
    }
    static void writeFile(const QString& name, const char* text) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString letterText(const TDunningPrintTable& letter) {
        auto row = open(letter.name());
        return richtext::plainTextOfRtf(row->field(QStringLiteral("R_Text")).asString().toLatin1());
    }
    int level() { return FieldInt(dm->TabOposten(), QStringLiteral("O_Mahnungen")); }
    bool tableExists(const QString& name) {
        return table::aliases::database(datatest::kDb)->exists(name);
    }

private:
    QString m_savedWordDir;
};

TEST_F(Dunning, ASettledItemOrADunningBlockRefusesBeforeTheQuestion) {
    table::Table& item = dm->TabOposten();
    setItem(QStringLiteral("O_Erledigt"), true);
    EXPECT_FALSE(MayWriteDunning(item));
    setItem(QStringLiteral("O_Erledigt"), false);
    setCustomer(100, QStringLiteral("K_Mahnsperre"), true);
    EXPECT_FALSE(MayWriteDunning(item));
    EXPECT_EQ(presenter.texts(Kind::Error),
              (QStringList{QStringLiteral("Die Rechnung ist bereits erledigt!"),
                           QStringLiteral("Für den Kunden ist eine Mahnsperre eingerichtet!\rUm "
                                          "eine Mahnung schreiben zu können, müssen Sie "
                                          "die\rMahnsperre in der Kundenverwaltung "
                                          "deaktivieren.")}));
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    setItem(QStringLiteral("R_KundenNr"), 0);
    presenter.answers = {true};
    EXPECT_TRUE(MayWriteDunning(item)) << "customer 0 has no block to test";
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{QStringLiteral("Möchten Sie wirklich eine Mahnung schreiben?")});
}

// An invoice not overdue yet is dunned only when the user agrees knowing its
// due date; an overdue one takes the usual question.
TEST_F(Dunning, AnItemNotYetOverdueIsNamedWithItsDueDateBeforeTheLetter) {
    table::Table& item = dm->TabOposten();
    const QDate today(2026, 12, 12);
    const QString usual = QStringLiteral("Möchten Sie wirklich eine Mahnung schreiben?");
    const struct {
        QDate due;
        const char* question;
    } cases[] = {
        {QDate(), nullptr},
        {QDate(2026, 12, 11), nullptr},
        {QDate(2026, 12, 12),
         "Die Rechnung RE-00042 ist erst am 12.12.2026 fällig. Trotzdem mahnen?"},
        {QDate(2026, 12, 26),
         "Die Rechnung RE-00042 ist erst am 26.12.2026 fällig. Trotzdem mahnen?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.due.toString().toStdString());
        setItem(QStringLiteral("R_FaelligDatum"), c.due.isValid() ? QVariant(c.due) : QVariant());
        for (const bool answer : {false, true}) {
            presenter.answers = {answer};
            EXPECT_EQ(MayWriteDunning(item, today), answer);
            EXPECT_EQ(presenter.texts(Kind::Question).last(),
                      c.question ? QString::fromUtf8(c.question) : usual);
        }
    }
    EXPECT_EQ(presenter.texts(Kind::Question).size(), 8) << "one question each time";
}

// The shipped letter of an item dunned before its due date says when it is
// due, not since when.
TEST_F(Dunning, ALetterBeforeTheDueDateSaysWhenTheInvoiceIsDue) {
    RegionalGuard german;
    ASSERT_EQ(EnsureDunningTemplates(WordDir), 3);
    const QDate today = QDate::currentDate();
    const struct {
        QDate due;
        const char* wording;
    } cases[] = {{today.addDays(-3), "fällig seit "},
                 {today, "fällig am "},
                 {today.addDays(14), "fällig am "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wording);
        setItem(QStringLiteral("R_FaelligDatum"), c.due);
        TDunningPrintTable letter;
        ASSERT_TRUE(letter.create(dm->TabOposten()));
        ASSERT_TRUE(letter.loadLetter(DunningLetterFile(QStringLiteral("RE-00042"), 1),
                                      DunningTemplateFile(1)));
        EXPECT_TRUE(letterText(letter).contains(QString::fromUtf8(c.wording) +
                                                c.due.toString(QStringLiteral("dd.MM.yyyy"))))
            << letterText(letter).toStdString();
    }
}

TEST_F(Dunning, LevelsTemplatesAndCorrections) {
    table::Table& item = dm->TabOposten();
    EXPECT_EQ(NextDunningLevel(item), 1);
    const struct {
        int level;
        const char* file;
    } templates[] = {{1, "Mahnung1.rtf"},
                     {2, "Mahnung2.rtf"},
                     {3, "Mahnung3.rtf"},
                     {4, "Mahnung3.rtf"},
                     {12, "Mahnung3.rtf"}};
    for (const auto& t : templates)
        EXPECT_EQ(DunningTemplateFile(t.level), WordDir + QString::fromLatin1(t.file));

    SetDunningLevel(item, 4);
    EXPECT_EQ(NextDunningLevel(item), 5);
    presenter.answers = {false, true, true, true};
    EXPECT_FALSE(ChangeDunningLevel(item, -1));
    EXPECT_EQ(level(), 4);
    EXPECT_TRUE(ChangeDunningLevel(item, 1));
    EXPECT_EQ(level(), 5);
    SetDunningLevel(item, 0);
    EXPECT_TRUE(ChangeDunningLevel(item, -1));
    EXPECT_EQ(level(), 0) << "never below 0";
    EXPECT_EQ(presenter.texts(Kind::Question).last(),
              QStringLiteral("Möchten Sie wirklich den Mahnstatus verändern?"));
}

TEST_F(Dunning, LetterFileNamesAreValidAndDistinctPerItemAndLevel) {
    const struct {
        const char* nr;
        int level;
        const char* file;
    } cases[] = {{"RE-00042", 1, "MngRE-000421.rtf"},
                 {"*000123", 2, "Mng0001232.rtf"},
                 {"RE/2026:1?", 3, "MngRE_2026_1_3.rtf"},
                 {"RE1", 21, "MngRE1_21.rtf"},
                 {"RE12", 1, "MngRE121.rtf"},
                 {"RE12", 10, "MngRE12_10.rtf"}};
    for (const auto& c : cases)
        EXPECT_EQ(DunningLetterFile(QString::fromLatin1(c.nr), c.level),
                  WordDir + QString::fromLatin1(c.file))
            << c.nr;
}

TEST_F(Dunning, ThePrintTableHoldsOneRowOfTheItemUnderAFreeNameAndGoesAway) {
    ASSERT_EQ(GetTempTableName(QStringLiteral(".db")), QStringLiteral("Tmppr000"));
    table::aliases::database(datatest::kDb)
        ->createTable({QStringLiteral("Tmppr000.db"),
                       {{QStringLiteral("X_ID"), table::FieldType::Integer, 0}},
                       {}});
    QString first;
    {
        TDunningPrintTable letter;
        ASSERT_TRUE(letter.create(dm->TabOposten()));
        first = letter.name();
        EXPECT_EQ(first, QStringLiteral("Tmppr001.db")) << "another's table is left alone";
        {
            TDunningPrintTable second;
            ASSERT_TRUE(second.create(dm->TabOposten()));
            EXPECT_EQ(second.name(), QStringLiteral("Tmppr002.db"));
        }
        auto row = open(first);
        ASSERT_EQ(row->recordCount(), 1);
        const table::TableDef def = row->definition();
        EXPECT_EQ(def.fields.size(), 38);
        EXPECT_EQ(def.fields.first().name, QStringLiteral("R_ID"));
        EXPECT_EQ(def.fields.last().name, QStringLiteral("R_Text"));
        EXPECT_EQ(row->field(QStringLiteral("R_ID")).asInteger(), 1);
        EXPECT_EQ(row->field(QStringLiteral("R_Nr")).asString(), QStringLiteral("RE-00042"));
        EXPECT_EQ(row->field(QStringLiteral("R_Kname1")).asString(), QStringLiteral("Meier GmbH"));
        EXPECT_EQ(row->field(QStringLiteral("R_KPlz")).asString(), QStringLiteral("D-1234"));
        EXPECT_EQ(row->field(QStringLiteral("R_OPlz")).asString(), QStringLiteral("10115"));
        EXPECT_EQ(row->field(QStringLiteral("R_OFax")).asString(),
                  QStringLiteral("030 1234567-8901234").left(20));
        EXPECT_EQ(row->field(QStringLiteral("R_KAnrede")).asString(),
                  QStringLiteral("Sehr geehrte Frau Meier,"));
        EXPECT_EQ(row->field(QStringLiteral("R_DatumDruck")).asDate(), QDate(2026, 3, 10));
        EXPECT_DOUBLE_EQ(row->field(QStringLiteral("O_OffenSumme")).asFloat(), 100.0);
        EXPECT_EQ(row->field(QStringLiteral("R_ZahlBedTage")).asInteger(), 14);
        EXPECT_EQ(row->field(QStringLiteral("R_Betreuer")).asString(),
                  QStringLiteral("Herr Schulz"));
        EXPECT_TRUE(row->field(QStringLiteral("O_Mahnungen")).isNull());
        row->close();
        EXPECT_FALSE(tableExists(QStringLiteral("Tmppr002.db")));
    }
    EXPECT_FALSE(tableExists(first));
    EXPECT_TRUE(tableExists(QStringLiteral("Tmppr000.db")));
}

TEST_F(Dunning, TheLetterFileOrElseTheTemplateIsLoadedWithItsMarkersExpanded) {
    RegionalGuard german;
    writeFile(DunningTemplateFile(1),
              "{\\rtf1\\ansi Rechnung @RGNO vom @RGDATUM[dd.mm.yyyy]: offen "
              "@RESTBETRAG[@.@@@,@@] Euro\\par}");
    const QString letterFile = DunningLetterFile(QStringLiteral("RE-00042"), 1);
    TDunningPrintTable letter;
    ASSERT_TRUE(letter.create(dm->TabOposten()));
    ASSERT_TRUE(letter.loadLetter(letterFile, DunningTemplateFile(1)));
    EXPECT_EQ(letterText(letter).trimmed(),
              QStringLiteral("Rechnung RE-00042 vom 10.03.2026: offen   100,00 Euro"));

    writeFile(letterFile, "Schon bearbeitet: @RGNO");
    ASSERT_TRUE(letter.loadLetter(letterFile, DunningTemplateFile(1)));
    EXPECT_EQ(letterText(letter).trimmed(), QStringLiteral("Schon bearbeitet: RE-00042"));

    EXPECT_FALSE(letter.loadLetter(DunningLetterFile(QStringLiteral("RE-00042"), 2),
                                   DunningTemplateFile(2)));
    ASSERT_EQ(presenter.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(presenter.texts(Kind::Error)[0].startsWith(QStringLiteral("Datei ")));
    EXPECT_TRUE(presenter.texts(Kind::Error)[0].contains(QStringLiteral("Mahnung2.rtf")));
}

// The shipped letter opens with the customer's own salutation and closes
// with the firm's bank from its company data; a customer without a
// salutation is addressed as "Damen und Herren".
TEST_F(Dunning, TheShippedLetterAddressesTheCustomerAndNamesTheFirmsBank) {
    RegionalGuard german;
    ASSERT_EQ(EnsureDunningTemplates(WordDir), 3);
    {
        auto firma = open(QStringLiteral("Firmen.DB"));
        firma->first();
        ASSERT_FALSE(firma->eof());
        firma->edit();
        firma->field(QStringLiteral("F_BankName")).setValue(QStringLiteral("Sparkasse KölnBonn"));
        firma->field(QStringLiteral("F_Blz")).setValue(QStringLiteral("37050198"));
        firma->field(QStringLiteral("F_KontoNr")).setValue(QStringLiteral("1234567"));
        firma->post();
    }
    const QString bank =
        QStringLiteral("Bankverbindung: Sparkasse KölnBonn, BLZ 37050198, Konto-Nr. 1234567");
    const struct {
        const char* salutation;
        const char* expected;
    } cases[] = {{"Sehr geehrte Frau Meier,", "Sehr geehrte Frau Meier,"},
                 {"", "Sehr geehrte Damen und Herren,"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        setCustomer(100, QStringLiteral("K_BriefAnrede"), QString::fromUtf8(c.salutation));
        dm->TabOposten().locate({QStringLiteral("R_ID")}, {1});
        TDunningPrintTable letter;
        ASSERT_TRUE(letter.create(dm->TabOposten()));
        ASSERT_TRUE(letter.loadLetter(DunningLetterFile(QStringLiteral("RE-00042"), 1),
                                      DunningTemplateFile(1)));
        const QStringList lines = letterText(letter).trimmed().split(u'\n');
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("Zahlungserinnerung"));
        EXPECT_EQ(lines[2], QString::fromUtf8(c.expected));
        EXPECT_EQ(lines.last(), bank);
        EXPECT_TRUE(
            letterText(letter).contains(QStringLiteral("Rechnung Nr. RE-00042 vom 10.03.2026")));
    }
    EXPECT_EQ(DunningBankLine({}, {}, {}), QString()) << "no bank, no line";
    EXPECT_EQ(DunningBankLine(QStringLiteral("Volksbank"), {}, QStringLiteral("99")),
              QStringLiteral("Bankverbindung: Volksbank, Konto-Nr. 99"));
}

// A payment goes by IBAN: where the firm's invoice footer names its IBAN and
// BIC, the letter's bank line names them in place of bank code and account;
// an IBAN whose check digits fail is no IBAN to pay to.
TEST(DunningBankLine, NamesTheIbanAndBicTheFirmsFooterHolds) {
    const QString bank = QStringLiteral("Commerzbank");
    const struct {
        const char* footer;
        const char* iban;
        const char* bic;
        const char* line;
    } cases[] = {
        {"Steuernr. 214/5678/1234 · Commerzbank · IBAN DE89 3704 0044 0532 0130 00 · BIC "
         "COBADEFFXXX · Geschäftsführer: A. Sauber",
         "DE89 3704 0044 0532 0130 00", "COBADEFFXXX",
         "Bankverbindung: Commerzbank, IBAN DE89 3704 0044 0532 0130 00, BIC COBADEFFXXX"},
        {"IBAN: DE89370400440532013000\nBIC: COBADEFF", "DE89370400440532013000", "COBADEFF",
         "Bankverbindung: Commerzbank, IBAN DE89370400440532013000, BIC COBADEFF"},
        {"iban DE89 3704 0044 0532 0130 00", "DE89 3704 0044 0532 0130 00", "",
         "Bankverbindung: Commerzbank, IBAN DE89 3704 0044 0532 0130 00"},
        {"IBAN DE12 3705 0198 0001 2345 67 BIC COLSDE33", "", "COLSDE33",
         "Bankverbindung: Commerzbank, BLZ 37040044, Konto-Nr. 532013000"},
        {"Amtsgericht Hamburg HRB 12345", "", "",
         "Bankverbindung: Commerzbank, BLZ 37040044, Konto-Nr. 532013000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.footer);
        const QString footer = QString::fromUtf8(c.footer);
        const TBankIds ids = BankIdsInText(footer);
        EXPECT_EQ(ids.Iban, QString::fromUtf8(c.iban));
        EXPECT_EQ(ids.Bic, QString::fromUtf8(c.bic));
        EXPECT_EQ(
            DunningBankLine(bank, QStringLiteral("37040044"), QStringLiteral("532013000"), footer),
            QString::fromUtf8(c.line));
    }
}

} // namespace
