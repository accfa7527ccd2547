#include "commercial/accounts/dunningtemplates.h"

#include "core/files/filehelpers.h"
#include "core/files/filelookup.h"
#include "platform/errors.h"
#include "platform/richtext/rtf.h"

#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Amounts as "[.@,@@]": grouped with the regional separators and two decimals,
// padded only below 10, so the text around them keeps its spacing.
const QString kFacts =
    u"Rechnung Nr. @RGNO vom @RGDATUM über @RGBETRAG[.@,@@] EUR, fällig seit @FAELLDATUM\n"
    u"bereits gezahlt: @ZAHLUNGEN[.@,@@] EUR\n"
    u"noch offen: @RESTBETRAG[.@,@@] EUR\n"_s;

// The customer's own salutation opens the letter; the firm's bank line
// from its company data closes it, so the reader knows where to pay.
QString letter(const QString& title, const QString& opening, const QString& request) {
    return title + u"\n\n@ANREDE\n\n"_s + opening + u"\n\n"_s + kFacts + u"\n"_s + request +
           u"\n\nMit freundlichen Grüßen\n\n\n@BANKVERBINDUNG\n"_s;
}

// The templates as the program shipped them before they named the customer's
// salutation and the firm's bank: a file still holding one of these was never
// changed by the firm and takes the current text.
QByteArray previousTemplate(int level) {
    QString text = DunningTemplateText(level);
    text.replace(u"\n\n@ANREDE\n\n"_s, u"\n\nSehr geehrte Damen und Herren,\n\n"_s);
    text.replace(u"\n\n\n@BANKVERBINDUNG\n"_s, u"\n"_s);
    return richtext::rtfFromPlainText(text);
}

void writeTemplate(const QString& path, int level) {
    if (WriteDataFile(path, richtext::rtfFromPlainText(DunningTemplateText(level))) !=
        DataFileWrite::Written)
        throw DbError(u"Die Mahnungsvorlage "_s + path + u" kann nicht geschrieben werden."_s);
}

} // namespace

QString DunningTemplateText(int level) {
    switch (std::clamp(level, 1, 3)) {
    case 1:
        return letter(u"Zahlungserinnerung"_s,
                      u"sicher ist Ihrer Aufmerksamkeit entgangen, dass die folgende Rechnung "
                      u"noch nicht vollständig bezahlt ist:"_s,
                      u"Bitte überweisen Sie den offenen Betrag innerhalb der nächsten 7 Tage. "
                      u"Sollten Sie inzwischen gezahlt haben, betrachten Sie dieses Schreiben "
                      u"bitte als gegenstandslos."_s);
    case 2:
        return letter(u"2. Mahnung"_s,
                      u"trotz unserer Zahlungserinnerung ist die folgende Rechnung noch nicht "
                      u"vollständig bezahlt:"_s,
                      u"Wir bitten Sie dringend, den offenen Betrag innerhalb der nächsten 7 Tage "
                      u"zu überweisen."_s);
    default:
        return letter(u"Letzte Mahnung"_s,
                      u"leider ist die folgende Rechnung trotz mehrfacher Erinnerung noch immer "
                      u"nicht vollständig bezahlt:"_s,
                      u"Bitte überweisen Sie den offenen Betrag umgehend, spätestens innerhalb von "
                      u"5 Tagen. Andernfalls müssen wir die Forderung ohne weitere Ankündigung "
                      u"gerichtlich geltend machen."_s);
    }
}

int EnsureDunningTemplates(const QString& wordDir) {
    int written = RenewShippedDunningTemplates(wordDir);
    for (int level = 1; level <= 3; ++level) {
        const QString name = u"Mahnung%1.rtf"_s.arg(level);
        if (!FindFileIgnoringCase(wordDir, name).isEmpty())
            continue;
        if (!EnsureDirectory(wordDir))
            throw DbError(u"Das Verzeichnis "_s + wordDir + u" kann nicht erstellt werden."_s);
        writeTemplate(wordDir + name, level);
        ++written;
    }
    return written;
}

int RenewShippedDunningTemplates(const QString& wordDir) {
    int renewed = 0;
    for (int level = 1; level <= 3; ++level) {
        const QString path = FindFileIgnoringCase(wordDir, u"Mahnung%1.rtf"_s.arg(level));
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != previousTemplate(level))
            continue;
        file.close();
        writeTemplate(path, level);
        ++renewed;
    }
    return renewed;
}
