/*
 * Converts the billing definitions kept on each object into invoice templates in RgvKopf.DB and
 * RgvSatz.DB. An object has up to three definitions: part of each sits in the object's own fields
 * and part in the ORgDef lines and IvDef dates. Run opens the tables, builds a RunState with the
 * VAT rates, today's date and the two source tables, and calls convert inside one transaction.
 * convert first deletes every existing template and then writes a head and its lines for each
 * definition in use. On any exception, edits still in the buffers are cancelled and the error goes
 * on with the transaction uncommitted. Only after the commit is the mandant marked as converted.
 */
#include "commercial/billing/rgvconversion.h"

#include "commercial/billing/rgvplandate.h"
#include "commercial/documents/documentsums.h"
#include "commercial/documents/documenttables.h"
#include "commercial/documents/fakturainit.h"
#include "commercial/documents/kopffusstext.h"
#include "commercial/documents/positionnumbers.h"
#include "commercial/documents/vatrates.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/settings/settingsfiles.h"
#include "core/values/conversions.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <limits>
#include <map>

namespace {

const QString kLumo = QStringLiteral("LumoDB");
// Written to the log and shown in the closing message once the conversion has ended.
const QString kDone = QStringLiteral("Konvertierung der Dauerrechnungen beendet");

// The object's fields of billing definition 1, 2 and 3.
struct DefinitionFields {
    const char* next;
    const char* last;
    const char* intervall;
    const char* printForm;
    const char* account;
    const char* buchtext;
    const char* kopfNo;
    const char* zahlbed;
    // A sum above 0.001 alone makes a definition count as in use (see convert).
    const char* summe;
};
// Indexed by definition number minus one. Only definitions 2 and 3 add a suffix to the names of
// the next date, last date, interval and print form.
const DefinitionFields kDefinitions[] = {
    {"O_DatumNextRechnung", "O_DatumLetzteRech", "O_Zahlintervall", "O_PrintFormNo",
     "O_FibuKonto21", "O_Buchtext1", "O_KopfNo1", "O_RgZahlbed1", "O_SummeForm1"},
    {"O_DatumNextRechnung2", "O_DatumLetzteRech2", "O_Zahlintervall2", "O_PrintFormNo2",
     "O_FibuKonto22", "O_Buchtext2", "O_KopfNo2", "O_RgZahlbed2", "O_SummeForm2"},
    {"O_DatumNextRechnung3", "O_DatumLetzteRech3", "O_Zahlintervall3", "O_PrintFormNo3",
     "O_FibuKonto23", "O_Buchtext3", "O_KopfNo3", "O_RgZahlbed3", "O_SummeForm3"},
};

QString name(const char* n) {
    return QString::fromLatin1(n);
}

int intOf(table::Table& t, const char* field, int fallback = 0) {
    return FieldInt(t, name(field), fallback);
}

QString textOf(table::Table& t, const char* field) {
    return FieldText(t, name(field));
}

// A null date reads as the zero date.
QDate dateOf(table::Table& t, const char* field) {
    const table::Field& f = t.field(name(field));
    return f.isNull() ? DateOfDateTime(EmptyDate) : f.asDate();
}

// A text cut to the length of its field: the templates hold shorter texts
// than some of the old definition fields.
void setText(table::Table& t, const char* field, const QString& value) {
    table::Field& f = t.field(name(field));
    // Only string fields with a positive size are cut. For example, a 40-character text goes into
    // a 30-character field as its first 30 characters. Any other field takes the value whole.
    f.setValue(f.type() == table::FieldType::String && f.size() > 0 ? value.left(f.size()) : value);
}

void set(table::Table& t, const char* field, const QVariant& value) {
    t.field(name(field)).setValue(value);
}

// The head/foot number of a definition: the template stores a small integer.
int kopfNoOf(table::Table& objekt, const char* field) {
    const int n = intOf(objekt, field);
    // Any value outside −32768..32767 becomes 0: 40000 reads as 0, while 120 stays 120.
    return n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max() ? 0 : n;
}

} // namespace

// State that lives for one Run only: it is created after the tables open and dropped by Run's
// Close guard on every exit.
struct TRgvConversion::RunState {
    std::vector<TVatRateRow> vatRates;
    QDate today;
    std::unique_ptr<table::Table> lines;        // ORgDef.db
    std::unique_ptr<table::Table> billingDates; // IvDef.DB
    // The CreateDate values of each interval, read once per run.
    std::map<int, std::vector<QDate>> datesOfIntervall;

    // Leaves the lines cursor on the first line of one object's definition. convert tests isEmpty
    // on it and writePositions walks it from there.
    void showLines(int objektNr, int definition) {
        lines->setFilter(QStringLiteral("T_ObjektNr=%1 AND T_Nr=%2").arg(objektNr).arg(definition));
        lines->setFiltered(true);
        lines->first();
    }

    // A later call for the same interval returns the cached dates. The returned reference stays
    // valid because std::map never moves its elements.
    const std::vector<QDate>& datesOf(int intervall) {
        auto it = datesOfIntervall.find(intervall);
        if (it != datesOfIntervall.end())
            return it->second;
        std::vector<QDate> dates;
        billingDates->setFilter(QStringLiteral("Def=%1").arg(intervall));
        billingDates->setFiltered(true);
        for (billingDates->first(); !billingDates->eof() && !billingDates->isEmpty();
             billingDates->next())
            dates.push_back(dateOf(*billingDates, "CreateDate"));
        // The dates are stored in the order the filtered cursor gives them.
        return datesOfIntervall.emplace(intervall, std::move(dates)).first->second;
    }
};

// The head table and the line table of the templates, both on the LumoDB alias.
TRgvConversion::TRgvConversion()
    : m_kopf(std::make_unique<table::Table>(table::aliases::database(kLumo),
                                            QStringLiteral("RgvKopf.DB"))),
      m_satz(std::make_unique<table::Table>(table::aliases::database(kLumo),
                                            QStringLiteral("RgvSatz.DB"))) {
    m_satz->setIndexName(QStringLiteral("S_IRef"));
    // The lines follow the current head by S_Ref = R_ID through the S_IRef index, so m_satz shows
    // only that head's lines.
    m_satz->setMaster(m_kopf.get(), {QStringLiteral("R_ID")}, {QStringLiteral("S_Ref")});
    m_kopf->onNewRecord += [](table::Table& t) {
        // Each new head and each new line takes the next free id of its table as soon as it is
        // appended.
        t.field(QStringLiteral("R_ID")).setValue(GetNextId(t, QStringLiteral("R_ID")));
    };
    m_satz->onNewRecord += [](table::Table& t) {
        t.field(QStringLiteral("S_ID")).setValue(GetNextId(t, QStringLiteral("S_ID")));
    };
    // A template goes with its lines.
    m_kopf->beforeDelete += [this](table::Table& kopf) {
        // Because the detail cursor shows only the head being deleted, this removes exactly that
        // template's lines. A failure message names the template.
        DeleteShownRows(*m_satz,
                        QStringLiteral("Die Positionen der Rechnungsvorlage %1 konnten nicht "
                                       "gelöscht werden.")
                            .arg(FieldText(kopf, QStringLiteral("R_Nr"))));
    };
}

TRgvConversion::~TRgvConversion() = default;

QString RgvConversionRule() {
    // A rule of 53 dashes that frames the log of a run.
    return QString(53, QLatin1Char('-'));
}

void TRgvConversion::line(const QString& text) {
    // With no log callback set, the text is dropped.
    if (addLine)
        addLine(text);
}

void TRgvConversion::Run(int mandant) {
    line(QStringLiteral("Konvertiere Rechnungsvorlagen"));
    line(QStringLiteral("Daten in ") + DataDir);
    line(RgvConversionRule());
    // Runs on every exit, exceptions included: it closes the lines before the heads and drops the
    // run state.
    struct Close {
        TRgvConversion& c;
        ~Close() {
            c.m_satz->close();
            c.m_kopf->close();
            c.m_run.reset();
        }
    } close{*this};
    m_kopf->open();
    m_satz->open();
    m_run = std::make_unique<RunState>();
    m_run->vatRates = ReadStoredVatRateRows(*table::aliases::database(kLumo));
    m_run->today = QDate::currentDate();
    m_run->lines = OpenTempTable(kLumo, QStringLiteral("ORgDef.db"));
    m_run->billingDates = OpenTempTable(kLumo, QStringLiteral("IvDef.DB"));
    {
        // The deletion of the old templates and every write of convert fall under this single
        // transaction.
        table::Transaction tx(*m_kopf->database());
        try {
            convert();
        } catch (...) {
            // Nothing half-written stays in the buffers when the run is rolled back.
            for (table::Table* t : {m_satz.get(), m_kopf.get()})
                if (t->isEditing())
                    t->cancel();
            // The exception goes on with tx never committed, so nothing of this run is kept.
            throw;
        }
        tx.commit();
    }
    // The mark is written only after the commit. If it fails, the error states that the templates
    // were converted all the same.
    if (!MarkRgvConverted(mandant))
        throw DbError(QStringLiteral("Die Rechnungsvorlagen wurden konvertiert, aber die "
                                     "Markierung \"%1\" konnte nicht geschrieben werden.")
                          .arg(QStringLiteral("RgvCnvrt.") + MandantSuffix3(mandant)));
    line(kDone);
    line(RgvConversionRule());
    ShowInfo(kDone);
}

void TRgvConversion::convert() {
    try {
        // Every template is removed first, each together with its lines through beforeDelete. The
        // message can promise that the templates stay unchanged because the transaction is not
        // committed on failure.
        DeleteShownRows(*m_kopf,
                        QStringLiteral("Eine Rechnungsvorlage konnte nicht gelöscht werden."));
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Die vorhandenen Rechnungsvorlagen konnten nicht gelöscht "
                                     "werden:\r%1\rDie Rechnungsvorlagen bleiben unverändert.")
                          .arg(e.message()));
    }
    // The objects are walked in the order of the O_INr index.
    auto objekte = OpenTempTable(kLumo, QStringLiteral("Objekte.DB"), QStringLiteral("O_INr"));
    for (objekte->first(); !objekte->eof() && !objekte->isEmpty(); objekte->next()) {
        const int objektNr = intOf(*objekte, "O_Nr");
        for (int i = 1; i <= 3; ++i) {
            const DefinitionFields& d = kDefinitions[i - 1];
            // The lines of this definition must be shown before the test below, so that isEmpty
            // reflects this definition alone.
            m_run->showLines(objektNr, i);
            // A definition is in use when the object's extra-position form points to it, when its
            // sum form exceeds 0.001, or when it has lines. Otherwise no template is written for
            // it.
            const bool inUse = intOf(*objekte, "O_FormZusatzpos") == i ||
                               FieldFloat(*objekte, name(d.summe)) > 0.001 ||
                               !m_run->lines->isEmpty();
            if (!inUse)
                continue;
            try {
                writeTemplate(*objekte, i);
            } catch (const DbError& e) {
                // The error names the object and the definition, and the whole run stops here.
                throw DbError(QStringLiteral("Objekt %1, Rg-Formular %2 konnte nicht konvertiert "
                                             "werden:\r%3\rDie Rechnungsvorlagen bleiben, wie sie "
                                             "vor der Konvertierung waren.")
                                  .arg(objektNr)
                                  .arg(i)
                                  .arg(e.message()));
            }
            // The optional callback runs once after each template written.
            if (processEvents)
                processEvents();
        }
    }
}

void TRgvConversion::writeTemplate(table::Table& objekt, int definition) {
    const DefinitionFields& d = kDefinitions[definition - 1];
    const int objektNr = intOf(objekt, "O_Nr");
    table::Table& kopf = *m_kopf;
    // The append puts the head in insert state, and onNewRecord has already given it its R_ID.
    kopf.append();
    line(QStringLiteral("Objekt: ") + IntToStrWidth(objektNr, 8) + QStringLiteral(" Rg-Formular ") +
         QString::number(definition));

    // A missing interval reads as 1.
    const int intervall = intOf(objekt, d.intervall, 1);
    const QDate next = dateOf(objekt, d.next);
    const QDate last = dateOf(objekt, d.last);
    const int kfid = kopfNoOf(objekt, d.kopfNo);
    QString kopfText;
    QString fussText;
    LoadKopfFussText(kfid, kopfText, fussText);
    // The plan date is derived from the interval and its stored dates, the definition's next and
    // last dates, the contract start and today.
    const QDate plan = ConvertedRgvPlanDate(intervall, m_run->datesOf(intervall), next, last,
                                            dateOf(objekt, "O_Vertragsbeginn"), m_run->today);

    set(kopf, "R_RgState", 7);
    set(kopf, "R_Nr", NextRgvNr(objektNr));
    set(kopf, "R_Anr", IntToStrZero(objektNr, 8));
    set(kopf, "R_Ausgesetzt",
        GetFieldBoolOrDefault(objekt.findField(name("O_Rechnungsstellung")), false));
    // These text fields start empty and these counters and sums start at zero. The recalculation
    // after the lines fills the sums.
    for (const char* empty : {"R_Betreuer", "R_ZeitraumTxt", "R_VorspannText", "R_NachspannText",
                              "R_SammelRgText", "R_AdrZweck0", "R_AdrZweck1", "R_AdrZweck2"})
        set(kopf, empty, QString());
    for (const char* zero : {"R_Creator", "R_Buchung", "R_Jahr", "R_Monat", "R_Anzpos", "R_AnrID0",
                             "R_AnrID1", "R_AnrID2", "R_Netto", "R_Netto0", "R_Netto1", "R_Netto2",
                             "R_Brutto", "R_Mwst", "R_Mwst0", "R_Mwst1", "R_Mwst2"})
        set(kopf, zero, 0);
    set(kopf, "R_Intervall", intervall);
    // The interval's comment is cut to the length of R_IVname.
    setText(kopf, "R_IVname", GetIvDefComment(intervall));
    set(kopf, "R_PlanDatum", plan.isValid() ? QVariant(plan) : QVariant());
    set(kopf, "R_DatumErstell", last);
    set(kopf, "R_DatumDruck", next);
    set(kopf, "R_FibuKonto2", intOf(objekt, d.account));
    // The booking text is cut to the template's field length.
    setText(kopf, "R_Buchtext", textOf(objekt, d.buchtext));
    set(kopf, "R_Drucke", intOf(objekt, "O_KopienRG"));
    set(kopf, "R_PrintFormNo", intOf(objekt, d.printForm));
    set(kopf, "R_ObjektNr", objektNr);
    set(kopf, "R_Selected", false);
    set(kopf, "R_LeerRechnungErlaubt", false);
    set(kopf, "R_AutoLS", intOf(objekt, "O_FormZusatzpos") == definition);
    set(kopf, "R_KFID", kfid);
    set(kopf, "R_KopfText", kopfText);
    set(kopf, "R_FussText", fussText);
    set(kopf, "R_Memo", textOf(objekt, "O_Langbezeich"));

    // The definition's own payment term, then the customer's only when it has none.
    TFakturaInitRec init;
    InitFakturaObjektAdresse(objektNr, init);
    InitFakturaZahlbed(intOf(objekt, d.zahlbed), init);
    InitFakturaObjektRg(objektNr, init);
    // An object without a customer (0) skips the customer's defaults.
    if (const int kundenNr = intOf(objekt, "O_Kunde"); kundenNr != 0)
        InitFakturaKunde(kundenNr, init);
    FillKopfObjekt(kopf, init);
    FillKopfZahlbed(kopf, init, true);
    FillKopfKunde(kopf, init);
    set(kopf, "R_FaelligDatum", QVariant());
    // The head is posted before its lines are written, so the detail cursor follows this head's
    // R_ID.
    kopf.post();

    writePositions(objektNr, definition);
    table::Table& satz = *m_satz;
    // The last line may still be in an edit.
    if (satz.isEditing())
        satz.post();
    // Recomputes the template's totals from its lines with the stored rates valid today. The head
    // can be left in edit by this, so it is posted again.
    RecalcDocumentTables(satz, kopf, m_run->vatRates, DateTimeOfDate(m_run->today), false);
    if (kopf.isEditing())
        kopf.post();
}

// Copies the ORgDef lines of one definition into the current template, one posted line each,
// numbered in their order.
void TRgvConversion::writePositions(int objektNr, int definition) {
    table::Table& src = *m_run->lines;
    table::Table& satz = *m_satz;
    // Resets the lines cursor to the first line of this definition.
    m_run->showLines(objektNr, definition);
    // This rate applies when a source line has no VAT rate of its own.
    const double defaultRate = DefaultVatRate(m_run->vatRates, DateTimeOfDate(m_run->today));
    int ordinal = 0;
    int posNr = 0;
    for (; !src.eof() && !src.isEmpty(); src.next()) {
        ++ordinal;
        // Lines beyond 99 follow the last as an appended line does: a scaled
        // 100 would sort as line 1.
        posNr = ordinal <= 99 ? NormalizePosNr(ordinal)
                              : NextFreePosNr(PosNrBoundsFor({posNr}, 0, false));
        // A negative number means no position number is left for this line.
        if (posNr < 0)
            throw DbError(QStringLiteral("Die Dauerrechnung hat mehr Positionen, als eine "
                                         "Rechnungsvorlage aufnehmen kann."));
        satz.append();
        set(satz, "S_PosNr", posNr);
        // These references start at zero, and each line is marked as coming from the recurring
        // invoice (source 6).
        for (const char* zero : {"S_Posart", "S_Origin", "S_RefID", "S_ProvisID"})
            set(satz, zero, 0);
        set(satz, "S_Quelle", 6);
        set(satz, "S_QuellNr", QStringLiteral("Dauerrechnung"));
        set(satz, "S_PosTyp", intOf(src, "T_PosTyp", 4));
        set(satz, "S_MatID", intOf(src, "T_SrcID"));
        // The source number is cut to the template's field length.
        setText(satz, "S_SrcNr", textOf(src, "T_SrcNr"));
        set(satz, "S_Rechmode", intOf(src, "T_TxtNr"));
        set(satz, "S_Netto", FieldFloat(src, name("T_Netto")));
        set(satz, "S_Brutto", FieldFloat(src, name("T_Brutto")));
        set(satz, "S_Menge", FieldFloat(src, name("T_Menge")));
        set(satz, "S_EPreis", FieldFloat(src, name("T_Epreis")));
        set(satz, "S_Mwst", GetFieldFloatOrDefault(src.findField(name("T_Mwst")), defaultRate));
        set(satz, "S_MwstKz", intOf(src, "T_MwstKz", DefaultMwstKz));
        set(satz, "S_MwstBetrag", FieldFloat(src, name("T_MwstBetrag")));
        set(satz, "S_ErloesKonto", intOf(src, "T_ErloesKonto"));
        // The short text and the unit text are cut to their fields, while the long text goes in
        // whole.
        setText(satz, "S_Kurztext", textOf(src, "T_Kurz"));
        set(satz, "S_Text", textOf(src, "T_Text"));
        setText(satz, "S_MengBez", textOf(src, "T_MengBez"));
        // Each line is posted before the next is appended.
        satz.post();
    }
}
