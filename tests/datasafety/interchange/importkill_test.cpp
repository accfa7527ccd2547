// An import killed with -9 at each of its steps: the next start tells in one
// message whether the import was taken over, and the customers say the same.
#include "datasafety/cutoffkill.h"
#include "core/rights/rights.h"
#include "datasafety/interchange/importrun.h"
#include "datasafety/interchangeentries.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The gtest name the kill tests run as the child. The DISABLED_ prefix keeps gtest from running it
// in an ordinary run.
const char* const kChild = "ImportKillChild.DISABLED_Run";

TEST(ImportKillChild, DISABLED_Run) {
    // The variable is empty unless the test was started as the child, so a direct run skips.
    if (qEnvironmentVariableIsEmpty("DOMVERA_CUTOFF_BASE"))
        GTEST_SKIP() << "only meaningful as the child of the kill tests";
    cutofftest::RunAsChild([] {
        table::aliases::define(u"LumoDB"_s, DataDir);
        table::Table kunden(table::aliases::database(u"LumoDB"_s), u"Kunden.DB"_s);
        // A user who may change and add customers.
        const int customers = ImportTargetFunction(u"TabKunden"_s);
        // The rights are set before ImportWriteRightsOf is called for the run.
        CurrentUser.rights.set(customers, rbView | rbEdit | rbCreate);
        ImportRun run(kunden, ImExDir + u"Kunden.imp"_s, ImExDir + u"Kunden.asc"_s, u"K_Nr"_s,
                      ImportWriteRightsOf(customers));
        run.run();
        // The result is true only when both data lines of Kunden.asc were merged.
        return run.merged() == 2;
    });
}

class ImportKill : public cutofftest::CutOffKill {
protected:
    // The files go into the golden copy's IMEX0001 folder. Nummer fills the key K_Nr and Name
    // fills K_Name1. The data brings customer 2 again and the new customer 3.
    void SetUp() override {
        CutOffKill::SetUp();
        const QString imex = cutofftest::ProgOf(golden()) + u"IMEX0001/"_s;
        QDir().mkpath(imex);
        writeText(imex + u"Kunden.imp"_s, "DELIM=\"\r\nSEPAR=;\r\nSFILE=\r\n1:K_Nr=Nummer>\r\n"
                                          "2:K_Name1=Name>\r\n");
        writeText(imex + u"Kunden.asc"_s, "Nummer;Name\r\n2;Zweiter neu\r\n3;Dritter\r\n");
    }
    // An ASSERT failure here returns only from this helper, and the test goes on.
    static void writeText(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
};

// Taken over or rolled back as a whole, and the message says which.
TEST_F(ImportKill, AnImportCutOffIsToldAsTakenOverOrNot) {
    QSet<QString> told;
    killAtEveryStep(
        kChild, u"import"_s, [&told](const QString& base, const QString& message, bool noted) {
            const QList<int> customers =
                cutofftest::CustomersIn(cutofftest::ProgOf(base) + u"Data0001"_s);
            // Before the import, customers 1 and 2 exist. Any result other than all three or
            // exactly those two means a partial import and fails.
            const bool imported = customers == QList<int>{1, 2, 3};
            EXPECT_TRUE(imported || customers == (QList<int>{1, 2}));
            // When no cut-off was noted at this step, the next start must show no message.
            if (!noted) {
                EXPECT_EQ(message, QString());
                return;
            }
            ASSERT_TRUE(message.startsWith(u"Der Datenimport vom "_s)) << message.toStdString();
            EXPECT_TRUE(cutofftest::When().match(message).hasMatch());
            EXPECT_TRUE(message.contains(u" aus der Datei "_s + cutofftest::ProgOf(base) +
                                         u"IMEX0001/Kunden.asc wurde"_s))
                << message.toStdString();
            EXPECT_EQ(message.endsWith(u" wurde übernommen."_s), imported) << message.toStdString();
            if (!imported) {
                EXPECT_TRUE(
                    message.endsWith(u" wurde nicht übernommen; die Daten sind unverändert."_s))
                    << message.toStdString();
            }
            // The last word of the message, "übernommen." or "unverändert.", records which outcome
            // this step gave.
            told.insert(message.section(u' ', -1));
        });
    // Both outcomes must occur over all the steps, so the kills fall both before and after the
    // import is taken over.
    EXPECT_EQ(told, (QSet<QString>{u"übernommen."_s, u"unverändert."_s}));
}

} // namespace
