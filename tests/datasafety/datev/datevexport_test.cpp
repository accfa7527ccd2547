/*
 * Tests the DATEV export through DatevFixture. Each test seeds journal rows, settings and table
 * rows, calls run(), then checks the files in the target folder, the protocol lines, the boxes the
 * presenter recorded, the counters in the settings and each row's R_Selected and R_Exported marks.
 * With E_Datev_Format 0 a run writes DE00n data files and the control file DV01; with 1 it writes
 * ED0000n and EV01. Runs in one test share the fixture's tables and folder, so a later run sees
 * the earlier run's files and marks; presenter.boxes is cleared where only the later run's
 * messages count. An earlier set the run replaces may be moved into a sub-folder named
 * "DATEV-Export vom" and today's date, with " (2)" added for the next one.
 */
#include "core/data/tablechecksum.h"
#include "datasafety/accounting/journalselection.h"
#include "datasafety/datev/bytes.h"
#include "datasafety/datev/datevfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;
using datevtest::DatevFixture;

namespace {

using datevtest::bytes;

using DatevExportTest = DatevFixture;

// One invoice of 100.00 gives one bookings file and the control file, with the amount written in
// cents as +10000.
TEST_F(DatevExportTest, ARunWritesTheBookingsAndTheControlFileAndCountsUp) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    // errors() holds the texts of the error boxes, so a failed run prints why it failed.
    ASSERT_TRUE(run()) << errors().join(u'\n').toStdString();
    EXPECT_EQ(files(), (QStringList{u"DE001"_s, u"DV01"_s}));
    const QByteArray data = file(u"DE001"_s);
    // The bookings file is filled out to whole blocks of 256 bytes.
    EXPECT_EQ(data.size() % 256, 0);
    // The record as written, with the raw bytes 0x1E and 0x1C around the document text "AR RE-1";
    // bytes() builds them because they are not plain text.
    EXPECT_TRUE(data.contains(QByteArray("+10000a308400b10c190304d503e10100"_ba + bytes({0x1E}) +
                                         "AR RE-1"_ba + bytes({0x1C}) + "o1y"_ba)));
    // The closing sum of the file, 10000 for the single 100.00 booking; CreditNotesAreNegative...
    // checks the same sum over several rows.
    EXPECT_TRUE(data.contains("x10000yz"));
    // With one data file the control file is 128 bytes; with five, MasterDataAndPayrollFiles
    // expects 64 bytes for each.
    EXPECT_EQ(file(u"DV01"_s).size(), 128);
    // The document number 10 (the row's id times ten) and the debtor account 10100 of customer
    // 100, each right-aligned in nine places, as TheDebtorAccountIsTheOneTheRowWasBookedOn reads
    // them.
    EXPECT_TRUE(protocol.contains(u"       10    10100     8400    100,00 05.03.2004 AR RE-1"_s))
        << protocol.join(u'\n').toStdString();
    // The counter goes from the fixture's 6 to 7; a failed run leaves it at 6, as
    // MissingAccountsAreAskedFor shows.
    EXPECT_EQ(settingValue(u"E_DatevLastAbrechNr"_s).toInt(), 7);
    EXPECT_EQ(settingValue(u"E_DatevDatenTraegerNr"_s).toInt(), 12);
    // A finished run marks the row exported and takes back its selection, so the next run does not
    // take it again.
    EXPECT_TRUE(journalValue(u"RE-1"_s, u"R_Exported"_s).toBool());
    EXPECT_FALSE(journalValue(u"RE-1"_s, u"R_Selected"_s).toBool());
    // No tmppr working table is left once the run is done.
    EXPECT_TRUE(tmpprTables().isEmpty());
    // The closing message joins its lines with \r: the outcome, then one line for each file with
    // what it holds.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{u"Der Datev-Datenexport wurde erfolgreich abgeschlossen.\r"
                          u"DE001: 1 Buchung"_s});
    EXPECT_EQ(protocol.last(), u"DE001: 1 Buchung");
}

// Without the export right of the menu's function the run is refused before
// its backup question: no file, no counter, no journal mark.
TEST_F(DatevExportTest, WithoutTheExportRightNothingIsWrittenOrMarked) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    // Checksums of the journal and the settings tables, so a comparison after the run shows that
    // neither a mark nor a counter changed.
    const QByteArray journalBefore = datatest::TableChecksum(u"raliste.db"_s);
    const QByteArray settingsBefore = datatest::TableChecksum(u"ExpStamm.DB"_s);
    // This user holds view, print and edit on function 54 but not the export right, for as long as
    // the object lives, which is the rest of the test.
    const rightstest::LoggedInUser viewer{{{54, quint8(rbView | rbPrint | rbEdit)}}};
    EXPECT_FALSE(run());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 54 "
                          u"„Import-Export-Menü“, Recht „exportieren“"_s});
    // No question box at all: the refusal comes before the backup question.
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Question).isEmpty());
    EXPECT_EQ(datatest::TableChecksum(u"raliste.db"_s), journalBefore);
    EXPECT_EQ(datatest::TableChecksum(u"ExpStamm.DB"_s), settingsBefore);
}

TEST_F(DatevExportTest, ExportedRowsAreNotTakenAgainAndNoAnswerKeepsThemOpen) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    // run(false) answers "Nein" to the marking question: the files are written but RE-1 stays
    // unmarked and unselected, so the next run takes it again.
    ASSERT_TRUE(run(false));
    EXPECT_FALSE(journalValue(u"RE-1"_s, u"R_Exported"_s).toBool());
    EXPECT_FALSE(journalValue(u"RE-1"_s, u"R_Selected"_s).toBool());
    // The bytes of the unmarked set, to find them again in the folder they are moved to.
    const QByteArray unmarked = file(u"DE001"_s);
    const QByteArray unmarkedControl = file(u"DV01"_s);
    // RE-1 handed over again: the set answered "Nein", which the adviser may
    // have taken, is kept aside whole.
    ASSERT_TRUE(run(true));
    // Answered "Ja" this time, RE-1 is marked exported.
    EXPECT_TRUE(journalValue(u"RE-1"_s, u"R_Exported"_s).toBool());
    const QString today = QDate::currentDate().toString(u"dd.MM.yyyy"_s);
    const QString first = u"DATEV-Export vom "_s + today;
    // Exactly one dated sub-folder: the unmarked set was moved there before the new set was
    // written.
    EXPECT_EQ(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{first});
    EXPECT_EQ(file(first + u"/DE001"_s), unmarked);
    EXPECT_EQ(file(first + u"/DV01"_s), unmarkedControl);
    const QByteArray withBookings = file(u"DE001"_s);
    const QByteArray itsControl = file(u"DV01"_s);
    // Nothing new: the bookings file of the run holds none, so the adviser
    // cannot take RE-1 twice, and the message says which export took it.
    // The set that holds RE-1 marked is kept aside, whole, too.
    presenter.boxes.clear();
    // The third run finds nothing new to hand over.
    ASSERT_TRUE(run());
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
    const QByteArray data = file(u"DE001"_s);
    EXPECT_FALSE(data.contains("RE-1"));
    // With no booking the file's sum is written as 000, where the first test has 10000.
    EXPECT_TRUE(data.contains("x000yz"));
    // A second set kept aside on the same day gets " (2)" after the date.
    const QString aside = first + u" (2)"_s;
    EXPECT_EQ(QDir(target + aside).entryList(QDir::Files, QDir::Name),
              (QStringList{u"DE001"_s, u"DV01"_s}));
    EXPECT_EQ(file(aside + u"/DE001"_s), withBookings);
    EXPECT_EQ(file(aside + u"/DV01"_s), itsControl);
    // FibuExp dates RE-1 today because the second run marked it, so the note names today with the
    // export's name.
    const QString note = u"Buchungen: Die Buchungen vom 01.03.2004 bis 31.03.2004 wurden bereits "
                         u"exportiert: am %1 (Datev-Export). Die Buchungsdatei enthält keine "
                         u"Buchungen."_s.arg(today);
    const QString kept =
        u"Die Dateien des früheren Exports (DV01, DE001) liegen jetzt im Ordner "_s +
        QDir::toNativeSeparators(target + aside) + u'.';
    // Without "erfolgreich": the file line says "keine Buchungen", followed by the note and where
    // the earlier files now lie, all joined with \r.
    EXPECT_EQ(
        presenter.texts(MessagePresenter::Kind::Info),
        QStringList{u"Der Datev-Datenexport wurde abgeschlossen.\rDE001: keine Buchungen\r"_s +
                    note + u'\r' + kept});
    EXPECT_TRUE(protocol.contains(note)) << protocol.join(u'\n').toStdString();
    EXPECT_TRUE(protocol.contains(kept)) << protocol.join(u'\n').toStdString();

    // Once more: the set without bookings is no copy worth keeping.
    ASSERT_TRUE(run());
    // The fourth run adds no third folder: the third run's set held no bookings, so it was not
    // worth keeping.
    EXPECT_EQ(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{first, aside}));
    EXPECT_EQ(file(aside + u"/DE001"_s), withBookings);
    // Nothing was handed over, so the run does not ask whether to mark anything.
    EXPECT_FALSE(
        presenter.texts(MessagePresenter::Kind::Question)
            .contains(u"Sollen die übergebenen Buchungen als exportiert markiert werden?"_s));
}

TEST_F(DatevExportTest, RangesAcrossYearsAreRefusedAndBackwardRangesExchanged) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    // December 2004 to January 2005 spans two years; the run refuses it with this one error and,
    // unlike the settings cases, no request for the master data.
    setting(u"E_DatevDatumVon"_s, QDate(2004, 12, 1));
    setting(u"E_DatevDatumBis"_s, QDate(2005, 1, 31));
    EXPECT_FALSE(run());
    EXPECT_EQ(errors(), QStringList{u"Export über Jahresgrenzen hinweg ist nicht erlaubt!"_s})
        << "the master data are complete";
    EXPECT_TRUE(files().isEmpty());
    // From after to: the run swaps the two dates, stores them swapped and goes on.
    setting(u"E_DatevDatumVon"_s, QDate(2004, 3, 31));
    setting(u"E_DatevDatumBis"_s, QDate(2004, 3, 1));
    ASSERT_TRUE(run());
    EXPECT_EQ(settingValue(u"E_DatevDatumVon"_s).toDate(), QDate(2004, 3, 1));
    EXPECT_EQ(settingValue(u"E_DatevDatumBis"_s).toDate(), QDate(2004, 3, 31));
}

TEST_F(DatevExportTest, CountersWrapAt69And999) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    // The counters are set to their top values, so the run has to wrap them.
    setting(u"E_DatevLastAbrechNr"_s, 69);
    setting(u"E_DatevDatenTraegerNr"_s, 999);
    ASSERT_TRUE(run());
    // After 69 comes 1, not 70; after 999 also 1.
    EXPECT_EQ(settingValue(u"E_DatevLastAbrechNr"_s).toInt(), 1);
    EXPECT_EQ(settingValue(u"E_DatevDatenTraegerNr"_s).toInt(), 1);
    // Accounting key 000104 and carrier 001 in the header.
    EXPECT_EQ(file(u"DE001"_s).mid(3, 3), "001");
    // The offsets of mid() count from zero, so these are bytes 3 to 5 and 22 to 27 of the file's
    // first block.
    EXPECT_EQ(file(u"DE001"_s).mid(22, 6), "000104");
}

TEST_F(DatevExportTest, TheSettingsAreCheckedBeforeAnythingIsWritten) {
    // Each case breaks one setting and names the single error it must give; masterData adds the
    // request that follows it.
    const struct {
        const char* field;
        QVariant value;
        QString message;
        bool masterData = true; // followed by the request to enter them
    } cases[] = {
        {"E_DatevBeraterNr", 0, u"Undefiniertes Datev-Stammfeld: Beraternummer"_s},
        {"E_DatevBeraterNr", 12345678, u"Ungültiges Datev-Stammfeld: Beraternummer"_s},
        {"E_DatevMandantenNr", 123456, u"Ungültiges Datev-Stammfeld: Mandantennummer"_s},
        {"E_DatevKontoNrLaenge", 0, u"Ungültiges Datev-Stammfeld: Kontonummern-Länge"_s},
        {"E_DatevKontoNrLaenge", 10, u"Ungültiges Datev-Stammfeld: Kontonummern-Länge"_s},
        {"E_DatevDoBuchungen", false, u"Sie haben keine Exportfunktion markiert!"_s, false},
    };
    // One open row, so a refusal cannot be put down to an empty period.
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromLatin1(c.field);
        // The old value is put back at the end of each case, so every case breaks one field only.
        const QVariant old = settingValue(field);
        setting(field, c.value);
        // Cleared for each case, so errors() holds only that case's boxes.
        presenter.boxes.clear();
        EXPECT_FALSE(run());
        QStringList expected{c.message};
        if (c.masterData)
            expected << u"Sie müssen zuerst Ihre Datev-Stammdaten eingeben!"_s;
        EXPECT_EQ(errors(), expected);
        EXPECT_TRUE(files().isEmpty());
        // The check comes before the rows are taken, so none is left selected.
        EXPECT_FALSE(journalValue(u"RE-1"_s, u"R_Selected"_s).toBool());
        setting(field, old);
    }
}

// A row is booked on the account it was booked on, as the other exports
// take it; only a row booked on none takes its customer's account now.
TEST_F(DatevExportTest, TheDebtorAccountIsTheOneTheRowWasBookedOn) {
    // Customer 20, without an account of his own, was number 2 when his
    // invoice was booked; his credit note takes back what it booked.
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 3}, {u"K_Nr"_s, 20}, {u"K_Match"_s, u"BERGER"_s}});
    // Old customer number 2 was renumbered to 20, so a row booked for customer 2 is traced to
    // customer 20.
    addRow(u"KdUmnum.DB"_s, {{u"KU_ID"_s, 1}, {u"KU_NrAlt"_s, 2}, {u"KU_KundenNr"_s, 20}});
    // Each case gives the row's type, the customer number, the account it was booked on and the
    // account expected: a booked account is kept (999, 1000, and 2 on the credit note of customer
    // 20); without one, customer 100 gives 10100, customer 200 gives 200 and customer 2 gives 20.
    const struct {
        int satzart;
        int kunde, booked; // 0: none
        int account;
    } cases[] = {
        {0, 100, 999, 999}, {0, 100, 1000, 1000}, {0, 200, 0, 200},
        {0, 100, 0, 10100}, {2, 20, 2, 2},        {0, 2, 0, 20},
    };
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        QList<std::pair<QString, QVariant>> more;
        // R_FKontoNr is set only where the case names a booked account; otherwise the row is left
        // without one.
        if (c.booked != 0)
            more.append({u"R_FKontoNr"_s, c.booked});
        journal(id, c.satzart, u"B-%1"_s.arg(id), c.kunde, 0, 10.0, 0, more);
    }
    ASSERT_TRUE(run());
    // No account was asked for: every case was settled from the tables.
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();
    id = 0;
    for (const auto& c : cases) {
        ++id;
        // Document number and account, each right-aligned in nine places.
        const QString start = u"%1%2"_s.arg(id * 10, 9).arg(c.account, 9);
        // For the first case the line begins with "       10" and "      999".
        EXPECT_TRUE(std::any_of(protocol.cbegin(), protocol.cend(),
                                [&](const QString& line) { return line.startsWith(start); }))
            << start.toStdString() << "\n"
            << protocol.join(u'\n').toStdString();
    }
}

// A customer deleted since leaves no account to look up: the row's own
// account, the one it was booked on, is written without a question.
TEST_F(DatevExportTest, ADeletedCustomersInvoiceKeepsTheAccountItWasBookedOn) {
    // Customer 300 and supplier 80 are not in the tables; the rows name them only through the
    // account they were booked on.
    journal(1, 0, u"RE-1"_s, 300, 0, 100.0, 0, {{u"R_FKontoNr"_s, 300}});
    journal(2, 3, u"ER-2"_s, 80, 0, 10.0, 0, {{u"R_FKontoNr"_s, 80}});
    ASSERT_TRUE(run());
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();
    const QByteArray data = file(u"DE001"_s);
    // Each record carries the row's own R_FKontoNr, 300 and 80, where the first test's record
    // carries 10100.
    EXPECT_TRUE(data.contains(QByteArray("b10c190304d503e300"_ba + bytes({0x1E}))));
    EXPECT_TRUE(data.contains(QByteArray("b20c190304d503e80"_ba + bytes({0x1E}))));
}

TEST_F(DatevExportTest, CreditNotesAreNegativeAndSplitRowsGiveOneBookingPerBucket) {
    // Row type 2 is a credit note: its 119.00 is written negative, as -11900.
    journal(1, 2, u"GS-1"_s, 100, 0, 119.0, 0);
    // One row with amounts in two buckets, 100.00 and 50.00, gives two bookings, the first before
    // the second.
    journal(2, 0, u"RE-2"_s, 100, 0, 100.0, 50.0);
    ASSERT_TRUE(run());
    const QByteArray data = file(u"DE001"_s);
    EXPECT_TRUE(data.contains("-11900a308400b10"));
    const qsizetype full = data.indexOf("+10000a308400b20");
    const qsizetype reduced = data.indexOf("+5000a208300b20");
    EXPECT_GE(full, 0);
    // The reduced-rate booking of 50.00 is written after the full-rate one.
    EXPECT_GT(reduced, full);
    EXPECT_TRUE(data.contains("x3100yz")); // -119 + 100 + 50
}

TEST_F(DatevExportTest, OwnRevenueAccountsAreAutomaticWithKontoAusRechnung) {
    // R_FibuKonto2 gives the row its own revenue account, 8401.
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0, {{u"R_FibuKonto2"_s, 8401}});
    setting(u"E_DatevKontoAusRechnung"_s, true);
    ASSERT_TRUE(run());
    // Where the first test writes "a308400", the record holds "a8401": the row's account stands
    // without the two digits in front.
    EXPECT_TRUE(file(u"DE001"_s).contains("+10000a8401b10"));
}

TEST_F(DatevExportTest, AutomaticAccountsGetNoTaxKey) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    // The revenue account is marked automatic, and its record holds "a8400" without the two digits
    // that come before it in the first test.
    setting(u"E_DatevEKonto16Auto"_s, true);
    ASSERT_TRUE(run());
    EXPECT_TRUE(file(u"DE001"_s).contains("+10000a8400b10"));
}

TEST_F(DatevExportTest, TheVatFreeKeyIsTakenPerRun) {
    // The 40.00 in the fifth argument is the row's only amount; the run writes it with the key
    // E_DatevStkz0 sets.
    journal(1, 0, u"RE-1"_s, 100, 40.0, 0, 0);
    setting(u"E_DatevStkz0"_s, 2);
    ASSERT_TRUE(run());
    // stkz0 is the key the run took, as the fixture reads it after the run.
    EXPECT_EQ(stkz0, 2);
    // Key 2 takes the reduced-rate pair.
    EXPECT_TRUE(file(u"DE001"_s).contains("+4000a208300b10"));
    // A later run with 0 goes back to key 1; nothing carries over.
    journal(2, 0, u"RE-2"_s, 100, 40.0, 0, 0);
    // A setting of 0 is not taken as it stands: the run falls back to key 1, seen in stkz0 and in
    // "a108100".
    setting(u"E_DatevStkz0"_s, 0);
    ASSERT_TRUE(run());
    EXPECT_EQ(stkz0, 1);
    EXPECT_TRUE(file(u"DE001"_s).contains("+4000a108100b20"));
}

TEST_F(DatevExportTest, AMissingDueDateWritesTheEmptyDate) {
    // A null due date instead of the fixture's date.
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0, {{u"R_FaelligDatum"_s, QVariant()}});
    ASSERT_TRUE(run());
    // Where the first test's record holds 190304, a missing due date gives 301299.
    EXPECT_TRUE(file(u"DE001"_s).contains("b10c301299d503"));
}

TEST_F(DatevExportTest, IncomingInvoicesTakeTheSuppliersAccount) {
    // Row type 3, supplier 70: its 119.00 is written negative, with supplier 70's account 70070
    // and the text "ER ER-1".
    journal(1, 3, u"ER-1"_s, 70, 0, 119.0, 0);
    ASSERT_TRUE(run());
    const QByteArray data = file(u"DE001"_s);
    EXPECT_TRUE(data.contains(
        QByteArray("-11900a303400b10c190304d503e70070"_ba + bytes({0x1E}) + "ER ER-1"_ba)))
        << data.toStdString();
}

TEST_F(DatevExportTest, MissingAccountsAreAskedForAndAnEmptyAnswerStopsTheKind) {
    // Customer 99 has no account, so the run asks for both accounts of the row.
    journal(1, 1, u"ER-1"_s, 99, 0, 10.0, 0);
    // The answers the fixture gives to the prompts, in order: 4711 for the revenue account, then
    // 0, an empty answer, for the creditor account.
    accounts = {4711, 0};
    EXPECT_FALSE(run());
    EXPECT_EQ(prompts, (QStringList{u"Erlöskonto zu ER ER-1"_s, u"Kreditorenkonto zu ER ER-1"_s}));
    // The empty answer ends the run with the row named and the general failure message after it.
    EXPECT_TRUE(errors().contains(u"Ungültige oder fehlende Kontonummer! : ER ER-1"_s));
    EXPECT_TRUE(errors().contains(u"Beim Datev-Datenexport ist ein Fehler aufgetreten!"_s));
    EXPECT_TRUE(files().isEmpty());
    // The rows taken keep their mark until the next run.
    EXPECT_TRUE(journalValue(u"ER-1"_s, u"R_Selected"_s).toBool());
    // A failed run does not count up: the counter stays at the fixture's 6.
    EXPECT_EQ(settingValue(u"E_DatevLastAbrechNr"_s).toInt(), 6);
}

TEST_F(DatevExportTest, MasterDataAndPayrollFiles) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    setting(u"E_DatevDoDebitoren"_s, true);
    setting(u"E_DatevDoKreditoren"_s, true);
    setting(u"E_DatevDoLohn"_s, true);
    // Employees 17 and 18 are marked for the wage export, 19 is not and must not appear.
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 17}, {u"P_OptLohnexport"_s, true}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 2}, {u"P_Nr"_s, 18}, {u"P_OptLohnexport"_s, true}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 3}, {u"P_Nr"_s, 19}, {u"P_OptLohnexport"_s, false}});
    addRow(u"Zeitsum.DB"_s, {{u"ZS_ID"_s, 1},
                             {u"ZS_PersNo"_s, 17},
                             {u"ZS_Monat"_s, 3},
                             {u"ZS_Jahr"_s, 2004},
                             {u"ZS_StdUeb1"_s, 8.5}});
    // Employee 18 has no hours at all, yet gets a protocol line of zeros.
    addRow(u"Zeitsum.DB"_s,
           {{u"ZS_ID"_s, 2}, {u"ZS_PersNo"_s, 18}, {u"ZS_Monat"_s, 3}, {u"ZS_Jahr"_s, 2004}});
    addRow(u"Zeitsum.DB"_s, {{u"ZS_ID"_s, 3},
                             {u"ZS_PersNo"_s, 19},
                             {u"ZS_Monat"_s, 3},
                             {u"ZS_Jahr"_s, 2004},
                             {u"ZS_StdNormal"_s, 160.0}});
    ASSERT_TRUE(run()) << errors().join(u'\n').toStdString();
    // Bookings, debtors, creditors and payroll take DE001 to DE004 in that order.
    EXPECT_EQ(files(), (QStringList{u"DE001"_s, u"DE002"_s, u"DE003"_s, u"DE004"_s, u"DV01"_s}));
    EXPECT_EQ(file(u"DV01"_s).size(), 64 * 5);
    const QByteArray debtors = file(u"DE002"_s);
    // Master-data files hold "13" at bytes 6 and 7, as the creditors file of
    // AnEmptyCreditorFileIsNamed and the lone debtors file of
    // ASmallerRunRemovesTheDataFilesOfALargerOne do.
    EXPECT_EQ(debtors.mid(6, 2), "13");
    EXPECT_TRUE(debtors.contains(QByteArray("t102"_ba + bytes({0x1E}) + "10100"_ba)));
    // Köln, which the protocol shows as text, is written with the code page's byte 0x94 for ö.
    EXPECT_TRUE(
        debtors.contains(QByteArray("t107"_ba + bytes({0x1E}) + "K"_ba + bytes({0x94}) + "ln"_ba)));
    EXPECT_TRUE(file(u"DE003"_s).contains(QByteArray("t102"_ba + bytes({0x1E}) + "70070"_ba)));
    const QByteArray payroll = file(u"DE004"_s);
    // The surcharge factor of type 2 is the time type's 1.25.
    EXPECT_TRUE(payroll.contains("+850a1c2d17y+2500a20d17y"));
    // The sum of the payroll file is 850 + 2500 = 3350.
    EXPECT_TRUE(payroll.contains("x3350yz"));
    // Employee 19 is left out although he has 160 hours.
    EXPECT_FALSE(payroll.contains("d19y"));
    EXPECT_TRUE(
        protocol.contains(u"    18    0,00    0,00    0,00    0,00    0,00    0,00    0,00"_s))
        << protocol.join(u'\n').toStdString();
    EXPECT_TRUE(protocol.contains(
        u"1     10100 MUELLER                100 50667  Köln                Domplatz 1         "_s))
        << protocol.join(u'\n').toStdString();
    // The control record of the payroll file carries "4" in "OBE".
    EXPECT_EQ(file(u"DV01"_s).right(1), "4");
}

// A wage file without one employee is no success: the run says why, and
// the protocol names who was left out.
TEST_F(DatevExportTest, AWageFileWithoutAnEmployeeSaysSoInsteadOfSuccess) {
    // Bookings off and payroll on: DE001 is then the payroll file.
    setting(u"E_DatevDoBuchungen"_s, false);
    setting(u"E_DatevDoLohn"_s, true);
    // The only employee with hours is not marked for the wage export.
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 17}, {u"P_OptLohnexport"_s, false}});
    addRow(u"Zeitsum.DB"_s, {{u"ZS_ID"_s, 1},
                             {u"ZS_PersNo"_s, 17},
                             {u"ZS_Monat"_s, 3},
                             {u"ZS_Jahr"_s, 2004},
                             {u"ZS_StdNormal"_s, 160.0}});
    ASSERT_TRUE(run()) << errors().join(u'\n').toStdString();
    const QByteArray payroll = file(u"DE001"_s);
    EXPECT_FALSE(payroll.contains("d17y"));
    // No employee in the file, so the sum is written as 000.
    EXPECT_TRUE(payroll.contains("x000yz"));
    const QStringList infos = presenter.texts(MessagePresenter::Kind::Info);
    EXPECT_FALSE(infos.contains(u"Der Datev-Datenexport wurde erfolgreich abgeschlossen."_s));
    EXPECT_EQ(infos, QStringList{u"Der Datev-Datenexport wurde abgeschlossen.\r"
                                 u"DE001: keine Lohndaten 03/2004\rLohndaten: Kein "
                                 u"Mitarbeiter mit Monatsstunden für 03/2004 ist für den "
                                 u"Lohnexport vorgesehen (Kästchen \"Lohnexport\" in den "
                                 u"Mitarbeitern). Die Lohndatei enthält keine Stunden."_s});
    EXPECT_TRUE(protocol.contains(u"Ohne Lohnexport: 17"_s)) << protocol.join(u'\n').toStdString();
}

// The payroll office compares the protocol with what it reads: each line
// names the employee with the number the file holds.
TEST_F(DatevExportTest, ThePayrollProtocolShowsTheNumbersTheFileHolds) {
    setting(u"E_DatevDoBuchungen"_s, false);
    setting(u"E_DatevDoLohn"_s, true);
    // A one-digit, a six-digit and an eight-digit number, with 10, 20 and 30 hours.
    const int numbers[] = {7, 270001, 20270001};
    int id = 0;
    for (int nr : numbers) {
        ++id;
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, id}, {u"P_Nr"_s, nr}, {u"P_OptLohnexport"_s, true}});
        addRow(u"Zeitsum.DB"_s, {{u"ZS_ID"_s, id},
                                 {u"ZS_PersNo"_s, nr},
                                 {u"ZS_Monat"_s, 3},
                                 {u"ZS_Jahr"_s, 2004},
                                 {u"ZS_StdNormal"_s, 10.0 * id}});
    }
    ASSERT_TRUE(run()) << errors().join(u'\n').toStdString();
    // The numbers after "d" in the file, in record order.
    QStringList inFile;
    // The digits between "d" and "y", where the payroll records hold the employee's number.
    const QRegularExpression person(u"d(\\d+)y"_s);
    for (auto it = person.globalMatch(QString::fromLatin1(file(u"DE001"_s))); it.hasNext();)
        inFile << it.next().captured(1);
    // An employee can have more than one record, so each number is counted once, in the order of
    // its first record.
    inFile.removeDuplicates();
    QStringList inProtocol;
    for (const QString& line : protocol)
        if (line.contains(u"0,00"_s) && !line.startsWith(u"Persnr"_s))
            inProtocol << line.section(u' ', 0, 0, QString::SectionSkipEmpty);
    // The numbers are written unchanged, even the eight-digit one.
    EXPECT_EQ(inFile, (QStringList{u"7"_s, u"270001"_s, u"20270001"_s}));
    EXPECT_EQ(inProtocol, inFile) << protocol.join(u'\n').toStdString();
}

TEST_F(DatevExportTest, AFailingThirdKindLeavesThePreviousSetAsItWas) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    setting(u"E_DatevDoDebitoren"_s, true);
    // The first set holds bookings, debtors and the control file.
    ASSERT_TRUE(run());
    const QStringList before = files();
    const QByteArray oldBookings = file(u"DE001"_s);
    const QByteArray oldControl = file(u"DV01"_s);
    // A supplier whose record cannot fit a block fails the creditors.
    addRow(u"Liefrnt.DB"_s, {{u"K_ID"_s, 2},
                             {u"K_Nr"_s, 71},
                             {u"K_Match"_s, QString(40, u'M')},
                             {u"K_Ort"_s, QString(30, u'O')},
                             {u"K_Strasse"_s, QString(35, u'S')},
                             {u"K_Email"_s, QString(40, u'E')},
                             {u"K_Tel1"_s, QString(20, u'1')},
                             {u"K_Tel2"_s, QString(20, u'2')},
                             {u"K_Fax"_s, QString(20, u'3')},
                             {u"K_Plz"_s, QString(10, u'4')}});
    journal(2, 0, u"RE-2"_s, 100, 0, 30.0, 0);
    setting(u"E_DatevDoKreditoren"_s, true);
    presenter.boxes.clear();
    EXPECT_FALSE(run());
    EXPECT_TRUE(
        errors().contains(u"Der Datev-Datensatz zu Lieferant 71 ist länger als 250 Zeichen!"_s));
    // The failed run leaves the first set's names and bytes in the folder as they were.
    EXPECT_EQ(files(), before);
    EXPECT_EQ(file(u"DE001"_s), oldBookings);
    EXPECT_EQ(file(u"DV01"_s), oldControl);
    // Only the first run counted up.
    EXPECT_EQ(settingValue(u"E_DatevLastAbrechNr"_s).toInt(), 7);
    EXPECT_TRUE(tmpprTables().isEmpty());
    // RE-2 keeps its selection and is not marked, so the next run takes it again.
    EXPECT_TRUE(journalValue(u"RE-2"_s, u"R_Selected"_s).toBool());
    EXPECT_FALSE(journalValue(u"RE-2"_s, u"R_Exported"_s).toBool());
}

// February in OBE, March in KNE with every kind, April in OBE again: the
// folder holds one export at a time, and each switch keeps the set of the
// other format whole in a dated sub-folder, where the adviser's program can
// still read it.
TEST_F(DatevExportTest, ASwitchOfFormatKeepsTheOtherFormatsSetAside) {
    // RE-1 is printed in February, RE-2 on the fixture's date in March, RE-3 in April, so each
    // period takes one row.
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0, {{u"R_DatumDruck"_s, QDate(2004, 2, 5)}});
    journal(2, 0, u"RE-2"_s, 100, 0, 50.0, 0);
    journal(3, 0, u"RE-3"_s, 100, 0, 70.0, 0, {{u"R_DatumDruck"_s, QDate(2004, 4, 5)}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 17}, {u"P_OptLohnexport"_s, true}});
    addRow(u"Zeitsum.DB"_s, {{u"ZS_ID"_s, 1},
                             {u"ZS_PersNo"_s, 17},
                             {u"ZS_Monat"_s, 3},
                             {u"ZS_Jahr"_s, 2004},
                             {u"ZS_StdNormal"_s, 160.0}});
    // The period runs from the first to the last day of the month; for 2 that is 01.02.2004 to
    // 29.02.2004, 2004 being a leap year.
    const auto period = [this](int month) {
        setting(u"E_DatevDatumVon"_s, QDate(2004, month, 1));
        setting(u"E_DatevDatumBis"_s, QDate(2004, month, 1).addMonths(1).addDays(-1));
    };
    // The bytes of each file in the folder, or in a sub-folder given with its trailing slash, by
    // name.
    const auto snapshot = [this](const QString& dir) {
        QMap<QString, QByteArray> map;
        for (const QString& name : QDir(target + dir).entryList(QDir::Files, QDir::Name))
            map.insert(name, file(dir + name));
        return map;
    };
    const QString aside = u"DATEV-Export vom "_s + QDate::currentDate().toString(u"dd.MM.yyyy"_s);

    period(2);
    ASSERT_TRUE(run()) << errors().join(u'\n').toStdString();
    const QMap<QString, QByteArray> february = snapshot({});
    EXPECT_EQ(february.keys(), (QStringList{u"DE001"_s, u"DV01"_s}));

    period(3);
    // Format 1 writes the ED files and EV01 instead of the DE files and DV01.
    setting(u"E_Datev_Format"_s, 1);
    for (const char* kind : {"E_DatevDoDebitoren", "E_DatevDoKreditoren", "E_DatevDoLohn"})
        setting(QString::fromLatin1(kind), true);
    presenter.boxes.clear();
    ASSERT_TRUE(run()) << errors().join(u'\n').toStdString();
    const QMap<QString, QByteArray> march = snapshot({});
    EXPECT_EQ(march.keys(),
              (QStringList{u"ED00001"_s, u"ED00002"_s, u"ED00003"_s, u"ED00004"_s, u"EV01"_s}));
    // The February set now lies in the dated sub-folder, byte for byte.
    EXPECT_EQ(snapshot(aside + u'/'), february);
    EXPECT_EQ(
        presenter.texts(MessagePresenter::Kind::Info),
        QStringList{u"Der Datev-Datenexport wurde erfolgreich abgeschlossen.\r"
                    u"ED00001: 1 Buchung\rED00002: 2 Debitoren\rED00003: 1 Kreditor\r"
                    u"ED00004: Lohndaten 03/2004 von 1 Mitarbeiter\r"
                    u"Die Dateien des früheren Exports (DV01, DE001) liegen jetzt im Ordner "_s +
                    QDir::toNativeSeparators(target + aside) + u'.'});

    period(4);
    setting(u"E_Datev_Format"_s, 0);
    for (const char* kind : {"E_DatevDoDebitoren", "E_DatevDoKreditoren", "E_DatevDoLohn"})
        setting(QString::fromLatin1(kind), false);
    ASSERT_TRUE(run()) << errors().join(u'\n').toStdString();
    EXPECT_EQ(snapshot({}).keys(), (QStringList{u"DE001"_s, u"DV01"_s}));
    EXPECT_TRUE(file(u"DE001"_s).contains("RE-3"));
    EXPECT_EQ(snapshot(aside + u'/'), february);
    // The switch back moved the March set into the next sub-folder, " (2)", while the February set
    // stayed where it was.
    EXPECT_EQ(snapshot(aside + u" (2)/"_s), march);
    EXPECT_TRUE(journalValue(u"RE-3"_s, u"R_Exported"_s).toBool());
}

// A file that holds nothing of what it was asked for is named in the
// closing message, which then does not call the run a success.
TEST_F(DatevExportTest, AnEmptyCreditorFileIsNamedAndNoSuccess) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    setting(u"E_DatevDoKreditoren"_s, true);
    // The fixture's supplier table is left empty, which the message "keine Kreditoren" bears out.
    auto suppliers = open(u"Liefrnt.DB"_s);
    suppliers->first();
    suppliers->deleteRecord();
    // The table is let go before the run opens it.
    suppliers.reset();
    ASSERT_TRUE(run()) << errors().join(u'\n').toStdString();
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{u"Der Datev-Datenexport wurde abgeschlossen.\rDE001: 1 Buchung\r"
                          u"DE002: keine Kreditoren"_s});
    // The empty creditors file still has its header, with "13" at bytes 6 and 7.
    EXPECT_TRUE(file(u"DE002"_s).mid(6, 2) == "13");
}

TEST_F(DatevExportTest, ASmallerRunRemovesTheDataFilesOfALargerOne) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    setting(u"E_DatevDoDebitoren"_s, true);
    // The larger run writes bookings and debtors.
    ASSERT_TRUE(run());
    setting(u"E_DatevDoBuchungen"_s, false);
    // The smaller run writes debtors only, so DE001 is now the debtors file.
    ASSERT_TRUE(run());
    EXPECT_EQ(files(), (QStringList{u"DE001"_s, u"DV01"_s}));
    // "13" at bytes 6 and 7 shows that DE001 is now the debtors file.
    EXPECT_EQ(file(u"DE001"_s).mid(6, 2), "13");
    // The bookings of the larger run had no other copy: they are kept.
    const QString aside = u"DATEV-Export vom "_s + QDate::currentDate().toString(u"dd.MM.yyyy"_s);
    EXPECT_TRUE(file(aside + u"/DE001"_s).contains("RE-1"));
    EXPECT_EQ(file(aside + u"/DE002"_s).mid(6, 2), "13");
}

TEST_F(DatevExportTest, AnUnwritableTargetNamesTheFile) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    // path() builds a path below the fixture's directory, and this folder does not exist.
    setting(u"E_DatevPfad"_s, path(u"fehlt/nirgends"_s));
    EXPECT_FALSE(run());
    const QString name = QDir::toNativeSeparators(path(u"fehlt/nirgends/DE001"_s));
    EXPECT_TRUE(errors().contains(u"Datei %1 kann nicht erzeugt werden!"_s.arg(name)))
        << errors().join(u'\n').toStdString();
    EXPECT_TRUE(tmpprTables().isEmpty());
}

// A write the target refuses names the file and the reason the system gave,
// as the text exports do, before the run's closing message; the earlier set
// in the folder stays byte for byte, nothing is marked exported and the
// counters stay.
TEST_F(DatevExportTest, ARefusedWriteNamesTheFileAndTheReason) {
    journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0);
    // An earlier set, so that the test can check it survives the refused writes.
    ASSERT_TRUE(run());
    QMap<QString, QByteArray> before;
    for (const QString& name : files())
        before.insert(name, file(name));
    // A new row, so the failing run has a booking to write.
    journal(2, 0, u"RE-2"_s, 100, 0, 30.0, 0);
    const QString bookings = QDir::toNativeSeparators(target + u"DE001"_s);
    const struct {
        const char* what;
        QString leadsTo; // where the staged bookings file leads
        QString message;
    } cases[] = {
        {"a full disk", u"/dev/full"_s,
         u"In Datei %1 kann nicht geschrieben werden!\rGrund: Der Datenträger ist voll."_s},
        // The kernel's own directory refuses a new file to every user.
        {"no right to create the file", u"/sys/kernel/DE001"_s,
         u"Datei %1 kann nicht erzeugt werden!\rGrund: Sie haben keine Berechtigung, in diesem "
         u"Verzeichnis zu schreiben."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The hook runs for each protocol line; at "Export Buchungen" it creates the staging
        // folder .export-neu and links its DE001 to the case's target, so the run's bookings go
        // there.
        onProtocol = [this, &c](const QString& line) {
            if (line != u"Export Buchungen"_s)
                return;
            QDir().mkpath(target + u".export-neu"_s);
            // /dev/full refuses each write as a full disk; no user may create a new file in
            // /sys/kernel.
            ASSERT_TRUE(QFile::link(c.leadsTo, target + u".export-neu/DE001"_s));
        };
        presenter.boxes.clear();
        EXPECT_FALSE(run());
        EXPECT_EQ(errors(), (QStringList{c.message.arg(bookings),
                                         u"Beim Datev-Datenexport ist ein Fehler aufgetreten!"_s}));
        QMap<QString, QByteArray> now;
        for (const QString& name : files())
            now.insert(name, file(name));
        EXPECT_EQ(now, before);
        // The staging folder is removed after the failure.
        EXPECT_FALSE(QFileInfo::exists(target + u".export-neu"_s));
        EXPECT_TRUE(journalValue(u"RE-2"_s, u"R_Selected"_s).toBool());
        EXPECT_FALSE(journalValue(u"RE-2"_s, u"R_Exported"_s).toBool());
        EXPECT_EQ(settingValue(u"E_DatevLastAbrechNr"_s).toInt(), 7);
        EXPECT_TRUE(tmpprTables().isEmpty());
    }
    // The hook is cleared so that later runs write normally.
    onProtocol = nullptr;
    // The run removed the link, not the device it led to.
    EXPECT_TRUE(QFileInfo(u"/dev/full"_s).exists());
}

// A quarter whose months went out on different days: the message names each
// day (the days of one export under its name), and of many days the first
// and the last.
TEST_F(DatevExportTest, NothingNewNamesEveryDayTheBookingsWentOut) {
    // The database the journal lives in, under its alias, for ClearJournalSelection.
    const auto db = table::aliases::database(u"LumoDB"_s);
    const struct {
        const char* what;
        QList<ExportDay> days;
        QString said;
    } cases[] = {
        {"two days of one export",
         {{QDate(2027, 1, 4), u"Datev-Export"_s}, {QDate(2027, 2, 22), u"Datev-Export"_s}},
         u"am 04.01.2027 und 22.02.2027 (Datev-Export)"_s},
        {"two exports",
         {{QDate(2027, 1, 4), u"Datev-Export"_s},
          {QDate(2027, 2, 22), u"Rechnungsexport an Lexware-Fibu"_s}},
         u"am 04.01.2027 (Datev-Export) und am 22.02.2027 (Rechnungsexport an Lexware-Fibu)"_s},
        {"many days",
         {{QDate(2027, 1, 4), u"Datev-Export"_s},
          {QDate(2027, 1, 18), u"Datev-Export"_s},
          {QDate(2027, 2, 22), u"Datev-Export"_s},
          {QDate(2027, 3, 29), u"Datev-Export"_s}},
         u"an 4 Tagen vom 04.01.2027 bis 29.03.2027 (Datev-Export)"_s},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case a year of its own, its bookings exported on its days.
        const int year = 2020 + id;
        QList<int> ids;
        // Counting down and prepending keeps ids in day order, with row i printed on 1 March plus
        // i of the case's year.
        for (qsizetype i = c.days.size() - 1; i >= 0; --i) {
            ids.prepend(++id);
            journal(id, 0, u"RE-%1"_s.arg(id), 100, 0, 100.0, 0,
                    {{u"R_DatumDruck"_s, QDate(year, 3, 1 + int(i))}, {u"R_Selected"_s, true}});
        }
        // Once the selected rows are cleared as exported, FibuExp.db holds a record for each row
        // under its id, whose date and export name are then set to the case's day.
        ClearJournalSelection(db, true, u"Datev-Export"_s);
        auto record = open(u"FibuExp.db"_s);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            ASSERT_TRUE(record->findKey({ids[i]}));
            record->edit();
            record->field(u"FE_Datum"_s).setValue(c.days[i].date);
            record->field(u"FE_Export"_s).setValue(c.days[i].exportName);
            record->post();
        }
        // The period covers the whole quarter, so the run finds every row exported and only says
        // when.
        setting(u"E_DatevDatumVon"_s, QDate(year, 1, 1));
        setting(u"E_DatevDatumBis"_s, QDate(year, 3, 31));
        presenter.boxes.clear();
        ASSERT_TRUE(run());
        const QString note =
            u"Buchungen: Die Buchungen vom 01.01.%1 bis 31.03.%1 wurden bereits "
            u"exportiert: %2. Die Buchungsdatei enthält keine Buchungen."_s.arg(year)
                .arg(c.said);
        EXPECT_TRUE(protocol.contains(note)) << protocol.join(u'\n').toStdString();
    }
}

} // namespace
