// The order editor: the offer editor's design with the order's parameters.
#include "commercial/gui/editors/tf_auftedit.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/tablenames.h"
#include "masterdata/dialogs/tf_dbselect.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;
using table::Table;

namespace {

// Fixture helpers for opening the order editor with a script and seeding stored orders.
class AuftEditForm : public rgedittest::RgEdit {
protected:
    // Adds a stored order head with the given id and number for customer 100 at object 500.
    // R_Creator is 1, and both dates are 15 Dec 2006.
    void addOrder(int id, const QString& nr) {
        addRow(kAuftkopf, {{u"R_ID"_s, id},
                           {u"R_Nr"_s, nr},
                           {u"R_Creator"_s, 1},
                           {u"R_ObjektNr"_s, 500},
                           {u"R_KundenNr"_s, 100},
                           {u"R_DatumDruck"_s, QDate(2006, 12, 15)},
                           {u"R_DatumErstell"_s, QDate(2006, 12, 15)}});
    }
    // The script is registered before ShowAuftEditForm, because that call blocks in the modal
    // editor. The editor is accepted if the script left it open, and ran fails the test if the
    // editor never opened.
    void editOrder(const QString& nr, std::function<void(TF_DocEdit&)> script) {
        bool ran = false;
        WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            ran = true;
            script(form);
            if (form.isVisible())
                form.accept();
        });
        ShowAuftEditForm(nr);
        EXPECT_TRUE(ran);
    }
    // Alt+W on a field's editor is the key the tests use to open that field's picker.
    static void altW(TF_DocEdit& form, const QString& field) {
        QTest::keyClick(form.fieldEditor(field), Qt::Key_W, Qt::AltModifier);
    }
};

// While a new order is open, its head already exists with R_Creator 1 and 12 as R_CalcRaten.
// Closing it without lines removes that head again, so the count falls from 1 to 0.
TEST_F(AuftEditForm, ANewOrderWithAClosedPickerIsOneHeadAndGoesWithoutLines) {
    editOrder({}, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Auftrag erfassen"_s);
        EXPECT_TRUE(rgedittest::PickerShown([&] { altW(form, u"R_ObjektNr"_s); }));
        EXPECT_TRUE(rgedittest::PickerShown([&] { altW(form, u"R_KundenNr"_s); }));
        EXPECT_EQ(rows(kAuftkopf, u"R_Creator"_s, 1), 1);
        EXPECT_EQ(FieldInt(form.head(), u"R_CalcRaten"_s), 12);
        // Entering the grid appends no line.
        form.focusGrid();
        EXPECT_FALSE(form.hasLines());
    });
    // Checked after the editor has closed, so this counts the stored heads.
    EXPECT_EQ(rows(kAuftkopf, u"R_Creator"_s, 1), 0);
}

// On an existing order the object picker stays closed while the customer picker opens. Alt+W on
// the number only gives the info message checked below.
TEST_F(AuftEditForm, AnExistingOrderTakesAnotherCustomerButKeepsObjectNumberAndCopies) {
    addOrder(1, u"AU-1"_s);
    editOrder(u"AU-1"_s, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Auftrag bearbeiten"_s);
        EXPECT_FALSE(rgedittest::PickerShown([&] { altW(form, u"R_ObjektNr"_s); }));
        EXPECT_TRUE(rgedittest::PickerShown([&] { altW(form, u"R_KundenNr"_s); }));
        altW(form, u"R_Nr"_s);
        // "Vorlage (F6)" does nothing for an existing order.
        EXPECT_FALSE(rgedittest::PickerShown([&] { form.runCopy(TDocSource::Angebot); }));
    });
    // The refusal for R_Nr is an info message, not an error, and it is the only info message.
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{u"Die Auftrags-Nummer kann nur bei neuen Aufträgen verändert werden!"_s});
}

// Both offer lines are given interval 3, and the copy into a new order must carry it over as
// S_AusfInterv with nothing delivered.
TEST_F(AuftEditForm, AnOfferCopiedGivesItsIntervalsAndNothingDelivered) {
    addSourceHead(u"Angkopf.DB"_s, 901, u"AN-9"_s, 500);
    addSourceLine(u"AngSatz.DB"_s, 901, {91, 1000000, 0, 2});
    addSourceLine(u"AngSatz.DB"_s, 901, {92, 2000000, 0, 5});
    auto offerLines = open(u"AngSatz.DB"_s);
    for (offerLines->first(); !offerLines->eof(); offerLines->next()) {
        offerLines->edit();
        (*offerLines)[u"S_Intervall"_s] = 3;
        offerLines->post();
    }
    // Releases this handle on the offer lines before the editor opens its own tables.
    offerLines.reset();
    int id = 0;
    editOrder({}, [&](TF_DocEdit& form) {
        // The new head's id is kept so that only the lines copied into this order are counted
        // below.
        id = FieldInt(form.head(), u"R_ID"_s);
        // Registered before runCopy, so the offer picker that the copy opens locates "AN-9" and
        // confirms it.
        WhenModal<TF_DbSelect>([](TF_DbSelect& d) {
            EXPECT_TRUE(d.lookupTable()->locate({u"R_Nr"_s}, {u"AN-9"_s}));
            d.btnOK()->click();
        });
        form.runCopy(TDocSource::Angebot);
    });
    auto t = open(kAuftsatz);
    int copied = 0;
    // The isEmpty check ends the loop on an empty table. Lines of other orders are skipped by
    // S_Ref.
    for (t->first(); !t->eof() && !t->isEmpty(); t->next()) {
        if (FieldInt(*t, u"S_Ref"_s) != id)
            continue;
        ++copied;
        EXPECT_EQ(FieldInt(*t, u"S_AusfInterv"_s), 3);
        EXPECT_DOUBLE_EQ(FieldFloat(*t, u"S_MengeGeliefert"_s), 0.0);
    }
    // Both offer lines, 91 and 92, must have been copied.
    EXPECT_EQ(copied, 2);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

} // namespace
