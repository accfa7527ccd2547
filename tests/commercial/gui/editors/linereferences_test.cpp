// A number typed under a document's lines names a record that exists: a cost
// type or an employee that no record holds is refused at once in a message
// naming the field, the field shows what is stored again, and the line keeps
// it; a number that exists is stored with the line. An order's cost type goes
// on into the incoming invoice that takes the order over and is booked there;
// one that does not exist is neither taken over nor booked. (The fields under
// the lines of offers, orders, delivery notes and credit notes take no
// typed number, and an incoming invoice's cost type and object are chosen.)
#include "commercial/gui/billing/tf_rgvedit.h"
#include "commercial/gui/purchasing/tf_bestedit.h"
#include "commercial/gui/purchasing/tf_eredit.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/purchasing/incominginvoiceediting.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "platform/table/database.h"
#include "platform/table/values.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace linereferencestest {

using Values = QList<std::pair<QString, QVariant>>;
using rgedittest::WhenModal;

struct TypedCase {
    const char* editor;
    QString headFile;
    QString lineFile;
    Values head; // beyond R_ID and R_Nr
    QString field;
    int held; // a record of the master holds it
    QString refusal;
    std::function<void(int id, const QString& nr)> open;
};

using rgedittest::kObjectHead;
constexpr int kSupplier = 70001;
constexpr int kCostType = 40;
constexpr int kEmployeeId = 7;

std::vector<TypedCase> typedCases() {
    const auto byNr = [](void (*show)(const QString&)) {
        return [show](int, const QString& nr) { show(nr); };
    };
    const auto template_ = [](int id, const QString&) { ShowRgvEditForm(id); };
    const QString missingCostType = u": Kostenart 99 ist nicht vorhanden."_s;
    return {
        {"Rechnung", u"Rechkopf.DB"_s, u"Rechsatz.db"_s, kObjectHead + Values{{u"R_Creator"_s, 1}},
         u"S_ErloesKonto"_s, kCostType, u"Kostenart"_s + missingCostType, byNr(ShowRgEditForm)},
        {"Rechnungsvorlage", u"Rgvkopf.db"_s, u"RgvSatz.DB"_s,
         kObjectHead + Values{{u"R_Intervall"_s, 0}}, u"S_ErloesKonto"_s, kCostType,
         u"Kostenart"_s + missingCostType, template_},
        {"Provision der Rechnungsvorlage", u"Rgvkopf.db"_s, u"RgvSatz.DB"_s,
         kObjectHead + Values{{u"R_Intervall"_s, 0}}, u"S_ProvisID"_s, kEmployeeId,
         u"Provision: Mitarbeiter mit der internen Nummer 99 ist nicht vorhanden."_s, template_},
        {"Bestellung",
         u"bestkopf.db"_s,
         u"bestsatz.db"_s,
         {{u"R_LiefNr"_s, kSupplier}},
         u"S_KostenKonto"_s,
         kCostType,
         u"Kostenbezeichnung"_s + missingCostType,
         byNr(ShowBestEditForm)},
    };
}

class LineReferences : public rgedittest::RgEdit {
protected:
    void SetUp() override {
        RgEdit::SetUp();
        addRow(u"Liefrnt.db"_s,
               {{u"K_ID"_s, 1}, {u"K_Nr"_s, kSupplier}, {u"K_Match"_s, u"NORD"_s}});
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 1},
                                 {u"A_Nr"_s, kCostType},
                                 {u"A_RubrikNr"_s, 2},
                                 {u"A_Text"_s, u"Material"_s}});
        addRow(u"Personal.DB"_s,
               {{u"P_ID"_s, kEmployeeId}, {u"P_Nr"_s, 3}, {u"P_Name1"_s, u"Roth"_s}});
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
    }
    void TearDown() override {
        for (const char* name : {"TabERSatz", "TabERKopf"})
            if (dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).close();
        RgEdit::TearDown();
    }

    // The field under the lines, its text typed over and stored with F10.
    static void typeAndStore(TF_DocEdit& form, const QString& field, const QString& text) {
        auto* box = form.fieldEditorAs<QLineEdit>(field);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_F10);
    }
    QVariant stored(const QString& file, int id, const QString& field) {
        auto t = open(file);
        return t->locate({u"S_ID"_s}, {id}) ? t->field(field).value() : QVariant(u"<fehlt>"_s);
    }
    int rows(const QString& file, const QString& where) {
        return table::aliases::database(u"LumoDB"_s)
            ->selectValue(u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(
                table::quoted(table::physicalName(file)), where))
            .toInt();
    }
    // The order "B-1" of the supplier, printed, with one line: 10 bin bags at 3.00.
    void addOrder(int kostart) {
        addRow(u"bestkopf.db"_s, {{u"R_ID"_s, 1},
                                  {u"R_Nr"_s, u"B-1"_s},
                                  {u"R_LiefNr"_s, kSupplier},
                                  {u"R_RgState"_s, 1}});
        addRow(u"bestsatz.db"_s, {{u"S_ID"_s, 10},
                                  {u"S_Ref"_s, 1},
                                  {u"S_PosNr"_s, 1000000},
                                  {u"S_Kurztext"_s, u"Muellbeutel"_s},
                                  {u"S_Menge"_s, 10.0},
                                  {u"S_LieferMenge"_s, 0.0},
                                  {u"S_EPreis"_s, 3.0},
                                  {u"S_MwstKz"_s, 1},
                                  {u"S_KostenKonto"_s, kostart}});
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
    }
    // A new incoming invoice of the supplier takes the order over with F6.
    void takeOverInANewIncomingInvoice() {
        editWith([] { ShowEREditForm(QString()); },
                 [&](TF_DocEdit& form) {
                     ASSERT_TRUE(AssignIncomingInvoiceSupplier(form.head(), kSupplier));
                     WhenModal<TF_DbSelect>([](TF_DbSelect& d) {
                         EXPECT_TRUE(d.lookupTable()->locate({u"R_ID"_s}, {1}));
                         d.btnOK()->click();
                     });
                     form.button(u"Bestellung (F6)"_s)->click();
                 });
    }
};

TEST_F(LineReferences, ANumberNoRecordHoldsIsRefusedAsTypedOneThatExistsIsStored) {
    int id = 0;
    for (const TypedCase& c : typedCases()) {
        SCOPED_TRACE(c.editor);
        ++id;
        const QString nr = addDocumentWithLine(id, c.headFile, c.lineFile, c.head,
                                               {{u"S_Kurztext"_s, u"Alt"_s}, {c.field, 0}});
        kitErrors.clear();
        bool ran = false;
        WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            ran = true;
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            form.focusGrid();
            form.selectColumn(u"S_Menge"_s);
            const QString before = form.fieldEditorAs<QLineEdit>(c.field)->text();
            typeAndStore(form, c.field, u"99"_s);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !kitErrors.isEmpty(); }));
            EXPECT_EQ(kitErrors, QStringList{c.refusal});
            EXPECT_EQ(form.fieldEditorAs<QLineEdit>(c.field)->text(), before);
            EXPECT_EQ(FieldInt(form.lines(), c.field), 0);

            // The user reads the message, then types again.
            QApplication::processEvents();
            typeAndStore(form, c.field, QString::number(c.held));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return stored(c.lineFile, 10 * id, c.field).toInt() == c.held; }));
            form.accept();
        });
        c.open(id, nr);
        EXPECT_TRUE(ran);
        EXPECT_EQ(stored(c.lineFile, 10 * id, c.field).toInt(), c.held);
        EXPECT_EQ(kitErrors, QStringList{c.refusal});
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    }
}

// "Bestellungen": the cost type 99 typed under the line is refused, 40 is
// stored; "Wareneingang" takes the order over and books the 30.00 on 40.
TEST_F(LineReferences, AnOrdersCostTypeIsBookedByTheIncomingInvoiceOnlyWhenItExists) {
    addOrder(0);
    editWith([] { ShowBestEditForm(u"B-1"_s); },
             [&](TF_DocEdit& form) {
                 form.activateWindow();
                 ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
                 form.focusGrid();
                 typeAndStore(form, u"S_KostenKonto"_s, u"99"_s);
                 EXPECT_TRUE(QTest::qWaitFor([&] { return kitErrors.size() == 1; }));
                 QApplication::processEvents();
                 typeAndStore(form, u"S_KostenKonto"_s, QString::number(kCostType));
                 EXPECT_TRUE(QTest::qWaitFor([&] {
                     return stored(u"bestsatz.db"_s, 10, u"S_KostenKonto"_s).toInt() == kCostType;
                 }));
             });
    takeOverInANewIncomingInvoice();
    EXPECT_EQ(rows(u"ERsatz.db"_s, u"S_KostArt = 40 AND S_BestSatzID = 10"_s), 1);
    EXPECT_EQ(rows(u"Kosten.DB"_s, u"K_KostArt = 40 AND K_Betrag = 30"_s), 1);
    EXPECT_EQ(rows(u"Kosten.DB"_s, u"K_KostArt <> 40"_s), 0);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

// An order line left with cost type 99 by an earlier version comes over
// without a cost type, and a note says so: nothing is booked on 99.
TEST_F(LineReferences, AnOrderLinesCostTypeThatDoesNotExistIsNotTakenOver) {
    addOrder(99);
    takeOverInANewIncomingInvoice();
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{u"Diese Positionen der Bestellung nennen eine Kostenart, die es nicht "
                          u"mehr gibt, und wurden ohne Kostenart übernommen:\r"
                          u"„Muellbeutel“ (Kostenart 99)\r"
                          u"Bitte wählen Sie ihre Kostenart mit „Kostartw. (F5)“."_s});
    EXPECT_EQ(rows(u"ERsatz.db"_s, u"S_KostArt = 0 AND S_BestSatzID = 10"_s), 1);
    EXPECT_EQ(rows(u"Kosten.DB"_s, u"K_KostArt = 99"_s), 0);
    EXPECT_EQ(stored(u"bestsatz.db"_s, 10, u"S_LieferMenge"_s).toDouble(), 10.0);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

} // namespace linereferencestest
