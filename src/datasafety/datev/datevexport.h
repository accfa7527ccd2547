#pragma once

#include "datasafety/accounting/missingaccount.h"
#include "datasafety/datev/datevformat.h"
#include "datasafety/datev/datevwriter.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class BookingAccounts;
class WorkTable;

namespace table {
class Table;
}

namespace datev {

// What the export asks of its window.
struct ExportUi {
    // Empties the protocol at the start of a run.
    std::function<void()> clearProtocol;
    // One line of the protocol (the window puts ten blanks in front).
    std::function<void(const QString&)> protocol;
    // The question for a missing account (missingaccount.h).
    AccountQuestion askAccountNumber;
    // Lets the window paint between the steps of a run.
    std::function<void()> processEvents;
};

// The folder the files of a run go to: the settings row's "Datev-Pfad", or
// the transport path when that is empty; with a trailing "/".
QString TargetFolder(table::Table& settings);

// The kinds of one run, in the order they are written.
enum class Kind { Buchungen, Debitoren, Kreditoren, Lohn };

// One run of the DATEV export over the client database: the settings row of
// ExpStamm.DB decides what is written where. The run's files replace every
// earlier export of either format in the target directory as a whole, and
// only once the whole run succeeded: a failed or killed run leaves the
// previous set (a kill during the switch is completed by the next run), and
// the bookings are marked exported only after the new set is in place. An
// earlier set is kept aside in a dated sub-folder, never deleted, when it is
// of the other format or holds data of a kind the new set has none of (a
// repeat that finds every booking exported already): the only copy of
// bookings marked exported never goes.
class DatevExport {
public:
    explicit DatevExport(ExportUi ui, const QString& databaseName = QStringLiteral("LumoDB"));
    ~DatevExport();
    DatevExport(const DatevExport&) = delete;
    DatevExport& operator=(const DatevExport&) = delete;

    // "Ausführen" after the settings row was posted: the checks, the backup
    // question, every chosen kind, the control file, the counters and the
    // journal marks. True when the run succeeded.
    bool execute(table::Table& settings);

    // The header record of the run from the current settings row; shows the
    // message of the failed check and returns false (execute adds the request
    // to enter the DATEV master data only when one of them failed).
    bool loadSettings(table::Table& settings);
    // Takes the journal rows of the period into a new work table and marks
    // them (one transaction); the number of rows, -1 when the work table
    // cannot be created.
    int prepareBookingTable();
    void saveCounters(table::Table& settings);
    // Asks whether the rows handed over count as exported, then clears their
    // marks (and sets R_Exported on Yes) in one transaction.
    void markBookingsExported();

    const Vorlauf& vorlauf() const { return m_vorlauf; }
    // The tax key of the VAT-free bucket in this run.
    int stkz0() const { return m_stkz0; }
    // The work table of prepareBookingTable; empty when there is none.
    QString workTableName() const;

    // The ledger account of a debtor: K_FibuKonto of the customer, its number
    // when that is 0, and 0 when no customer has the number. Suppliers alike.
    int customerFibuAccount(int kundenNr);
    int supplierFibuAccount(int lieferantNr);

private:
    struct Output;
    bool runKinds();
    bool exportKind(Kind kind);
    bool exportBookings(DataFileWriter& file, double& total);
    bool exportMasters(DataFileWriter& file, bool suppliers);
    // The period the settings give; the file holds the month it begins with.
    bool exportPayroll(DataFileWriter& file, double& total, const QDate& periodFrom,
                       const QDate& periodTo);
    void noteLaterMonths(const QDate& periodFrom, const QDate& periodTo);
    bool writeBooking(DataFileWriter& file, table::Table& row, double amount, double& total);
    bool reportWrite(WriteResult result, const QString& what);
    bool writeControlFile();
    void protocol(const QString& line);
    // A refused setting; masterData: one of the DATEV master fields, which
    // the user is then asked to enter.
    void settingsError(const QString& text, bool masterData = false);

    ExportUi m_ui;
    QString m_databaseName;
    Vorlauf m_vorlauf;
    int m_stkz0 = 1;
    bool m_masterDataMissing = false;
    ControlRecords m_control;
    std::unique_ptr<Output> m_output;
    std::unique_ptr<WorkTable> m_work;
    BookingAccounts& accounts();
    // A file of the run that holds no data: told at the end instead of
    // success, and written into the protocol.
    void note(const QString& text);

    // The closing message and the protocol's last lines: what each file of
    // the set holds, why a file is empty, and where earlier sets were kept.
    void reportClosing(const QStringList& keptAside);
    // The kinds of data file (Anwendung) of this run that hold a record.
    QSet<int> kindsWithData() const;

    // A data file of the run and the records it holds.
    struct WrittenFile {
        QString name;
        Kind kind;
        int records = 0;
    };

    std::unique_ptr<BookingAccounts> m_accounts;
    QStringList m_notes;
    QList<WrittenFile> m_written;
    int m_records = 0; // records of the data file being written
    int m_bookingsTaken = 0;
    // Hours the wage file does not hold (no employee with the number, a
    // later month of the period): the run is then not told a success.
    bool m_hoursLeftOut = false;
    // The bookings of the run's set (BookingKey).
    QSet<QByteArray> m_bookingKeys;
};

} // namespace datev
