#include "core/gui/application.h"

#include "core/files/databasefile.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "platform/errors.h"
#include "platform/widgets/scrollbarstyle.h"
#include "platform/widgets/wheelguard.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

using namespace Qt::StringLiterals;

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
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowUnhandledError();
    }
    return false;
}

namespace {

// A log line holds one event: the breaks of a message become spaces.
QString oneLine(QString text) {
    text.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

} // namespace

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
        // Kept in the log too: the text on screen is gone once confirmed.
        WriteLog(u"Datenbankfehler: "_s + oneLine(error.message()));
        ShowError(error.message());
    } catch (const std::exception& error) {
        // A fault of the program: kept in the log for whoever looks into it.
        const QString what = QString::fromLocal8Bit(error.what());
        WriteLog(u"Unerwarteter Programmfehler: "_s + oneLine(what));
        ShowError(u"Unerwarteter Programmfehler:\r"_s + what);
    } catch (...) {
        WriteLog(u"Unerwarteter Programmfehler"_s);
        ShowError(u"Unerwarteter Programmfehler."_s);
    }
}
