// What a user who may only look meets in the windows the issue of closed
// rights was found in: the open incoming invoices open with nothing being
// edited and "Übernehmen"/"Abbrechen" grey; "Adressdaten ändern" of the open
// items shows its fields read-only; typing into the object's activities is
// refused with the gate's message and stores nothing; the delivery note of
// the daily lists needs the material function's "ändern", a new one also its
// "erzeugen", and one who may only look or print creates, changes and links
// nothing. A user who holds the rights still writes the note. A number
// proposal, the object's notes and the activities' menu say why where they
// would write and keep what only shows.
#include "core/gui/modaldriver.h"
#include "core/gui/rightsclosure.h"
#include "core/gui/rightsgate.h"
#include "core/rights/functionright.h"
#include "datasnapshot.h"
#include "drivingfixture.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "operations/gui/tf_taglist.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/fieldform.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

constexpr int kObjects = 10;
constexpr int kDailyLists = 15;
constexpr int kMaterial = 18;

QAbstractButton* buttonCaptioned(QWidget& window, const QString& caption) {
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        QString text = b->text();
        text.remove(u'&');
        if (text == caption)
            return b;
    }
    return nullptr;
}

class ReadOnlyWindows : public apptest::DrivingFixture {
protected:
    QStringList infos() const {
        QStringList texts;
        for (const auto& box : answers.boxes)
            if (box.kind == Kind::Info)
                texts << box.text;
        return texts;
    }
    // Shows the module's window and runs `check` on it before it is closed.
    void whenOpened(const QString& entry, const std::function<void(QWidget&)>& check) {
        bool seen = false;
        WhenModalShown([&](QWidget* window) {
            seen = true;
            check(*window);
            window->close();
        });
        dispatcher.run(entry);
        EXPECT_TRUE(seen) << entry.toStdString();
    }
};

} // namespace

TEST_F(ReadOnlyWindows, OpenIncomingInvoicesOpenWithNothingEditedAndPostAndCancelGrey) {
    logIn(rbView);
    const apptest::Snapshot before = apptest::TakeSnapshot();
    whenOpened(u"ShowOpERForm"_s, [&](QWidget& window) {
        EXPECT_FALSE(dm->TabOErKopf().isEditing());
        for (const char* name : {"btnPost", "btnCancel"}) {
            auto* b = window.findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(b) << name;
            EXPECT_FALSE(b->isEnabled()) << name;
        }
    });
    EXPECT_TRUE(apptest::ChangedTables(before, apptest::TakeSnapshot()).isEmpty());
}

// Einfg and Strg+Entf in the payments of the open incoming invoices, opened
// from the main window: each names the missing right ("ändern" to record a
// payment, "löschen" to delete one), as in the open items.
TEST_F(ReadOnlyWindows, EinfgAndStrgEntfInTheIncomingPaymentsNameTheMissingRight) {
    logIn(rbView);
    const apptest::Snapshot before = apptest::TakeSnapshot();
    whenOpened(u"ShowOpERForm"_s, [&](QWidget& window) {
        const auto grids = window.findChildren<widgets::DataGrid*>();
        widgets::DataGrid* payments = nullptr;
        for (widgets::DataGrid* g : grids)
            if (g->gridModel().columnOf(u"OZ_Betrag"_s) >= 0)
                payments = g;
        ASSERT_TRUE(payments);
        payments->setFocus();
        QApplication::processEvents();
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QString right;
        } keys[] = {{Qt::Key_Insert, {}, u"ändern"_s},
                    {Qt::Key_Delete, Qt::ControlModifier, u"löschen"_s}};
        for (const auto& k : keys) {
            SCOPED_TRACE(int(k.key));
            answers.boxes.clear();
            // The box before it took the focus; the window gets it back as
            // the window manager gives it.
            QTRY_VERIFY(payments->hasFocus());
            QTest::keyClick(payments, k.key, k.modifiers);
            EXPECT_EQ(infos(), QStringList{u"Sie haben keine Berechtigung für diese Funktion.\r"
                                           u"Funktion 28 „Offene Posten ER“, Recht „"_s +
                                           k.right + u"“"_s})
                << infos().join(u" | "_s).toStdString();
        }
    });
    EXPECT_TRUE(apptest::ChangedTables(before, apptest::TakeSnapshot()).isEmpty());
}

// Letters typed into the invoice list opened from the main window start no
// command and open no dialog, whoever types them.
TEST_F(ReadOnlyWindows, LettersTypedIntoTheInvoiceListStartNothing) {
    logIn(rbAllRights);
    const apptest::Snapshot before = apptest::TakeSnapshot();
    whenOpened(u"ShowRechnungForm"_s, [&](QWidget& window) {
        QStringList opened;
        QTimer poll; // a local timer: nothing is left waiting when no window opens
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == &window)
                return;
            opened << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        poll.start();
        answers.boxes.clear();
        for (auto* grid : window.findChildren<widgets::DataGrid*>()) {
            if (!grid->isVisible())
                continue;
            grid->setFocus();
            QApplication::processEvents();
            for (const QChar ch : u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"_s) {
                for (const auto action : {QTest::Press, QTest::Release})
                    QTest::sendKeyEvent(action, QApplication::focusWidget(),
                                        Qt::Key(ch.toUpper().unicode()), QString(ch),
                                        Qt::NoModifier);
                QApplication::processEvents();
            }
        }
        poll.stop();
        EXPECT_TRUE(opened.isEmpty()) << opened.join(u", "_s).toStdString();
        EXPECT_TRUE(answers.boxes.isEmpty());
    });
    EXPECT_TRUE(apptest::ChangedTables(before, apptest::TakeSnapshot()).isEmpty());
}

TEST_F(ReadOnlyWindows, AddressDataOfAnOpenItemShowReadOnly) {
    logIn(rbView);
    bool shown = false;
    WhenModalShown([&](QWidget* items) {
        WhenModalShown([&](QWidget* address) {
            shown = true;
            EXPECT_EQ(address->windowTitle(), u"Adressdaten ändern"_s);
            for (QLineEdit* edit : address->findChildren<QLineEdit*>()) {
                if (edit->isVisible()) {
                    EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
                }
            }
            for (const QString& caption : {u"Übernehmen"_s, u"Abbrechen"_s}) {
                QAbstractButton* b = buttonCaptioned(*address, caption);
                ASSERT_TRUE(b) << caption.toStdString();
                EXPECT_FALSE(b->isEnabled()) << caption.toStdString();
            }
            address->close();
            items->close();
        });
        buttonCaptioned(*items, u"Ändern"_s)->click();
    });
    dispatcher.run(u"ShowOpostenForm"_s);
    EXPECT_TRUE(shown);
}

TEST_F(ReadOnlyWindows, TypingIntoTheObjectsActivitiesIsRefusedAndStoresNothing) {
    logIn(rbView);
    ASSERT_EQ(dispatcher.run(u"TF_Objekt"_s), ModuleDispatcher::Outcome::Opened);
    QWidget* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && WindowFunction(w) == kObjects)
            form = w;
    ASSERT_TRUE(form);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridOTaetig"_s);
    ASSERT_TRUE(grid);
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(grid))
                tabs->setCurrentIndex(page);
    ASSERT_TRUE(grid->isVisible());
    widgets::DataGridModel& model = grid->gridModel();
    ASSERT_GT(model.rowCount(), 0);
    for (const QString& field : {u"TS_Wtag"_s, u"TS_StartDatum"_s, u"TS_Param"_s}) {
        const QModelIndex cell = model.index(0, model.columnOf(field));
        EXPECT_FALSE(model.flags(cell) & Qt::ItemIsEditable) << field.toStdString();
        EXPECT_FALSE(model.setData(cell, u"1111111"_s)) << field.toStdString();
    }
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(infos(), QStringList{RefusalText(CreateRightOf(kObjects))});
    EXPECT_EQ(open(u"ObjTaet.db"_s)->field(u"TS_Wtag"_s).asString(), u"1111100"_s);
    EXPECT_EQ(open(u"ObjTaet.db"_s)->recordCount(), 1);
    form->hide();
}

// Where a user who may only look would change nothing, he is told why, and
// what changes nothing stays within reach: a number proposal names the
// missing right before it asks, the object's notes open read-only and say
// so (typing names the right), and the activities' menu keeps the
// appointment preview while what writes is grey.
TEST_F(ReadOnlyWindows, WhatWouldWriteSaysWhyAndWhatOnlyShowsStays) {
    logIn(rbView);
    const apptest::Snapshot before = apptest::TakeSnapshot();
    const auto shownListForm = [this](const QString& entry, const QString& formClass) {
        EXPECT_EQ(dispatcher.run(entry), ModuleDispatcher::Outcome::Opened);
        TF_ListForm* form = FindListForm(formClass);
        if (form)
            form->activate();
        return form;
    };
    const auto boxes = [this] {
        QStringList texts;
        for (const auto& box : answers.boxes)
            texts << box.text;
        return texts;
    };
    const struct {
        const char* what;
        std::function<void()> run;
        QStringList boxes;
    } cases[] = {
        {"double-click on Personal-Nr",
         [&] {
             TF_ListForm* staff = shownListForm(u"ShowPersonalForm"_s, u"TF_Personal"_s);
             ASSERT_TRUE(staff);
             QTest::mouseDClick(staff->fields()->editor(u"P_Nr"_s), Qt::LeftButton);
             staff->hide();
         },
         {RefusalText(EditRightOf(6))}},
        {"typing into the notes",
         [&] {
             TF_ListForm* objects = shownListForm(u"TF_Objekt"_s, u"TF_Objekt"_s);
             ASSERT_TRUE(objects);
             bool shown = false;
             WhenModalShown([&](QWidget* notes) {
                 shown = true;
                 auto* text = notes->findChild<QTextEdit*>(u"Editor"_s);
                 auto* label = notes->findChild<QLabel*>(u"lbReadOnly"_s);
                 EXPECT_TRUE(text && text->isReadOnly());
                 EXPECT_TRUE(label && label->isVisibleTo(notes));
                 if (label) {
                     EXPECT_EQ(label->text(),
                               u"Nur lesen: Ihnen fehlt das Recht, diesen Text zu ändern."_s);
                 }
                 if (text)
                     QTest::keyClicks(text, u"x"_s);
                 apptest::Dismiss(*notes);
             });
             objects->button(u"Notizen"_s)->click();
             EXPECT_TRUE(shown);
             objects->hide();
         },
         {RefusalText(EditRightOf(kObjects))}},
        {"the activities' menu",
         [&] {
             TF_ListForm* objects = shownListForm(u"TF_Objekt"_s, u"TF_Objekt"_s);
             ASSERT_TRUE(objects);
             auto* grid = objects->findChild<widgets::DataGrid*>(u"GridOTaetig"_s);
             ASSERT_TRUE(grid);
             EXPECT_EQ(grid->contextMenuPolicy(), Qt::CustomContextMenu);
             auto* adding = objects->findChild<QAction*>(u"Tätigkeit hinzufügen"_s);
             auto* preview = objects->findChild<QAction*>(u"Termin-Vorschau"_s);
             ASSERT_TRUE(adding && preview);
             EXPECT_FALSE(adding->isEnabled());
             EXPECT_TRUE(preview->isEnabled());
             QString opened;
             WhenModalShown([&](QWidget* window) {
                 opened = window->objectName();
                 apptest::Dismiss(*window);
             });
             preview->trigger();
             EXPECT_EQ(opened, u"TF_TermPrev"_s);
             objects->hide();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers.boxes.clear();
        c.run();
        EXPECT_EQ(boxes(), c.boxes);
    }
    EXPECT_TRUE(apptest::ChangedTables(before, apptest::TakeSnapshot()).isEmpty());
}

// The delivery note of the daily list: refused before anything is written
// for who may only look and print, or may change but not create one.
TEST_F(ReadOnlyWindows, TheDailyListsDeliveryNoteNeedsTheMaterialFunctionsRights) {
    const struct {
        QList<std::pair<int, quint8>> rights;
        FunctionRight refused;
    } users[] = {
        {{{kDailyLists, rbView | rbPrint}, {kMaterial, rbView | rbPrint}}, EditRightOf(kMaterial)},
        {{{kDailyLists, rbView}, {kMaterial, rbView | rbEdit}}, CreateRightOf(kMaterial)},
    };
    // No note of the day's object yet: the button would make a new one.
    table::aliases::database(u"LumoDB"_s)->execSql(u"DELETE FROM LSsatz"_s);
    table::aliases::database(u"LumoDB"_s)->execSql(u"DELETE FROM LSkopf"_s);
    for (const auto& user : users) {
        logInWith(user.rights);
        answers.boxes.clear();
        const apptest::Snapshot before = apptest::TakeSnapshot();
        bool opened = false;
        whenOpened(u"ShowTaglistForm"_s, [&](QWidget& window) {
            auto& list = static_cast<TF_Taglist&>(window);
            QPushButton& material = list.materialButton();
            EXPECT_TRUE(material.isVisible());
            EXPECT_EQ(material.isEnabled(), Holds(EditRightOf(kMaterial)));
            // A note editor it would open is noted and closed.
            QTimer watch;
            watch.setInterval(5);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal != &window && modal->isVisible()) {
                    opened = true;
                    modal->close();
                }
            });
            watch.start();
            // Reached however it is reached: its gate's entry.
            for (RightsGate* gate : RightsGate::all())
                for (const RightsGate::Entry& e : gate->entries())
                    if (e.control == &material)
                        e.reach();
            QApplication::processEvents();
        });
        EXPECT_FALSE(opened) << "no note editor opens";
        EXPECT_EQ(infos(), QStringList{RefusalText(user.refused)});
        EXPECT_TRUE(apptest::ChangedTables(before, apptest::TakeSnapshot()).isEmpty());
    }
    // Who holds both writes the note: its editor opens.
    logInWith({{kDailyLists, rbView}, {kMaterial, rbView | rbEdit | rbCreate}});
    bool opened = false;
    whenOpened(u"ShowTaglistForm"_s, [&](QWidget& window) {
        WhenModalShown([&](QWidget* note) {
            opened = true;
            EXPECT_EQ(WindowFunction(note), kMaterial);
            note->close();
        });
        static_cast<TF_Taglist&>(window).materialButton().click();
    });
    EXPECT_TRUE(opened);
}
