/*
 * Tests the archiving of time records from the time-entry window: the dialog that proposes the
 * limit date, moving records into the archive database, refusing the data runs without their
 * rights, restoring the window after a failed run, and showing the window's data again after a
 * backup. Each test adds records through the fixture, opens the form and drives its buttons or
 * calls ArchiveZeiterfFrom directly. Modal dialogs are answered by callbacks registered before the
 * click that opens them. Results are checked through row counts in LumoDB and AblageDB and through
 * the texts the presenter collected.
 */
#include "core/gui/modaldriver.h"
#include "core/messages/messages.h"
#include "datasafety/autobackup.h"
#include "datasafety/opendatasets.h"
#include "operations/gui/tf_zeiterf.h"
#include "operations/gui/zeiterfarchive.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "zeiterfarchivefixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

using operationstest::ZeiterfArchiveForms;

TEST_F(ZeiterfArchiveForms, AuslagernAsksForTheLimitAndMovesTheRecordsUpToIt) {
    showForm();
    QPushButton* auslagern = form->button(u"sbtnAuslag"_s);
    ASSERT_TRUE(auslagern->isEnabled());
    // With no records at all, the run stops at an error and never opens the limit dialog.
    auslagern->click();
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Es wurden noch keine Arbeitszeitdaten erfasst!"_s});

    const QDate today = QDate::currentDate();
    const QDate old = today.addMonths(-3);
    // One record three months back and one today, so that only the old one lies before the
    // proposed limit.
    post(old, 2.0);
    post(today, 1.0);
    // The limit dialog: the proposal, the last recorded day, then cancel.
    QString limitText, infoText, limitCaption;
    // The callback reads the dialog's fields and then closes it, which cancels the run, so both
    // rows stay in LumoDB.
    WhenModalShown([&](QWidget* modal) {
        limitText = modal->findChild<QLineEdit*>(u"EditBisDatum"_s)->text();
        infoText = modal->findChild<QLineEdit*>(u"Edit1"_s)->text();
        limitCaption = modal->findChild<QLabel*>(u"lbRgBisdatum"_s)->text();
        modal->close();
    });
    auslagern->click();
    // The proposal is the last day of the month two months back, e.g. today 15.05. gives 31.03.
    const QDate back = today.addMonths(-2);
    EXPECT_EQ(limitText,
              QDate(back.year(), back.month(), back.daysInMonth()).toString(u"dd.MM.yyyy"_s));
    EXPECT_EQ(infoText, today.toString(u"dd.MM.yyyy"_s));
    EXPECT_TRUE(limitCaption.startsWith(u"Arbeitszeiten auslagern bis einschließlich"_s))
        << limitCaption.toStdString();
    EXPECT_EQ(rows(u"LumoDB"_s, u"Zeiterf.DB"_s), 2);

    // Confirmed: the old record moves, today's stays.
    WhenModalShown(
        [](QWidget* modal) { QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection); });
    // The accept is queued, so it runs once the dialog's own event loop has started.
    auslagern->click();
    EXPECT_EQ(rows(u"LumoDB"_s, u"Zeiterf.DB"_s), 1);
    EXPECT_EQ(rows(u"AblageDB"_s, u"Zeiterf.DB"_s), 1);
    EXPECT_EQ(rows(u"LumoDB"_s, u"Kosten.DB"_s), 1);
    EXPECT_EQ(presenter.texts(Kind::Info).value(0),
              u"Es wurde 1 Zeitsatz in die Datenablage überstellt."_s);
}

// "Auslagern" deletes the moved records and the cost entries, "Import 1"
// and "Import 2" write new ones: without their right each is hidden and,
// reached anyway, refused before any question, date dialog or backup offer.
TEST_F(ZeiterfArchiveForms, TheDataRunsNeedTheirRightsBeforeAnything) {
    // The record lies three months back, so a run that got past the rights check would have
    // something to move.
    post(QDate::currentDate().addMonths(-3), 2.0);
    grant(kZeiterfRight, rbView | rbPrint | rbEdit);
    // The import hooks give both import buttons an opener, so that only the missing right keeps
    // them hidden.
    ZeiterfButtonHooksRegistry().import1 = [](TF_Zeiterf&) { ShowInfo(u"importiert"_s); };
    ZeiterfButtonHooksRegistry().import2 = [](TF_Zeiterf&) { ShowInfo(u"importiert"_s); };
    showForm();
    const struct {
        const char* name;
        const char* right;
    } cases[] = {
        {"sbtnAuslag", "löschen"}, {"sbtnImport", "erzeugen"}, {"SpeedButton3", "erzeugen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.boxes.clear();
        // Any question would be answered yes, so the run would go on if it asked one.
        presenter.answers = {true, true};
        bool opened = false;
        // A date dialog would block click(): the timer polls every 5 ms, closes any visible modal
        // and notes that one opened.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                opened = true;
                modal->close();
            }
        });
        poll.start();
        QPushButton* b = form->button(QString::fromLatin1(c.name));
        // click() still fires on a hidden button, so this reaches the handler as a shortcut would.
        EXPECT_TRUE(b->isHidden());
        b->click();
        poll.stop();
        EXPECT_FALSE(opened);
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        EXPECT_EQ(presenter.texts(Kind::Info),
                  QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 29 "
                              u"„Arbeitszeiterfassung“, Recht „"_s +
                              QString::fromUtf8(c.right) + u"“"_s});
        // Neither database changes.
        EXPECT_EQ(rows(u"LumoDB"_s, u"Zeiterf.DB"_s), 1);
        EXPECT_EQ(rows(u"LumoDB"_s, u"Kosten.DB"_s), 1);
        EXPECT_EQ(rows(u"AblageDB"_s, u"Zeiterf.DB"_s), 0);
    }
}

TEST_F(ZeiterfArchiveForms, ThePanelAndTheButtonsAreRestoredAlsoWhenTheRunFails) {
    post(QDate(2026, 1, 5), 2.0);
    grant(kChipdriveRight);
    // Import 2 has no opener: it stays disabled after the run.
    ZeiterfButtonHooksRegistry().import2 = {};
    ZeiterfButtonHooksRegistry().chipdrive = [](TF_Zeiterf&) {};
    showForm();
    const QStringList runButtons{u"BitBtn1"_s,       u"BitBtn2"_s,    u"sbtnPrintObj"_s,
                                 u"sbtnPrintPers"_s, u"sbtnImport"_s, u"sbtnChipdrive"_s};
    // Enabled states before the run, to compare with those after the failure.
    QHash<QString, bool> before;
    for (const QString& name : runButtons)
        before.insert(name, form->button(name)->isEnabled());

    // The trigger aborts every insert into the archive table, so the move fails partway through.
    table::aliases::database(u"AblageDB"_s)
        ->execSql(u"CREATE TRIGGER test_fail BEFORE INSERT ON \"Zeiterf\" BEGIN SELECT "
                  "RAISE(ABORT, 'Testfehler'); END"_s);
    // The limit is passed directly, which skips the dialog.
    EXPECT_ANY_THROW(ArchiveZeiterfFrom(*form, QDate(2026, 1, 31)));
    // The progress panel must be gone and the override cursor popped even though the run threw.
    EXPECT_EQ(form->findChild<QWidget*>(u"PanelCount"_s), nullptr);
    for (const QString& name : runButtons)
        EXPECT_EQ(form->button(name)->isEnabled(), before.value(name)) << name.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The failed move leaves the record where it was and writes nothing to the archive.
    EXPECT_EQ(rows(u"LumoDB"_s, u"Zeiterf.DB"_s), 1);
    EXPECT_EQ(rows(u"AblageDB"_s, u"Zeiterf.DB"_s), 0);
    EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty());
}

TEST_F(ZeiterfArchiveForms, TheWindowShowsItsDayAgainAfterTheBackupClosedAndReopenedItsTables) {
    // The January record lies before the limit and is moved; the record on the fixture day stays.
    post(QDate(2026, 1, 5), 2.0);
    post(operationstest::kDay, 3.0);
    // The registered service is saved here and put back at the end.
    const AutoBackupService saved = AutoBackupServiceRegistry();
    QString comment;
    AutoBackupServiceRegistry() = {[] { return true; },
                                   [&comment](const QString& text) {
                                       comment = text;
                                       TOpenList open;
                                       open.closeAll(u"LumoDB"_s);
                                       open.reopenAll();
                                   }};
    presenter.answers = {true}; // "Möchten Sie jetzt die Daten sichern?" where the switch asks
    showForm();
    ArchiveZeiterfFrom(*form, QDate(2026, 1, 31));
    AutoBackupServiceRegistry() = saved;
    EXPECT_EQ(comment, u"Autosicherung vor Auslagerung der Arbeitszeiten am  "_s +
                           QDate::currentDate().toString(u"dd.MM.yyyy"_s));
    // After the run the form's table must be open again and hold only the record that stayed.
    EXPECT_TRUE(form->records().table().isOpen());
    EXPECT_EQ(form->records().table().recordCount(), 1);
    EXPECT_EQ(rows(u"AblageDB"_s, u"Zeiterf.DB"_s), 1);
}

} // namespace
