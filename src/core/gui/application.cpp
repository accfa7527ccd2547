#include "core/gui/application.h"

#include "core/files/databasefile.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "platform/errors.h"
#include "platform/table/tableerror.h"
#include "platform/widgets/scrollbarstyle.h"
#include "platform/widgets/userprompts.h"
#include "platform/widgets/wheelguard.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// What an error box showed, kept in the log: the text on screen is gone once
// confirmed.
void logShownError(widgets::ErrorKind kind, const QString& message) {
    WriteLog((kind == widgets::ErrorKind::Database ? u"Datenbankfehler: "_s
                                                   : u"Unerwarteter Programmfehler: "_s) +
             message);
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt's own dialogs (file, font, print, colour) and the standard buttons
    // speak German like the rest of the program.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), u"qtbase"_s, u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
    // Scrolling a page never turns a box the pointer passes over.
    widgets::InstallWheelGuard();
    // A scroll bar's handle is seen at the end of the page it shows.
    widgets::InstallScrollBarStyle();
    // The errors a window's action ends with are kept as those reaching the event loop are.
    widgets::setErrorLogger(logShownError);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowUnhandledError();
    }
    return false;
}

void ShowUnhandledError() {
    try {
        throw;
    } catch (const Abort&) {
    } catch (const Refusal& refusal) {
        ShowInfo(refusal.message());
    } catch (const DbError& error) {
        // The start-up offers its way out of a damaged client instead.
        if (IsDatabaseDamage(error) && KeepDamageForStart(error.message()))
            return;
        if (!table::IsRefusedInput(error))
            logShownError(widgets::ErrorKind::Database, error.message());
        ShowError(error.message());
    } catch (const std::exception& error) {
        const QString what = QString::fromLocal8Bit(error.what());
        logShownError(widgets::ErrorKind::Program, what);
        ShowError(u"Unerwarteter Programmfehler:\r"_s + what);
    } catch (...) {
        WriteLog(u"Unerwarteter Programmfehler"_s);
        ShowError(u"Unerwarteter Programmfehler."_s);
    }
}
