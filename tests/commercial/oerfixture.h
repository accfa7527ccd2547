/*
 * A test fixture for incoming invoices: the commercial rules on a client with two suppliers, plus
 * helpers that write OERkopf.DB heads and ERZahl.db payments directly, as the hand-over and the
 * payment window store them. The reading helpers go through tables of their own, except head(),
 * which positions the data module's shared TabOErKopf. TearDown returns that shared table to a
 * neutral state before the base fixture ends.
 */
#pragma once

#include "commercial/commercialrulesfixture.h"
#include "core/values/money.h"
#include "platform/table/table.h"

#include <QDate>

namespace oertest {

// The commercial rules on a client with suppliers 20 ("MÜLLER") and 30
// ("SCHMIDT"); open incoming invoices and their payments are added by the
// tests as the hand-over and the window would write them.
class OerItems : public commercialtest::CommercialRules {
protected:
    void SetUp() override {
        CommercialRules::SetUp();
        addSupplier(20, QStringLiteral("MÜLLER"));
        addSupplier(30, QStringLiteral("SCHMIDT"));
    }
    // Any pending edit is cancelled before the close, and the filter, the filtered flag and the
    // index name are cleared afterwards, so none of a test's settings on the shared head table
    // outlasts it.
    void TearDown() override {
        table::Table& heads = dm->TabOErKopf();
        if (heads.isOpen()) {
            if (heads.isEditing())
                heads.cancel();
            heads.close();
        }
        heads.setFilter(QString());
        heads.setFiltered(false);
        heads.setIndexName(QString());
        CommercialRules::TearDown();
    }
    void addSupplier(int nr, const QString& match) {
        addRow(QStringLiteral("Liefrnt.db"), {{QStringLiteral("K_ID"), nr},
                                              {QStringLiteral("K_Nr"), nr},
                                              {QStringLiteral("K_Match"), match}});
    }
    // A null created or due date means the field is left out of the row, not written as empty. Any
    // supplier number other than 20 is stored with SCHMIDT as its match name.
    struct Invoice {
        int id;
        QString nr;
        double brutto;
        QDate datum = QDate(2026, 3, 2);
        int supplier = 20;
        double paid = 0;
        bool settled = false;
        QDate created = QDate();
        int netDays = 0;
        QDate due = QDate();
    };
    void addInvoice(const Invoice& i) {
        const QString match =
            i.supplier == 20 ? QStringLiteral("MÜLLER") : QStringLiteral("SCHMIDT");
        // The net is the gross divided by 1.19, rounded to cents, and the VAT is whatever remains,
        // so net plus VAT always equals the gross. For example, 100.00 gives net 84.03 and VAT
        // 15.97. The open sum is the gross minus what is paid, also rounded.
        QList<std::pair<QString, QVariant>> v{
            {QStringLiteral("R_ID"), QVariant(i.id)},
            {QStringLiteral("R_Nr"), QVariant(i.nr)},
            {QStringLiteral("E_LiefRgNr"), QVariant(QStringLiteral("L-") + i.nr)},
            {QStringLiteral("R_KundenNr"), QVariant(i.supplier)},
            {QStringLiteral("R_KMatch"), QVariant(match)},
            {QStringLiteral("R_DatumDruck"), QVariant(i.datum)},
            {QStringLiteral("R_Jahr"), QVariant(i.datum.year())},
            {QStringLiteral("R_Monat"), QVariant(i.datum.month())},
            {QStringLiteral("R_Brutto"), QVariant(i.brutto)},
            {QStringLiteral("R_Netto"), QVariant(RoundCents(i.brutto / 1.19))},
            {QStringLiteral("R_Mwst"),
             QVariant(RoundCents(i.brutto - RoundCents(i.brutto / 1.19)))},
            {QStringLiteral("R_ZahlBedNettoTage"), QVariant(i.netDays)},
            {QStringLiteral("O_ZahlSumme"), QVariant(i.paid)},
            {QStringLiteral("O_OffenSumme"), QVariant(RoundCents(i.brutto - i.paid))},
            {QStringLiteral("O_Erledigt"), QVariant(i.settled)},
            {QStringLiteral("R_Selected"), QVariant(false)}};
        // Appended only when valid, so these fields stay null otherwise.
        if (i.created.isValid())
            v.append({QStringLiteral("R_DatumErstell"), i.created});
        if (i.due.isValid())
            v.append({QStringLiteral("R_FaelligDatum"), i.due});
        addRow(QStringLiteral("OERkopf.DB"), v);
    }
    // The old amount starts equal to the amount, which matches a payment not changed since it was
    // entered.
    void addPayment(int id, const QString& nr, double betrag, const QString& comment = QString(),
                    QDate datum = QDate(2026, 3, 20)) {
        addRow(QStringLiteral("ERZahl.db"), {{QStringLiteral("OZ_ID"), id},
                                             {QStringLiteral("OZ_RgNo"), nr},
                                             {QStringLiteral("OZ_Datum"), datum},
                                             {QStringLiteral("OZ_Betrag"), betrag},
                                             {QStringLiteral("OZ_OldBetrag"), betrag},
                                             {QStringLiteral("OZ_Comment"), comment},
                                             {QStringLiteral("OZ_Selected"), false}});
    }
    // Returns a text marker when the invoice is missing, so a check on any field fails visibly.
    QVariant stored(int id, const char* field) {
        auto t = open(QStringLiteral("OERkopf.DB"));
        if (!t->locate({QStringLiteral("R_ID")}, {id}))
            return QStringLiteral("<kein Satz>");
        return t->field(QString::fromLatin1(field)).value();
    }
    double supplierOpen(int nr) {
        auto t = open(QStringLiteral("Liefrnt.db"));
        // -1e9 marks a missing supplier; an empty open amount reads as 0.0 through the fallback.
        if (!t->locate({QStringLiteral("K_Nr")}, {nr}))
            return -1e9;
        return t->field(QStringLiteral("K_Rechoffen")).asFloatOr(0.0);
    }
    int count(const QString& file) { return open(file)->recordCount(); }
    // The shared head object, opened and on the invoice.
    table::Table& head(int id) {
        table::Table& t = dm->TabOErKopf();
        if (!t.isOpen())
            t.open();
        t.refresh();
        // A failed locate is only reported, so the caller still gets the table, at whatever record
        // it stands.
        EXPECT_TRUE(t.locate({QStringLiteral("R_ID")}, {id}));
        return t;
    }
};

} // namespace oertest
