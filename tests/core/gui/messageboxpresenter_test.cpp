/*
 * Tests the message-box presenter: the fixture installs it in place of the current presenter,
 * calls the free message functions, and lets a modal driver inspect and close each QMessageBox
 * they open. answer() must be scheduled before the call that opens the box, because that call
 * blocks until the box closes. While the box is open, the driver copies its title, text, icon,
 * position, buttons and default button into m_seen, then closes it by a button, Escape or close().
 * Beeps are counted through the callback given to the presenter, and TearDown puts the previous
 * presenter back.
 */
#include "core/gui/messageboxpresenter.h"
#include "core/messages/messages.h"
#include "modaldriver.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What the test saw of the box while it was open.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Top-left of the box as a widget, compared exactly against the coordinates passed to the
    // positioned calls.
    QPoint pos;
    // Centre of the frame, compared with the screen's available centre for boxes shown without
    // coordinates.
    QPoint center;
    QString defaultButton;
};

// Ok, Yes, No and Cancel are closed by the button texts "OK", "&Ja", "&Nein" and "Abbrechen",
// mnemonic ampersand included; Escape and CloseButton dismiss the box without any button.
enum class BoxClose { Ok, Yes, No, Cancel, Escape, CloseButton };

class MessageBoxes : public ::testing::Test {
protected:
    // SetMessagePresenter returns the presenter it replaces, which is kept so TearDown can restore
    // it for later tests.
    void SetUp() override { m_previous = SetMessagePresenter(&m_presenter); }
    void TearDown() override { SetMessagePresenter(m_previous); }

    // Closes the next box the given way after noting what it shows.
    void answer(BoxClose how) {
        // The lambda runs on the box's own modal event loop, after the box is visible as the
        // active modal widget.
        WhenModalShown([this, how](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            m_seen.title = box->windowTitle();
            m_seen.text = box->text();
            m_seen.icon = box->icon();
            m_seen.pos = box->pos();
            m_seen.center = box->frameGeometry().center();
            // A box without a default button records an empty string here.
            m_seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            m_seen.buttons.clear();
            for (QAbstractButton* b : box->buttons())
                m_seen.buttons.append(b->text());
            // Sorted so the expected lists do not depend on the order the box lays out its
            // buttons, e.g. {"&Ja", "&Nein"} or {"Abbrechen", "OK"}.
            m_seen.buttons.sort();
            switch (how) {
            case BoxClose::Ok:
                clickButton(box, QStringLiteral("OK"));
                break;
            case BoxClose::Yes:
                clickButton(box, QStringLiteral("&Ja"));
                break;
            case BoxClose::No:
                clickButton(box, QStringLiteral("&Nein"));
                break;
            case BoxClose::Cancel:
                clickButton(box, QStringLiteral("Abbrechen"));
                break;
            case BoxClose::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case BoxClose::CloseButton:
                box->close();
                break;
            }
        });
    }

    // Matches on the full button text, so "&Ja" matches but "Ja" would not.
    static void clickButton(QMessageBox* box, const QString& text) {
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
        // A missing button is recorded as a failure, and the box is still closed so the blocking
        // message call returns instead of leaving the test waiting.
        ADD_FAILURE() << "no button " << text.toStdString();
        box->close();
    }

    // Declared before m_presenter so it is initialised before the presenter whose callback
    // increments it.
    int m_beeps = 0;
    MessageBoxPresenter m_presenter{[this] { ++m_beeps; }};
    MessagePresenter* m_previous = nullptr;
    SeenBox m_seen;
};

TEST_F(MessageBoxes, QuestionIsYesOnlyForJa) {
    struct Case {
        BoxClose how;
        bool expected;
    };
    // Each case opens two boxes, one by AskYesNo and one by AskYesNoAt, so the four cases give the
    // 8 beeps checked at the end.
    const Case cases[] = {{BoxClose::Yes, true},
                          {BoxClose::No, false},
                          {BoxClose::Escape, false},
                          {BoxClose::CloseButton, false}};
    for (const auto& c : cases) {
        answer(c.how);
        // Only "&Ja" gives true; "&Nein", Escape and the close button all give false.
        EXPECT_EQ(AskYesNo(QStringLiteral("Weiter?")), c.expected) << int(c.how);
        EXPECT_EQ(m_seen.title, QStringLiteral("Bestätigung"));
        EXPECT_EQ(m_seen.buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
        EXPECT_EQ(m_seen.icon, QMessageBox::Question);
        answer(c.how);
        EXPECT_EQ(AskYesNoAt(QStringLiteral("Weiter?"), 50, 60), c.expected) << int(c.how);
    }
    EXPECT_EQ(m_beeps, 8);
}

// The question a closing window asks about its changes can be called off:
// Esc and the box's close button are "Abbrechen", never "Nein".
TEST_F(MessageBoxes, AQuestionWithAbbrechenIsCalledOffByEscAndTheCloseButton) {
    using Answer = MessagePresenter::Answer;
    // Unlike the two-button question, Escape and close() here yield Cancel, not No.
    const struct {
        BoxClose how;
        Answer expected;
    } cases[] = {{BoxClose::Yes, Answer::Yes},
                 {BoxClose::No, Answer::No},
                 {BoxClose::Cancel, Answer::Cancel},
                 {BoxClose::Escape, Answer::Cancel},
                 {BoxClose::CloseButton, Answer::Cancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.how));
        answer(c.how);
        EXPECT_EQ(AskYesNoCancel(SaveChangesQuestion), c.expected);
        EXPECT_EQ(m_seen.title, QStringLiteral("Bestätigung"));
        EXPECT_EQ(m_seen.text, QStringLiteral("Möchten Sie die Änderungen speichern?"));
        EXPECT_EQ(m_seen.buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein"),
                                               QStringLiteral("Abbrechen")}));
        // The save question defaults to "&Ja", unlike the delete questions below.
        EXPECT_EQ(m_seen.defaultButton, QStringLiteral("&Ja"));
        EXPECT_EQ(m_seen.icon, QMessageBox::Question);
    }
    // Five cases, one box and one beep each.
    EXPECT_EQ(m_beeps, 5);
}

// Enter never deletes: a question that deletes defaults to "Nein".
TEST_F(MessageBoxes, DeleteQuestionsDefaultToNein) {
    // The delete cases vary the wording, the letter case ("LÖSCHEN") and the word form
    // ("gelöscht"); the save question is the control case that keeps "&Ja" as default.
    const struct {
        const char* question;
        const char* defaultButton;
    } cases[] = {
        {"Möchten Sie den Datensatz löschen?", "&Nein"},
        {"Möchten Sie die Benutzergruppe Technik löschen?", "&Nein"},
        {"Vorhandene Adressen löschen?", "&Nein"},
        {"Soll die Grafik wirklich gelöscht werden?", "&Nein"},
        {"Gesamte Tabelle LÖSCHEN?", "&Nein"},
        {"Möchten Sie die Änderungen speichern?", "&Ja"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        answer(BoxClose::Yes);
        EXPECT_TRUE(AskYesNo(QString::fromUtf8(c.question)));
        EXPECT_EQ(m_seen.defaultButton, QString::fromUtf8(c.defaultButton));
    }
    // Enter on the delete question answers "Nein".
    WhenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    // Return activates the default button, "&Nein", so the delete question answers false.
    EXPECT_FALSE(AskYesNo(QStringLiteral("Möchten Sie den Datensatz löschen?")));
}

TEST_F(MessageBoxes, WarningIsTrueOnlyForOk) {
    struct Case {
        BoxClose how;
        bool expected;
    };
    // OK is the only way to get true; the others, Escape and close included, give false.
    const Case cases[] = {{BoxClose::Ok, true},
                          {BoxClose::Cancel, false},
                          {BoxClose::Escape, false},
                          {BoxClose::CloseButton, false}};
    for (const auto& c : cases) {
        answer(c.how);
        EXPECT_EQ(AskWarningOkCancel(QStringLiteral("Trotzdem?")), c.expected) << int(c.how);
        EXPECT_EQ(m_seen.title, QStringLiteral("Warnung"));
        EXPECT_EQ(m_seen.buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("OK")}));
        EXPECT_EQ(m_seen.icon, QMessageBox::Warning);
    }
    EXPECT_EQ(m_beeps, 4);
}

TEST_F(MessageBoxes, NoticesHaveTheirCaptionIconAndOneOkButton) {
    struct Case {
        std::function<void()> show;
        const char* title;
        QMessageBox::Icon icon;
        // Expected beeps for one box: ShowInfoQuiet is the only notice that expects none.
        int beeps;
    };
    const QString msg = QStringLiteral("Hinweis");
    const Case cases[] = {
        {[&] { ShowError(msg); }, "Fehler", QMessageBox::Critical, 1},
        {[&] { ShowErrorAt(msg, 10, 20); }, "Fehler", QMessageBox::Critical, 1},
        {[&] { ShowInfo(msg); }, "Information", QMessageBox::Information, 1},
        {[&] { ShowInfoQuiet(msg); }, "Information", QMessageBox::Information, 0},
        {[&] { ShowNoSearchField(); }, "Information", QMessageBox::Information, 1},
    };
    for (const auto& c : cases) {
        // Reset per case so each case's beep count is checked on its own.
        m_beeps = 0;
        answer(BoxClose::Ok);
        c.show();
        EXPECT_EQ(m_seen.title, QString::fromUtf8(c.title));
        EXPECT_EQ(m_seen.icon, c.icon) << c.title;
        EXPECT_EQ(m_seen.buttons, QStringList{QStringLiteral("OK")}) << c.title;
        EXPECT_EQ(m_beeps, c.beeps) << c.title;
    }
    // m_seen still holds the last case, ShowNoSearchField, whose text is fixed rather than msg.
    EXPECT_EQ(m_seen.text, QStringLiteral("Dieses Feld ist kein Suchfeld!"));
}

TEST_F(MessageBoxes, NoticesCloseWithEscapeToo) {
    answer(BoxClose::Escape);
    ShowInfo(QStringLiteral("x"));
    EXPECT_EQ(m_seen.title, QStringLiteral("Information"));
}

TEST_F(MessageBoxes, CarriageReturnsBreakLinesAndMarkupStaysText) {
    answer(BoxClose::Ok);
    // Both a lone "\r" and "\r\n" must become a single "\n", and the <b> tags must come back
    // unchanged in the box text.
    ShowInfo(QStringLiteral("Zeile 1\rZeile 2\r\n<b>3</b>"));
    EXPECT_EQ(m_seen.text, QStringLiteral("Zeile 1\nZeile 2\n<b>3</b>"));
}

TEST_F(MessageBoxes, PlacedAtTheGivenPositionOrCentred) {
    answer(BoxClose::Yes);
    // The Yes/No and error variants that take coordinates both place the box's top-left exactly
    // there.
    AskYesNoAt(QStringLiteral("Hier?"), 120, 80);
    EXPECT_EQ(m_seen.pos, QPoint(120, 80));
    answer(BoxClose::Ok);
    ShowErrorAt(QStringLiteral("Hier!"), 30, 40);
    EXPECT_EQ(m_seen.pos, QPoint(30, 40));

    answer(BoxClose::Ok);
    ShowError(QStringLiteral("Mitte"));
    const QPoint screenCenter = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Up to 4 pixels of Manhattan distance is accepted between the frame centre and the screen's
    // available centre.
    EXPECT_LE((m_seen.center - screenCenter).manhattanLength(), 4)
        << m_seen.center.x() << "," << m_seen.center.y();
}

// A long text, as the start's message on a cut-off export, is shown whole:
// wrapped, a long path within itself, the box inside the screen.
TEST_F(MessageBoxes, ALongTextIsShownWholeOnTheScreen) {
    const QString text =
        QStringLiteral("Der Datev-Datenexport vom 14.12.2026 um 11:55 Uhr wurde abgeschlossen: im "
                       "Verzeichnis /home/buero/Domvera/IMEX0001/DATEV-Uebergabe-an-den-"
                       "Steuerberater-Mueller-und-Partner/Mandant-Hausmeisterdienst-Nord/ liegen "
                       "alle Dateien dieses Exports (Zeitraum 01.11.2026 bis 30.11.2026: DE001, "
                       "DE002, DV01). Als exportiert markiert wurde dabei nichts; bitte führen "
                       "Sie den Export noch einmal aus.\rDie Übertragung vom 14.12.2026 um 11:40 "
                       "Uhr an den Datentresor wurde abgebrochen; FB14.12.2026v000.CCB liegt "
                       "nicht im Tresor.");
    bool whole = false;
    QString shown;
    WhenModalShown([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        // "qt_msgbox_label" is the object name Qt gives the QMessageBox text label.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        shown = label->text();
        const QRect screen = box->screen()->availableGeometry();
        // "Whole" means the label is at least as tall as its wrapped text needs at its width, and
        // the box's frame lies inside the screen's available area.
        whole = label->height() >= label->heightForWidth(label->width()) &&
                screen.contains(box->frameGeometry());
        // accept() closes the box so ShowInfo returns.
        box->accept();
    });
    ShowInfo(text);
    EXPECT_TRUE(whole);
    // The label holds the full input with each "\r" turned into "\n"; nothing is truncated.
    EXPECT_EQ(shown, QString(text).replace(u'\r', u'\n')) << "nothing left out";
}

// A text taller than the screen scrolls in a window that fits on it, with
// the box's buttons and their answers.
TEST_F(MessageBoxes, ATextTallerThanTheScreenScrollsWithTheBoxsButtons) {
    QStringList sentences;
    // Thirty long sentences joined by "\r" give a text taller than the screen.
    for (int i = 1; i <= 30; ++i)
        sentences << QStringLiteral("Satz %1: Die Übertragung vom 14.12.2026 um 11:40 Uhr an den "
                                    "Datentresor wurde abgebrochen; FB14.12.2026v000.CCB liegt "
                                    "nicht im Tresor. Bitte senden Sie die Sicherung noch einmal.")
                         .arg(i);
    const QString text = sentences.join(u'\r');
    const struct {
        bool question;
        const char* press; // a button's text, or "Esc"
        bool expected;
    } cases[] = {{false, "OK", false}, {true, "&Ja", true}, {true, "Esc", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        bool fits = false;
        QString scrolled;
        QStringList buttons;
        WhenModalShown([&](QWidget* w) {
            // The shown window is not cast to QMessageBox; the text is looked up as the widget of
            // a QScrollArea, and the buttons among the window's QPushButtons.
            auto* area = w->findChild<QScrollArea*>();
            ASSERT_NE(area, nullptr);
            auto* label = qobject_cast<QLabel*>(area->widget());
            ASSERT_NE(label, nullptr);
            scrolled = label->text();
            fits = w->screen()->availableGeometry().contains(w->frameGeometry());
            for (QPushButton* b : w->findChildren<QPushButton*>())
                buttons << b->text();
            buttons.sort();
            // "Esc" is not a button text; it stands for pressing Escape.
            if (QString::fromUtf8(c.press) == QStringLiteral("Esc")) {
                QTest::keyClick(w, Qt::Key_Escape);
                return;
            }
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == QString::fromUtf8(c.press))
                    b->click();
        });
        // ShowInfo returns nothing; the comma operator yields false for the notice case, matching
        // its expected value.
        const bool answer = c.question ? AskYesNo(text) : (ShowInfo(text), false);
        EXPECT_EQ(answer, c.expected);
        EXPECT_TRUE(fits);
        EXPECT_EQ(scrolled, QString(text).replace(u'\r', u'\n'));
        EXPECT_EQ(buttons, c.question
                               ? (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")})
                               : QStringList{QStringLiteral("OK")});
    }
}

TEST(MessageBoxInstall, InstallsAPresenterThatShowsBoxes) {
    // Clears the presenter and keeps the previous one, so the one InstallMessageBoxes sets can be
    // taken back out.
    MessagePresenter* before = SetMessagePresenter(nullptr);
    InstallMessageBoxes();
    // Restoring the previous presenter returns the installed one, whose dynamic type is then
    // checked.
    MessagePresenter* installed = SetMessagePresenter(before);
    EXPECT_NE(dynamic_cast<MessageBoxPresenter*>(installed), nullptr);
}

} // namespace
