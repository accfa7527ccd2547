#include "core/files/filefailure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The error number a file call through Qt leaves behind, errno cleared first.
int errorOf(const std::function<bool()>& call) {
    errno = 0;
    return call() ? 0 : errno;
}

} // namespace

// The reason comes from the number the refused call left: Qt's file calls
// leave it as the system set it, for the refusals users meet.
TEST(FileFailure, NamesTheReasonTheSystemGave) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const struct {
        const char* what;
        std::function<bool()> call;
        QString reason;
    } cases[] = {
        {"a full disk",
         [] {
             QFile full(u"/dev/full"_s);
             return full.open(QIODevice::WriteOnly) && full.write("Lohndaten", 9) == 9 &&
                    full.flush();
         },
         u"Grund: Der Datenträger ist voll."_s},
        // The kernel's own directory refuses a new file to every user.
        {"a directory without the right to write",
         [] { return QFile(u"/sys/kernel/Lohnlext.txt"_s).open(QIODevice::WriteOnly); },
         u"Grund: Sie haben keine Berechtigung, in diesem Verzeichnis zu schreiben."_s},
        {"a directory that is not there",
         [&root] {
             return QFile(root.filePath(u"fehlt/Lohnlext.txt"_s)).open(QIODevice::WriteOnly);
         },
         u"Grund: Das Verzeichnis ist nicht vorhanden."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int error = errorOf(c.call);
        EXPECT_EQ(FileFailureReason(error), c.reason) << error;
        EXPECT_EQ(WithFileFailureReason(u"Kann Datei X nicht erzeugen!"_s, error),
                  u"Kann Datei X nicht erzeugen!\r"_s + c.reason);
    }
    // Without a number the message stands alone; an unusual one is named by it.
    EXPECT_EQ(WithFileFailureReason(u"Kann Datei X nicht erzeugen!"_s, 0),
              u"Kann Datei X nicht erzeugen!"_s);
    EXPECT_EQ(FileFailureReason(EMFILE), u"Grund: Fehlercode %1."_s.arg(EMFILE));
}
