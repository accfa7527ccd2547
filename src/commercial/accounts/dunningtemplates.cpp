#include "commercial/accounts/dunningtemplates.h"

#include "core/files/filehelpers.h"
#include "core/files/filelookup.h"
#include "platform/errors.h"
#include "platform/richtext/rtf.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Amounts as "[.@,@@]": grouped with the regional separators and two decimals,
// padded only below 10, so the text around them keeps its spacing.
const QString kFacts =
    u"Rechnung Nr. @RGNO vom @RGDATUM über @RGBETRAG[.@,@@] EUR, fällig seit @FAELLDATUM\n"
    u"bereits gezahlt: @ZAHLUNGEN[.@,@@] EUR\n"
    u"noch offen: @RESTBETRAG[.@,@@] EUR\n"_s;

QString letter(const QString& title, const QString& opening, const QString& request) {
    return title + u"\n\nSehr geehrte Damen und Herren,\n\n"_s + opening + u"\n\n"_s + kFacts +
           u"\n"_s + request + u"\n\nMit freundlichen Grüßen\n"_s;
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
    int written = 0;
    for (int level = 1; level <= 3; ++level) {
        const QString name = u"Mahnung%1.rtf"_s.arg(level);
        if (!FindFileIgnoringCase(wordDir, name).isEmpty())
            continue;
        if (!EnsureDirectory(wordDir))
            throw DbError(u"Das Verzeichnis "_s + wordDir + u" kann nicht erstellt werden."_s);
        const QString path = wordDir + name;
        if (WriteDataFile(path, richtext::rtfFromPlainText(DunningTemplateText(level))) !=
            DataFileWrite::Written)
            throw DbError(u"Die Mahnungsvorlage "_s + path + u" kann nicht geschrieben werden."_s);
        ++written;
    }
    return written;
}
