#pragma once

#include "commercial/billing/billingperiods.h"
#include "commercial/billing/recurringbilling.h"
#include "commercial/documents/vatrates.h"
#include "commercial/scheduling/activityintervals.h"
#include "commercial/scheduling/tourvisits.h"
#include "platform/table/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class BookingAccounts;
class RunTableLocks;
class TDataModule1;
class TGeneratedPosNrs;
struct TRgPeriod;
namespace table {
class Field;
class Table;
} // namespace table

// One call of the recurring-invoice generator. It reads objects, templates,
// delivery notes, tours and existing invoices through cursors of its own
// (the data module's shared cursors keep their filters and positions) and
// writes invoices through the data module's invoice tables, so that their
// line rules and bookings run.
class TRecurringRun {
public:
    TRecurringRun(TDataModule1& dm, bool planMode, const QDate& today,
                  const RecurringBillingHooks& hooks);
    ~TRecurringRun();
    TRecurringRun(const TRecurringRun&) = delete;
    TRecurringRun& operator=(const TRecurringRun&) = delete;

    // Takes the invoice tables over with their write locks and opens the
    // run's cursors; Finish gives everything back and must follow on every
    // path once Begin was called.
    void Begin();
    void Finish();

    // Every billing period of the active objects' templates in from .. to.
    void ProcessAllObjects(const QDate& from, const QDate& to);
    // The invoice of one template and plan date. What became of it is
    // returned, to be shown once the run has given its tables back (empty
    // when there is nothing to say).
    struct OneInvoiceReport {
        bool error = false;
        QString text;
    };
    OneInvoiceReport CreateOneInvoice(int objektNr, const QString& rgvNr, const QDate& planDate);

    int CreatedCount() const { return m_created; }
    // The templates that made nothing because no customer holds the number
    // they bill to ("Objekt 4, Vorlage 4-1: Kunde 4"), each named once.
    const QStringList& WithoutCustomer() const { return m_withoutCustomer; }

private:
    enum class Outcome { Made, Empty, NoPosNr };

    // What a template line and a delivery-note line both carry into the invoice.
    struct LineContent {
        int posTyp = 4;
        int matId = 0;
        std::optional<int> mwstKz;
        QString srcNr, mengBez, kurztext, text;
    };
    struct TemplateLine : LineContent {
        int posNr = 0;
        int posArt = 0;
        int rechmode = 0;
        int erloesKonto = 0;
        double menge = 0.0;
        double ePreis = 0.0;
    };
    struct NoteLine : LineContent {
        int id = 0;
        int origin = 0;
        double open = 0.0;
        double price = 0.0;
    };
    struct Note {
        int id = 0;
        QString nr;
        QList<NoteLine> lines;
    };
    struct Definition {
        QList<TRgPeriod> periods;
        QString comment;
    };

    // Steps of the run.
    void processTemplate(int objektNr, const QDate& contractStart, const QDate& from,
                         const QDate& to);
    void processPeriod(int objektNr, const QDate& contractStart, const TBillingPeriod& period);
    std::optional<TBillingPeriod> nextBillingPeriod(int ivNr, const QDate& searchFrom,
                                                    const QDate& searchTo, const QDate& notBefore);
    const Definition* definition(int ivNr);
    bool hasBillableContent(int objektNr, const QDate& billDate, bool& hasNotes, bool& hasLines);
    bool invoiceExists(int objektNr, const QString& rgvNr, const QDate& planDate);
    void count();
    // The customer number the current template bills to when no customer
    // holds it (deleted or renumbered away since), else 0; such a template is
    // noted, and no invoice is made or planned from it.
    int goneCustomer(int objektNr, const QString& rgvNr);
    // The run's unit of work: the reads past an invoice up to the next one
    // and that invoice, under one write lock, given back before the hooks.
    void holdUnit();
    void commitUnit();

    // Reading.
    QList<TemplateLine> templateLines();
    QList<Note> openAutoDeliveryNotes(int objektNr, const QDate& billDate);
    double recurringQuantity(int objektNr, int rechmode, int posTyp, int matId, double qty);

    // Create mode.
    Outcome createInvoice(int objektNr, const QString& rgvNr, const TBillingPeriod& period,
                          bool hasLines, bool hasNotes);
    void createInvoiceFromTemplate(int objektNr, int ivNr, const QString& rgvNr,
                                   const TBillingPeriod& period, bool hasLines, bool hasNotes);
    void fillHead(int objektNr, int ivNr, const QString& rgvNr, const TBillingPeriod& period);
    // A field of a table the run fills, by the literal that names it. Every
    // invoice sets some sixty head fields and a dozen per line: each is
    // looked up by its name once per run.
    table::Field& field(table::Table& t, const char* name);
    void set(table::Table& t, const char* name, const QVariant& value);
    // The template's values; a null reads as 0, empty text or false.
    void copy(table::Table& head, table::Table& tpl, std::initializer_list<const char*> names);
    const std::pair<QString, QString>& kopfFussText(int id);
    // A new invoice line of the current head on the run's own cursor, with
    // the defaults of an invoice line, in insert state.
    void appendLine();
    int copyTemplatePositions(int objektNr, TGeneratedPosNrs& numbers);
    int billOpenDeliveryNotes(TGeneratedPosNrs& numbers);
    int copyDeliveryNotePositions(const Note& note, TGeneratedPosNrs& numbers);
    void cancelEdits();

    // Plan mode.
    void writePlanRow(int objektNr, const QString& rgvNr, const TBillingPeriod& period,
                      bool hasLines, bool hasNotes);
    void writePlanTotal(const QDate& from, const QDate& to);
    void emptyPlan();

    TDataModule1& m_dm;
    const bool m_planMode;
    const QDate m_today;
    const RecurringBillingHooks& m_hooks;

    std::shared_ptr<table::Database> m_db;
    std::unique_ptr<table::Table> m_objects;
    std::unique_ptr<table::Table> m_templates;
    std::unique_ptr<table::Table> m_templateLines;
    std::unique_ptr<table::Table> m_notes;
    std::unique_ptr<table::Table> m_noteLines;
    std::unique_ptr<table::Table> m_definitionHeads;
    std::vector<std::unique_ptr<table::Table>> m_billedInvoices; // heads, open items, archive
    std::unique_ptr<table::Table> m_heads; // invoice heads, written before they are booked
    std::unique_ptr<table::Table> m_lines; // and their lines
    std::unique_ptr<table::Table> m_plan;
    std::unique_ptr<RunTableLocks> m_locks; // the tables each invoice writes besides its own
    std::unique_ptr<BookingAccounts> m_accounts;
    std::optional<table::Transaction> m_unit; // see holdUnit

    bool m_begun = false;
    bool m_tablesHeld = false; // the invoice tables were open before the run
    bool m_tablesTaken = false;

    std::map<int, std::optional<Definition>> m_definitions;
    QHash<int, std::pair<QString, QString>> m_kopfFussTexts; // by head/foot definition
    std::map<std::pair<const table::Table*, const char*>, int> m_fieldIndexes; // see field()
    TToursByObject m_tours;
    TLuIntervall m_intervals;
    std::vector<TVatRateRow> m_vatRates;
    QHash<int, TDateTime> m_planStarts; // start dates a plan gave, by TS_ID
    int m_firstPosNr = 1;
    std::vector<std::pair<QString, QVariant>> m_newLineValues;
    int m_nextLineId = 1;
    int m_invoiceId = 0; // the invoice being made
    QString m_invoiceNr;
    QString m_sharedHeadFilter; // of the shared invoice heads before the run
    bool m_sharedHeadFiltered = false;

    // State of the period being processed.
    QDate m_periodStart, m_periodEnd;
    double m_existingGross = 0.0;
    // The open automatic delivery notes, read once when the period's content is checked.
    QList<Note> m_openNotes;
    bool m_emptyAllowed = false;
    double m_lastGross = 0.0;
    int m_created = 0;
    QStringList m_withoutCustomer;
    double m_planBilled = 0.0;
    double m_planDelivery = 0.0;
    double m_planTemplate = 0.0;
};
