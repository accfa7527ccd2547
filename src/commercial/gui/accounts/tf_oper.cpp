#include "commercial/gui/accounts/tf_oper.h"

#include "commercial/accounts/oeraccounts.h"
#include "commercial/accounts/openitems.h"
#include "commercial/gui/accounts/tf_oposten.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/openitemrules.h"
#include "core/settings/formplacement.h"
#include "datasafety/documentarchive/archivewindows.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "printing/documents/documentprints.h"
#include "printing/documents/oerprints.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

// The current filter expression of the window: the prints get the same rows.
QString& currentFilter() {
    static QString filter;
    return filter;
}

void archiveSettled(TF_Oposten& form) {
    Table& heads = form.items();
    if (MarkOerItemsForArchive(heads) == 0)
        return;
    // What stayed gets its marks back and the moved invoices' payments go,
    // also when the move ends in an error.
    struct Finish {
        TF_Oposten& form;
        bool done = false;
        void run() {
            FinishOerArchive();
            form.items().refresh();
            form.applyFilter(form.filterMode());
        }
        ~Finish() {
            if (done)
                return;
            try {
                run();
            } catch (...) {
                // The error that ended the move is the one the user sees.
            }
        }
    } finish{form};
    ArchiveDocuments(ArchiveFamily::OpenIncomingInvoices);
    finish.done = true;
    finish.run();
}

} // namespace

OpenItemWindowDecl OpErDeclaration() {
    OpenItemWindowDecl d;
    d.formClass = u"TF_OpER"_s;
    d.caption = u"Offene Eingangsrechnungen"_s;
    d.right = 28;
    d.headTable = u"TabOErKopf"_s;
    d.paymentFile = u"ERZahl.db"_s;
    d.helpPage = u"Wareneingang.html"_s;
    d.placementFile = kPlacementFile02;
    d.placementSection = u"OpER"_s;
    d.emptyMessage = u"Es sind keine offenen Rechnungen erfasst!"_s;
    d.logLine = u"OpER IN"_s;
    d.columns = {
        {u"R_Nr"_s, u"Rechn.-Nr."_s, 11},           {u"R_DatumDruck"_s, u"Rech.-Datum"_s, 10},
        {u"R_FaelligDatum"_s, u"Fälligkeit"_s, 10}, {u"E_LiefRgNr"_s, u"Lief.-Rechn.-Nr."_s, 14},
        {u"R_KundenNr"_s, u"Lief.-Nr."_s, 7},       {u"R_KMatch"_s, u"Lieferantenname"_s, 24},
        {u"R_Brutto"_s, u"Brutto"_s, 11},           {u"O_ZahlSumme"_s, u"Bezahlt"_s, 11},
        {u"O_OffenSumme"_s, u"Offen"_s, 11}};
    d.paymentColumns = {{u"OZ_Datum"_s, u"Datum"_s, 10},
                        {u"OZ_Betrag"_s, u"Zahlbetrag"_s, 11},
                        {u"OZ_Comment"_s, u"Bemerkung"_s, 24}};
    d.filterLabel = u"&Filter"_s;
    d.filters = {u"Alle Rechnungen"_s, u"Offene Rechnungen"_s, u"Erledigte Rechnungen"_s,
                 u"Aktueller Lieferant"_s, u"Aktueller Monat"_s};
    d.applyFilter = [](TF_Oposten& form, int mode, const QString&) {
        Table& heads = form.items();
        int lieferant = 0, monat = 0, jahr = 0;
        if (!heads.isEmpty()) {
            lieferant = FieldInt(heads, u"R_KundenNr"_s);
            monat = FieldInt(heads, u"R_Monat"_s);
            jahr = FieldInt(heads, u"R_Jahr"_s);
        }
        const OerFilter filter = OerFilterFor(mode, lieferant, monat, jahr);
        ApplyOerFilter(heads, filter);
        currentFilter() = filter.expression;
        return filter.caption;
    };
    d.resetFilter = [] {
        currentFilter().clear();
        ApplyOerFilter(DataModule1().TabOErKopf(), OerFilterFor(0, 0, 0, 0));
    };
    d.defaultSortField = u"R_Nr"_s;
    d.dueDate = [](const std::function<QVariant(const QString&)>& row) -> QVariant {
        const QDate due = OerShownDueDate(row(u"R_DatumErstell"_s), row(u"R_ZahlBedNettoTage"_s),
                                          row(u"R_FaelligDatum"_s));
        return due.isValid() ? QVariant(due) : QVariant();
    };
    d.settledCaption = u"Erledigt "_s;
    d.termFields = {{u"Skonto %"_s, u"R_ZahlBedSkonto"_s},
                    {u"Skonto Tage"_s, u"R_ZahlBedTage"_s},
                    {u"Skonto %"_s, u"R_ZahlBedSkonto2"_s},
                    {u"Skonto Tage"_s, u"R_ZahlBedTage2"_s},
                    {u"Netto Tage"_s, u"R_ZahlBedNettoTage"_s}};
    d.saldoNames = {u"lbLieferantSaldo"_s, u"lbGesamtSaldo"_s};
    d.saldoCaptions = {u"Saldo Lieferant"_s, u"Gesamtsaldo"_s};
    d.saldoKeyFields = {u"R_KundenNr"_s};
    d.balances = [](Table& head) -> QList<double> {
        const TOerSalden s = CalcOerSalden(FieldInt(head, u"R_KundenNr"_s));
        return {s.Lieferant, s.Gesamt};
    };
    d.total = [] { return CalcOerSalden(0).Gesamt; };
    d.installPaymentRules = InstallOerPaymentRules;
    d.recalc = [](Table& heads) { RecalcOerItems(heads); };
    d.invoice = {57000, [](TF_Oposten& form, bool preview, const QString& layout) {
                     PrintIncomingInvoice(FieldInt(form.items(), u"R_ID"_s), preview, layout,
                                          &form);
                 }};
    d.list = {42000, [](TF_Oposten& form, bool preview, const QString& layout) {
                  PrintOerListe(preview, currentFilter(), QString(), form.filterCaption(), layout,
                                &form);
              }};
    d.payments = {43000, [](TF_Oposten& form, bool preview, const QString& layout) {
                      PrintOerZahlungen(preview, layout, &form);
                  }};
    d.statements.insert(3, {44000, [](TF_Oposten& form, bool preview, const QString& layout) {
                                PrintOerKonto(preview, currentFilter(), form.filterCaption(),
                                              layout, &form);
                            }});
    d.archiveMode = 2;
    d.archive = archiveSettled;
    d.installHooks = [](const std::function<TF_Oposten*()>& shown) {
        OpenItemFormHooks& hooks = OpenItemFormHooksRegistry();
        hooks.opErVisible = [shown] { return shown() && shown()->isVisible(); };
        hooks.opErShowRecordPosition = [shown] {
            if (TF_Oposten* form = shown())
                form->showRecordPosition();
        };
    };
    d.removeHooks = [] {
        OpenItemFormHooks& hooks = OpenItemFormHooksRegistry();
        hooks.opErVisible = nullptr;
        hooks.opErShowRecordPosition = nullptr;
    };
    return d;
}

void ShowOpERForm() {
    ShowOpenItemWindow(OpErDeclaration());
}
