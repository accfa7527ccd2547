/*
 * Builds German user messages that report a count. Each passes CountedText a plural wording and a
 * singular wording, both with a %1 placeholder; some then append fixed text or text from the
 * caller. Line breaks inside the messages are carriage returns.
 */
#include "operations/countedtexts.h"

#include "core/messages/countedtext.h"

using namespace Qt::StringLiterals;

QString ArchivedTimeRecordsText(int count) {
    return CountedText(count, u"Es wurden %1 Zeitsätze in die Datenablage überstellt."_s,
                       u"Es wurde %1 Zeitsatz in die Datenablage überstellt."_s);
}

QString CreatedDailyListsText(int count) {
    return CountedText(count, u"Es wurden %1 Tageslisten erzeugt"_s,
                       u"Es wurde %1 Tagesliste erzeugt"_s);
}

// The warning after the counted part is appended whatever the count, and "\r\r" leaves an empty
// line before it.
QString ExistingDailyListsText(int count) {
    return CountedText(count,
                       u"Es sind bereits %1 Tageslisten im ausgewählten Zeitraum vorhanden."_s,
                       u"Es ist bereits %1 Tagesliste im ausgewählten Zeitraum vorhanden."_s) +
           u"\r\rBeachten Sie bitte, dass existierende Tageslisten NICHT überschrieben werden.\r"
           u"Sie müssen neu zu erstellende Tageslisten zuerst manuell löschen!"_s;
}

QString TakenIntoReportsText(int count) {
    return CountedText(count, u"Es wurden %1 Datensätze in die Berichtsdatei übernommen."_s,
                       u"Es wurde %1 Datensatz in die Berichtsdatei übernommen."_s);
}

// The counted text ends in "wirklich ", so verb supplies the action and the appended question mark
// closes the sentence.
QString MarkedReportsQuestion(int count, const QString& verb) {
    return CountedText(
               count,
               u"Es sind %1 Berichte markiert\rMöchten Sie diese Kontrollberichte wirklich "_s,
               u"Es ist %1 Bericht markiert\rMöchten Sie diesen Kontrollbericht wirklich "_s) +
           verb + u'?';
}

// The counted part ends after the noun, so suffix must finish the sentence.
QString ReportLinesText(int count, const QString& suffix) {
    return CountedText(count, u"Es wurden %1 Berichtssätze"_s, u"Es wurde %1 Berichtssatz"_s) +
           suffix;
}

QString PrintedReportsText(int count) {
    return CountedText(count, u"Es wurden %1 Berichte gedruckt."_s,
                       u"Es wurde %1 Bericht gedruckt."_s);
}

// The appended question keeps the plural "diese" even when one object is marked.
QString MarkedObjectsQuestion(int count) {
    return CountedText(count, u"Es sind %1 Objekte markiert"_s, u"Es ist %1 Objekt markiert"_s) +
           u"\rMöchten Sie diese Kontrollberichte wirklich drucken?"_s;
}

QString PrintedControlReportsText(int count) {
    return CountedText(count, u"Es wurden %1 Kontrollberichte gedruckt."_s,
                       u"Es wurde %1 Kontrollbericht gedruckt."_s);
}
