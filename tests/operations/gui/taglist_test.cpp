#include "commercial/documents/deliverynoteentries.h"
#include "commercial/documents/textplaceholders.h"
#include "core/files/programdirs.h"
#include "core/gui/modaldriver.h"
#include "core/gui/placement.h"
#include "core/gui/previewrights.h"
#include "core/rights/rights.h"
#include "datasafety/autobackup.h"
#include "masterdata/dialogs/rtfeditor.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/dialogs/tf_kalender.h"
#include "masterdata/dialogs/tf_seldaterange.h"
#include "operations/dailylistfixture.h"
#include "operations/dailylistformrules.h"
#include "operations/gui/dailylistprintdialogs.h"
#include "operations/gui/tf_taglist.h"
#include "platform/errors.h"
#include "platform/report/reportpreview.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/userprompts.h"
#include "printing/forms/defaultprintforms.h"
#include "printing/printingsetup.h"
#include "support/pdffileanswers.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <optional>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

const QString kRemember = u"Denken Sie bitte daran, zuerst die Arbeitszeiten der erledigten "
                          u"Tageslisten in die Zeiterfassung zu übernehmen (\"Zeit Pers. (F4)\" "
                          u"bzw. \"Zeit alle (F5)\").\rÜberstellen Sie die Tageslisten erst danach "
                          u"in die Kontrollberichtsdatei (\"->Berichte -> Erzeugen\")."_s;

// Tour 3 runs weekly from today; its list of today (daily tour 1) holds
// object 21 with activities 1 and 2, its list of a week ago (daily tour 2)
// object 21 with activity 3.
class Taglist : public datatest::DailyLists {
protected:
    void SetUp() override {
        DailyLists::SetUp();
        // The print options' boxes are kept in a placement file of the test.
        m_savedWinDir = qgetenv("DOMVERA_WINDIR");
        qputenv("DOMVERA_WINDIR", QFile::encodeName(path(u"win"_s)));
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        for (int f : {15, 16, 17, 18})
            CurrentUser.rights.set(f, rbAllRights);
        m_savedEntries = DeliveryNoteEntriesRegistry();
        DeliveryNoteEntriesRegistry() = {};
        m_savedBackup = AutoBackupServiceRegistry();
        AutoBackupServiceRegistry() = {[] { return true; }, [](const QString&) {}};
        widgets::setErrorPresenter([this](QWidget*, const QString& m) { errors.append(m); });
        addTour(3, today.dayOfWeek());
        auto tours = open(u"Touren.db"_s);
        tours->locate({u"TO_Nr"_s}, {3});
        tours->edit();
        tours->field(u"TO_NextDate"_s).setValue(today);
        tours->post();
        addActiveObject(21, 1, u"OBJEKT 21"_s);
        layDailyLists();
    }
    void layDailyLists() {
        addDailyTour(1, 3, today);
        addDailyTour(2, 3, today.addDays(-7));
        addDailyObject(1, 1, 21);
        addDailyObject(2, 2, 21);
        addActivity(1, 1, 21, 0, 1);
        addActivity(2, 1, 21, 0, 2);
        addActivity(3, 2, 21, 0, 3);
    }
    void TearDown() override {
        form.reset();
        table::Table& t = dm->TabTglTour();
        if (t.isOpen())
            t.close();
        t.setFiltered(false);
        widgets::setErrorPresenter({});
        AutoBackupServiceRegistry() = m_savedBackup;
        DeliveryNoteEntriesRegistry() = m_savedEntries;
        CurrentUser = m_savedUser;
        if (m_savedWinDir.isNull())
            qunsetenv("DOMVERA_WINDIR");
        else
            qputenv("DOMVERA_WINDIR", m_savedWinDir);
        DailyLists::TearDown();
    }
    void openForm() { form = std::make_unique<TF_Taglist>(); }
    // A key pressed in the activity grid.
    void press(int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&form->activityGrid(), &event);
    }
    QVariant valueOf(const QString& file, const QString& keyField, int key, const QString& field) {
        return open(file)->lookup({keyField}, {key}, field);
    }
    // Runs call, closing and counting every modal window it opens meanwhile.
    static int modalsDuring(const std::function<void()>& call) {
        int shown = 0;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++shown;
                modal->close();
            }
        });
        watch.start();
        call();
        QApplication::processEvents();
        return shown;
    }
    int current(const QString& field) { return dm->TabTglTaetig().field(field).asInteger(); }

    std::unique_ptr<TF_Taglist> form;
    QStringList errors;

private:
    QByteArray m_savedWinDir;
    TUserRec m_savedUser;
    DeliveryNoteEntries m_savedEntries;
    AutoBackupService m_savedBackup;
};

TEST_F(Taglist, OpensOnTodayWithTheButtonsTheRightsAndHooksAllow) {
    CurrentUser.rights.set(15, rbAllRights & ~rbPrint);
    CurrentUser.rights.set(18, 0);
    openForm();
    EXPECT_EQ(form->windowTitle(), u"Tageslisten"_s);
    EXPECT_EQ(form->dateEdit().text(), today.toString(u"dd.MM.yyyy"_s));
    EXPECT_EQ(FieldInt(dm->TabTglTour(), u"A_TourID"_s), 1);
    EXPECT_TRUE(form->printButton().isHidden());
    EXPECT_FALSE(form->createButton().isHidden());
    EXPECT_TRUE(form->materialButton().isHidden());
    // The overview waits for its window; the material note for its editor.
    EXPECT_FALSE(form->overviewButton().isEnabled());
    EXPECT_FALSE(form->materialButton().isEnabled());
    EXPECT_TRUE(form->objectGrid().isEnabled());

    // A day without lists: the detail grids rest.
    form->shiftDay(1);
    EXPECT_EQ(form->day(), today.addDays(1));
    EXPECT_FALSE(form->objectGrid().isEnabled());
    EXPECT_FALSE(form->activityGrid().isEnabled());

    // Without the use right the window does not open.
    form.reset();
    dm->TabTglTour().close();
    CurrentUser.rights.set(15, 0);
    EXPECT_EQ(modalsDuring([] { ShowTaglistForm(); }), 0);
    EXPECT_FALSE(presenter.boxes.isEmpty());
}

// The previews open over whatever window was active last (after the form
// choice, none): the print right they offer their output to is the daily
// lists' own, not the plain refusal of an unknown window.
TEST_F(Taglist, ItsPreviewAsksForTheDailyListPrintRight) {
    InitPrinting();
    openForm();
    QList<std::optional<FunctionRight>> asked;
    const report::PreviewOutputCheck previous = report::setPreviewOutputCheck([&asked](QWidget*) {
        asked.append(PreviewPrintRightOf(nullptr));
        return QString();
    });
    modalsDuring([this] { form->previewButton().click(); });
    report::setPreviewOutputCheck(previous);
    ASSERT_FALSE(asked.isEmpty()) << "no preview opened";
    for (const std::optional<FunctionRight>& need : asked)
        EXPECT_EQ(need, PrintRightOf(kDailyListFunction));
}

TEST_F(Taglist, AStateKeySetsTheStateAndMovesToTheNextRow) {
    openForm();
    ASSERT_EQ(current(u"A_TOTID"_s), 1);
    form->updateMenus();
    EXPECT_FALSE(form->activityMenu().findChild<QAction*>(u"Erledigtsetzen1"_s)->isEnabled())
        << "today's list takes E by key only";
    press(Qt::Key_E, u"e"_s);
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 1, u"A_State"_s).toInt(), 4);
    EXPECT_EQ(current(u"A_TOTID"_s), 2) << "the key acts as Down";
    // Other keys are swallowed and change nothing.
    press(Qt::Key_X, u"x"_s);
    press(Qt::Key_1, u"1"_s);
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 2, u"A_State"_s).toInt(), 0);
    EXPECT_FALSE(form->recorded()) << "today's list is no recording of past work";

    // A week ago: skipped, recorded, and the reminder when the window closes.
    form->shiftDay(-7);
    ASSERT_EQ(current(u"A_TOTID"_s), 3);
    form->updateMenus();
    EXPECT_TRUE(form->activityMenu().findChild<QAction*>(u"Erledigtsetzen1"_s)->isEnabled());
    press(Qt::Key_A, u"a"_s);
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 3, u"A_State"_s).toInt(), 2);
    EXPECT_TRUE(form->recorded());
    form->reject();
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{kRemember});
}

TEST_F(Taglist, TheTransferKeysOfAGermanKeyboardMoveTheRowToTheNextRun) {
    struct Case {
        int key;
        QString text;
    };
    for (const Case& c : {Case{Qt::Key_AsciiCircum, u"^"_s}, Case{Qt::Key_Udiaeresis, u"Ü"_s}}) {
        SCOPED_TRACE(c.text.toStdString());
        openForm();
        ASSERT_EQ(current(u"A_TaetigNr"_s), c.key == Qt::Key_AsciiCircum ? 1 : 2);
        const int taetigNr = current(u"A_TaetigNr"_s);
        press(c.key, c.text);
        const int target =
            open(u"TglTour.DB"_s)->lookup({u"A_Date"_s}, {today.addDays(7)}, u"A_TourID"_s).toInt();
        ASSERT_NE(target, 0) << "the list of next week's run";
        auto rows = open(u"TglTaet.DB"_s);
        EXPECT_TRUE(rows->locate({u"A_TourID"_s, u"A_TaetigNr"_s}, {target, taetigNr}));
        EXPECT_EQ(FieldInt(*rows, u"A_Source"_s), 2);
        EXPECT_FALSE(rows->locate({u"A_TourID"_s, u"A_TaetigNr"_s}, {1, taetigNr}))
            << "gone from today's list";
        form.reset();
    }
    // Today's object was emptied and went with its last row.
    EXPECT_TRUE(open(u"TglObj.DB"_s)->lookup({u"A_TOID"_s}, {1}, u"A_TOID"_s).isNull());
}

// Work moved is work still to do: with "Verlegen mit Kalender" a day gone by
// is refused, as for an object, and the calendar opens again.
TEST_F(Taglist, AnActivityIsNotMovedOntoADayGoneBy) {
    KalenderForm calendar;
    QWidget main;
    auto* withCalendar = new QAction(&main);
    withCalendar->setObjectName(u"VerlegenmitKalender1"_s);
    withCalendar->setCheckable(true);
    withCalendar->setChecked(true);
    SetMainForm(&main);
    const auto restore = qScopeGuard([] { SetMainForm(nullptr); });
    openForm();
    ASSERT_EQ(current(u"A_TOTID"_s), 1);
    int calendars = 0;
    WhenModalShown([&](QWidget*) {
        ++calendars;
        WhenModalShown([&](QWidget*) {
            ++calendars;
            F_Kalender->cancelButton()->click();
        });
        F_Kalender->calendar()->setSelectedDate(today.addDays(-7)); // the tour's weekday
        F_Kalender->okButton()->click();
    });
    press(Qt::Key_AsciiCircum, u"^"_s);
    EXPECT_EQ(calendars, 2);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Das gewünschte Datum ist bereits abgelaufen!"_s});
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 1, u"A_TourID"_s).toInt(), 1) << "not moved";
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 1, u"A_State"_s).toInt(), 0);
}

// A key changes the record that becomes the customer's control report: it
// needs the rights of the popup entry doing the same, the edit right of the
// daily lists and, on a past day, that of recording work done.
TEST_F(Taglist, TheStateKeysActOnlyWithTheRightsOfThePopupEntries) {
    struct Rights {
        const char* name;
        quint8 lists; // function 15
        quint8 past;  // function 16
        bool pastDay;
        bool acts;
    };
    const Rights rightsCases[] = {
        {"editing today", rbAllRights, 0, false, true},
        {"view only today", rbView | rbPrint, rbAllRights, false, false},
        {"editing a past day without recording", rbAllRights, rbView, true, false},
        {"editing a past day with recording", rbAllRights, rbView | rbEdit, true, true},
        {"view only on a past day with recording", rbView, rbAllRights, true, false},
    };
    struct Key {
        int key;
        QString text;
        int before; // the row's state before the key
        int after;  // the state the key sets; -1: the row leaves the list
        bool picker;
    };
    const Key keys[] = {
        {Qt::Key_A, u"a"_s, 0, 2, false},
        {Qt::Key_E, u"e"_s, 0, 4, false},
        {Qt::Key_O, u"o"_s, 4, 0, false},
        {Qt::Key_V, u"v"_s, 0, 0, true},
        {Qt::Key_AsciiCircum, u"^"_s, 0, -1, false},
        {Qt::Key_Udiaeresis, u"ü"_s, 0, -1, false},
    };
    for (const Rights& r : rightsCases) {
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(r.name) + " / " + k.text.toStdString());
            // The lists as the fixture lays them out, the row in its state.
            for (const char* file : {"TglTour.DB", "TglObj.DB", "TglTaet.DB"})
                table::aliases::database(u"LumoDB"_s)->emptyTable(QString::fromLatin1(file));
            layDailyLists();
            const int totId = r.pastDay ? 3 : 1;
            {
                auto rows = open(u"TglTaet.DB"_s);
                ASSERT_TRUE(rows->locate({u"A_TOTID"_s}, {totId}));
                rows->edit();
                rows->field(u"A_State"_s).setValue(k.before);
                rows->post();
            }
            CurrentUser.rights.set(15, r.lists);
            CurrentUser.rights.set(16, r.past);
            openForm();
            if (r.pastDay)
                form->shiftDay(-7);
            ASSERT_EQ(current(u"A_TOTID"_s), totId);
            const int modals = modalsDuring([&] { press(k.key, k.text); });
            const QVariant state = valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, totId, u"A_State"_s);
            if (!r.acts) {
                EXPECT_EQ(state.toInt(), k.before);
                EXPECT_EQ(modals, 0);
            } else if (k.picker) {
                EXPECT_EQ(modals, 1) << "the tour picker, closed: nothing moves";
                EXPECT_EQ(state.toInt(), k.before);
            } else if (k.after < 0) {
                EXPECT_TRUE(state.isNull()) << "moved to the tour's next run";
            } else {
                EXPECT_EQ(state.toInt(), k.after);
            }
            EXPECT_EQ(form->recorded(), r.acts && r.pastDay && !k.picker);
            form->reject();
            form.reset();
            presenter.boxes.clear();
        }
    }
}

// The two texts of an activity go into the customer's control report. A user
// who may change the daily lists but not record work on past days ("hilfe")
// reads a past day's texts and can neither open their editor nor type into
// them; a row whose text changed anyway is refused where it is stored.
TEST_F(Taglist, APastDaysTextsAreNotStoredWithoutTheRightToRecordWork) {
    const widgets::RichEditOpener previous = widgets::SetRichEditOpener({});
    InstallRtfEditorOpener();
    const auto restore = qScopeGuard([&] { widgets::SetRichEditOpener(previous); });
    CurrentUser.rights.set(16, rbView);
    openForm();
    form->show();
    form->shiftDay(-7);
    ASSERT_EQ(current(u"A_TOTID"_s), 3);
    for (const QString& name : {u"REditTourText"_s, u"REditKontrollText"_s}) {
        SCOPED_TRACE(name.toStdString());
        auto* pane = form->findChild<widgets::DbRichEdit*>(name);
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isReadOnly());
        EXPECT_FALSE(pane->link().editable());
        const int editors = modalsDuring(
            [&] { QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(4, 4)); });
        EXPECT_EQ(editors, 0) << "no editor opens over the text";
        pane->setFocus();
        QTest::keyClicks(pane, u" NEU"_s);
        form->findChild<QPushButton*>(u"SpeedButton1"_s)->click();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    for (const QString& field : {u"A_TourText"_s, u"A_KontrollText"_s})
        EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 3, field).toString(), QString());

    // Written past the window, the row is refused naming the right.
    table::Table& rows = dm->TabTglTaetig();
    rows.edit();
    rows.field(u"A_KontrollText"_s).setValue(u" NEU"_s);
    try {
        rows.post();
        ADD_FAILURE() << "stored";
    } catch (const RefusedInput& e) {
        EXPECT_EQ(e.message(), RefusalText(kDailyListPastDayRight));
    }
    rows.cancel();
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 3, u"A_KontrollText"_s).toString(), QString());

    // Today's texts stay his to write.
    form->shiftDay(7);
    EXPECT_TRUE(form->findChild<widgets::DbRichEdit*>(u"REditKontrollText"_s)->link().editable());
}

// A text typed into the editor over a pane joins the row's pending edit:
// "Abbrechen" takes it back on every day, "Übernehmen" stores it.
TEST_F(Taglist, AbbrechenTakesTypedTextBackAndUebernehmenStoresIt) {
    const widgets::RichEditOpener previous = widgets::SetRichEditOpener({});
    InstallRtfEditorOpener();
    const auto restore = qScopeGuard([&] { widgets::SetRichEditOpener(previous); });
    struct Case {
        const char* name;
        int shift; // days from today
        int totId;
        const char* button;
        bool stored;
    };
    const Case cases[] = {
        {"today, Abbrechen", 0, 1, "SpeedButton2", false},
        {"a past day with the right, Abbrechen", -7, 3, "SpeedButton2", false},
        {"today, Übernehmen", 0, 1, "SpeedButton1", true},
        {"a past day with the right, Übernehmen", -7, 3, "SpeedButton1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openForm();
        form->show();
        if (c.shift != 0)
            form->shiftDay(c.shift);
        ASSERT_EQ(current(u"A_TOTID"_s), c.totId);
        auto* pane = form->findChild<widgets::DbRichEdit*>(u"REditTourText"_s);
        ASSERT_NE(pane, nullptr);
        bool typed = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* editor = qobject_cast<TRtfEditorBase*>(QApplication::activeModalWidget());
            if (!editor || !editor->isVisible())
                return;
            poll.stop();
            editor->editor().moveCursor(QTextCursor::End);
            QTest::keyClicks(&editor->editor(), u" X2"_s);
            QTest::keyClick(&editor->editor(), Qt::Key_Escape);
            typed = true;
        });
        poll.start();
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        poll.stop();
        ASSERT_TRUE(typed) << "the editor opened";
        EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, c.totId, u"A_TourText"_s).toString(),
                  QString())
            << "nothing stored while the editing ends";
        form->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        form->reject();
        form.reset();
        const QString stored =
            valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, c.totId, u"A_TourText"_s).toString();
        QTextDocument shown;
        widgets::DbRichEdit::showValue(stored, shown);
        EXPECT_EQ(shown.toPlainText().contains(u"X2"_s), c.stored) << stored.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    }
}

TEST_F(Taglist, TheGenerationGivesEverythingBackWhenCancelledOrLockedOut) {
    openForm();
    // Cancelled range.
    WhenModalShown([](QWidget* modal) { modal->close(); });
    form->createButton().click();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->statePanel().isHidden());
    EXPECT_TRUE(form->createButton().isEnabled());
    EXPECT_TRUE(form->objectGrid().isEnabled());

    // Another workstation generates: its lock refuses the run.
    operationstest::OtherWorkstation other;
    other.activities->lockTable();
    presenter.answers = {true, false}; // past the warning, no backup
    WhenModalShown([](QWidget* modal) {
        if (auto* range = qobject_cast<TF_SelDateRange*>(modal))
            range->okButton()->click();
        else
            modal->close();
    });
    form->createButton().click();
    other.activities->unlockTable();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(u"An einem anderen Arbeitsplatz werden gerade Tageslisten"_s));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->statePanel().isHidden());
    EXPECT_TRUE(form->createButton().isEnabled());
    EXPECT_TRUE(form->activityGrid().isEnabled());
    EXPECT_EQ(form->day(), today);
    EXPECT_EQ(count(u"TglTour.DB"_s), 2) << "no list was made";
}

TEST_F(Taglist, TheMaterialNoteOpensThroughTheInstalledEditor) {
    QList<QVariantList> calls;
    DeliveryNoteEntriesRegistry().editLieferschein = [&](const QString& nr, int objektNr,
                                                         bool autoInvoice, int lsTyp, int creator) {
        calls.append({nr, objektNr, autoInvoice, lsTyp, creator});
        return 77;
    };
    openForm();
    ASSERT_TRUE(form->materialButton().isEnabled());
    form->materialButton().click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (QVariantList{QString(), 21, true, kLsTypTageslisten, 1}));
    EXPECT_EQ(valueOf(u"TglObj.DB"_s, u"A_TOID"_s, 1, u"A_LsID"_s).toInt(), 77);
    EXPECT_TRUE(form->materialButton().isEnabled()) << "released";

    form->shiftDay(1);
    form->materialButton().click();
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Für diesen Tag ist keine Tagesliste vorhanden!"_s});
    EXPECT_EQ(calls.size(), 1);
}

// Without the material function's "ändern" the button is greyed for that
// reason: it does not claim the editor is missing, on any day shown.
TEST_F(Taglist, AMaterialNoteWithoutTheRightIsGreyedWithoutBlamingTheEditor) {
    DeliveryNoteEntriesRegistry().editLieferschein = [](const QString&, int, bool, int, int) {
        ADD_FAILURE() << "no note without the right";
        return 0;
    };
    CurrentUser.rights.set(18, rbView);
    openForm();
    for (int shift : {0, 1, -2}) {
        form->shiftDay(shift);
        EXPECT_FALSE(form->materialButton().isHidden());
        EXPECT_FALSE(form->materialButton().isEnabled());
        // The tooltip names the missing right, not a missing editor.
        EXPECT_TRUE(form->materialButton().toolTip().startsWith(
            u"Sie haben keine Berechtigung für diese Funktion.\nFunktion 18 "_s))
            << form->materialButton().toolTip().toStdString();
    }
}

// The navigator's "+" asks what the pop-up's "Tätigkeit hinzufügen" asks:
// who may only look is told so instead of nothing happening.
TEST_F(Taglist, TheAddButtonWithoutTheRightSaysSoAndAddsNothing) {
    CurrentUser.rights.set(15, rbView);
    openForm();
    auto* add = form->findChild<QToolButton*>(u"btnInsertTaetig"_s);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(modalsDuring([&] { add->click(); }), 0);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 15 "
                          u"„Tageslistenverwaltung“, Recht „ändern“"_s});
}

TEST_F(Taglist, TheNavigatorDeletesTheLastRowWithItsObjectAndDailyTour) {
    openForm();
    form->shiftDay(-7);
    auto* navigator = form->findChild<widgets::DbNavigator*>();
    ASSERT_NE(navigator, nullptr);
    navigator->setDataSource(form->activityGrid().source());
    // Asked first; "Nein" keeps the row.
    presenter.answers = {false};
    navigator->click(widgets::DbNavigator::Delete);
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{u"Datensatz löschen?"_s});
    EXPECT_FALSE(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 3, u"A_TOTID"_s).isNull());
    presenter.answers = {true};
    navigator->click(widgets::DbNavigator::Delete);
    EXPECT_TRUE(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 3, u"A_TOTID"_s).isNull());
    EXPECT_TRUE(valueOf(u"TglObj.DB"_s, u"A_TOID"_s, 2, u"A_TOID"_s).isNull());
    EXPECT_TRUE(valueOf(u"TglTour.DB"_s, u"A_TourID"_s, 2, u"A_TourID"_s).isNull());
    EXPECT_TRUE(dm->TabTglTour().isEmpty());
    EXPECT_FALSE(form->activityGrid().isEnabled());
}

// The day's appointment list lies over the activity grid: it covers it
// wholly, its caption included, so no grid line shows through.
TEST_F(Taglist, TheAppointmentListCoversTheGridItLiesOver) {
    addRow(u"TermObj.DB"_s, {{u"T_ID"_s, 1},
                             {u"T_Objekt"_s, 21},
                             {u"T_ObjName"_s, u"OBJEKT 21"_s},
                             {u"T_Date"_s, today},
                             {u"T_Kurztext"_s, u"Fenster putzen"_s}});
    openForm();
    form->show();
    form->showAppointments();
    auto* box = form->findChild<QGroupBox*>(u"GbTerminListe"_s);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->title(), u"Terminliste für den "_s + today.toString(u"dd.MM.yyyy"_s));
    // Drawn on a marker colour, a box that leaves its background unpainted
    // lets the marker, and so the grid below it, through.
    QImage image(box->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int through = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            through += image.pixel(x, y) == QColor(Qt::magenta).rgb();
    EXPECT_EQ(through, 0);
}

TEST_F(Taglist, PrintOptionsComeBackAndACancelKeepsTheCallersChoice) {
    DailyListPrintOptions options;
    options.taglistFormId = 5;
    options.worklistFormId = 6;
    WhenModalShown([](QWidget* modal) {
        auto* dialog = qobject_cast<TF_SelPrintOptions*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Druckoptionen wählen"_s);
        dialog->workReportBox().setChecked(false);
        dialog->accept();
    });
    ASSERT_TRUE(SelectDailyListPrintOptions(options, today, today.addDays(3)));
    EXPECT_FALSE(options.printWorkReports);
    EXPECT_TRUE(options.printTaglists);
    EXPECT_EQ(options.taglistFormId, 5);

    // Opened again: unticked as left; "Abbrechen" changes nothing.
    bool wasUnticked = false;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<TF_SelPrintOptions*>(modal);
        wasUnticked = !dialog->workReportBox().isChecked();
        dialog->taglistBox().setChecked(false);
        dialog->reject();
    });
    EXPECT_FALSE(SelectDailyListPrintOptions(options, today, today.addDays(3)));
    EXPECT_TRUE(wasUnticked);
    EXPECT_TRUE(options.printTaglists);
    EXPECT_EQ(options.worklistFormId, 6);
}

TEST_F(Taglist, TheListViewPrintsWithoutAnyDialogOrShows) {
    int printed = 0;
    QString text;
    const ListViewPrinter saved = SetListViewPrinter([&](TF_ViewRtf& view) {
        ++printed;
        text = view.editor().toPlainText();
    });
    TTemplateValues values;
    values.OName1 = u"Haus Linde"_s;
    // Printing opens no window.
    EXPECT_EQ(modalsDuring([&] {
                  ShowListView(u"Erinnerungsliste"_s, "Bitte @ONAME1 aufschliessen", {}, false,
                               values);
              }),
              0);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(text, u"Bitte Haus Linde aufschliessen"_s);
    // Shown: modal with its caption, closed by "&Schließen".
    QString caption;
    WhenModalShown([&](QWidget* w) {
        caption = w->windowTitle();
        w->findChild<QPushButton*>(u"btnClose"_s)->click();
    });
    ShowListView(u"Formular-Ansicht"_s, "Text", {}, true, values);
    EXPECT_EQ(caption, u"Formular-Ansicht"_s);
    EXPECT_EQ(printed, 1);
    SetListViewPrinter(saved);
}

// The daily lists of a range with the shipped print forms, printed on a
// machine without printers.
class TaglistRangePrint : public Taglist {
protected:
    void SetUp() override {
        Taglist::SetUp();
        m_saved = {ProgramDir, TemplateDataDir, QrfdDir};
        SetProgramDir(path(u"prog"_s));
        TemplateDataDir = DataDir;
        QrfdDir = GetMandantQrfdDir(0);
        InitPrinting();
        ASSERT_TRUE(EnsureDefaultPrintForms());
        printers.emplace(path(u"tageslisten.pdf"_s));
    }
    void TearDown() override {
        printers.reset();
        ProgramDir = m_saved[0];
        TemplateDataDir = m_saved[1];
        QrfdDir = m_saved[2];
        Taglist::TearDown();
    }
    // "Dr&uck" over the proposed range (both lists), the options confirmed.
    void printRange() {
        WhenModalShown([](QWidget* range) {
            ASSERT_NE(qobject_cast<TF_SelDateRange*>(range), nullptr);
            WhenModalShown([](QWidget* options) {
                ASSERT_NE(qobject_cast<TF_SelPrintOptions*>(options), nullptr);
                qobject_cast<QDialog*>(options)->accept();
            });
            qobject_cast<TF_SelDateRange*>(range)->okButton()->click();
        });
        QPushButton* print = nullptr;
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == u"Dr&uck"_s)
                print = b;
        ASSERT_NE(print, nullptr);
        print->click();
    }

    // A machine without printers: its one output is the PDF file, whose
    // choice is answered with the file or cancelled.
    std::optional<printtest::PdfFileAnswers> printers;

private:
    QStringList m_saved;
};

TEST_F(TaglistRangePrint, TheRangeGoesIntoOnePdfFileAskedForOnce) {
    openForm();
    printRange();
    EXPECT_EQ(printers->asked.size(), 1) << "one choice for the two lists and their work reports";
    QFile file(path(u"tageslisten.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_GE(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 4);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(TaglistRangePrint, ACancelledFileChoicePrintsNothingAndSaysNothing) {
    printers->answer.clear();
    openForm();
    printRange();
    EXPECT_EQ(printers->asked.size(), 1);
    EXPECT_FALSE(QFile::exists(path(u"tageslisten.pdf"_s)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

} // namespace
