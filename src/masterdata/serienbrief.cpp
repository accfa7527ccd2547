/*
 * Runs a form letter over the marked addresses through a print function installed at run time. The
 * print function lives in one function-local static. SetSerienbriefPrint swaps it and returns the
 * previous one, so a caller can put that back. RunSerienbrief asks for the letter file and the
 * layout, then calls the print once with true. After confirmation it calls the print once with
 * false per marked address, and optionally notes each letter in the protocol table.
 */
#include "masterdata/serienbrief.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "masterdata/adressselection.h"
#include "masterdata/markedadressen.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <QFileInfo>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

SerienbriefPrint& installedPrint() {
    static SerienbriefPrint print;
    return print;
}

} // namespace

SerienbriefPrint SetSerienbriefPrint(SerienbriefPrint print) {
    return std::exchange(installedPrint(), std::move(print));
}

bool IsSerienbriefPrintAvailable() {
    return bool(installedPrint());
}

const SerienbriefPrint& InstalledSerienbriefPrint() {
    return installedPrint();
}

QString SerienbriefDefaultSubject() {
    return u"Serienbrief verschickt"_s;
}

int RunSerienbrief(const SerienbriefDialogs& dialogs, const SerienbriefPrint& print) {
    if (!print)
        throw DbError(u"Der Serienbriefdruck ist noch nicht verfügbar."_s);
    TDataModule1& dm = DataModule1();
    table::Table& adress = dm.TabAdress();
    OpenForCall adressOpen(adress);
    // A pending change counts before the marks are counted.
    if (adress.isEditing())
        adress.post();
    RequireMarkedAdressen();
    const QString letter = dialogs.editLetter();
    // An empty or missing letter file ends the run with 0 printed, and so does a cancelled layout.
    if (letter.isEmpty() || !QFileInfo(letter).isFile())
        return 0;
    const std::optional<QString> layout = dialogs.chooseLayout();
    if (!layout)
        return 0;

    AdressViewGuard guard(adress);
    FilterMarkedAdressen(adress);
    // The phone filter stays in force and may hide every marked address:
    // a hint to mark others or clear the filter, not logged.
    if (adress.isEmpty())
        throw RefusedInput(u"Keine der markierten Adressen passt zum Telefon-Filter."_s);
    print(true, letter, *layout);
    if (!dialogs.ask(u"Drucken?"_s))
        return 0;
    const bool note = dialogs.ask(u"Versand notieren?"_s);
    const QString subject = note ? dialogs.askSubject().trimmed() : QString();
    // When noting is on, the protocol table is opened once before the loop.
    std::optional<OpenForCall> protoOpen;
    if (note)
        protoOpen.emplace(dm.TabProto());
    int printed = 0;
    for (; !adress.eof(); adress.next()) {
        const int id = FieldInt(adress, u"A_ID"_s);
        // If the run stops at address 103 after 4 letters, the message reads "...bei Adresse 103
        // abgebrochen; gedruckte Briefe: 4." followed by the database error.
        try {
            print(false, letter, *layout);
            // The count rises only after a print succeeds. A protocol row that fails afterwards
            // still leaves that letter counted as printed.
            ++printed;
            if (note)
                AppendAdrProto(dm.TabProto(), id, AdrProtoArt::Serienbrief, subject,
                               SerienbriefDefaultSubject());
        } catch (const DbError& error) {
            // The user must know which letters went out before the run stopped.
            throw DbError(
                u"Der Serienbrief wurde bei Adresse %1 abgebrochen; gedruckte Briefe: %2.\r%3"_s
                    .arg(FieldInt(adress, u"A_Nr"_s))
                    .arg(printed)
                    .arg(error.message()));
        }
    }
    // 0 is also the result of every cancellation above, so it always means that no letter was
    // printed.
    return printed;
}
