/*
 * Writes a DATEV export run. loadSettings fills the shared Vorlauf from the settings record;
 * runKinds then stages one data file per chosen kind through Output, writeControlFile stages the
 * control file from the counts each file stored, and commit switches the whole set into the target
 * folder. Bookings are first copied from the journal into a work table and then written per VAT
 * bucket; master data come from the customer or supplier table, wage data from the month sums of
 * the period's first month. After a successful commit the counters are saved, the closing report
 * is shown and the user decides whether handed-over bookings are marked exported.
 */
#include "datasafety/datev/datevexport.h"

#include "core/data/lookups/bookingaccounts.h"
#include "core/data/worktables/worktable.h"
#include "core/files/filefailure.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/values/conversions.h"
#include "core/values/datetext.h"
#include "core/values/money.h"
#include "datasafety/accounting/journalselection.h"
#include "datasafety/accounting/missingaccount.h"
#include "datasafety/autobackup.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/datasafety.h"
#include "datasafety/datev/datevfolder.h"
#include "datasafety/exportfailurelog.h"
#include "datasafety/filesetreplacement.h"
#include "datasafety/interchangeentries.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/query.h"
#include "platform/table/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using table::FieldType;

namespace datev {

namespace {

// Dates read from the journal fall back to this value; a booking whose date equals it leaves its
// date invalid, and the protocol shows it for an invalid date.
const QDate kEmptyDate(1899, 12, 30);

// Journal record kinds.
constexpr int kSatzartRechnung = 0;
constexpr int kSatzartGutschrift = 2;
constexpr int kSatzartEingangsrechnung = 3;

// Each helper reads a field with a fixed fallback value: 0, 0.0, false, an empty string or an
// invalid date.
int intOf(table::Table& t, const QString& name) {
    return t.field(name).asIntegerOr(0);
}
double floatOf(table::Table& t, const QString& name) {
    return t.field(name).asFloatOr(0.0);
}
bool boolOf(table::Table& t, const QString& name) {
    return t.field(name).asBooleanOr(false);
}
QString textOf(table::Table& t, const QString& name) {
    return t.field(name).asStringOr(QString());
}
QDate dateOf(table::Table& t, const QString& name) {
    return t.field(name).asDateOr(QDate());
}

// appendRecord in prepareBookingTable fills these fields by position, so any change to this list
// must change that call in the same order.
table::TableDef bookingTableDef() {
    table::TableDef def;
    def.fields = {
        {u"X_ID"_s, FieldType::Integer},
        {u"X_Bkz"_s, FieldType::Integer},
        {u"X_Nr"_s, FieldType::String, 20},
        {u"X_NrNum"_s, FieldType::Integer},
        {u"X_KundenNr"_s, FieldType::Integer},
        {u"X_RgDatum"_s, FieldType::Date},
        {u"X_KontoNr"_s, FieldType::Integer},
        {u"X_KontoNrRg"_s, FieldType::Integer},
        {u"X_Kostenstelle1"_s, FieldType::Integer},
        {u"X_Kostenstelle2"_s, FieldType::Integer},
        {u"X_Buchtext"_s, FieldType::String, 40},
        {u"X_Split"_s, FieldType::Integer},
        {u"X_StKz"_s, FieldType::Integer},
        {u"X_Faelligdatum"_s, FieldType::Date},
        {u"Y_Brutto"_s, FieldType::Currency},
        {u"Y_Brutto0"_s, FieldType::Currency},
        {u"Y_Brutto1"_s, FieldType::Currency},
        {u"Y_Brutto2"_s, FieldType::Currency},
    };
    return def;
}

struct KindText {
    QString title;
    QString header;
};

// Title and column head that the protocol shows before the rows of each kind.
KindText kindText(Kind kind) {
    switch (kind) {
    case Kind::Buchungen:
        return {u"Export Buchungen"_s,
                u"Rechn.-Nr Gegenkto Erlöskto    Betrag      Datum Buchungstext"_s};
    case Kind::Debitoren:
        return {u"Export Debitoren"_s,
                u"E   KontoNr Suchbegriff          Kd-Nr Plz    Ort                 Strasse"_s};
    case Kind::Kreditoren:
        return {u"Export Kreditoren"_s,
                u"E   KontoNr Suchbegriff          Lf-Nr Plz    Ort                 Strasse"_s};
    case Kind::Lohn:
        return {u"Export Lohndaten"_s,
                u"Persnr  Normal  Übstd1  Übstd2  Übstd3   Krank  Urlaub  Leerlf"_s};
    }
    return {};
}

// The Vorlauf flag, read from the settings, that selects the kind for this run.
bool kindChosen(const Vorlauf& v, Kind kind) {
    switch (kind) {
    case Kind::Buchungen:
        return v.doBuchungen;
    case Kind::Debitoren:
        return v.doDebitoren;
    case Kind::Kreditoren:
        return v.doKreditoren;
    case Kind::Lohn:
        return v.doLohn;
    }
    return false;
}

QString nativeName(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Debtors and creditors share the master-data application, so kindsWithData holds one value for
// both.
int anwendungOf(Kind kind) {
    switch (kind) {
    case Kind::Buchungen:
        return kAnwendungBuchungen;
    case Kind::Debitoren:
    case Kind::Kreditoren:
        return kAnwendungStammdaten;
    case Kind::Lohn:
        return kAnwendungLohn;
    }
    return 0;
}

// "DE001: 12 Buchungen", "DE003: keine Kreditoren", "DE004: Lohndaten 01/2027
// von 2 Mitarbeitern" (month: of the wage file).
QString contentLine(const QString& file, Kind kind, int records, const QString& month) {
    // Example: records 0 gives the "none" text, 1 the singular, 12 gives "12 Buchungen".
    const auto count = [records](const QString& none, const QString& one, const QString& many) {
        return records == 0 ? none : records == 1 ? one : many.arg(records);
    };
    QString what;
    switch (kind) {
    case Kind::Buchungen:
        what = count(u"keine Buchungen"_s, u"1 Buchung"_s, u"%1 Buchungen"_s);
        break;
    case Kind::Debitoren:
        what = count(u"keine Debitoren"_s, u"1 Debitor"_s, u"%1 Debitoren"_s);
        break;
    case Kind::Kreditoren:
        what = count(u"keine Kreditoren"_s, u"1 Kreditor"_s, u"%1 Kreditoren"_s);
        break;
    case Kind::Lohn:
        what =
            count(u"keine Lohndaten "_s + month, u"Lohndaten "_s + month + u" von 1 Mitarbeiter"_s,
                  u"Lohndaten "_s + month + u" von %1 Mitarbeitern"_s);
        break;
    }
    return QFileInfo(file).fileName() + u": "_s + what;
}

QString monthText(const QDate& date) {
    return date.toString(u"MM/yyyy"_s);
}

QString hoursText(double hours) {
    return FloatToStrLocal(1, 2, hours) + u" Std."_s;
}

// The hours of time types 1 to 7, the ones the wage file carries.
double payrollHours(table::Table& sums) {
    static const QString kHours[7] = {u"ZS_StdNormal"_s,  u"ZS_StdUeb1"_s,  u"ZS_StdUeb2"_s,
                                      u"ZS_StdUeb3"_s,    u"ZS_StdKrank"_s, u"ZS_StdUrlaub"_s,
                                      u"ZS_StdLeerlauf"_s};
    double hours = 0;
    for (const QString& field : kHours)
        hours += RoundCents(sums.field(field).asFloatOr(0.0));
    return hours;
}

} // namespace

// The files of one run, replacing every earlier export in the target
// directory as a whole: the data files and the control file are staged, and
// only commit() switches them in, the control file last. Every other way out
// leaves the earlier files as they were.
struct DatevExport::Output {
    // The folder is handed to FileSetReplacement, which stages each file and performs the final
    // switch.
    explicit Output(const QString& folder) : replacement(folder) {}

    FileSetReplacement replacement;
    // The sets of both formats in the folder, read once an interrupted
    // switch there was completed.
    QList<DatevSetInFolder> earlier;
    // "Die Dateien des früheren Exports ... liegen jetzt im Ordner ...".
    QStringList keptAside;

    // Called once before any file is staged; false means the folder refused the replacement and
    // the run stops there.
    bool begin(const QString& folder) {
        // The path is where the tax adviser collects: a run cut off there is
        // put right by the next start already.
        replacement.noteRunAs(u"Datev-Datenexport"_s);
        if (!replacement.begin())
            return false;
        // Read only after begin succeeded, so the sets reflect a folder where any interrupted
        // switch was completed.
        earlier = DatevSetsIn(folder);
        return true;
    }

    // Opens the staged file of `final`, a file of the set; false after the
    // message that names it and the reason the system gave.
    bool open(QFile& file, const QString& final, FileFailure& failure) {
        // The staged path becomes the file's name; an empty staged path counts as a failure like a
        // refused open.
        if (failure.check([&] {
                file.setFileName(replacement.stage(QFileInfo(final).fileName()));
                return !file.fileName().isEmpty() &&
                       file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            }))
            return true;
        ShowError(
            failure.withReason(u"Datei %1 kann nicht erzeugt werden!"_s.arg(nativeName(final))));
        return false;
    }
    // Brings the buffered bytes out and closes the file; false after the
    // message when any write was refused (a full disk shows here at the
    // latest), with the file and the reason: the earlier set stays in place.
    bool close(QFile& file, const QString& final, FileFailure& failure) {
        // The flush comes before close so a refused write of buffered bytes is caught; any error
        // left on the file after closing also marks the failure.
        failure.check([&] { return file.flush(); });
        file.close();
        if (file.error() != QFileDevice::NoError)
            failure.refused(0);
        if (!failure.failed())
            return true;
        ShowError(failure.withReason(
            u"In Datei %1 kann nicht geschrieben werden!"_s.arg(nativeName(final))));
        return false;
    }

    // kindsWithData: the kinds of data file of the new set that hold records;
    // bookings: the keys of its bookings.
    bool commit(const Vorlauf& v, const QString& controlFinal, const QSet<int>& kindsWithData,
                const QSet<QByteArray>& bookings) {
        // Each earlier set is sorted into kept aside or removed before the switch, so its files
        // move in the same commit as the new set.
        replacement.setKeyFile(QFileInfo(controlFinal).fileName());
        for (const DatevSetInFolder& set : earlier)
            keepOrReplace(v, set, kindsWithData, bookings);
        if (replacement.commit())
            return true;
        // Nothing moved when the switch failed, so the kept-aside lines would name folders that do
        // not exist.
        keptAside.clear();
        ShowError(WithFileFailureReason(
            u"Datei %1 kann nicht erzeugt werden!"_s.arg(nativeName(replacement.failedFile())),
            replacement.failedError()));
        return false;
    }

    // Whether the staged set holds the earlier one's files byte for byte.
    bool sameAsStaged(const DatevSetInFolder& set) const {
        // A file the staged set lacks, or one that cannot be read, makes the sets count as
        // different. Both files are read whole into memory.
        for (const QString& name : set.files) {
            QFile old(QDir(replacement.folder()).filePath(name));
            QFile staged(replacement.staged(name));
            if (!old.open(QIODevice::ReadOnly) || !staged.open(QIODevice::ReadOnly) ||
                old.readAll() != staged.readAll())
                return false;
        }
        return true;
    }

    // A set of the other format, or one holding data of a kind the new set
    // has none of, is kept aside whole; so is one holding a booking the new
    // set hands over again (its run was not marked exported: "Nein", or cut
    // off at the question), unless it is the new set byte for byte. Any
    // other goes where the new set does not replace it.
    void keepOrReplace(const Vorlauf& v, const DatevSetInFolder& set,
                       const QSet<int>& kindsWithData, const QSet<QByteArray>& bookings) {
        // Examples: an earlier KNE set against a new OBE run is kept aside; an earlier set with
        // debtor data against a run without master data is kept aside; one sharing a booking key
        // with different bytes is kept aside; anything else is removed with the old set.
        bool keep = set.format != v.format;
        for (const int kind : set.kindsWithData)
            keep = keep || !kindsWithData.contains(kind);
        keep = keep || (set.bookings.intersects(bookings) && !sameAsStaged(set));
        if (!keep) {
            for (const QString& name : set.files)
                replacement.removeWithOldSet(name);
            return;
        }
        // The aside folder is named after the earlier set's write date, and freeAsideName returns
        // the name it will use.
        const QString folder = replacement.freeAsideName(u"DATEV-Export vom "_s +
                                                         set.written.toString(u"dd.MM.yyyy"_s));
        for (const QString& name : set.files)
            replacement.keepAside(name, folder + u'/' + name);
        // Collected here and shown in the closing report and protocol, or cleared when the commit
        // fails.
        keptAside << u"Die Dateien des früheren Exports (%1) liegen jetzt im Ordner %2."_s.arg(
            set.files.join(u", "_s), nativeName(v.pfad + folder));
    }
};

DatevExport::DatevExport(ExportUi ui, const QString& databaseName)
    : m_ui(std::move(ui)), m_databaseName(databaseName) {}

DatevExport::~DatevExport() = default;

// The result always uses forward slashes and ends in one, so file names append directly: a setting
// "D:\Datev" gives "D:/Datev/".
QString TargetFolder(table::Table& settings) {
    // An empty path means the transport medium, as the diskette drive was.
    QString path = textOf(settings, u"E_DatevPfad"_s).trimmed();
    if (path.isEmpty())
        path = TransportDir;
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString DatevExport::workTableName() const {
    return m_work ? m_work->name() : QString();
}

void DatevExport::protocol(const QString& line) {
    if (m_ui.protocol)
        m_ui.protocol(line);
}

void DatevExport::note(const QString& text) {
    m_notes << text;
    protocol(text);
}

// masterData marks a missing or invalid master field; execute then adds the request to enter the
// master data.
void DatevExport::settingsError(const QString& text, bool masterData) {
    m_masterDataMissing = m_masterDataMissing || masterData;
    ShowError(text);
}

bool DatevExport::loadSettings(table::Table& s) {
    // Starts from a fresh Vorlauf so nothing of a previous run leaks into this one.
    m_vorlauf = Vorlauf();
    m_masterDataMissing = false;
    Vorlauf& v = m_vorlauf;
    // A stored 1 means KNE; every other value, 0 included, means OBE.
    v.format = intOf(s, u"E_Datev_Format"_s) == 1 ? Format::Kne : Format::Obe;
    v.namensKuerzel = textOf(s, u"E_DatevNamensKuerzel"_s);
    v.beraterNr = intOf(s, u"E_DatevBeraterNr"_s);
    v.kontoLaenge = intOf(s, u"E_DatevKontoNrLaenge"_s);
    MakeVersionText(v);
    // The key of the VAT-free bucket belongs to this run alone.
    const int stkz0 = intOf(s, u"E_DatevStkz0"_s);
    // A stored 0 means key 1.
    m_stkz0 = stkz0 != 0 ? stkz0 : 1;
    // Zero is checked before the range so an unset number gets the "undefined" message and a
    // negative or too wide one the "invalid" message.
    if (v.beraterNr == 0) {
        settingsError(u"Undefiniertes Datev-Stammfeld:"_s + u" Beraternummer"_s, true);
        return false;
    }
    // The header record has room for 7, 5 and 1 digits; a wider value would
    // shift every field behind it.
    if (v.beraterNr < 1 || v.beraterNr > 9999999) {
        settingsError(u"Ungültiges Datev-Stammfeld:"_s + u" Beraternummer"_s, true);
        return false;
    }
    v.mandantenNr = intOf(s, u"E_DatevMandantenNr"_s);
    if (v.mandantenNr < 0 || v.mandantenNr > 99999) {
        settingsError(u"Ungültiges Datev-Stammfeld:"_s + u" Mandantennummer"_s, true);
        return false;
    }
    if (v.kontoLaenge < 1 || v.kontoLaenge > 9) {
        settingsError(u"Ungültiges Datev-Stammfeld:"_s + u" Kontonummern-Länge"_s, true);
        return false;
    }
    // The number after the last one used, wrapping: a stored 69 gives 70, which becomes 1; a
    // stored 0 gives 1.
    v.abrechNr = intOf(s, u"E_DatevLastAbrechNr"_s) + 1;
    if (v.abrechNr > 69 || v.abrechNr < 1)
        v.abrechNr = 1;
    const QDate today = QDate::currentDate();
    v.datumVon = dateOf(s, u"E_DatevDatumVon"_s);
    v.datumBis = dateOf(s, u"E_DatevDatumBis"_s);
    // Missing dates default to today, so an empty period exports today alone.
    if (!v.datumVon.isValid())
        v.datumVon = today;
    if (!v.datumBis.isValid())
        v.datumBis = today;
    // Checked before the swap, so a period across years is refused in either order.
    if (v.datumVon.year() != v.datumBis.year()) {
        settingsError(u"Export über Jahresgrenzen hinweg ist nicht erlaubt!"_s);
        return false;
    }
    if (v.datumBis < v.datumVon)
        std::swap(v.datumVon, v.datumBis);
    // Example: year 2027 gives jahr2 27; with abrechNr 5 the key becomes 527.
    v.jahr2 = v.datumVon.year() % 100;
    v.abrechKennung = v.abrechNr * 100 + v.jahr2;
    v.primanotaSeite = 1;
    v.passwort = textOf(s, u"E_DatevPasswort"_s);
    v.beraterName = textOf(s, u"E_DatevBeraterName"_s);
    v.kontoAusRechnung = boolOf(s, u"E_DatevKontoAusRechnung"_s);
    v.eKonto0 = intOf(s, u"E_DatevEKonto0"_s);
    v.eKonto7 = intOf(s, u"E_DatevEKonto7"_s);
    v.eKonto16 = intOf(s, u"E_DatevEKonto16"_s);
    v.wKonto0 = intOf(s, u"E_DatevWKonto0"_s);
    v.wKonto7 = intOf(s, u"E_DatevWKonto7"_s);
    v.wKonto16 = intOf(s, u"E_DatevWKonto16"_s);
    v.eKonto0Auto = boolOf(s, u"E_DatevEKonto0Auto"_s);
    v.eKonto7Auto = boolOf(s, u"E_DatevEKonto7Auto"_s);
    v.eKonto16Auto = boolOf(s, u"E_DatevEKonto16Auto"_s);
    v.wKonto0Auto = boolOf(s, u"E_DatevWKonto0Auto"_s);
    v.wKonto7Auto = boolOf(s, u"E_DatevWKonto7Auto"_s);
    v.wKonto16Auto = boolOf(s, u"E_DatevWKonto16Auto"_s);
    // Same wrap as above: a stored 999 gives 1000, which becomes 1.
    v.datentraegerNr = intOf(s, u"E_DatevDatenTraegerNr"_s) + 1;
    if (v.datentraegerNr > 999 || v.datentraegerNr < 1)
        v.datentraegerNr = 1;
    v.doBuchungen = boolOf(s, u"E_DatevDoBuchungen"_s);
    v.doDebitoren = boolOf(s, u"E_DatevDoDebitoren"_s);
    v.doKreditoren = boolOf(s, u"E_DatevDoKreditoren"_s);
    v.doLohn = boolOf(s, u"E_DatevDoLohn"_s);
    if (!v.doBuchungen && !v.doDebitoren && !v.doKreditoren && !v.doLohn) {
        settingsError(u"Sie haben keine Exportfunktion markiert!"_s);
        return false;
    }
    v.pfad = TargetFolder(s);
    return true;
}

bool DatevExport::execute(table::Table& settings) {
    // Only users with the export right may continue; without it the run ends before any file is
    // touched.
    const ExportFailureLog failureLog(u"Datev-Datenexport"_s);
    // Hands the bookings over and marks them: only for a user who may export.
    if (!CheckFunctionRight(ExportRightOf(kInterchangeFunction)))
        return false;
    if (!loadSettings(settings)) {
        if (m_masterDataMissing)
            ShowError(u"Sie müssen zuerst Ihre Datev-Stammdaten eingeben!"_s);
        return false;
    }
    // The offered backup can stop the export: a backup begun and not written returns Stopped and
    // nothing is exported.
    if (AskYesNo(u"Sie sollten vor der Datenübertragung eine Datensicherung vornehmen!\r"
                 u"Möchten Sie jetzt die Daten sichern?"_s)) {
        // A backup begun and not written stops the export it was to protect.
        if (RunAutomaticBackup(false, u"Autosicherung vor Fibu-Export am "_s + TodayStr()) ==
            AutoBackupOutcome::Stopped)
            return false;
        if (m_ui.processEvents)
            m_ui.processEvents();
    }
    if (m_ui.clearProtocol)
        m_ui.clearProtocol();
    // Per-run state is reset here, so a second execute on the same object starts from zero.
    m_vorlauf.dateiNr = 0;
    m_vorlauf.dateiAnzahl = 0;
    m_notes.clear();
    m_written.clear();
    m_bookingKeys.clear();
    m_bookingsTaken = 0;
    m_hoursLeftOut = false;
    protocol(QString());
    protocol(u"Datev-Datenexport am "_s + TodayStr() + u" um "_s + NowTimeStr());
    protocol(QString());
    // The run ends with the marking question: the note of its file switch
    // stays until that is answered.
    HeldRunNotes heldUntilMarked;
    const ExportContents contents(u"Zeitraum "_s + m_vorlauf.datumVon.toString(u"dd.MM.yyyy"_s) +
                                  u" bis "_s + m_vorlauf.datumBis.toString(u"dd.MM.yyyy"_s));
    bool ok = false;
    try {
        // The output is made fresh for every run; any failure path below resets it before
        // returning.
        m_output = std::make_unique<Output>(m_vorlauf.pfad);
        // A folder that refuses the export has said so: that is the one
        // message of the run.
        if (!m_output->begin(m_vorlauf.pfad)) {
            m_output.reset();
            return false;
        }
        // The order matters: the data files store the counts writeControlFile needs, and commit
        // switches in only a complete set. Any false stops the chain, so a failed kind means no
        // control file and no switch.
        ok = runKinds() && writeControlFile() &&
             m_output->commit(m_vorlauf, GetControlFileName(m_vorlauf), kindsWithData(),
                              m_bookingKeys);
    } catch (const DbError& error) {
        // Output and work table go before the message; the earlier files in the folder stay as
        // they were.
        m_output.reset();
        m_work.reset();
        ShowError(error.message());
        ok = false;
    } catch (...) {
        m_output.reset();
        m_work.reset();
        throw;
    }
    // Copied before the output is reset, which would take the list with it.
    const QStringList keptAside = m_output ? m_output->keptAside : QStringList();
    m_output.reset();
    m_work.reset();
    if (!ok) {
        // Follows any specific message already shown, as the closing word of a failed run.
        ShowError(u"Beim Datev-Datenexport ist ein Fehler aufgetreten!"_s);
        return false;
    }
    // Saved only after a committed switch, so a failed run reuses the same numbers next time.
    saveCounters(settings);
    const bool marking = m_vorlauf.doBuchungen && m_bookingsTaken > 0;
    // Without bookings handed over the run is over once its counters are.
    if (!marking)
        heldUntilMarked.release();
    // The report comes before the marking question so the user sees what went out before
    // answering.
    reportClosing(keptAside);
    if (marking)
        markBookingsExported();
    return true;
}

// Example: a bookings file with 3 records and an empty debtors file give the set holding only the
// bookings application.
QSet<int> DatevExport::kindsWithData() const {
    QSet<int> kinds;
    for (const WrittenFile& file : m_written)
        if (file.records > 0)
            kinds.insert(anwendungOf(file.kind));
    return kinds;
}

void DatevExport::reportClosing(const QStringList& keptAside) {
    // Any written file with 0 records turns the closing head into the plain variant.
    bool allHoldData = true;
    QStringList lines;
    for (const WrittenFile& file : m_written) {
        lines << contentLine(file.name, file.kind, file.records, monthText(m_vorlauf.datumVon));
        allHoldData = allHoldData && file.records > 0;
    }
    // The protocol that goes with the files says the same.
    protocol(QString());
    for (const QString& line : lines + keptAside)
        protocol(line);
    // A file without data, or hours left out, is no success to report as such.
    const QString head = allHoldData && !m_hoursLeftOut
                             ? u"Der Datev-Datenexport wurde erfolgreich abgeschlossen."_s
                             : u"Der Datev-Datenexport wurde abgeschlossen."_s;
    ShowInfo(QStringList(QStringList{head} + lines + m_notes + keptAside).join(u'\r'));
}

// The kinds run in a fixed order; the first failing kind stops the run and later kinds are not
// written. dateiNr numbers the files in that order.
bool DatevExport::runKinds() {
    for (Kind kind : {Kind::Buchungen, Kind::Debitoren, Kind::Kreditoren, Kind::Lohn}) {
        if (!kindChosen(m_vorlauf, kind))
            continue;
        const KindText text = kindText(kind);
        protocol(text.title);
        protocol(text.header);
        m_vorlauf.dateiNr += 1;
        m_vorlauf.dateiAnzahl += 1;
        if (!exportKind(kind))
            return false;
        if (m_ui.processEvents)
            m_ui.processEvents();
    }
    return true;
}

// exportKind stages, writes and closes one data file, recording its control data only when
// everything succeeded.
bool DatevExport::exportKind(Kind kind) {
    Vorlauf& v = m_vorlauf;
    switch (kind) {
    case Kind::Buchungen:
        v.anwendung = kAnwendungBuchungen;
        // Set again for bookings because the other kinds overwrite it. Example: abrechNr 5 in 2027
        // gives 527; masters give 18927; wage data 40027.
        v.abrechKennung = v.abrechNr * 100 + v.jahr2;
        v.dateikennung = u"1"_s;
        break;
    case Kind::Debitoren:
    case Kind::Kreditoren:
        v.anwendung = kAnwendungStammdaten;
        v.abrechKennung = 18900 + v.jahr2;
        v.dateikennung = u"1"_s;
        break;
    case Kind::Lohn:
        v.anwendung = kAnwendungLohn;
        v.abrechKennung = 40000 + v.jahr2;
        v.dateikennung = v.format == Format::Kne ? u"1"_s : u"4"_s;
        break;
    }
    if (kind == Kind::Buchungen) {
        // Negative means the work table could not be made; the message is already shown.
        m_bookingsTaken = prepareBookingTable();
        if (m_bookingsTaken < 0)
            return false;
        // The file is written without bookings all the same: the adviser's
        // program must not take the previous run's bookings twice.
        if (m_bookingsTaken == 0)
            note(u"Buchungen: "_s +
                 NothingNewText(ExportedInPeriod(table::aliases::database(m_databaseName),
                                                 v.datumVon, v.datumBis, false),
                                v.datumVon, v.datumBis) +
                 u" Die Buchungsdatei enthält keine Buchungen."_s);
    }
    // The wage file holds one month, the one the period begins with: its
    // header and control record name that month, not the period.
    const QDate periodFrom = v.datumVon, periodTo = v.datumBis;
    // The destructor restores the full period on every return, early failures included, so later
    // kinds and saveCounters see the dates the user set.
    struct RestorePeriod {
        Vorlauf& v;
        QDate from, to;
        ~RestorePeriod() {
            v.datumVon = from;
            v.datumBis = to;
        }
    } restorePeriod{v, periodFrom, periodTo};
    if (kind == Kind::Lohn) {
        // Example: period 15.03.2027 to 20.05.2027 writes the wage file for 01.03.2027 to
        // 31.03.2027.
        v.datumVon = QDate(periodFrom.year(), periodFrom.month(), 1);
        v.datumBis = QDate(periodFrom.year(), periodFrom.month(), periodFrom.daysInMonth());
    }
    // Named after the period change so that the wage file carries its month.
    const QString finalName = GetDatevFileName(v);
    QFile file;
    DataFileWriter writer(file);
    if (!m_output->open(file, finalName, writer.failure()))
        return false;
    // Counted per file; each writer increments it for every record it writes.
    m_records = 0;
    bool ok = false;
    double total = 0;
    switch (kind) {
    case Kind::Buchungen:
        ok = writer.writeDataHeader(v) && exportBookings(writer, total) &&
             reportWrite(writer.writeTotalRecord(total), finalName);
        break;
    case Kind::Debitoren:
    case Kind::Kreditoren:
        ok = writer.writeMasterHeader(v) && exportMasters(writer, kind == Kind::Kreditoren) &&
             reportWrite(writer.writeMasterEnd(), finalName);
        break;
    case Kind::Lohn:
        ok = exportPayroll(writer, total, periodFrom, periodTo);
        break;
    }
    // A refused write has not been told yet: the closing names the file
    // and the reason.
    ok = m_output->close(file, finalName, writer.failure()) && ok;
    // Only the bookings kind creates a work table; it is not needed once its file is written.
    m_work.reset();
    if (ok) {
        // Stores the file's blocks and last position for the control file; a failed file stores
        // nothing.
        m_control.store(v, writer.blocks(), writer.lastPos());
        m_written.append({finalName, kind, m_records});
    }
    return ok;
}

// A refused record names what it belongs to; a refused write makes the run
// fail here and is told with its file and reason when the file is closed.
bool DatevExport::reportWrite(WriteResult result, const QString& what) {
    // Failed was already recorded by the writer and is reported when the file is closed, so no
    // message is shown here.
    switch (result) {
    case WriteResult::Ok:
        return true;
    case WriteResult::Failed:
        return false;
    case WriteResult::TooLong:
        ShowError(u"Der Datev-Datensatz zu %1 ist länger als 250 Zeichen!"_s.arg(what));
        return false;
    case WriteResult::TooLarge:
        ShowError(
            u"Die Datev-Datei %1 ist zu groß!"_s.arg(nativeName(GetDatevFileName(m_vorlauf))));
        return false;
    }
    return false;
}

int DatevExport::customerFibuAccount(int kundenNr) {
    return accounts().customer(kundenNr);
}

int DatevExport::supplierFibuAccount(int lieferantNr) {
    return accounts().supplier(lieferantNr);
}

// Read once per run: a run looks up an account per journal row.
BookingAccounts& DatevExport::accounts() {
    // Created on first use and kept for the rest of the run.
    if (!m_accounts)
        m_accounts = std::make_unique<BookingAccounts>(table::aliases::database(m_databaseName));
    return *m_accounts;
}

// Returns the number of journal rows taken, 0 for none, or -1 when the work table could not be
// created.
int DatevExport::prepareBookingTable() {
    const std::shared_ptr<table::Database> db = table::aliases::database(m_databaseName);
    try {
        m_work = std::make_unique<WorkTable>(m_databaseName, bookingTableDef());
    } catch (const DbError&) {
        ShowError(u"Exportdatei konnte nicht erstellt werden!"_s);
        return -1;
    }
    JournalSelection selection(db);
    table::Table& journal = selection.journal();
    table::Table work(db, m_work->name());
    work.open();
    // The work table is locked for the copy below.
    work.lockTable();
    table::Field& exported = journal.field(u"R_Exported"_s);
    table::Field& datum = journal.field(u"R_DatumDruck"_s);
    const auto f = [&](const char* name) -> table::Field& {
        return journal.field(QString::fromLatin1(name));
    };
    table::Field &satzartField = f("R_Satzart"), &brutto = f("R_Brutto"), &brutto0 = f("R_Brutto0"),
                 &brutto1 = f("R_Brutto1"), &brutto2 = f("R_Brutto2"), &fKonto = f("R_FKontoNr"),
                 &kundenNr = f("R_KundenNr"), &nrField = f("R_Nr"), &nrNum = f("R_NrNum"),
                 &fibu2 = f("R_FibuKonto2"), &kost1 = f("R_KKostenstelle1"),
                 &kost2 = f("R_KKostenstelle2"), &buchtext = f("R_Buchtext"),
                 &faellig = f("R_FaelligDatum");
    int taken = 0;
    QDate date;
    // A row is taken when it is not yet exported and its print date lies within the period; a
    // missing date reads as kEmptyDate.
    const auto take = [&] {
        date = datum.asDateOr(kEmptyDate);
        return !exported.asBooleanOr(false) && m_vorlauf.datumVon <= date &&
               date <= m_vorlauf.datumBis;
    };
    const auto append = [&] {
        const int satzart = satzartField.asIntegerOr(0);
        // Invoices keep their sign; credit notes, incoming invoices and any other kind are
        // negated.
        const int sign = satzart == kSatzartRechnung ? 1 : -1;
        const double b0 = brutto0.asFloatOr(0), b1 = brutto1.asFloatOr(0),
                     b2 = brutto2.asFloatOr(0);
        // Example: b0 0, b1 100, b2 50 gives two non-zero buckets, so split 1 and stkz 0; b0 0, b1
        // 0, b2 50 gives split 0 and stkz 2.
        const int nonZero = (b0 != 0) + (b1 != 0) + (b2 != 0);
        const int split = nonZero >= 2 ? 1 : 0;
        const int stkz = split ? 0 : b1 != 0 ? 1 : b2 != 0 ? 2 : 0;
        const int kunde = kundenNr.asIntegerOr(0);
        // The account the row was booked on, as the invoice exports take it:
        // a credit note then takes back what its invoice booked, also after
        // its customer was renumbered. A row booked on none goes to its
        // customer's account (an incoming invoice's supplier's).
        const int konto = std::max(accounts().bookedOn(fKonto.asIntegerOr(0), satzart, kunde), 0);
        ++taken;
        // Values by position in the order of bookingTableDef; taken doubles as the row's ID,
        // counting from 1.
        work.appendRecord({taken, satzart, nrField.asStringOr(QString()), nrNum.asIntegerOr(0),
                           kunde, date, konto, fibu2.asIntegerOr(0), kost1.asIntegerOr(0),
                           kost2.asIntegerOr(0), buchtext.asStringOr(QString()), split, stkz,
                           faellig.asDateOr(kEmptyDate), sign * brutto.asFloatOr(0), sign * b0,
                           sign * b1, sign * b2});
    };
    selection.run(take, append);
    work.close();
    // An empty work table is dropped, so exportBookings sees none and writes the file without
    // bookings.
    if (taken == 0)
        m_work.reset();
    return taken;
}

bool DatevExport::exportBookings(DataFileWriter& file, double& total) {
    // No work table means prepareBookingTable took no row; the header and total are still written
    // by the caller.
    if (!m_work)
        return true; // none in the period
    table::Table work(table::aliases::database(m_databaseName), m_work->name());
    work.setReadOnly(true);
    work.open();
    Vorlauf& v = m_vorlauf;
    for (work.first(); !work.eof(); work.next()) {
        v.satzart = intOf(work, u"X_Bkz"_s);
        v.split = intOf(work, u"X_Split"_s);
        struct Part {
            double amount;
            int steuerKz;
            int eKonto, wKonto;
            bool eAuto, wAuto;
        };
        std::vector<Part> parts;
        // A split row writes up to three parts in a fixed order: the b1 bucket with key 3 and the
        // ...16 accounts, the b2 bucket with key 2 and the ...7 accounts, then the b0 bucket with
        // m_stkz0 and the ...0 accounts. Zero buckets are skipped.
        if (v.split) {
            const double b1 = floatOf(work, u"Y_Brutto1"_s);
            const double b2 = floatOf(work, u"Y_Brutto2"_s);
            const double b0 = floatOf(work, u"Y_Brutto0"_s);
            if (b1 != 0)
                parts.push_back({b1, 3, v.eKonto16, v.wKonto16, v.eKonto16Auto, v.wKonto16Auto});
            if (b2 != 0)
                parts.push_back({b2, 2, v.eKonto7, v.wKonto7, v.eKonto7Auto, v.wKonto7Auto});
            if (b0 != 0)
                parts.push_back({b0, m_stkz0, v.eKonto0, v.wKonto0, v.eKonto0Auto, v.wKonto0Auto});
        } else {
            const double brutto = floatOf(work, u"Y_Brutto"_s);
            // A zero gross amount gives no part, so the row writes no booking.
            if (brutto != 0) {
                const int stkz = intOf(work, u"X_StKz"_s);
                // Mapping from the row's key: 1 gives 3, 2 gives 2, anything else the run's
                // m_stkz0.
                const int key = stkz == 1 ? 3 : stkz == 2 ? 2 : m_stkz0;
                if (key == 2)
                    parts.push_back(
                        {brutto, key, v.eKonto7, v.wKonto7, v.eKonto7Auto, v.wKonto7Auto});
                else if (key == m_stkz0)
                    parts.push_back(
                        {brutto, key, v.eKonto0, v.wKonto0, v.eKonto0Auto, v.wKonto0Auto});
                else
                    parts.push_back(
                        {brutto, key, v.eKonto16, v.wKonto16, v.eKonto16Auto, v.wKonto16Auto});
            }
        }
        for (const Part& p : parts) {
            v.steuerKz = p.steuerKz;
            // The row's own revenue account comes first, and kontoAusRechnung clears the tax key
            // for it. Otherwise invoices and credit notes take the part's revenue account and
            // incoming invoices its expense account, each with its auto flag clearing the key. Any
            // other kind keeps 0, and writeBooking then asks for it.
            v.gegenkonto = intOf(work, u"X_KontoNrRg"_s);
            if (v.gegenkonto != 0) {
                if (v.kontoAusRechnung)
                    v.steuerKz = 0;
            } else if (v.satzart == kSatzartRechnung || v.satzart == kSatzartGutschrift) {
                v.gegenkonto = p.eKonto;
                if (p.eAuto)
                    v.steuerKz = 0;
            } else if (v.satzart == kSatzartEingangsrechnung) {
                v.gegenkonto = p.wKonto;
                if (p.wAuto)
                    v.steuerKz = 0;
            }
            if (!writeBooking(file, work, p.amount, total))
                return false;
        }
    }
    return true;
}

// writeBooking reads the contra account and tax key from m_vorlauf, which exportBookings set for
// this part.
bool DatevExport::writeBooking(DataFileWriter& file, table::Table& row, double amount,
                               double& total) {
    Vorlauf& v = m_vorlauf;
    const QDate today = QDate::currentDate();
    Booking b;
    b.belegNr = intOf(row, u"X_NrNum"_s);
    b.datum = dateOf(row, u"X_RgDatum"_s);
    if (!b.datum.isValid())
        b.datum = today;
    QDate due = dateOf(row, u"X_Faelligdatum"_s);
    if (!due.isValid())
        due = today;
    // An invalid due date falls back to today before it is written as text.
    b.beleg2 = QString::fromLatin1(DateToDMMYY(due));
    b.kost1 = intOf(row, u"X_Kostenstelle1"_s);
    b.kost2 = intOf(row, u"X_Kostenstelle2"_s);
    b.buchtext = BookingName(v.satzart, textOf(row, u"X_Buchtext"_s), textOf(row, u"X_Nr"_s));
    // A 0 account is asked through the UI callback; still 0 afterwards stops the run with the
    // missing-account message.
    v.gegenkonto =
        AccountOrAsk(v.gegenkonto, m_ui.askAccountNumber, u"Erlöskonto zu "_s + b.buchtext);
    if (v.gegenkonto == 0) {
        ShowError(MissingAccountText(b.buchtext));
        return false;
    }
    b.konto = AccountOrAsk(intOf(row, u"X_KontoNr"_s), m_ui.askAccountNumber,
                           PartnerAccountPrompt(v.satzart, b.buchtext));
    if (b.konto == 0) {
        ShowError(MissingAccountText(b.buchtext));
        return false;
    }
    b.amount = amount;
    b.currency = 1;
    // The empty-date marker is written as no date.
    if (b.datum == kEmptyDate)
        b.datum = QDate();
    const QByteArray record = MakeBookingRecord(b, v);
    if (!reportWrite(file.writeRecord(record), u"Beleg "_s + textOf(row, u"X_Nr"_s)))
        return false;
    // The key is noted only after a successful write; commit compares these keys against earlier
    // sets.
    m_bookingKeys.insert(BookingKey(record));
    protocol(IntToStrWidth(b.belegNr, 9) + IntToStrWidth(b.konto, 9) +
             IntToStrWidth(v.gegenkonto, 9) + FloatToStrLocal(10, 2, amount) + u' ' +
             (b.datum.isValid() ? b.datum : kEmptyDate).toString(u"dd.MM.yyyy"_s) + u' ' +
             b.buchtext);
    // Each amount is rounded to cents before it joins the total of the closing record.
    total += RoundCents(amount);
    ++m_records;
    return true;
}

// Master records are written in the order of index K_INr.
bool DatevExport::exportMasters(DataFileWriter& file, bool suppliers) {
    table::Table t(table::aliases::database(m_databaseName),
                   suppliers ? u"Liefrnt.DB"_s : u"Kunden.DB"_s);
    t.setReadOnly(true);
    t.open();
    t.setIndexName(u"K_INr"_s);
    // The two tables spell the account field differently, so the name must match the table.
    const QString kontoField = suppliers ? u"K_Fibukonto"_s : u"K_FibuKonto"_s;
    for (t.first(); !t.eof(); t.next()) {
        MasterData d;
        d.nr = intOf(t, u"K_Nr"_s);
        d.konto = intOf(t, kontoField);
        // No FiBu account falls back to the customer or supplier number; when both are 0 the
        // record is skipped and not counted.
        if (d.konto == 0)
            d.konto = d.nr;
        if (d.konto == 0)
            continue;
        d.match = textOf(t, u"K_Match"_s);
        d.plz = textOf(t, u"K_Plz"_s);
        d.ort = textOf(t, u"K_Ort"_s);
        d.strasse = textOf(t, u"K_Strasse"_s);
        d.tel1 = textOf(t, u"K_Tel1"_s);
        d.fax = textOf(t, u"K_Fax"_s);
        d.email = textOf(t, u"K_Email"_s);
        d.tel2 = textOf(t, u"K_Tel2"_s);
        const QString what = (suppliers ? u"Lieferant "_s : u"Kunde "_s) + QString::number(d.nr);
        if (!reportWrite(file.writeRecord(MakeMasterRecord(d)), what))
            return false;
        ++m_records;
        protocol(u"1 "_s + IntToStrWidth(d.konto, 9) + u' ' + PadRight(d.match, 19) + u' ' +
                 IntToStrWidth(d.nr, 6) + u' ' + PadRight(d.plz, 7) + PadRight(d.ort, 19) + u' ' +
                 PadRight(d.strasse, 19));
    }
    return true;
}

bool DatevExport::exportPayroll(DataFileWriter& file, double& total, const QDate& periodFrom,
                                const QDate& periodTo) {
    const std::shared_ptr<table::Database> db = table::aliases::database(m_databaseName);
    table::Table zeitart(db, u"Zeitart.DB"_s);
    table::Table zeitsum(db, u"Zeitsum.DB"_s);
    table::Table personal(db, u"Personal.DB"_s);
    zeitart.setReadOnly(true);
    zeitsum.setReadOnly(true);
    personal.setReadOnly(true);
    zeitart.open();
    zeitsum.open();
    personal.open();
    personal.setIndexName(u"P_INr"_s);
    // The month and year come from datumVon, which exportKind has already narrowed to the period's
    // first month.
    zeitsum.setFilter(u"ZS_Monat=%1 AND ZS_Jahr=%2"_s.arg(m_vorlauf.datumVon.month())
                          .arg(m_vorlauf.datumVon.year()));
    zeitsum.setFiltered(true);
    zeitsum.first();
    const QString month = monthText(m_vorlauf.datumVon);
    if (zeitsum.eof())
        note(u"Lohndaten: Für %1 sind keine Monatsstunden erfasst. Die Lohndatei enthält keine "
             u"Stunden."_s.arg(month));
    // Index i holds the factor of time type i and index 0 goes unused; types without a row keep
    // factor 1, types outside 1 to 7 are ignored, and a later row of the same type overrides an
    // earlier one.
    double factors[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    for (zeitart.first(); !zeitart.eof(); zeitart.next()) {
        const int type = intOf(zeitart, u"ZA_Type"_s);
        if (type >= 1 && type <= 7)
            factors[type] = floatOf(zeitart, u"ZA_Aufschlag"_s);
    }
    // The header is written even when no sums exist, so the file is always complete.
    if (!file.writeDataHeader(m_vorlauf))
        return false;
    static const QString kHours[7] = {u"ZS_StdNormal"_s,  u"ZS_StdUeb1"_s,  u"ZS_StdUeb2"_s,
                                      u"ZS_StdUeb3"_s,    u"ZS_StdKrank"_s, u"ZS_StdUrlaub"_s,
                                      u"ZS_StdLeerlauf"_s};
    const bool anySums = !zeitsum.eof();
    int included = 0;
    QStringList switchedOff, unknown;
    for (; !zeitsum.eof(); zeitsum.next()) {
        const int persNr = intOf(zeitsum, u"ZS_PersNo"_s);
        // Unknown numbers with hours are noted and mark hours as left out; those without hours
        // appear only in the protocol.
        if (!personal.findKey({persNr})) {
            // Hours of a number no employee holds are hours the payroll misses.
            const double hours = payrollHours(zeitsum);
            if (Cents(hours) != 0) {
                note(u"Lohndaten %1: %2 nicht exportiert: kein Mitarbeiter mit der Nummer %3."_s
                         .arg(month, hoursText(hours))
                         .arg(persNr));
                m_hoursLeftOut = true;
            } else {
                unknown << QString::number(persNr);
            }
            continue;
        }
        if (!boolOf(personal, u"P_OptLohnexport"_s)) {
            switchedOff << QString::number(persNr);
            continue;
        }
        PayrollItem items[7];
        // The protocol names the employee as the file does.
        QString line = QString::fromLatin1(PayrollPersonText(persNr)).rightJustified(6);
        for (int i = 0; i < 7; ++i) {
            items[i].hours = floatOf(zeitsum, kHours[i]);
            // items[i] is time type i+1, matching the factor table above.
            items[i].factor = factors[i + 1];
            line += FloatToStrLocal(8, 2, items[i].hours);
        }
        double sum = 0;
        const QByteArray record = MakePayrollRecord(m_vorlauf.format, persNr, items, sum);
        if (!reportWrite(file.writeRecord(record), u"Mitarbeiter "_s + QString::number(persNr)))
            return false;
        protocol(line);
        // The sum MakePayrollRecord returns for this employee joins the file's total, also when
        // the record comes out empty.
        total += sum;
        ++included;
        // An employee without hours wrote nothing the payroll could count.
        if (!record.isEmpty())
            ++m_records;
    }
    if (!switchedOff.isEmpty())
        protocol(u"Ohne Lohnexport: "_s + switchedOff.join(u", "_s));
    if (!unknown.isEmpty())
        protocol(u"Kein Mitarbeiter mit der Nummer: "_s + unknown.join(u", "_s));
    // Sums existed but none belonged to an employee who writes a wage record.
    if (anySums && included == 0)
        note(u"Lohndaten: Kein Mitarbeiter mit Monatsstunden für %1 ist für den Lohnexport "
             u"vorgesehen (Kästchen \"Lohnexport\" in den Mitarbeitern). Die Lohndatei enthält "
             u"keine Stunden."_s.arg(month));
    noteLaterMonths(periodFrom, periodTo);
    return reportWrite(file.writeTotalRecord(total), GetDatevFileName(m_vorlauf));
}

// Hours of the period's later months are not in the wage file: named, so
// that the user exports each month for itself.
void DatevExport::noteLaterMonths(const QDate& periodFrom, const QDate& periodTo) {
    const QDate first = m_vorlauf.datumVon;
    // Returns at once when the period ends in its first month; loadSettings keeps both ends in one
    // year.
    if (periodTo.month() == first.month())
        return;
    table::Table sums(table::aliases::database(m_databaseName), u"Zeitsum.DB"_s);
    sums.setReadOnly(true);
    // Example: a period from 15.03 to 20.05 sums months 4 and 5 per month; months whose hours
    // round to 0 cents are left out of the note.
    sums.setFilter(u"ZS_Jahr=%1 AND ZS_Monat>%2 AND ZS_Monat<=%3"_s.arg(first.year())
                       .arg(first.month())
                       .arg(periodTo.month()));
    sums.setFiltered(true);
    sums.open();
    QMap<int, double> hoursOfMonth;
    for (sums.first(); !sums.eof(); sums.next())
        hoursOfMonth[intOf(sums, u"ZS_Monat"_s)] += payrollHours(sums);
    QStringList missed;
    for (auto it = hoursOfMonth.cbegin(); it != hoursOfMonth.cend(); ++it)
        if (Cents(it.value()) != 0)
            missed << u"%1 (%2)"_s.arg(monthText(QDate(first.year(), it.key(), 1)),
                                       hoursText(it.value()));
    if (missed.isEmpty())
        return;
    m_hoursLeftOut = true;
    note(u"Lohndaten: Die Lohndatei enthält nur den Monat %1, mit dem der Zeitraum %2 – %3 "
         u"beginnt. Nicht exportiert: %4. Bitte exportieren Sie jeden Monat für sich."_s.arg(
             monthText(first), periodFrom.toString(u"dd.MM.yyyy"_s),
             periodTo.toString(u"dd.MM.yyyy"_s), missed.join(u", "_s)));
}

// The bytes come from m_control, which each successfully written data file fed in exportKind.
bool DatevExport::writeControlFile() {
    const QString finalName = GetControlFileName(m_vorlauf);
    QFile file;
    FileFailure failure;
    if (!m_output->open(file, finalName, failure))
        return false;
    const QByteArray bytes = m_control.controlFile(m_vorlauf);
    // A short write counts as a failure just like a refused one.
    failure.check([&] { return file.write(bytes) == bytes.size(); });
    return m_output->close(file, finalName, failure);
}

// The period saved is the full one, since RestorePeriod has restored it; loadSettings adds 1 to
// the stored numbers on the next run.
void DatevExport::saveCounters(table::Table& s) {
    s.edit();
    s.field(u"E_DatevLastAbrechNr"_s).setValue(m_vorlauf.abrechNr);
    s.field(u"E_DatevDatumVon"_s).setValue(m_vorlauf.datumVon);
    s.field(u"E_DatevDatumBis"_s).setValue(m_vorlauf.datumBis);
    s.field(u"E_DatevDatenTraegerNr"_s).setValue(m_vorlauf.datentraegerNr);
    s.post();
}

// The answer is passed on, so ClearJournalSelection runs whether the user answers yes or no.
void DatevExport::markBookingsExported() {
    // Asked before the transaction: no box while a write transaction is open.
    const bool exported =
        AskYesNo(u"Sollen die übergebenen Buchungen als exportiert markiert werden?"_s);
    ClearJournalSelection(table::aliases::database(m_databaseName), exported, u"Datev-Export"_s);
}

} // namespace datev
