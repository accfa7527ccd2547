/*
 * Tests the catalogue of head and foot text pairs opened through SelectKopfFussText, and the
 * address editor EditFakAdr on invoice heads. HeadTexts empties the pairs table before each test;
 * its select hooks a script onto the modal TF_TableForm, leaves it by the button of a given
 * caption unless the script already closed it, and returns the chosen id, or nothing on cancel.
 * AddressEditor builds on this with one invoice head, pair 7 and a user holding the edit right of
 * function 26; its editWith runs a script on the modal TF_FakAdr and rejects the window if it is
 * still open. Each test then compares what the windows showed with what the tables and the
 * presenter's collected messages hold afterwards.
 */
#include "commercial/gui/accounts/tf_fakadr.h"
#include "commercial/gui/commercialmodules.h"
#include "commercial/gui/editors/documentpickers.h"
#include "commercial/gui/editors/tf_rechhead.h"
#include "commercial/gui/rgeditfixture.h"
#include "core/gui/rightsgate.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/rightsfixture.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldform.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;
using table::Table;

namespace {

// Pairs are keyed by RH_ID and carry a short name, a head text and a foot text.
const QString kPairs = u"ORgHDef.DB"_s;

class HeadTexts : public rgedittest::RgEdit {
protected:
    // The texts are a table of the settings (function 33).
    const rightstest::LoggedInUser m_settingsUser{{33, rbAllRights}};
    void SetUp() override {
        RgEdit::SetUp();
        // Deleting every pair makes the ids each test adds the only ones, so "highest id plus one"
        // counts just those. The loop always goes back to the first record and stops on an empty
        // table.
        auto pairs = open(kPairs);
        while (!pairs->isEmpty()) {
            pairs->first();
            pairs->deleteRecord();
        }
    }
    void addPair(int id, const QString& name, const QString& kopf = {}, const QString& fuss = {}) {
        addRow(kPairs, {{u"RH_ID"_s, id},
                        {u"RH_KurzBezeich"_s, name},
                        {u"RH_KopfText"_s, kopf},
                        {u"RH_FussText"_s, fuss}});
    }
    QVariant pairValue(int id, const QString& field) {
        return valueOf(kPairs, u"RH_ID"_s, id, field);
    }
    // Opens the catalogue at id, runs the script and leaves it with the
    // button of that caption (OK or cancel).
    std::optional<int> select(int id, std::function<void(TF_TableForm&)> script,
                              const QString& leaveWith) {
        // The script may close the window itself, as a double-click does; then no button is
        // clicked.
        WhenModal<TF_TableForm>([&](TF_TableForm& form) {
            script(form);
            if (form.isVisible())
                form.button(leaveWith)->click();
        });
        // Blocks until the catalogue closes; the optional is empty after a cancel and holds the
        // chosen RH_ID otherwise.
        return SelectKopfFussText(id);
    }
    // The catalogue's current record, which is where the dialog started or where the script moved
    // it.
    static int currentId(TF_TableForm& form) { return FieldInt(form.table(), u"RH_ID"_s); }
};

TEST_F(HeadTexts, TheChoiceStartsOnItsPairAndTellsACancelFromAnOk) {
    addPair(0, u"ohne Kopf/Fuß"_s);
    addPair(3, u"Standard"_s, u"Kopf 3"_s);
    addPair(7, u"Winter"_s);
    int shownOn = -1;
    QString caption;
    EXPECT_EQ(select(
                  3,
                  [&](TF_TableForm& form) {
                      shownOn = currentId(form);
                      caption = form.windowTitle();
                      // The catalogue opens at least 800 by 500 in size.
                      EXPECT_GE(form.width(), 800);
                      EXPECT_GE(form.height(), 500);
                  },
                  u"A&bbrechen"_s),
              std::nullopt);
    EXPECT_EQ(shownOn, 3);
    EXPECT_EQ(caption, u"Definition Kopf/-Fußtexte"_s);
    EXPECT_EQ(select(
                  3, [](TF_TableForm&) {}, u"&OK"_s),
              std::optional<int>(3));
    // An id no pair has starts on the last pair.
    EXPECT_EQ(select(
                  5, [&](TF_TableForm& form) { shownOn = currentId(form); }, u"&OK"_s),
              std::optional<int>(7));
    EXPECT_EQ(shownOn, 7);
    // A double-click in the list chooses like OK.
    EXPECT_EQ(select(
                  0,
                  [](TF_TableForm& form) {
                      // Starting on 0, moving to 3 and triggering the name column's action closes
                      // the window with 3, so the cancel button is never clicked.
                      form.table().locate({u"RH_ID"_s}, {3});
                      form.runColumnAction(u"RH_KurzBezeich"_s);
                  },
                  u"A&bbrechen"_s),
              std::optional<int>(3));
}

TEST_F(HeadTexts, NewPairsTakeTheHighestIdPlusOne) {
    auto append = [](TF_TableForm& form) {
        // The list's context menu offers adding a line as its default action; the new row only
        // needs a name to be stored on OK.
        QMenu* menu = form.contextMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->defaultAction()->text(), u"Textzeile &hinzufügen"_s);
        menu->defaultAction()->trigger();
        form.table()[u"RH_KurzBezeich"_s] = u"Neu"_s;
    };
    // OK on an empty catalogue gives 0.
    EXPECT_EQ(select(
                  0, [](TF_TableForm&) {}, u"&OK"_s),
              std::optional<int>(0));
    // On an empty catalogue the first new pair gets 1: the highest id counts as 0.
    EXPECT_EQ(select(0, append, u"&OK"_s), std::optional<int>(1));
    addPair(7, u"Sieben"_s);
    addPair(3, u"Drei"_s);
    // With pairs 1, 3 and 7 the new one gets 7 + 1 = 8, not the unused 2.
    EXPECT_EQ(select(3, append, u"&OK"_s), std::optional<int>(8)) << "also when 2 is free";
    EXPECT_EQ(pairValue(8, u"RH_KurzBezeich"_s).toString(), u"Neu"_s);
    EXPECT_TRUE(pairValue(8, u"RH_KopfText"_s).toString().isEmpty());
}

TEST_F(HeadTexts, AnEditedTextStaysWhenTheDialogIsCancelledATypedNameDoesNot) {
    addPair(3, u"Standard"_s, u"alt"_s);
    select(
        3,
        [&](TF_TableForm& form) {
            QPushButton* take = form.button(u"Überneh&men"_s);
            // Taking over is greyed while the current pair is not being edited.
            EXPECT_FALSE(take->isEnabled()) << "only while a pair is edited";
            auto* text = form.fields()->editorAs<widgets::DbRichEdit>(u"RH_KopfText"_s);
            ASSERT_NE(text, nullptr);
            bool navigatorOff = false;
            // While the rich text editor is open, the list's navigator is disabled; the changed
            // and modified text is kept when the editor closes.
            WhenModal<TF_DbRtf>([&](TF_DbRtf& editor) {
                navigatorOff = !form.navigator().isEnabled();
                editor.editor().setPlainText(u"Neuer Kopf"_s);
                editor.editor().document()->setModified(true);
                editor.close();
            });
            QTest::mouseClick(text->viewport(), Qt::LeftButton);
            EXPECT_TRUE(navigatorOff);
            // The navigator comes back once the text editor has closed.
            EXPECT_TRUE(form.navigator().isEnabled());
            // Only the typed name is still pending when cancel is clicked; the head text was
            // already kept when the editor closed.
            form.table().edit();
            form.table()[u"RH_KurzBezeich"_s] = u"Getippt"_s;
            EXPECT_TRUE(take->isEnabled());
        },
        u"A&bbrechen"_s);
    // The head text kept on closing the editor survives the cancel; the typed name reverts to its
    // stored value.
    EXPECT_TRUE(pairValue(3, u"RH_KopfText"_s).toString().contains(u"Neuer Kopf"_s));
    EXPECT_EQ(pairValue(3, u"RH_KurzBezeich"_s).toString(), u"Standard"_s);
}

// With only the view right of the settings the texts can be chosen but not
// changed: no new pair, no text editor, no typing, nothing stored.
TEST_F(HeadTexts, WithOnlyTheViewRightAPairIsChosenButNothingChanges) {
    addPair(3, u"Standard"_s, u"alt"_s);
    // Narrows function 33 to the view right for this test's scope, in place of the fixture's full
    // rights.
    const rightstest::LoggedInUser viewer{{33, rbView}};
    bool editorShown = false;
    EXPECT_EQ(select(
                  3,
                  [&](TF_TableForm& form) {
                      EXPECT_FALSE(form.source().mayEdit());
                      // "Textzeile hinzufügen": greyed, and refused when reached anyway.
                      QAction* add = form.contextMenu()->defaultAction();
                      EXPECT_FALSE(add->isEnabled());
                      // Reaches the greyed add entry anyway through the rights gate, which yields
                      // one of the two refusals counted below.
                      for (const RightsGate::Entry& e : RightsGate::of(form).entries())
                          if (e.control == add)
                              e.reach();
                      auto* text = form.fields()->editorAs<widgets::DbRichEdit>(u"RH_KopfText"_s);
                      ASSERT_NE(text, nullptr);
                      QTimer* waiter = WhenModal<TF_DbRtf>([&](TF_DbRtf& editor) {
                          editorShown = true;
                          editor.close();
                      });
                      QTest::mouseClick(text->viewport(), Qt::LeftButton);
                      // The hook never fired, so it is removed here and cannot act on a later
                      // window.
                      if (!editorShown)
                          delete waiter;
                      EXPECT_FALSE(form.table().isEditing());
                  },
                  u"&OK"_s),
              std::optional<int>(3));
    EXPECT_FALSE(editorShown);
    const QStringList refusals = presenter.texts(MessagePresenter::Kind::Info);
    // One refusal from reaching the add entry and one from clicking the head text, each naming
    // function 33.
    ASSERT_EQ(refusals.size(), 2);
    for (const QString& text : refusals)
        EXPECT_TRUE(text.contains(u"Funktion 33 „Einstellungen-Menü“"_s)) << text.toStdString();
    // Still the single pair added at the start: nothing was appended.
    EXPECT_EQ(open(kPairs)->recordCount(), 1);
    EXPECT_EQ(pairValue(3, u"RH_KopfText"_s).toString(), u"alt"_s);
}

TEST_F(HeadTexts, CtrlPageDownInTheListOpensTheHeadText) {
    addPair(3, u"Standard"_s, u"Kopf"_s);
    bool opened = false;
    select(
        3,
        [&](TF_TableForm& form) {
            WhenModal<TF_DbRtf>([&](TF_DbRtf& editor) {
                opened = editor.editor().toPlainText().contains(u"Kopf"_s);
                editor.close();
            });
            // Ctrl+PageDown on the list opens the current pair's head text; opened only counts
            // when that text is shown.
            QTest::keyClick(&form.grid(), Qt::Key_PageDown, Qt::ControlModifier);
        },
        u"A&bbrechen"_s);
    EXPECT_TRUE(opened);
}

TEST_F(HeadTexts, TheSettingsMenuOpensTheCatalogue) {
    ModuleDispatcher dispatcher;
    // Unavailable until the commercial modules are registered on this dispatcher.
    EXPECT_FALSE(dispatcher.isAvailable(u"SelectKopfFussText"_s));
    RegisterCommercialModules(dispatcher);
    EXPECT_TRUE(dispatcher.isAvailable(u"SelectKopfFussText"_s));
    bool shown = false;
    WhenModal<TF_TableForm>([&](TF_TableForm& form) {
        // Identifies the window as the head text catalogue by its object name.
        shown = form.objectName() == u"TF_RechHead"_s;
        form.button(u"A&bbrechen"_s)->click();
    });
    EXPECT_EQ(dispatcher.run(u"SelectKopfFussText"_s), ModuleDispatcher::Outcome::Opened);
    EXPECT_TRUE(shown);
}

// The address editor on the shared invoice heads and on the archive.
class AddressEditor : public HeadTexts {
protected:
    void SetUp() override {
        HeadTexts::SetUp();
        m_savedUser = CurrentUser;
        // A fresh user with only function 26 set to all rights; the saved user is restored in
        // TearDown.
        CurrentUser = TUserRec();
        CurrentUser.rights.set(kRight, rbAllRights);
        // Head 1 points at pair 3, which the emptied catalogue does not hold, and carries its own
        // head text; pair 7 has both texts so a choice of it can be seen.
        addPair(7, u"Winter"_s, u"Kopf 7"_s, u"Fuß 7"_s);
        addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 1},
                                  {u"R_Nr"_s, u"R-1"_s},
                                  {u"R_ObjektNr"_s, 500},
                                  {u"R_KundenNr"_s, 100},
                                  {u"R_KFID"_s, 3},
                                  {u"R_KopfText"_s, u"eigener Kopf"_s},
                                  {u"R_OName1"_s, u"Alt"_s},
                                  {u"R_DatumDruck"_s, QDate(2006, 5, 1)},
                                  {u"R_DatumErstell"_s, QDate(2006, 4, 1)}});
        // Kept open on head 1, as the table and record EditFakAdr edits by default.
        heads = open(u"Rechkopf.DB"_s);
        heads->first();
    }
    void TearDown() override {
        // The open cursor is dropped before the user is restored and the base fixture tears down.
        heads.reset();
        CurrentUser = m_savedUser;
        HeadTexts::TearDown();
    }
    // The open items' function: its edit right lets the addresses change.
    static constexpr int kRight = 26;
    QVariant head(const QString& field) { return headValue(u"Rechkopf.DB"_s, 1, field); }
    void editWith(std::function<void(TF_FakAdr&)> script, Table* on = nullptr) {
        bool shown = false;
        WhenModal<TF_FakAdr>([&](TF_FakAdr& form) {
            shown = true;
            script(form);
            if (form.isVisible())
                form.reject();
        });
        // The window's edit right comes from function 26 of the current user; a test can pass
        // another table, such as one from the archive.
        EditFakAdr(on ? *on : *heads, EditRightOf(kRight));
        EXPECT_TRUE(shown);
    }
    std::unique_ptr<Table> heads;

private:
    TUserRec m_savedUser;
};

TEST_F(AddressEditor, TheDateShownDependsOnTheTable) {
    // Invoice, open item and credit note heads show the print date; offers and delivery notes show
    // the creation date.
    EXPECT_EQ(FakAdrDateField(u"Rechkopf.DB"_s), u"R_DatumDruck"_s);
    EXPECT_EQ(FakAdrDateField(u"OpKopf.DB"_s), u"R_DatumDruck"_s);
    EXPECT_EQ(FakAdrDateField(u"GSkopf.DB"_s), u"R_DatumDruck"_s);
    EXPECT_EQ(FakAdrDateField(u"Angkopf.DB"_s), u"R_DatumErstell"_s);
    EXPECT_EQ(FakAdrDateField(u"LSkopf.DB"_s), u"R_DatumErstell"_s);
    // An archived offer shows its creation date, read from the archive.
    addRow(u"Angkopf.DB"_s,
           {{u"R_ID"_s, 4},
            {u"R_Nr"_s, u"AN-4"_s},
            {u"R_DatumErstell"_s, QDate(2005, 2, 3)},
            {u"R_DatumDruck"_s, QDate(2005, 3, 4)}},
           u"AblageDB"_s);
    auto archived = open(u"Angkopf.DB"_s, u"AblageDB"_s);
    archived->first();
    editWith(
        [](TF_FakAdr& form) {
            EXPECT_EQ(form.windowTitle(), u"Adressdaten ändern"_s);
            // The offer's date field is shown from the archive's row and cannot be typed into.
            auto* date = form.fields().editorAs<QLineEdit>(u"R_DatumErstell"_s);
            ASSERT_NE(date, nullptr);
            EXPECT_EQ(date->text(), u"03.02.2005"_s);
            EXPECT_EQ(date->toolTip(), u"Nicht änderbar"_s);
            EXPECT_TRUE(date->isReadOnly());
        },
        archived.get());
    editWith([](TF_FakAdr& form) {
        EXPECT_EQ(form.fields().editorAs<QLineEdit>(u"R_DatumDruck"_s)->text(), u"01.05.2006"_s);
        // The document number is shown but cannot be typed into.
        EXPECT_TRUE(form.fields().editorAs<QLineEdit>(u"R_Nr"_s)->isReadOnly());
    });
}

TEST_F(AddressEditor, AHeadThatIsGoneShowsNothing) {
    auto other = open(u"Rechkopf.DB"_s);
    other->first();
    // Another cursor deletes head 1, while heads still stands on it; the editor then opens no
    // window.
    other->deleteRecord();
    bool shown = false;
    QTimer* waiter = WhenModal<TF_FakAdr>([&](TF_FakAdr& form) {
        shown = true;
        form.reject();
    });
    EditFakAdr(*heads, EditRightOf(kRight));
    EXPECT_FALSE(shown);
    // Without a window the hook never fired, so it is removed here.
    if (!shown)
        delete waiter;
}

TEST_F(AddressEditor, NothingIsWrittenBeforeItIsTakenOver) {
    // Typed lines, an address from the pop-up and a chosen pair, dropped.
    editWith([&](TF_FakAdr& form) {
        Table& t = form.table();
        // All changes go into the window's own table; only taking them over writes the head.
        t.edit();
        t[u"R_OName2"_s] = u"getippt"_s;
        QMenu* menu = form.fields().menu(u"R_OName1"_s);
        ASSERT_NE(menu, nullptr);
        QStringList items;
        for (QAction* a : menu->actions())
            items << a->text();
        EXPECT_EQ(items,
                  (QStringList{u"Objektadresse übernehmen"_s,
                               u"Objekt-Korrespondenzanschrift übernehmen"_s,
                               u"Kundenadresse übernehmen"_s, u"Anschrift aus Adressdatenbank"_s,
                               u"Zusatzadresse1 übernehmen"_s, u"Zusatzadresse2 übernehmen"_s,
                               u"Zusatzadresse3 übernehmen"_s, u"Abbrechen"_s}));
        menu->actions()[1]->trigger(); // the object's billing address
        EXPECT_EQ(t[u"R_OName1"_s].asString(), u"Hausverwaltung See"_s);
        // Choosing pair 7 copies its id and its head text into the edited head.
        WhenModal<TF_TableForm>([](TF_TableForm& chooser) {
            chooser.table().locate({u"RH_ID"_s}, {7});
            chooser.button(u"&OK"_s)->click();
        });
        form.button(u"Wählen"_s)->click();
        EXPECT_EQ(t[u"R_KFID"_s].asInteger(), 7);
        EXPECT_TRUE(t[u"R_KopfText"_s].asString().contains(u"Kopf 7"_s));
        // Still the stored value while the window is open; the reject at the end then drops every
        // change.
        EXPECT_EQ(head(u"R_OName1"_s).toString(), u"Alt"_s) << "not yet written";
    });
    EXPECT_EQ(head(u"R_OName1"_s).toString(), u"Alt"_s);
    EXPECT_TRUE(head(u"R_OName2"_s).toString().isEmpty());
    EXPECT_EQ(head(u"R_KFID"_s).toInt(), 3);

    // A cancelled choice keeps the pair and its texts; "Überneh&men" writes.
    editWith([&](TF_FakAdr& form) {
        // Cancelling the choice leaves the pair id 3 and the head's own text untouched.
        WhenModal<TF_TableForm>([](TF_TableForm& chooser) {
            chooser.table().locate({u"RH_ID"_s}, {7});
            chooser.button(u"A&bbrechen"_s)->click();
        });
        form.button(u"Wählen"_s)->click();
        EXPECT_EQ(form.table()[u"R_KFID"_s].asInteger(), 3);
        EXPECT_EQ(form.table()[u"R_KopfText"_s].asString(), u"eigener Kopf"_s);
        form.table().edit();
        form.table()[u"R_OName2"_s] = u"übernommen"_s;
        // Writes the typed second name; the head text stays its own because the choice was
        // cancelled.
        form.button(u"Überneh&men"_s)->click();
    });
    EXPECT_EQ(head(u"R_OName2"_s).toString(), u"übernommen"_s);
    EXPECT_EQ(head(u"R_KopfText"_s).toString(), u"eigener Kopf"_s);
    EXPECT_TRUE(errors().isEmpty());
}

// A user who may only look sees the addresses and texts and changes none:
// typing is refused naming the right, the pop-up and "Wählen" are gone,
// "Überneh&men" and "&Abbrechen" are grey.
TEST_F(AddressEditor, WithoutTheEditRightTheHeadIsOnlyShown) {
    // View and print only: the edit right of function 26 is missing.
    CurrentUser.rights.set(kRight, rbView | rbPrint);
    editWith([&](TF_FakAdr& form) {
        EXPECT_EQ(form.fields().editorAs<QLineEdit>(u"R_OName1"_s)->text(), u"Alt"_s);
        EXPECT_TRUE(form.fields().editorAs<QLineEdit>(u"R_OName1"_s)->isReadOnly());
        EXPECT_TRUE(form.button(u"Wählen"_s)->isHidden());
        // The window shows it cannot store anything: post and cancel are grey.
        for (const QString& caption : {u"Überneh&men"_s, u"&Abbrechen"_s}) {
            EXPECT_FALSE(form.button(caption)->isHidden()) << caption.toStdString();
            EXPECT_FALSE(form.button(caption)->isEnabled()) << caption.toStdString();
        }
        EXPECT_EQ(form.fields().editorAs<QLineEdit>(u"R_OName1"_s)->contextMenuPolicy(),
                  Qt::NoContextMenu);
        // Called directly although its button is hidden: no edit starts, and the post below stores
        // nothing.
        form.chooseKopfFuss();
        EXPECT_FALSE(form.table().isEditing());
        form.post();
    });
    const QStringList infos = presenter.texts(MessagePresenter::Kind::Info);
    // Exactly one refusal is shown, and it names the edit right.
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().startsWith(u"Sie haben keine Berechtigung für diese Funktion."_s));
    EXPECT_TRUE(infos.first().contains(u"Recht „ändern“"_s));
    EXPECT_EQ(head(u"R_OName1"_s).toString(), u"Alt"_s);
    EXPECT_EQ(head(u"R_KFID"_s).toInt(), 3);
}

TEST_F(AddressEditor, ThePickersWriteAnAddressAndAPersonInCharge) {
    addRow(u"Adress.DB"_s, {{u"A_ID"_s, 31}, {u"A_Nr"_s, 3100}, {u"A_Name1"_s, u"Kontakt"_s}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 4}, {u"P_Nr"_s, 40}, {u"P_Match"_s, u"MEIER"_s}});
    for (Table* t : dm->tables())
        RefreshIfActive(*t);
    // The head is put into edit with a pending change so the picker must deal with it.
    Table& head = dm->TabRechKopf();
    head.open();
    head.first();
    head.edit();
    head[u"R_Beschreibung"_s] = u"vorher"_s;
    QString sort = u"A_Nr"_s;
    WhenModal<TF_DbSelect>([](TF_DbSelect& d) {
        d.lookupTable()->locate({u"A_Nr"_s}, {3100});
        d.btnOK()->click();
    });
    // The picked address's A_ID, 31, is stored, not its number 3100.
    EXPECT_TRUE(PickAdressIntoField(head.field(u"R_AnrID0"_s), true, sort));
    EXPECT_EQ(this->head(u"R_AnrID0"_s).toInt(), 31);
    EXPECT_EQ(this->head(u"R_Beschreibung"_s).toString(), u"vorher"_s)
        << "the pending edit was posted first";

    WhenModal<TF_DbSelect>([](TF_DbSelect& d) {
        d.lookupTable()->locate({u"P_Nr"_s}, {40});
        d.btnOK()->click();
    });
    // The chosen employee is written as the match code, MEIER, not as the number 40.
    EXPECT_TRUE(PickBetreuerIntoField(nullptr, head.field(u"R_Betreuer"_s)));
    EXPECT_EQ(this->head(u"R_Betreuer"_s).toString(), u"MEIER"_s);
    // The picker leaves the head out of edit and turns the timer work back on.
    EXPECT_FALSE(head.isEditing());
    EXPECT_TRUE(dm->IsTimerWorkEnabled()) << "the timer work comes back";
    head.close();
}

} // namespace
