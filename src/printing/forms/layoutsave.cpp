/*
 * Saves the designer's report as a layout file through QSaveFile, writing the process-wide printer
 * options into it.
 */
#include "printing/forms/layoutsave.h"

#include "core/data/worktables/layoutfiles.h"
#include "core/messages/messages.h"
#include "printing/forms/layoutfile.h"
#include "printing/forms/printeroptions.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

QString LayoutNotCreatedText(const QString& layoutPath) {
    return u"Kann Datei\r"_s + layoutPath + u"\rnicht erstellen!"_s;
}

bool SaveFormLayoutFile(const QString& layoutPath, const report::Report& report,
                        const QString& title) {
    // A file of the form under another case is replaced, never doubled.
    const QString existing = ExistingLayoutFile(layoutPath);
    const QString path = existing.isEmpty() ? layoutPath : existing;
    const QByteArray bytes = WriteFormLayout(report, title, PrinterOptions());
    QSaveFile file(path);
    // Failing to open, a short write or a failed commit each show the message and give false;
    // commit puts the file in place only after all bytes are written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowError(LayoutNotCreatedText(path));
        return false;
    }
    return true;
}
