/*
 * Sends one mail to the addresses marked in the data module's address table and reports what
 * became of each of them. RunMailing collects the marked rows and unmarks those whose email is
 * invalid. It then hands the message to the SMTP sender, with the sender as the visible recipient
 * and the marked addresses as blind copies, and maps the server's refusals back onto address
 * numbers. When the mail went out, it writes one send-list line per recipient and, if asked, one
 * protocol row each. The helper texts turn refusals and progress into the messages the user sees.
 */
#include "masterdata/mailing.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "masterdata/emailaddress.h"
#include "masterdata/mailsettings.h"
#include "masterdata/markedadressen.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <QVariant>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct MarkedAddress {
    int id = 0;
    int number = 0;
    QString email;
};

// Leaves the table filtered to the marked rows and positioned past the last one. processEvents
// gets a turn after each row.
QList<MarkedAddress> markedAddresses(table::Table& adress, const MailingObserver& observer) {
    FilterMarkedAdressen(adress);
    QList<MarkedAddress> marked;
    for (adress.first(); !adress.eof(); adress.next()) {
        marked.append({FieldInt(adress, u"A_ID"_s), FieldInt(adress, u"A_Nr"_s),
                       FieldText(adress, u"A_Email"_s)});
        if (observer.processEvents)
            observer.processEvents();
    }
    return marked;
}

void unmark(table::Table& adress, int id) {
    // An id that is no longer found is skipped without an error.
    if (!adress.locate({u"A_ID"_s}, {id}))
        return;
    adress.edit();
    adress.field(u"A_Selected"_s).setValue(false);
    adress.post();
}

// The recipients the server refused, in the order the mail named them: the
// sender first, then the marked addresses (each of them that shares a
// refused mailbox).
QList<RefusedRecipient> refusedOf(const QList<SmtpRefusal>& refusals, const QString& sender,
                                  const QList<MarkedAddress>& recipients) {
    const auto replyTo = [&](const QString& email) -> std::optional<QString> {
        for (const SmtpRefusal& r : refusals)
            if (r.address.compare(email.trimmed(), Qt::CaseInsensitive) == 0)
                return r.reply;
        return std::nullopt;
    };
    QList<RefusedRecipient> refused;
    if (const auto reply = replyTo(sender))
        refused.append({0, sender.trimmed(), *reply});
    for (const MarkedAddress& a : recipients)
        if (const auto reply = replyTo(a.email))
            refused.append({a.number, a.email.trimmed(), *reply});
    return refused;
}

// The sender's entry has number 0, so it never matches here. A marked address matches only by its
// own number together with its trimmed email.
const RefusedRecipient* refusalOf(const QList<RefusedRecipient>& refused, const MarkedAddress& a) {
    for (const RefusedRecipient& r : refused)
        if (r.addressNumber != 0 && r.addressNumber == a.number && r.email == a.email.trimmed())
            return &r;
    return nullptr;
}

// "Adresse 103: b@c.de (550 ...)"; the sender as "Absender-Mail b@c.de (...)".
QString refusedRecipientText(const RefusedRecipient& r) {
    const QString who = r.addressNumber == 0
                            ? u"Absender-Mail "_s + r.email
                            : u"Adresse %1: %2"_s.arg(r.addressNumber).arg(r.email);
    return who + u" ("_s + r.reply + u')';
}

// Every failed number is listed, but only the first non-empty message is kept. An Abort adds an
// empty message, which a later DbError can still fill.
void noteFailed(MailingOutcome& result, int addressNumber, const QString& message) {
    result.unnotedAddresses.append(QString::number(addressNumber));
    if (result.noteError.isEmpty())
        result.noteError = message;
}

} // namespace

MailingRefusal CheckMailingRequest(const MailingRequest& request, const TMailSettings& settings,
                                   bool configured) {
    if (!configured)
        return MailingRefusal::NotConfigured;
    // The body is checked untrimmed, so a body of blanks alone still counts as something to send.
    // The checks run in order: an unconfigured mailing is reported before an empty one, and an
    // empty one before a bad sender.
    if (request.subject.trimmed().isEmpty() && request.attachmentList.trimmed().isEmpty() &&
        request.body.isEmpty())
        return MailingRefusal::NothingToSend;
    if (!IsValidEmail(settings.senderAddress))
        return MailingRefusal::BadSender;
    return MailingRefusal::Ok;
}

QString MailingRefusalText(MailingRefusal refusal) {
    switch (refusal) {
    case MailingRefusal::Ok:
        return {};
    case MailingRefusal::NotConfigured:
        return u"Sie müssen zuerst Ihren Mail-Verand einrichten!"_s;
    case MailingRefusal::NothingToSend:
        return u"Sie haben keine Mitteilung, keinen Betreff\rund keinen Email-Anhang angegeben!"_s;
    case MailingRefusal::BadSender:
        return u"Ungültige Absenderadresse!"_s;
    }
    return {};
}

QStringList SplitAttachmentList(const QString& list) {
    QStringList files;
    // "a.pdf, b.doc," gives a.pdf and b.doc. The empty part after the last comma is dropped, and
    // so are the blanks around the names.
    for (const QString& part : list.trimmed().split(u','))
        if (!part.trimmed().isEmpty())
            files.append(part.trimmed());
    return files;
}

QString RefusedRecipientLine(const RefusedRecipient& refused) {
    return u"ABGELEHNT "_s + refusedRecipientText(refused);
}

QString RefusedRecipientsText(const MailingOutcome& outcome) {
    if (outcome.refused.isEmpty())
        return {};
    QStringList lines;
    lines << (outcome.outcome == SmtpOutcome::Sent
                  ? u"Die Nachricht wurde versendet, aber nicht an alle Empfänger."_s
                  : u"Versand konnte nicht durchgeführt werden"_s)
          << u"Der Mail-Server hat abgelehnt:"_s;
    for (const RefusedRecipient& r : outcome.refused)
        lines << refusedRecipientText(r);
    lines << (outcome.outcome == SmtpOutcome::Sent
                  ? u"Diese Empfänger haben die Nachricht nicht erhalten; alle übrigen der "
                    u"Sendeliste haben sie erhalten."_s
                  : u"Die Nachricht wurde an niemanden versendet."_s);
    return lines.join(u'\r');
}

QString MailProgressText(qint64 total, qint64 done, const QString& name) {
    // For example: "x.pdf : 2048 von 4096 Bytes gesendet".
    return name + u" : "_s + QString::number(done) + u" von "_s + QString::number(total) +
           u" Bytes gesendet"_s;
}

MailingOutcome RunMailing(const TMailSettings& settings, const MailingRequest& request,
                          const MailingObserver& observer, const SmtpSender& send) {
    TDataModule1& dm = DataModule1();
    table::Table& adress = dm.TabAdress();
    MailingOutcome result;
    QList<MarkedAddress> recipients;
    {
        OpenForCall adressOpen(adress);
        AdressViewGuard guard(adress);
        for (const MarkedAddress& a : markedAddresses(adress, observer)) {
            // An address with an invalid email is reported and unmarked, so the next mailing does
            // not try it again.
            if (IsValidEmail(a.email)) {
                recipients.append(a);
                continue;
            }
            if (observer.sendListLine)
                observer.sendListLine(u"FEHLER in Adresse "_s + QString::number(a.number));
            unmark(adress, a.id);
        }
    }

    SmtpMessage message;
    message.senderName = settings.senderName;
    message.senderAddress = settings.senderAddress.trimmed();
    message.recipientDisplay = request.salutation.trimmed();
    message.subject = request.subject.trimmed();
    message.body = request.body;
    for (const MarkedAddress& a : recipients)
        message.blindCopies.append(a.email.trimmed());
    message.attachments = SplitAttachmentList(request.attachmentList);

    SmtpServer server;
    server.host = settings.host;
    // Port and CA file come from the process-wide transport settings, not from the user's mail
    // settings.
    server.port = SmtpTransport().port;
    server.caFile = SmtpTransport().caFile;
    server.authenticate = settings.authenticate;
    server.user = settings.user;
    server.password = settings.password;

    SmtpCallbacks callbacks;
    callbacks.status = observer.status;
    callbacks.idle = observer.processEvents;
    callbacks.attachmentProgress = observer.progress;
    const SmtpResult sent = send(server, message, callbacks);
    result.outcome = sent.outcome;
    result.detail = sent.detail;
    // refusedOf puts a refused sender first. That is why only the first entry is checked for
    // number 0 below.
    result.refused = refusedOf(sent.refused, message.senderAddress, recipients);
    const auto sendListLine = [&](const QString& line) {
        if (observer.sendListLine)
            observer.sendListLine(line);
    };
    // When the mail did not go out, only the refused recipients are listed. No protocol row is
    // written, and result.recipients stays empty.
    if (sent.outcome != SmtpOutcome::Sent) {
        for (const RefusedRecipient& r : result.refused)
            sendListLine(RefusedRecipientLine(r));
        return result;
    }

    // The mail is out: a protocol row that cannot be written is reported on
    // its own and never turns the sending into a failure.
    if (!result.refused.isEmpty() && result.refused.first().addressNumber == 0)
        sendListLine(RefusedRecipientLine(result.refused.first()));
    // The protocol table is opened only when the first row is about to be written, and it stays
    // open for the rest of the loop.
    std::optional<OpenForCall> protoOpen;
    for (const MarkedAddress& a : recipients) {
        // A refused marked address keeps its mark and gets its ABGELEHNT line. It is neither
        // listed as a recipient nor noted.
        if (const RefusedRecipient* refused = refusalOf(result.refused, a)) {
            sendListLine(RefusedRecipientLine(*refused));
            continue;
        }
        result.recipients.append(a.email.trimmed());
        sendListLine(a.email);
        if (!request.noteSending)
            continue;
        try {
            if (!protoOpen)
                protoOpen.emplace(dm.TabProto());
            AppendAdrProto(dm.TabProto(), a.id, AdrProtoArt::Mailing, message.subject,
                           u"Mailing verschickt"_s);
        } catch (const DbError& error) {
            // A failed protocol row is collected, and the loop goes on with the next recipient.
            noteFailed(result, a.number, error.message());
        } catch (const Abort&) {
            noteFailed(result, a.number, {});
        }
    }
    // A refused sender is counted too: one refused blind copy gives "Versand OK, 1 Empfänger
    // abgelehnt".
    const qsizetype refusedCount = result.refused.size();
    sendListLine(refusedCount == 0 ? u"Versand OK"_s
                                   : u"Versand OK, %1 Empfänger abgelehnt"_s.arg(refusedCount));
    return result;
}
