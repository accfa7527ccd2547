#include "datasafety/accounting/accountingexports.h"

#include "core/data/datamodule.h"
#include "core/files/paths.h"
#include "core/files/programdirs.h"
#include "core/importdefinitions.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/values/calendar.h"
#include "core/values/conversions.h"
#include "core/values/datetext.h"
#include "core/values/money.h"
#include "datasafety/accounting/invoiceexporttable.h"
#include "datasafety/accounting/journalselection.h"
#include "datasafety/autobackup.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/exportfailurelog.h"
#include "datasafety/filesetreplacement.h"
#include "datasafety/interchangeentries.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <QDir>

using namespace Qt::StringLiterals;
using Kind = AccountingExportKind;

namespace {

const AccountingExportUi& installedUi() {
    const AccountingExportUi& ui = AccountingExportUiRegistry();
    if (!ui.installed())
        throw DbError(u"Diese Funktion steht noch nicht zur Verfügung."_s);
    return ui;
}

// The closing log line of an export, written however the export ends.
class LogOut {
public:
    explicit LogOut(QString line) : m_line(std::move(line)) {}
    ~LogOut() { WriteLog(m_line); }
    LogOut(const LogOut&) = delete;
    LogOut& operator=(const LogOut&) = delete;

private:
    QString m_line;
};

// False when the backup was begun and not written: the export does not run.
bool offerBackup(const AccountingExport& job) {
    return OfferAutomaticBackupAsking(AutoBackupSwitch::Ask, ExportBackupQuestion(),
                                      job.backupComment + TodayStr()) != AutoBackupOutcome::Stopped;
}

// The current month and year, changed by the picker; false on cancel.
bool chooseMonth(const AccountingExportUi& ui, const QString& caption, int& month, int& year) {
    const QDate today = QDate::currentDate();
    month = today.month();
    year = today.year();
    return ui.selectMonth(month, year, year - 2, year + 2, caption);
}

// A month without a booking to hand over: the file of the last export is
// replaced by one without bookings all the same, so that the bookkeeping
// cannot take those bookings twice, and the message says why nothing came.
void replaceWithEmptyFile(const AccountingExportUi& ui, const AccountingExport& job,
                          const QString& databaseName, const QDate& from, const QDate& to) {
    const std::shared_ptr<table::Database> db = table::aliases::database(databaseName);
    const EarlierExport earlier = ExportedInPeriod(db, from, to, true);
    const WorkTable empty(databaseName, InvoiceExportTableDef());
    table::Table table(db, empty.name());
    table.open();
    ui.runExport(table, job.caption, job.definitionFile, job.outputFile, QString(),
                 NothingNewText(earlier, from, to) +
                     u"\rDie Datei %1 wurde durch eine Datei ohne Buchungen ersetzt, damit die "
                     u"Buchhaltung keine Buchung zweimal übernimmt."_s);
}

// The directory part of an "SFILE" value, with its separator; empty when the
// value names no directory.
QString directoryOf(const QString& value) {
    const QString path = LocalPath(value.trimmed());
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The monthly sums of the month whose personnel number no employee holds:
// the payroll would book their hours on no one, or on whoever is given the
// number next. They stay out of the file and the hours are named.
struct SumsWithoutEmployee {
    QString filter; // the conditions that leave them out; empty: none
    QStringList lines;
};

SumsWithoutEmployee sumsWithoutEmployee(const QString& monthFilter, int month, int year) {
    const std::shared_ptr<table::Database> db = table::aliases::database(u"LumoDB"_s);
    table::Table sums(db, u"Zeitsum.DB"_s);
    table::Table staff(db, u"Personal.DB"_s);
    sums.setReadOnly(true);
    staff.setReadOnly(true);
    sums.setFilter(monthFilter);
    sums.setFiltered(true);
    sums.open();
    staff.open();
    staff.setIndexName(u"P_INr"_s);
    SumsWithoutEmployee result;
    const QString monthText = QDate(year, month, 1).toString(u"MM/yyyy"_s);
    for (sums.first(); !sums.eof(); sums.next()) {
        const int persNr = sums.field(u"ZS_PersNo"_s).asIntegerOr(0);
        if (staff.findKey({persNr}))
            continue;
        result.filter += u" AND ZS_PersNo<>%1"_s.arg(persNr);
        const double hours = RoundCents(sums.field(u"ZS_StdGesamt"_s).asFloatOr(0.0));
        if (hours != 0)
            result.lines << u"Lohndaten %1: %2 Std. nicht exportiert: kein Mitarbeiter mit der "
                            u"Nummer %3."_s.arg(monthText, FloatToStrLocal(1, 2, hours))
                                .arg(persNr);
    }
    return result;
}

} // namespace

const QList<AccountingExport>& AccountingExports() {
    static const QList<AccountingExport> exports = {
        {Kind::Invoices, u"Rechnungsexport -> KHK-Fibu"_s,
         u"Rechnungsexport an KHK-Classic Line 2000"_s, u"Fibuexport KHK"_s,
         u"Autosicherung vor Fibu-Export am "_s, QString(), u"RechKHK.exp"_s, u"Export.dif"_s,
         QString()},
        {Kind::Masters, u"Debitorenexport -> KHK-Fibu"_s, u"Datenexport : Debitoren -> KHK-Fibu"_s,
         u"Debitorenexport KHK"_s, u"Autosicherung vor Debitoren-Export am "_s, u"TabKunden"_s,
         u"DebitKHK.exp"_s, u"Opdebit.dif"_s, u"K_FibuKonto>0"_s},
        {Kind::Invoices, u"Rechnungsexport -> Lexware-Fibu"_s, u"Rechnungsexport an Lexware-Fibu"_s,
         u"Fibuexport Lex"_s, u"Autosicherung vor Fibu-Export am "_s, QString(), u"RechLex.exp"_s,
         u"RechLex.txt"_s, QString()},
        {Kind::Masters, u"Debitorenexport->Lexware-Fibu"_s,
         u"Datenexport : Debitoren -> Lexware-Fibu"_s, u"Debitorenexport Lexware"_s,
         u"Autosicherung vor Debitoren-Export am "_s, u"TabKunden"_s, u"DebitLex.exp"_s,
         u"DebitLex.txt"_s, u"K_FibuKonto>0"_s},
        // The supplier table spells the field K_Fibukonto; field names in
        // filters are found without regard to case.
        {Kind::Masters, u"Kreditorenexport->Lexware-Fibu"_s,
         u"Datenexport : Kreditoren -> Lexware-Fibu"_s, u"Kreditorenexport Lexware"_s,
         u"Autosicherung vor Kreditoren-Export am "_s, u"TabLieferant"_s, u"KreditLex.exp"_s,
         u"kreditLex.txt"_s, u"K_FibuKonto>0"_s},
        {Kind::Masters, u"Personaldaten ->Lexware Lohn+Gehalt"_s,
         u"Datenexport : Personaldaten -> Lexware-Lohn"_s, u"Personaldatenexport Lexware"_s,
         u"Autosicherung vor Personaldaten-Export am "_s, u"TabPersonal"_s, u"Perslex.exp"_s,
         u"Perslext.txt"_s, QString()},
        {Kind::Hours, u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s,
         u"Datenexport : Lohndaten -> Lexware-Lohn"_s, u"Lohndatenexport Lexware"_s,
         u"Autosicherung vor Lohndaten-Export am "_s, u"TabZeitsumme"_s, u"Lohnlex.exp"_s,
         u"Lohnlext.txt"_s, QString()},
    };
    return exports;
}

const AccountingExport& AccountingExportOf(const QString& menuEntry) {
    for (const AccountingExport& job : AccountingExports())
        if (job.menuEntry == menuEntry)
            return job;
    throw DbError(u"Unbekannter Export: "_s + ShownValue(menuEntry));
}

AccountingExportUi& AccountingExportUiRegistry() {
    static AccountingExportUi ui;
    return ui;
}

bool IsAccountingExportInstalled() {
    return AccountingExportUiRegistry().installed();
}

InvoiceExportOutcome RunInvoiceExport(const AccountingExport& job, const QString& databaseName) {
    const AccountingExportUi& ui = installedUi();
    const ExportFailureLog failureLog(job.logName);
    // Marks the journal's bookings: only for a user who may export.
    if (!CheckFunctionRight(ExportRightOf(kInterchangeFunction)))
        return InvoiceExportOutcome::Cancelled;
    int month = 0, year = 0;
    if (!chooseMonth(ui, u"Fibudaten übergeben für Monat:"_s, month, year))
        return InvoiceExportOutcome::Cancelled;
    const QDate from(year, month, 1);
    const QDate to(year, month, DaysOfMonth(year, month));
    if (!offerBackup(job))
        return InvoiceExportOutcome::Cancelled;
    const ExportContents contents(u"Buchungen "_s + from.toString(u"MM/yyyy"_s));

    // The run ends with the marking question: the note of its file switch
    // stays until then.
    const HeldRunNotes heldUntilMarked;
    // The marks are committed here, before any window of the export opens.
    const InvoiceExportTable work = BuildInvoiceExportTable(databaseName, from, to);
    if (work.count < 0) {
        ShowError(u"Exportdatei konnte nicht erstellt werden!"_s);
        return InvoiceExportOutcome::NotCreated;
    }
    WriteLog(job.logName + u" in"_s);
    const LogOut logOut(job.logName + u" out"_s);
    if (work.count == 0) {
        replaceWithEmptyFile(ui, job, databaseName, from, to);
        return InvoiceExportOutcome::NothingFound;
    }

    // A booking without account gets one before anything is printed or
    // written; without it nothing is handed over.
    if (!AskMissingAccounts(databaseName, work, ui.askAccountNumber))
        return InvoiceExportOutcome::ExportFailed;

    ui.printJournal(
        {job.caption + u" Monat "_s + QString::number(month) + u'/' + QString::number(year),
         u"R_INr"_s, from.toString(u"dd.MM.yyyy"_s), to.toString(u"dd.MM.yyyy"_s)});

    table::Table table(table::aliases::database(databaseName), work.table->name());
    table.open();
    if (!ui.runExport(table, job.caption, job.definitionFile, job.outputFile, QString(), QString()))
        return InvoiceExportOutcome::ExportFailed;
    table.close();
    MarkExportedInvoices(databaseName, job.caption);
    return InvoiceExportOutcome::Exported;
}

bool RunMasterExport(const AccountingExport& job) {
    const AccountingExportUi& ui = installedUi();
    const ExportFailureLog failureLog(job.logName);
    if (!CheckFunctionRight(ExportRightOf(kInterchangeFunction)))
        return false;
    QString filter = job.filter;
    SumsWithoutEmployee leftOut;
    // The month of the hours, named by a start that finds their file in place.
    QString contents;
    if (job.kind == Kind::Hours) {
        int month = 0, year = 0;
        if (!chooseMonth(ui, u"Lohndaten übergeben für Monat:"_s, month, year))
            return false;
        contents = u"Lohndaten "_s + QDate(year, month, 1).toString(u"MM/yyyy"_s);
        filter = u"ZS_Monat=%1 AND ZS_Jahr=%2"_s.arg(month).arg(year);
        leftOut = sumsWithoutEmployee(filter, month, year);
        filter += leftOut.filter;
    }
    if (!offerBackup(job))
        return false;
    const ExportContents named(contents);
    WriteLog(job.logName + u" in"_s);
    const LogOut logOut(job.logName + u" out"_s);
    const bool written = ui.runExport(DataModule1().table(job.table), job.caption,
                                      job.definitionFile, job.outputFile, filter, QString());
    // A failed export has told its failure: it finished nothing.
    if (written && !leftOut.lines.isEmpty()) {
        for (const QString& line : leftOut.lines)
            WriteLog(line);
        ShowInfo(leftOut.lines.join(u'\r') +
                 u"\rDer Lohndatenexport wurde abgeschlossen; diese Stunden sind nicht in der "
                 u"Datei."_s);
    }
    return written;
}

void RunAccountingExport(const QString& menuEntry) {
    const AccountingExport& job = AccountingExportOf(menuEntry);
    if (job.kind == Kind::Invoices)
        RunInvoiceExport(job);
    else
        RunMasterExport(job);
}

void SetExportPath(const QString& definitionFile, const QString& outputFile,
                   const DirectoryChooser& choose) {
    const QString fileName = ImExDir + definitionFile;
    const SfileSetting setting = ReadSfileSetting(fileName);
    if (setting.state == SfileSetting::FileMissing) {
        ShowError(MissingExportDefinitionMessage(fileName));
        return;
    }
    if (setting.state != SfileSetting::Found)
        return;
    // A value without a directory would otherwise start the picker in the
    // process's working directory.
    QString start = directoryOf(setting.current);
    if (start.isEmpty() || !DirExists(start))
        start = ProgramDir;
    const QString chosen = choose(start);
    if (chosen.isEmpty())
        return;
    const QString value = AddBackslash(QDir::toNativeSeparators(chosen)) + outputFile;
    if (!WriteSfileSetting(fileName, setting, value))
        ShowError(u"Die Datei\r%1\rkonnte nicht gespeichert werden."_s.arg(fileName));
}
