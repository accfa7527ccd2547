/*
 * Sets up one marked credit note (id 1) for customer 100 at object 500, with an article line, a
 * service line and a subtotal line, and opens the shared credit-note cursors over them. TearDown
 * closes those cursors before handing over to the invoice-run base. effects gathers six turnover
 * and cost figures, all for kVom's month, into one Effects value. A test can then compare the
 * whole outcome in one check against kBooked or against an empty Effects.
 */
#pragma once

#include "commercial/invoicerunfixture.h"
#include "core/data/datamodule.h"

#include <ostream>

namespace creditnotetest {

using namespace invoiceruntest;

// Written as each note's plan date. The month figures are read for this date, so it decides which
// month the checks look at.
inline const QDate kVom(2026, 3, 15);

// Credit note 1 for customer 100 at object 500: net 100.00, gross 116.00,
// "vom" 15.03., an article line of 60 (cost type 8400), a service line of 40
// (cost type 8500) and a subtotal line of 100.
class CreditNotes : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        // Central article 40, number "A40", with 12 units. The article line sells it, and its
        // month turnover is the last figure in Effects.
        addRow(QStringLiteral("Artikel.DB"), {{QStringLiteral("A_ID"), 40},
                                              {QStringLiteral("A_ObjID"), 0},
                                              {QStringLiteral("A_ArtNo"), QStringLiteral("A40")},
                                              {QStringLiteral("A_Lagermenge"), 12.0}});
        addNote({.id = 1});
        addGsLine(11, 1, 60, 40, 0, 0, 8400);
        addGsLine(12, 1, 40, 0, 0, 1, 8500);
        addGsLine(13, 1, 100, 0, 3, 0, 8400);
        // The cursors are opened after the rows are written, so they see them. refreshAll then
        // updates the module's other cursors.
        dm->TabGsSatz().open();
        dm->TabGsKopf().open();
        refreshAll();
    }
    // Closes the cursors SetUp opened, in reverse order, before the base tear-down runs.
    void TearDown() override {
        dm->TabGsKopf().close();
        dm->TabGsSatz().close();
        InvoiceRun::TearDown();
    }

    // A credit note's head values. The defaults describe note 1, so {.id = 1} is enough for it.
    struct Note {
        int id;
        int kunde = 100;
        int objekt = 500;
        double netto = 100;
        double brutto = 116;
        bool marked = true;
        int buchung = 0;
    };
    void addNote(const Note& n) {
        // VAT is stored as gross minus net: 116 − 100 = 16.
        addRow(QStringLiteral("GSkopf.DB"),
               {{QStringLiteral("R_ID"), n.id},
                {QStringLiteral("R_Nr"), QStringLiteral("GS-%1").arg(n.id)},
                {QStringLiteral("R_ObjektNr"), n.objekt},
                {QStringLiteral("R_KundenNr"), n.kunde},
                {QStringLiteral("R_Netto"), n.netto},
                {QStringLiteral("R_Mwst"), n.brutto - n.netto},
                {QStringLiteral("R_Brutto"), n.brutto},
                {QStringLiteral("R_Selected"), n.marked},
                {QStringLiteral("R_Buchung"), n.buchung},
                {QStringLiteral("R_Drucke"), 0},
                {QStringLiteral("R_PlanDatum"), kVom},
                {QStringLiteral("R_DatumDruck"), QDate(2026, 4, 2)}});
    }
    // A line as the editor left it: an article line remembers its stock booking.
    void addGsLine(int id, int ref, double netto, int artikel, int posArt, int posTyp, int konto) {
        QList<std::pair<QString, QVariant>> v{{QStringLiteral("S_ID"), id},
                                              {QStringLiteral("S_Ref"), ref},
                                              {QStringLiteral("S_PosNr"), id * 100},
                                              {QStringLiteral("S_PosArt"), posArt},
                                              {QStringLiteral("S_PosTyp"), posTyp},
                                              {QStringLiteral("S_MatID"), artikel},
                                              {QStringLiteral("S_Menge"), 2.0},
                                              {QStringLiteral("S_Netto"), netto},
                                              {QStringLiteral("S_ErloesKonto"), konto}};
        // Only article lines remember a stock booking (old article, quantity 2, type 0), so the
        // rules treat their goods as already taken back.
        if (artikel != 0)
            v.append({{QStringLiteral("S_OldMatID"), artikel},
                      {QStringLiteral("S_OldMenge"), 2.0},
                      {QStringLiteral("S_OldPosTyp"), 0}});
        addRow(QStringLiteral("GSSatz.DB"), v);
    }
    table::Table& heads() { return dm->TabGsKopf(); }
    // A failed ASSERT inside this helper ends only the helper, not the calling test.
    void at(int id) { ASSERT_TRUE(heads().locate({QStringLiteral("R_ID")}, {id})); }
    QVariant note(int id, const char* field) {
        return valueOf(QStringLiteral("GSkopf.DB"), QStringLiteral("R_ID"), id, field);
    }
    // Reads the revenue of object id 5 for one month and cost type. It gives 0 when no row exists
    // for that year, month, cost type and object.
    double costSum(int objektId, int kostart, const QDate& d) {
        auto t = open(QStringLiteral("KostSumD.db"));
        if (!t->locate({QStringLiteral("K_Jahr"), QStringLiteral("K_Monat"),
                        QStringLiteral("K_Kostart"), QStringLiteral("K_ObjektID")},
                       {d.year(), d.month(), kostart, objektId}))
            return 0;
        return t->field(QStringLiteral("K_Erloes")).asFloatOr(0);
    }

    // The defaulted == compares all six figures, so one EXPECT_EQ checks the whole outcome.
    struct Effects {
        double customer = 0, customerMonth = 0, object = 0, kost8400 = 0, kost8500 = 0, article = 0;
        bool operator==(const Effects&) const = default;
    };
    // Lets gtest print an Effects in failure messages as six figures separated by slashes.
    friend std::ostream& operator<<(std::ostream& os, const Effects& e) {
        return os << e.customer << '/' << e.customerMonth << '/' << e.object << '/' << e.kost8400
                  << '/' << e.kost8500 << '/' << e.article;
    }
    // Customer kunde's total turnover, that customer's month turnover, object 5's revenue, object
    // 5's 8400 and 8500 cost sums, and article 40's month turnover, all for kVom.
    Effects effects(int kunde = 100) {
        return {customer(kunde, "K_UmsGesamt").toDouble(),
                monthTurnover("KUmsatz.DB", "U_Kunde", kunde, kVom),
                objectRevenue(5, kVom),
                costSum(5, 8400, kVom),
                costSum(5, 8500, kVom),
                monthTurnover("AUmsatz.DB", "U_ArtikelID", 40, kVom)};
    }
    // After booking note 1: gross -116 on the customer total, net -100 on the month turnover and
    // the object, -60 and -40 on the two cost types, and -60 on the article. The subtotal line's
    // 100 adds nothing to 8400.
    static constexpr Effects kBooked{-116, -100, -100, -60, -40, -60};
};

} // namespace creditnotetest
