/*
 * Runs the mailing of marked addresses against a local SMTP sink or a faulty peer. It checks the
 * envelope, headers, body and attachments, the send list, the protocol rows, and which addresses
 * keep their mark. The fixture saves and restores the global SMTP transport settings around each
 * test and fills in the sender settings. While RunMailing works, it collects the observer's
 * send-list lines, status texts and progress texts into lists the tests compare. Tests that need a
 * live peer begin with REQUIRE_SMTP_PEER. The helpers for headers, refusal texts, request checks
 * and attachment lists are tested on their own, without the database fixture.
 */
#include "core/data/recordrulesfixture.h"
#include "masterdata/mailing.h"
#include "masterdata/mailsettings.h"
#include "masterdata/smtpmail.h"
#include "smtpsink.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class Mailing : public datatest::RecordRules {
protected:
    void SetUp() override {
        RecordRules::SetUp();
        // The transport settings are global; saving them here lets TearDown undo the port and
        // certificate file that the tests set through useSink or directly.
        m_savedTransport = SmtpTransport();
        settings.host = u"127.0.0.1"_s;
        settings.senderName = u"Hausmeister Müller"_s;
        settings.senderAddress = u"buero@hausmeister.example"_s;
    }
    void TearDown() override {
        SmtpTransport() = m_savedTransport;
        RecordRules::TearDown();
    }

    // Adds one address row with its id, number, mail text and mark; the mark is what the tests
    // later read back with isMarked.
    void addAddress(int id, int nr, const QString& email, bool selected) {
        addRow(
            u"Adress.DB"_s,
            {{u"A_ID"_s, id}, {u"A_Nr"_s, nr}, {u"A_Email"_s, email}, {u"A_Selected"_s, selected}});
    }
    // Opens the module's shared address table if needed and refreshes it, so filter checks see the
    // table's state after rows were added through another handle.
    table::Table& adress() {
        table::Table& t = dm->TabAdress();
        if (!t.isOpen())
            t.open();
        t.refresh();
        return t;
    }
    // Reads the mark through a separate handle on the file, so it sees what the mailing wrote; the
    // locate is only an expectation, so a missing id is reported as a failure without stopping the
    // test.
    bool isMarked(int id) {
        auto t = open(u"Adress.DB"_s);
        EXPECT_TRUE(t->locate({u"A_ID"_s}, {id}));
        return t->field(u"A_Selected"_s).value().toBool();
    }
    // Returns each protocol row as address id, kind and text, in table order. The tests compare
    // the whole list, so rows from an earlier run in the same test count as well.
    QList<QStringList> protocolRows() {
        auto proto = open(u"AdrProto.DB"_s);
        QList<QStringList> rows;
        for (proto->first(); !proto->eof(); proto->next())
            rows.append({proto->field(u"AP_Adr"_s).value().toString(),
                         proto->field(u"AP_Art"_s).value().toString(),
                         proto->field(u"AP_Text"_s).value().toString()});
        return rows;
    }
    // Sends every observer callback into the fixture's lists. Progress is first formatted by
    // MailProgressText, so tests compare finished texts such as "name : 70000 von 70000 Bytes
    // gesendet".
    MailingOutcome run(const MailingRequest& request) {
        MailingObserver observer;
        observer.sendListLine = [this](const QString& line) { sendList << line; };
        observer.status = [this](const QString& s) { statuses << s; };
        observer.progress = [this](qint64 total, qint64 done, const QString& name) {
            progress << MailProgressText(total, done, name);
        };
        return RunMailing(settings, request, observer);
    }
    // A mail of the subject alone, noted in the protocol.
    MailingOutcome runNoted(const QString& subject) {
        MailingRequest request;
        request.subject = subject;
        request.noteSending = true;
        return run(request);
    }
    // Points the global transport at the sink's port and trusts the sink's certificate file;
    // without that file a TLS connection to the sink fails, as the untrusted-certificate test
    // expects.
    void useSink(const mailtest::SmtpSink& sink) {
        SmtpTransport().port = sink.port;
        SmtpTransport().caFile = sink.certFile;
    }

    TMailSettings settings;
    QStringList sendList;
    QStringList statuses;
    QStringList progress;

private:
    SmtpTransportSettings m_savedTransport;
};

TEST_F(Mailing, ReachesTheSenderAndTheValidMarkedAddressesAsBlindCopies) {
    REQUIRE_SMTP_PEER();
    mailtest::SmtpSink sink;
    ASSERT_TRUE(sink.ready()) << sink.errors().toStdString();
    useSink(sink);
    addAddress(1, 101, u"anna.schmidt@example.com"_s, true);
    addAddress(2, 102, u"kein-gueltiger-empfaenger"_s, true);
    addAddress(3, 103, u"bernd@mieter.example.org"_s, true);
    addAddress(4, 104, u"nicht.markiert@example.com"_s, false);
    // The caller's filter hides address 101, yet that address is still mailed and the filter is
    // back in place afterwards: the mailing reaches marked rows outside the caller's view.
    adress().setFilter(u"A_Nr>=102"_s);
    adress().setFiltered(true);

    MailingRequest request;
    request.subject = u"Hausordnung ab März"_s;
    request.salutation = u"Mieterinnen und Mieter"_s;
    request.body = u"Guten Tag,\nanbei die neue Hausordnung.\n"_s;
    request.noteSending = true;
    const MailingOutcome outcome = run(request);

    ASSERT_EQ(outcome.outcome, SmtpOutcome::Sent) << outcome.detail.toStdString();
    ASSERT_EQ(sink.count(), 1);
    const mailtest::ReceivedMail mail = sink.mail(1);
    // The envelope holds the sender first, then the valid marked addresses in row order; the
    // invalid address 102 and the unmarked one are left out.
    EXPECT_EQ(mail.recipients(),
              (QStringList{u"buero@hausmeister.example"_s, u"anna.schmidt@example.com"_s,
                           u"bernd@mieter.example.org"_s}));
    EXPECT_EQ(mail.meta.value(u"from"_s).toString(), u"buero@hausmeister.example");
    // The visible To header pairs the salutation with the sender's own address, so no recipient's
    // address is shown.
    EXPECT_EQ(mail.meta.value(u"headerTo"_s).toString(),
              u"Mieterinnen und Mieter <buero@hausmeister.example>");
    EXPECT_EQ(mail.meta.value(u"subject"_s).toString(), u"Hausordnung ab März");
    EXPECT_EQ(mail.meta.value(u"headerFrom"_s).toString(),
              u"Hausmeister Müller <buero@hausmeister.example>");
    // The blind copies appear only in the envelope, never anywhere in the raw message.
    EXPECT_FALSE(mail.raw.contains("anna.schmidt"));
    EXPECT_FALSE(mail.raw.contains("bernd@"));
    // No header line names the blind copies (the message id and the part
    // boundaries are random and may well contain the letters "bcc").
    EXPECT_FALSE(QRegularExpression(u"(^|\r\n)bcc:"_s, QRegularExpression::CaseInsensitiveOption)
                     .match(QString::fromLatin1(mail.raw))
                     .hasMatch());
    // Bare line feeds in the body arrive as CR LF.
    EXPECT_EQ(mail.body, u"Guten Tag,\r\nanbei die neue Hausordnung.\r\n");
    // Lines end with CR LF on the wire instead of travelling as encoded characters.
    EXPECT_TRUE(mail.raw.contains("Guten Tag,\r\nanbei die neue Hausordnung.\r\n"));
    // "=0A" would be a quoted-printable encoded line feed.
    EXPECT_FALSE(mail.raw.contains("=0A"));
    // The Date header must have the form day name, two-digit day, month name, four-digit year,
    // time and a signed four-digit zone, with CR LF on both sides.
    EXPECT_TRUE(
        QRegularExpression(u"\r\nDate: \\w{3}, \\d\\d \\w{3} \\d{4} [0-9:]{8} [+-]\\d{4}\r\n"_s)
            .match(QString::fromLatin1(mail.raw))
            .hasMatch());

    // The send list first names the invalid address by its number, then each address mailed, then
    // the success line.
    EXPECT_EQ(sendList, (QStringList{u"FEHLER in Adresse 102"_s, u"anna.schmidt@example.com"_s,
                                     u"bernd@mieter.example.org"_s, u"Versand OK"_s}));
    // Addresses that were mailed lose their mark, the invalid 102 loses it too, and the unmarked
    // one stays unmarked.
    EXPECT_TRUE(isMarked(1));
    EXPECT_FALSE(isMarked(2));
    EXPECT_FALSE(isMarked(4));
    // One protocol row per mailed address, with kind 2 and the subject; the invalid address gets
    // none.
    EXPECT_EQ(protocolRows(), (QList<QStringList>{{u"1"_s, u"2"_s, u"Hausordnung ab März"_s},
                                                  {u"3"_s, u"2"_s, u"Hausordnung ab März"_s}}));
    // The address table's view is the caller's again.
    EXPECT_EQ(adress().filter(), u"A_Nr>=102");
    EXPECT_TRUE(adress().isFiltered());
    // The status texts run from the connect message to the closing one.
    EXPECT_EQ(statuses.first(), u"Verbinden...");
    EXPECT_EQ(statuses.last(), u"Verbindung beendet.");
}

TEST_F(Mailing, WithEveryMarkedAddressInvalidTheSenderAloneGetsTheMail) {
    REQUIRE_SMTP_PEER();
    mailtest::SmtpSink sink;
    ASSERT_TRUE(sink.ready());
    useSink(sink);
    // Neither address is accepted as a recipient, so the envelope holds the sender alone; both
    // addresses still lose their mark.
    addAddress(1, 7, u"kurz@x.d"_s, true);
    addAddress(2, 8, u"umläut@example.com"_s, true);
    MailingRequest request;
    request.subject = u"Nur ein Betreff"_s;
    const MailingOutcome outcome = run(request);
    ASSERT_EQ(outcome.outcome, SmtpOutcome::Sent);
    EXPECT_EQ(sink.mail(1).recipients(), QStringList{u"buero@hausmeister.example"_s});
    EXPECT_FALSE(isMarked(1));
    EXPECT_FALSE(isMarked(2));
    EXPECT_TRUE(protocolRows().isEmpty()); // not noted when not asked
}

// A name beyond ASCII goes into the MIME header encoded, as subject and
// sender do: the message stays 7-bit, and the mail program shows the name.
TEST_F(Mailing, AttachmentsArriveByteForByteUnderTheirNamesAndReportTheirProgress) {
    REQUIRE_SMTP_PEER();
    mailtest::SmtpSink sink;
    ASSERT_TRUE(sink.ready());
    useSink(sink);
    addAddress(1, 1, u"anna.schmidt@example.com"_s, true);
    QTemporaryDir files;
    QByteArray binary;
    // i * 7 % 256 runs through all 256 byte values, because 7 and 256 share no factor. The binary
    // attachment therefore carries zero bytes and bytes above 0x7f, which a text-mode transfer
    // would alter.
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i * 7 % 256));
    const QString binaryPath = files.filePath(u"FB20261210v001.CC3"_s);
    const QString textPath = files.filePath(u"Preise.txt"_s);
    QFile b(binaryPath);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(binary);
    b.close();
    QFile t(textPath);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // Latin-1 umlauts and CR LF in the text file must arrive unchanged, not converted as text.
    t.write("Preisliste\r\n\xe4\xf6\xfc\r\n");
    t.close();
    const QString overviewPath = files.filePath(u"Übersicht.txt"_s);
    // A copy of the same bytes under a name beyond ASCII, so only the name's encoding differs
    // between the two attachments.
    QFile::copy(textPath, overviewPath);

    MailingRequest request;
    request.subject = u"Sicherung"_s;
    // The last name is typed without its closing ",": it is sent too.
    request.attachmentList = binaryPath + u',' + overviewPath + u',' + textPath;
    request.noteSending = true;
    const MailingOutcome outcome = run(request);
    ASSERT_EQ(outcome.outcome, SmtpOutcome::Sent) << outcome.detail.toStdString();
    const mailtest::ReceivedMail mail = sink.mail(1);
    EXPECT_EQ(mail.attachment(u"FB20261210v001.CC3"_s), binary);
    EXPECT_EQ(mail.attachment(u"Preise.txt"_s), QByteArray("Preisliste\r\n\xe4\xf6\xfc\r\n"));
    EXPECT_EQ(mail.attachment(u"Übersicht.txt"_s), mail.attachment(u"Preise.txt"_s));
    // Progress is reported for the whole file as well, with all 70000 bytes sent.
    EXPECT_TRUE(progress.contains(u"FB20261210v001.CC3 : 70000 von 70000 Bytes gesendet"_s));
    // Any byte above 0x7f in the raw message breaks the 7-bit rule; the failure message shows up
    // to 80 bytes from the first such byte.
    const auto eightBit =
        std::find_if(mail.raw.begin(), mail.raw.end(), [](char c) { return uchar(c) > 0x7f; });
    EXPECT_EQ(eightBit, mail.raw.end())
        << QByteArray(eightBit, mail.raw.end() - eightBit).left(80).toStdString();
    EXPECT_TRUE(mail.raw.contains("filename*=UTF-8''%C3%9Cbersicht.txt"));
}

TEST(MailAttachmentHeaders, NameTheFileInBothEncodingsAndNeverRaw) {
    // The name appears twice: once as an RFC 2047 encoded word inside the quoted name and filename
    // parameters, and once as the RFC 2231 percent-encoded filename* parameter.
    EXPECT_EQ(AttachmentHeaders(u"Übersicht.txt"_s, "text/plain"),
              (QList<QByteArray>{
                  "Content-Type: text/plain; name=\"=?UTF-8?B?w5xiZXJzaWNodC50eHQ=?=\"",
                  "Content-Disposition: attachment; filename=\"=?UTF-8?B?w5xiZXJzaWNodC50eHQ=?=\"; "
                  "filename*=UTF-8''%C3%9Cbersicht.txt"}));
    // Characters that would end the parameter are percent-encoded.
    const QList<QByteArray> quoted = AttachmentHeaders(u"Größe \"A\"; B.pdf"_s, "application/pdf");
    ASSERT_EQ(quoted.size(), 2);
    // The quote, the semicolon and the spaces become %22, %3B and %20, and each non-ASCII letter
    // becomes its UTF-8 bytes, so nothing in the value can end the parameter early.
    EXPECT_TRUE(quoted[1].endsWith("filename*=UTF-8''Gr%C3%B6%C3%9Fe%20%22A%22%3B%20B.pdf"))
        << quoted[1].toStdString();
}

TEST_F(Mailing, EmptySubjectIsNotedAsMailingVerschicktAndALongOneAsFarAsItFits) {
    REQUIRE_SMTP_PEER();
    mailtest::SmtpSink sink;
    ASSERT_TRUE(sink.ready());
    useSink(sink);
    addAddress(5, 50, u"anna.schmidt@example.com"_s, true);
    MailingRequest request;
    // With no subject, the body alone is enough to send, and the protocol row takes a fixed text
    // instead of the subject.
    request.body = u"Text ohne Betreff"_s;
    request.noteSending = true;
    ASSERT_EQ(run(request).outcome, SmtpOutcome::Sent);
    // A 150-character subject is sent whole, but its protocol text keeps only the first 120
    // characters, and the row is still written.
    const QString longSubject = QString(100, u'a') + QString(50, u'b');
    request.subject = longSubject;
    const MailingOutcome outcome = run(request);
    ASSERT_EQ(outcome.outcome, SmtpOutcome::Sent);
    EXPECT_TRUE(outcome.unnotedAddresses.isEmpty());
    EXPECT_EQ(sink.mail(2).meta.value(u"subject"_s).toString(), longSubject);
    EXPECT_EQ(protocolRows(), (QList<QStringList>{{u"5"_s, u"2"_s, u"Mailing verschickt"_s},
                                                  {u"5"_s, u"2"_s, longSubject.left(120)}}));
}

TEST_F(Mailing, LogsInWithAuthLoginAndAWrongPasswordNotesNothing) {
    REQUIRE_SMTP_PEER();
    // The sink expects this user with the password "richtig"; the wrong password is tried first,
    // then the right one.
    mailtest::SmtpSink sink({u"hausmeister"_s, u"richtig"_s, false});
    ASSERT_TRUE(sink.ready());
    useSink(sink);
    addAddress(1, 1, u"anna.schmidt@example.com"_s, true);
    settings.authenticate = true;
    settings.user = u"hausmeister"_s;
    MailingRequest request;
    request.subject = u"Anmeldung"_s;
    request.noteSending = true;

    settings.password = u"falsch"_s;
    const MailingOutcome refused = run(request);
    // A refused login counts as a failed connection: nothing arrives, nothing is noted, no success
    // line appears, and the detail text does not repeat the password.
    EXPECT_EQ(refused.outcome, SmtpOutcome::ConnectFailed);
    EXPECT_EQ(sink.count(), 0);
    EXPECT_TRUE(protocolRows().isEmpty());
    EXPECT_FALSE(sendList.contains(u"Versand OK"_s));
    EXPECT_FALSE(refused.detail.contains(u"falsch"_s));

    settings.password = u"richtig"_s;
    ASSERT_EQ(run(request).outcome, SmtpOutcome::Sent);
    ASSERT_EQ(sink.count(), 1);
    // With the right password, the sink reports an authenticated session that used the LOGIN
    // mechanism.
    EXPECT_TRUE(sink.mail(1).meta.value(u"authenticated"_s).toBool());
    EXPECT_EQ(sink.mail(1).meta.value(u"mechanism"_s).toString(), u"LOGIN");
    EXPECT_EQ(protocolRows().size(), 1);
}

TEST_F(Mailing, UsesStartTlsWhenTheServerOffersIt) {
    REQUIRE_SMTP_PEER();
    mailtest::SmtpSink sink({{}, {}, true});
    ASSERT_TRUE(sink.ready()) << sink.errors().toStdString();
    useSink(sink);
    addAddress(1, 1, u"anna.schmidt@example.com"_s, true);
    MailingRequest request;
    request.subject = u"Vertraulich"_s;
    const MailingOutcome outcome = run(request);
    ASSERT_EQ(outcome.outcome, SmtpOutcome::Sent) << outcome.detail.toStdString();
    // The sink records that the mail came over TLS.
    EXPECT_TRUE(sink.mail(1).meta.value(u"tls"_s).toBool());
}

TEST_F(Mailing, AServerThatOffersStartTlsAndThenRefusesItGetsNothingInPlainText) {
    REQUIRE_SMTP_PEER();
    mailtest::SmtpSink sink({u"hausmeister"_s, u"richtig"_s, true, true});
    ASSERT_TRUE(sink.ready()) << sink.errors().toStdString();
    useSink(sink);
    addAddress(1, 1, u"anna.schmidt@example.com"_s, true);
    settings.authenticate = true;
    settings.user = u"hausmeister"_s;
    settings.password = u"richtig"_s;
    MailingRequest request;
    request.subject = u"Vertraulich"_s;
    request.noteSending = true;
    // A failed connection with nothing received shows that the mailing does not fall back to plain
    // text when the upgrade is refused.
    EXPECT_EQ(run(request).outcome, SmtpOutcome::ConnectFailed);
    EXPECT_EQ(sink.count(), 0);
    EXPECT_TRUE(protocolRows().isEmpty());
}

TEST_F(Mailing, AServerWhoseCertificateIsNotTrustedGetsNothing) {
    REQUIRE_SMTP_PEER();
    mailtest::SmtpSink sink({{}, {}, true});
    ASSERT_TRUE(sink.ready());
    // Only the port is set, so the transport is not given the sink's certificate file, and the
    // connection fails before any mail.
    SmtpTransport().port = sink.port; // its certificate is not handed over
    addAddress(1, 1, u"anna.schmidt@example.com"_s, true);
    MailingRequest request;
    request.subject = u"Vertraulich"_s;
    EXPECT_EQ(run(request).outcome, SmtpOutcome::ConnectFailed);
    EXPECT_EQ(sink.count(), 0);
}

TEST_F(Mailing, AnUnreachableServerIsAFailedConnection) {
    // A port from FreePort, with no peer started on it.
    SmtpTransport().port = mailtest::FreePort();
    addAddress(1, 1, u"anna.schmidt@example.com"_s, true);
    MailingRequest request;
    request.subject = u"Niemand da"_s;
    request.noteSending = true;
    const MailingOutcome outcome = run(request);
    EXPECT_EQ(outcome.outcome, SmtpOutcome::ConnectFailed);
    EXPECT_TRUE(protocolRows().isEmpty());
    // With no connection, the address keeps its mark and no protocol row is written.
    EXPECT_TRUE(isMarked(1));
}

// Whatever ends the conversation before the sender is named is a failed
// connection attempt, whatever libcurl calls it; a server that refuses the
// mail itself refused the sending. Neither notes anything or unmarks anyone.
TEST_F(Mailing, AServerThatEndsTheConversationBeforeTheMailIsAFailedConnection) {
    addAddress(1, 1, u"anna.schmidt@example.com"_s, true);
    const struct {
        const char* peer;
        SmtpOutcome outcome;
    } cases[] = {
        {"close", SmtpOutcome::ConnectFailed},
        {"greet554", SmtpOutcome::ConnectFailed},
        {"ehlo421", SmtpOutcome::ConnectFailed},
        {"mail550", SmtpOutcome::SendFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        mailtest::FaultySmtpPeer peer(QString::fromLatin1(c.peer));
        ASSERT_TRUE(peer.ready()) << peer.errors().toStdString();
        SmtpTransport().port = peer.port;
        // Statuses are cleared for each case, so the check below sees only this run: a failed
        // connection never reaches the closing status.
        statuses.clear();
        const MailingOutcome outcome = runNoted(u"Niemand nimmt an"_s);
        EXPECT_EQ(outcome.outcome, c.outcome) << outcome.detail.toStdString();
        if (c.outcome == SmtpOutcome::ConnectFailed) {
            EXPECT_FALSE(statuses.contains(u"Verbindung beendet."_s));
        }
        EXPECT_TRUE(protocolRows().isEmpty());
        EXPECT_TRUE(isMarked(1));
    }
}

// A host typed with its port names no server the program can reach.
TEST_F(Mailing, AHostTypedWithItsPortIsAFailedConnection) {
    addAddress(1, 1, u"anna.schmidt@example.com"_s, true);
    SmtpTransport().port = mailtest::FreePort();
    // The transport's port is a free one with no listener, so nothing but the host text could make
    // this attempt succeed.
    settings.host = u"127.0.0.1:2525"_s;
    MailingRequest request;
    request.subject = u"Falscher Host"_s;
    EXPECT_EQ(run(request).outcome, SmtpOutcome::ConnectFailed);
}

TEST_F(Mailing, AProtocolRowThatCannotBeWrittenLeavesTheMailSent) {
    REQUIRE_SMTP_PEER();
    mailtest::SmtpSink sink;
    ASSERT_TRUE(sink.ready());
    useSink(sink);
    addAddress(1, 11, u"anna.schmidt@example.com"_s, true);
    addAddress(2, 12, u"bernd@mieter.example.org"_s, true);
    // The hook refuses only the protocol row of address id 1, so the other row is still written.
    // The failure is reported by that address's number, 11, together with the database's message,
    // and the mail still counts as sent.
    dm->TabProto().beforePost += [](table::Table& t) {
        if (t.field(u"AP_Adr"_s).value().toInt() == 1)
            throw DbError(u"Datensatz gesperrt"_s);
    };
    MailingRequest request;
    request.subject = u"Info"_s;
    request.noteSending = true;
    const MailingOutcome outcome = run(request);
    EXPECT_EQ(outcome.outcome, SmtpOutcome::Sent);
    EXPECT_EQ(outcome.unnotedAddresses, QStringList{u"11"_s});
    EXPECT_EQ(outcome.noteError, u"Datensatz gesperrt");
    EXPECT_TRUE(sendList.contains(u"Versand OK"_s));
    EXPECT_EQ(protocolRows(), (QList<QStringList>{{u"2"_s, u"2"_s, u"Info"_s}}));
}

// A server that refuses recipients one by one: the mail goes to those it
// accepts; each refused one is named with the server's answer, is neither
// listed as sent nor noted, and keeps its mark. When it refuses them all,
// nothing is sent.
TEST_F(Mailing, RecipientsTheServerRefusesAreNamedAndTheOthersGetTheMail) {
    REQUIRE_SMTP_PEER();
    const QString sender = u"buero@hausmeister.example"_s;
    const QString anna = u"anna.schmidt@example.com"_s;
    const QString bernd = u"bernd@mieter.example.org"_s;
    const auto reply = [](const QString& address) {
        return u"550 5.1.1 <%1>: Mailbox unbekannt"_s.arg(address);
    };
    // In the refused lists, the sender carries id 0 and is named as the sender's mail, while each
    // address carries its number. Address 102 is invalid in every case and never reaches the
    // server, so its error line always comes first.
    const struct {
        const char* name;
        QStringList refuse;
        SmtpOutcome outcome;
        QStringList received; // the envelope of the one mail, empty: none
        QList<RefusedRecipient> refused;
        QStringList sendList;
        QList<QStringList> notes;
    } cases[] = {
        {"one marked address",
         {bernd},
         SmtpOutcome::Sent,
         {sender, anna},
         {{103, bernd, reply(bernd)}},
         {u"FEHLER in Adresse 102"_s, anna,
          u"ABGELEHNT Adresse 103: "_s + bernd + u" ("_s + reply(bernd) + u')',
          u"Versand OK, 1 Empfänger abgelehnt"_s},
         {{u"1"_s, u"2"_s, u"Info"_s}}},
        {"the sender's own address",
         {sender},
         SmtpOutcome::Sent,
         {anna, bernd},
         {{0, sender, reply(sender)}},
         {u"FEHLER in Adresse 102"_s,
          u"ABGELEHNT Absender-Mail "_s + sender + u" ("_s + reply(sender) + u')', anna, bernd,
          u"Versand OK, 1 Empfänger abgelehnt"_s},
         {{u"1"_s, u"2"_s, u"Info"_s}, {u"3"_s, u"2"_s, u"Info"_s}}},
        {"every recipient",
         {sender, anna, bernd},
         SmtpOutcome::SendFailed,
         {},
         {{0, sender, reply(sender)}, {101, anna, reply(anna)}, {103, bernd, reply(bernd)}},
         {u"FEHLER in Adresse 102"_s,
          u"ABGELEHNT Absender-Mail "_s + sender + u" ("_s + reply(sender) + u')',
          u"ABGELEHNT Adresse 101: "_s + anna + u" ("_s + reply(anna) + u')',
          u"ABGELEHNT Adresse 103: "_s + bernd + u" ("_s + reply(bernd) + u')'},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink refuses the addresses listed for the case with the 550 reply built above.
        mailtest::SmtpSink sink({{}, {}, false, false, c.refuse});
        ASSERT_TRUE(sink.ready()) << sink.errors().toStdString();
        useSink(sink);
        // Emptying both tables before each case keeps marks and protocol rows of earlier cases
        // out. Rows are deleted from the first one until the table is empty.
        for (const QString& name : {u"AdrProto.DB"_s, u"Adress.DB"_s}) {
            auto t = open(name);
            while (!t->isEmpty()) {
                t->first();
                t->deleteRecord();
            }
        }
        addAddress(1, 101, anna, true);
        addAddress(2, 102, u"kein-gueltiger-empfaenger"_s, true);
        addAddress(3, 103, bernd, true);
        sendList.clear();
        const MailingOutcome outcome = runNoted(u"Info"_s);
        EXPECT_EQ(outcome.outcome, c.outcome) << outcome.detail.toStdString();
        // An empty received list means that no mail arrived at all.
        ASSERT_EQ(sink.count(), c.received.isEmpty() ? 0 : 1);
        if (!c.received.isEmpty()) {
            EXPECT_EQ(sink.mail(1).recipients(), c.received);
        }
        EXPECT_EQ(outcome.refused, c.refused);
        EXPECT_EQ(sendList, c.sendList);
        EXPECT_EQ(protocolRows(), c.notes);
        EXPECT_TRUE(isMarked(1));
        // In every case at least one recipient is refused, and addresses 101 and 103 both keep
        // their mark, even where they received the mail.
        EXPECT_TRUE(isMarked(3)) << "a refused address keeps its mark";
    }
}

TEST(MailingRefusedRecipients, NameEachAndSayWhatBecameOfTheOthers) {
    MailingOutcome outcome;
    // With nothing refused, the text is empty.
    EXPECT_EQ(RefusedRecipientsText(outcome), QString());
    outcome.outcome = SmtpOutcome::Sent;
    // Lines end with a bare CR. The refused recipients are listed in order, and the closing
    // sentence depends on whether the outcome was Sent or SendFailed.
    outcome.refused = {{0, u"buero@firma.de"_s, u"550 nein"_s},
                       {103, u"b@mieter.de"_s, u"450 später"_s}};
    EXPECT_EQ(RefusedRecipientsText(outcome),
              u"Die Nachricht wurde versendet, aber nicht an alle Empfänger.\r"
              u"Der Mail-Server hat abgelehnt:\r"
              u"Absender-Mail buero@firma.de (550 nein)\r"
              u"Adresse 103: b@mieter.de (450 später)\r"
              u"Diese Empfänger haben die Nachricht nicht erhalten; alle übrigen der Sendeliste "
              u"haben sie erhalten."_s);
    outcome.outcome = SmtpOutcome::SendFailed;
    outcome.refused.removeFirst();
    EXPECT_EQ(RefusedRecipientsText(outcome), u"Versand konnte nicht durchgeführt werden\r"
                                              u"Der Mail-Server hat abgelehnt:\r"
                                              u"Adresse 103: b@mieter.de (450 später)\r"
                                              u"Die Nachricht wurde an niemanden versendet."_s);
}

TEST(MailingRequestCheck, RefusesInThePartsOrder) {
    TMailSettings s;
    s.senderAddress = u"buero@hausmeister.example"_s;
    MailingRequest empty;
    MailingRequest subjectOnly;
    subjectOnly.subject = u"  Betreff "_s;
    MailingRequest blanks;
    blanks.subject = u"   "_s;
    blanks.attachmentList = u" "_s;
    // NotConfigured is returned even for an acceptable request, so the configuration is checked
    // before the content.
    EXPECT_EQ(CheckMailingRequest(subjectOnly, s, false), MailingRefusal::NotConfigured);
    EXPECT_EQ(CheckMailingRequest(empty, s, true), MailingRefusal::NothingToSend);
    // A subject and an attachment list made of blanks count as empty.
    EXPECT_EQ(CheckMailingRequest(blanks, s, true), MailingRefusal::NothingToSend);
    EXPECT_EQ(CheckMailingRequest(subjectOnly, s, true), MailingRefusal::Ok);
    s.senderAddress = u"buero"_s;
    // The same request is refused once the sender address is only "buero".
    EXPECT_EQ(CheckMailingRequest(subjectOnly, s, true), MailingRefusal::BadSender);
    EXPECT_EQ(MailingRefusalText(MailingRefusal::NothingToSend),
              u"Sie haben keine Mitteilung, keinen Betreff\rund keinen Email-Anhang angegeben!");
}

TEST(MailingAttachments, ListsEveryNameAlsoWithoutTheClosingComma) {
    // A trailing comma is optional and adds no empty name; a blank list gives no names at all.
    EXPECT_EQ(SplitAttachmentList(u"/a/b.txt,/c/d.doc,"_s),
              (QStringList{u"/a/b.txt"_s, u"/c/d.doc"_s}));
    EXPECT_EQ(SplitAttachmentList(u"/a/b.txt,/c/d.doc"_s),
              (QStringList{u"/a/b.txt"_s, u"/c/d.doc"_s}));
    EXPECT_TRUE(SplitAttachmentList(u"  "_s).isEmpty());
}

} // namespace
