#include "core/data/recordrulesfixture.h"
#include "masterdata/gui/addresses/tf_mailing.h"
#include "masterdata/mailsettings.h"
#include "masterdata/smtpmail.h"
#include "masterdata/smtpsink.h"
#include "platform/errors.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

class MailingSend : public datatest::RecordRules {
protected:
    void SetUp() override {
        RecordRules::SetUp();
        // Saved before any test assigns to SmtpTransport().port; TearDown assigns it back.
        m_savedTransport = SmtpTransport();
        MailSettings = TMailSettings{};
        MailSettings.host = u"127.0.0.1"_s;
        MailSettings.senderName = u"Büro"_s;
        MailSettings.senderAddress = u"buero@hausmeister.example"_s;
        // MailSettings and MailConfigured are global state, so TearDown resets both and later
        // tests start out unconfigured.
        MailConfigured = true;
        // Marked address number 11 with an e-mail address. It is the only recipient in the first
        // test and the one the server accepts in the refusal test.
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1},
                                {u"A_Nr"_s, 11},
                                {u"A_Email"_s, u"anna.schmidt@example.com"_s},
                                {u"A_Selected"_s, true}});
    }
    void TearDown() override {
        SmtpTransport() = m_savedTransport;
        MailSettings = TMailSettings{};
        MailConfigured = false;
        RecordRules::TearDown();
    }
    // Turns presenter.boxes into kind/text pairs, so one EXPECT_EQ checks every box and their
    // order.
    QList<std::pair<Kind, QString>> boxes() const {
        QList<std::pair<Kind, QString>> list;
        for (const auto& box : presenter.boxes)
            list.append({box.kind, box.text});
        return list;
    }

private:
    SmtpTransportSettings m_savedTransport;
};

// Every expected sequence has this info box right after the question, before the connection
// result; \r separates the lines of a box text.
const QString kConnectHint = u"Wenn Ihre Internet-Verbindung nicht automatisch gestartet\rwird, "
                             u"müssen Sie sie jetzt manuell aktivieren!"_s;

TEST_F(MailingSend, ASentMailIsReportedSentAndAnUnwrittenProtocolRowSeparately) {
    REQUIRE_SMTP_PEER();
    mailtest::SmtpSink sink;
    ASSERT_TRUE(sink.ready()) << sink.errors().toStdString();
    SmtpTransport().port = sink.port;
    // Every post to the protocol table throws, so noting the send fails after the mail has already
    // gone. The success info still comes, followed by a separate error that names address 11 and
    // the DbError text.
    dm->TabProto().beforePost += [](table::Table&) { throw DbError(u"Datensatz gesperrt"_s); };
    TF_Mailing form;
    form.Edit3->setText(u"Info"_s);
    // Answering yes makes the form write the protocol row, which is what triggers the throwing
    // beforePost.
    presenter.answers = {true}; // "Versand notieren?"
    form.btnSendenClick();

    EXPECT_EQ(sink.count(), 1);
    EXPECT_EQ(boxes(), (QList<std::pair<Kind, QString>>{
                           {Kind::Question, u"Versand notieren?"_s},
                           {Kind::Info, kConnectHint},
                           {Kind::Info, u"Nachricht wurde versendet"_s},
                           {Kind::Error, u"Der Versand konnte für folgende Adressen nicht im "
                                         u"Protokoll notiert werden: 11\rDatensatz gesperrt"_s}}));
    // The send list shows the recipient and then the result line. Afterwards the status reads
    // "Verbindung beendet." and Senden is disabled.
    EXPECT_EQ(form.Memo2->toPlainText(), u"anna.schmidt@example.com\nVersand OK");
    EXPECT_EQ(form.statusBar->currentMessage(), u"Verbindung beendet.");
    EXPECT_FALSE(form.btnSenden->isEnabled());
}

// A recipient the server refuses is named with the server's answer, in the
// box and in the send list; the box says that the others got the mail, and
// the send list lists only those.
TEST_F(MailingSend, ARefusedRecipientIsNamedAndTheOthersAreSaidToHaveTheMail) {
    REQUIRE_SMTP_PEER();
    addRow(u"Adress.DB"_s, {{u"A_ID"_s, 2},
                            {u"A_Nr"_s, 12},
                            {u"A_Email"_s, u"bernd@mieter.example.org"_s},
                            {u"A_Selected"_s, true}});
    // The last element lists the addresses this sink refuses; here it is bernd's.
    mailtest::SmtpSink sink({{}, {}, false, false, {u"bernd@mieter.example.org"_s}});
    ASSERT_TRUE(sink.ready()) << sink.errors().toStdString();
    SmtpTransport().port = sink.port;
    TF_Mailing form;
    form.Edit3->setText(u"Info"_s);
    presenter.answers = {false}; // "Versand notieren?"
    form.btnSendenClick();

    ASSERT_EQ(sink.count(), 1);
    // One mail went to the sender's own address and to anna, without the refused bernd.
    EXPECT_EQ(sink.mail(1).recipients(),
              (QStringList{u"buero@hausmeister.example"_s, u"anna.schmidt@example.com"_s}));
    const QString refusal =
        u"bernd@mieter.example.org (550 5.1.1 <bernd@mieter.example.org>: Mailbox unbekannt)"_s;
    EXPECT_EQ(boxes(), (QList<std::pair<Kind, QString>>{
                           {Kind::Question, u"Versand notieren?"_s},
                           {Kind::Info, kConnectHint},
                           {Kind::Error, u"Die Nachricht wurde versendet, aber nicht an alle "
                                         u"Empfänger.\rDer Mail-Server hat abgelehnt:\r"
                                         u"Adresse 12: "_s +
                                             refusal +
                                             u"\rDiese Empfänger haben die Nachricht nicht "
                                             u"erhalten; alle übrigen der Sendeliste haben sie "
                                             u"erhalten."_s}}));
    // Only the accepted address is listed as sent. The refusal line carries address number 12 and
    // the server's answer, and the summary counts 1 refused recipient.
    EXPECT_EQ(form.Memo2->toPlainText(), u"anna.schmidt@example.com\nABGELEHNT Adresse 12: "_s +
                                             refusal + u"\nVersand OK, 1 Empfänger abgelehnt"_s);
}

TEST_F(MailingSend, AnUnreachableServerIsAFailedConnectionAndSendenStaysOff) {
    // Nothing listens on this port, so the connection attempt fails.
    SmtpTransport().port = mailtest::FreePort();
    TF_Mailing form;
    form.Memo1->setPlainText(u"Nur Text"_s);
    form.btnSendenClick();
    EXPECT_EQ(boxes(), (QList<std::pair<Kind, QString>>{
                           {Kind::Question, u"Versand notieren?"_s},
                           {Kind::Info, kConnectHint},
                           {Kind::Error, u"Verbindungsversuch ist fehlgeschlagen"_s}}));
    // Nothing was sent, so the send list stays empty and Senden stays disabled.
    EXPECT_TRUE(form.Memo2->toPlainText().isEmpty());
    EXPECT_FALSE(form.btnSenden->isEnabled());
}

// A server that answers and then hangs up, or refuses its service before
// anything is sent, is a failed connection as well: the user is told so, not
// that the sending failed.
TEST_F(MailingSend, AServerThatHangsUpBeforeTheMailIsAFailedConnection) {
    // Each peer mode gets a fresh peer, port and form. SCOPED_TRACE names the mode in any failure.
    for (const QString& peerMode : {u"close"_s, u"greet554"_s, u"ehlo421"_s}) {
        SCOPED_TRACE(peerMode.toStdString());
        mailtest::FaultySmtpPeer peer(peerMode);
        ASSERT_TRUE(peer.ready()) << peer.errors().toStdString();
        SmtpTransport().port = peer.port;
        // The presenter lives across iterations, so boxes from the previous mode are cleared.
        presenter.boxes.clear();
        TF_Mailing form;
        form.Memo1->setPlainText(u"Nur Text"_s);
        form.btnSendenClick();
        EXPECT_EQ(boxes(), (QList<std::pair<Kind, QString>>{
                               {Kind::Question, u"Versand notieren?"_s},
                               {Kind::Info, kConnectHint},
                               {Kind::Error, u"Verbindungsversuch ist fehlgeschlagen"_s}}));
        EXPECT_TRUE(form.Memo2->toPlainText().isEmpty());
        // The status never gets past "Verbinden...", unlike the "Verbindung beendet." shown after
        // a completed send.
        EXPECT_EQ(form.statusBar->currentMessage(), u"Verbinden...");
    }
}

} // namespace
