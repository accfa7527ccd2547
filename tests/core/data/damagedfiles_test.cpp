// Files damaged on purpose: the start-up names the damage in German, leaves
// the file as it is and leaves nothing behind; readers of small settings
// files fall back to their defaults.
#include "core/files/appdirs.h"
#include "core/files/databasefile.h"
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/rights/login.h"
#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "core/settings/formplacement.h"
#include "core/settings/programsettings.h"
#include "core/settings/settingsfiles.h"
#include "platform/table/backend.h"
#include "platform/table/damagenotice.h"
#include "startupsteps.h"

#include <QDirIterator>
#include <QFileInfo>
#include <functional>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// A complete installation (template and client 1), built once and copied
// for every case.
class DamagedFiles : public frametest::ProgramDirFixture {
protected:
    static void SetUpTestSuite() {
        s_golden = std::make_unique<QTemporaryDir>();
        const QString saved = ProgramDir;
        frametest::RecordingPresenter quiet;
        MessagePresenter* previous = SetMessagePresenter(&quiet);
        qputenv("DOMVERA_WINDIR", QFile::encodeName(s_golden->filePath(u"win"_s)));
        SetProgramDir(s_golden->filePath(u"prog"_s));
        QDir().mkpath(ProgramDir);
        CurrentUser.rights.set(55, rbView | rbCreate);
        // The first activation of a new client may ask about its layouts.
        s_built = startuptest::RunStartup() == 0 && quiet.texts(Kind::Error).isEmpty();
        CurrentUser = TUserRec();
        SetMessagePresenter(previous);
        ProgramDir = saved;
    }
    static void TearDownTestSuite() { s_golden.reset(); }

    void SetUp() override {
        ProgramDirFixture::SetUp();
        ASSERT_TRUE(s_built);
        m_savedMandant = MandantNr;
        copyTree(s_golden->filePath(u"prog"_s), ProgramDir);
        CurrentUser.rights.set(55, rbView | rbCreate);
    }
    void TearDown() override {
        CurrentUser = TUserRec();
        MandantNr = m_savedMandant;
        ProgramDirFixture::TearDown();
    }

    static void copyTree(const QString& from, const QString& to) {
        QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = to + u'/' + path.mid(from.size() + 1);
            if (it.fileInfo().isDir())
                QDir().mkpath(target);
            else
                QFile::copy(path, target);
        }
    }

    // Every entry below the program directory but the log and the lock
    // registry, which any start writes.
    QStringList entries() const {
        QStringList names;
        QDirIterator it(ProgramDir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next().mid(ProgramDir.size());
            if (name != u"Syslog.txt" && !name.startsWith(u"Netdir"))
                names.append(name);
        }
        names.sort();
        return names;
    }

    static void overwrite(const QString& file, qint64 at, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at);
        f.write(bytes);
    }
    static void cutInHalf(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.resize(QFileInfo(file).size() / 2));
    }
    static QByteArray noise(int size) {
        QByteArray bytes(size, '\0');
        quint32 x = 2463534242u;
        for (char& c : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        return bytes;
    }

    // The page (counted from 0) holding the company record of a database
    // file, which every opening of its client reads.
    static qint64 companyPage(const QString& file) {
        table::Connection connection(file, 1000, false);
        const auto s = connection.prepare(
            u"SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = 'Firmen'"_s);
        return s->step() ? s->int64(0) - 1 : 0;
    }

    // Client 2 as a copy of client 1 with a damaged page of its database, one
    // that opening it reads; the database file.
    QString damagedSecondClient() const {
        for (const QString& dir : {u"Data"_s, u"Ablg"_s}) {
            QDir().mkpath(ProgramDir + dir + u"0002"_s);
            for (const QString& name : QDir(ProgramDir + dir + u"0001"_s).entryList(QDir::Files))
                QFile::copy(ProgramDir + dir + u"0001/"_s + name,
                            ProgramDir + dir + u"0002/"_s + name);
        }
        const QString file = ProgramDir + u"Data0002/domvera.sqlite"_s;
        overwrite(file, companyPage(file) * 4096, noise(4096));
        return file;
    }

    static std::unique_ptr<QTemporaryDir> s_golden;
    static bool s_built;

private:
    int m_savedMandant = 1;
};

std::unique_ptr<QTemporaryDir> DamagedFiles::s_golden;
bool DamagedFiles::s_built = false;

TEST_F(DamagedFiles, DamagedDatabaseIsNamedAndNeverReplaced) {
    const struct {
        const char* what;
        QString file; // below the program directory
        std::function<void(const QString& file)> damage;
        QString problem; // the German words for the damage
        // Damage inside the pages is looked for after a session that did
        // not end cleanly (its marker left behind), as a crash leaves it.
        bool afterCrash = false;
    } cases[] = {
        {"client database cut in half", u"Data0001/domvera.sqlite"_s, &cutInHalf,
         u"Ihr Inhalt ist zerstört"_s},
        {"client database with a random header", u"Data0001/domvera.sqlite"_s,
         [](const QString& f) { overwrite(f, 0, noise(100)); },
         u"Die Datei ist keine Datenbank, oder ihr Kopf ist zerstört."_s},
        {"client database with random bytes inside", u"Data0001/domvera.sqlite"_s,
         [](const QString& f) { overwrite(f, 4096 * 3, noise(4096 * 4)); },
         u"Ihr Inhalt ist zerstört"_s, true},
        {"empty client database", u"Data0001/domvera.sqlite"_s,
         [](const QString& f) { QFile(f).resize(0); }, u"Die Datei ist leer."_s},
        {"archive database cut in half", u"Ablg0001/domvera.sqlite"_s, &cutInHalf,
         u"Ihr Inhalt ist zerstört"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(ProgramDir).removeRecursively();
        copyTree(s_golden->filePath(u"prog"_s), ProgramDir);
        presenter.boxes.clear();
        const QString file = ProgramDir + c.file;
        c.damage(file);
        if (c.afterCrash) {
            QDir().mkpath(WindowsDirectory());
            QFile marker(QDir(WindowsDirectory()).filePath(QLatin1String(SessionMarkerName)));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray damaged = f.readAll();
        f.close();
        const QStringList before = entries();

        EXPECT_NE(startuptest::RunStartup(), 0);

        const QStringList errors = presenter.texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1) << errors.join(u" | "_s).toStdString();
        EXPECT_TRUE(errors.first().contains(QDir::toNativeSeparators(file)))
            << errors.first().toStdString();
        EXPECT_TRUE(errors.first().contains(u"ist beschädigt: "_s + c.problem))
            << errors.first().toStdString();
        f.open(QIODevice::ReadOnly);
        EXPECT_TRUE(f.readAll() == damaged) << "the damaged file was changed";
        f.close();
        EXPECT_EQ(entries(), before);
    }
}

// Damage once known - found by the full check after a crash, or met by a
// read while the program ran - is looked for again at every start until a
// check passes, though the user ended the program cleanly (in the
// damaged-client window); a sound file is read quickly again.
TEST_F(DamagedFiles, DamageOnceKnownIsFoundAtEveryStart) {
    const QString remembered =
        QDir(WindowsDirectory()).filePath(QLatin1String(DamagedDirsMarkerName));
    const struct {
        const char* how;
        std::function<void(const QString& file)> makeKnown;
    } ways[] = {
        {"found after a crash",
         [](const QString&) {
             QDir().mkpath(WindowsDirectory());
             QFile marker(QDir(WindowsDirectory()).filePath(QLatin1String(SessionMarkerName)));
             ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
         }},
        {"met by a read while running",
         [](const QString& file) {
             RememberDamageMetWhileRunning();
             // A backup's copy elsewhere is none of the clients' databases.
             table::NoticeDamage(QDir::temp().filePath(u".snapshot-x/domvera.sqlite"_s));
             table::NoticeDamage(file);
             table::SetDamageNotice({});
         }},
    };
    for (const auto& way : ways) {
        for (const QString& dir : {u"Data0001"_s, u"Ablg0001"_s}) {
            SCOPED_TRACE(QString(QLatin1String(way.how) + u" in "_s + dir).toStdString());
            const QString file = ProgramDir + dir + u"/domvera.sqlite"_s;
            const auto fresh = [&](qint64 page) {
                QDir(ProgramDir).removeRecursively();
                copyTree(s_golden->filePath(u"prog"_s), ProgramDir);
                if (page > 0)
                    overwrite(file, page * 4096, noise(4096));
                presenter.boxes.clear();
                MandantNr = 1;
            };
            // A page only the full check sees: a start after a clean end passes it.
            qint64 unread = 0;
            const qint64 pages =
                QFileInfo(s_golden->filePath(u"prog/"_s + dir + u"/domvera.sqlite"_s)).size() /
                4096;
            for (qint64 page = pages - 1; page > 0 && unread == 0; --page) {
                fresh(page);
                QFile::remove(remembered);
                if (startuptest::RunStartup() == 0 &&
                    InspectDatabaseFile(ProgramDir + dir, true).state == DatabaseFileState::Damaged)
                    unread = page;
            }
            ASSERT_GT(unread, 0);
            fresh(unread);
            way.makeKnown(file);
            for (const char* start : {"first start", "after the clean end", "once more"}) {
                SCOPED_TRACE(start);
                presenter.boxes.clear();
                EXPECT_NE(startuptest::RunStartup(), 0);
                const QStringList errors = presenter.texts(Kind::Error);
                ASSERT_EQ(errors.size(), 1) << errors.join(u" | "_s).toStdString();
                EXPECT_TRUE(errors.first().contains(QDir::toNativeSeparators(file)))
                    << errors.first().toStdString();
            }
            // A restore replaced the file.
            fresh(0);
            EXPECT_EQ(startuptest::RunStartup(), 0);
            EXPECT_FALSE(QFileInfo::exists(remembered)) << "the passed check was forgotten";
        }
    }
}

// With a way out installed, a damaged start client is named there and the
// user decides: another client, a new look once the file was replaced (by a
// restore), or the end. The damaged file stays as it is in every case.
TEST_F(DamagedFiles, ADamagedStartClientOffersItsWayOut) {
    const QString file = ProgramDir + u"Data0001/domvera.sqlite"_s;
    const QString good = s_golden->filePath(u"prog/Data0001/domvera.sqlite"_s);
    const struct {
        const char* what;
        QList<DamagedClientChoice> choices; // one per question
        int result;                         // of the start-up
        int mandant;                        // the client started
        bool replaced;                      // the file was put right before the second look
    } cases[] = {
        {"another client", {{DamagedClientWay::OtherClient, 2}}, 0, 2, false},
        {"the end", {{DamagedClientWay::EndProgram, 0}}, 2, 1, false},
        {"a client not offered", {{DamagedClientWay::OtherClient, 1}}, 2, 1, false},
        {"again while still damaged, then the end",
         {{DamagedClientWay::TryAgain, 1}, {DamagedClientWay::EndProgram, 0}},
         2,
         1,
         false},
        {"again once restored", {{DamagedClientWay::TryAgain, 1}}, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(ProgramDir).removeRecursively();
        copyTree(s_golden->filePath(u"prog"_s), ProgramDir);
        presenter.boxes.clear();
        overwrite(file, 0, noise(100));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray damaged = f.readAll();
        f.close();
        QList<DamagedClientChoice> choices = c.choices;
        QStringList asked;
        QList<QList<int>> offered;
        const DamagedClientHandler previous =
            SetDamagedClientHandler([&](int mandant, const QString& why) {
                asked << u"%1: "_s.arg(mandant) + why;
                offered << OtherStartClients(mandant);
                const DamagedClientChoice choice = choices.takeFirst();
                if (c.replaced) {
                    QFile::remove(file);
                    QFile::copy(good, file);
                }
                return choice;
            });
        MandantNr = 1;
        const int result = startuptest::RunStartup();
        SetDamagedClientHandler(previous);

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(MandantNr, c.mandant);
        EXPECT_TRUE(choices.isEmpty()) << "every choice was asked for";
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.first().startsWith(u"1: "_s));
        EXPECT_TRUE(asked.first().contains(QDir::toNativeSeparators(file)));
        EXPECT_TRUE(asked.first().contains(u"ist beschädigt: "_s));
        EXPECT_EQ(offered.first(), (QList<int>{2, 3, 4}));
        // The handler speaks for itself: the start-up adds no box of its own.
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty())
            << presenter.texts(Kind::Error).join(u" | "_s).toStdString();
        if (!c.replaced) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == damaged) << "the damaged file was changed";
            f.close();
        }
    }
}

// Damage inside the pages of a database the start opens, after a session
// that ended cleanly (the quick look passes it): the first start that reads
// such a page offers the way out of the damaged client, naming the file, and
// leaves it as it is; no page's damage ends the start any other way. Pages
// spread over each file; the page of the company record is one the start
// reads.
TEST_F(DamagedFiles, EveryDamagedPageTheStartReadsOffersTheWayOut) {
    for (const QString& dir : {u"Data0001"_s, u"Ablg0001"_s}) {
        const QString file = ProgramDir + dir + u"/domvera.sqlite"_s;
        const qint64 pages =
            QFileInfo(s_golden->filePath(u"prog/"_s + dir + u"/domvera.sqlite"_s)).size() / 4096;
        const qint64 company =
            companyPage(s_golden->filePath(u"prog/"_s + dir + u"/domvera.sqlite"_s));
        QList<qint64> chosen{pages / 2};
        if (company > 0) // the archive has no company record
            chosen.append(company);
        for (qint64 page = 1; page < pages; page += std::max<qint64>(1, pages / 24))
            chosen.append(page);
        QList<qint64> offered;
        for (const qint64 page : chosen) {
            SCOPED_TRACE(QString(dir + u" page %1 of %2"_s.arg(page).arg(pages)).toStdString());
            QDir(ProgramDir).removeRecursively();
            copyTree(s_golden->filePath(u"prog"_s), ProgramDir);
            // Each page as the first damage this workstation meets.
            QFile::remove(QDir(WindowsDirectory()).filePath(QLatin1String(DamagedDirsMarkerName)));
            presenter.boxes.clear();
            overwrite(file, page * 4096, noise(4096));
            const QByteArray damaged = readBytes(file);
            QStringList asked;
            const DamagedClientHandler previous =
                SetDamagedClientHandler([&](int mandant, const QString& why) {
                    asked << u"%1: "_s.arg(mandant) + why;
                    return DamagedClientChoice{};
                });
            MandantNr = 1;
            const int result = startuptest::RunStartup();
            SetDamagedClientHandler(previous);
            EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty())
                << presenter.texts(Kind::Error).join(u" | "_s).toStdString();
            if (asked.isEmpty()) {
                EXPECT_EQ(result, 0) << "a page the start does not read";
                continue;
            }
            offered.append(page);
            EXPECT_EQ(result, 2);
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked.first().startsWith(u"1: "_s));
            EXPECT_TRUE(asked.first().contains(QDir::toNativeSeparators(file)))
                << asked.first().toStdString();
            EXPECT_TRUE(asked.first().contains(u"beschädigt"_s)) << asked.first().toStdString();
            EXPECT_TRUE(readBytes(file) == damaged) << "the damaged file was changed";
        }
        EXPECT_FALSE(offered.isEmpty())
            << "no damaged page of " << dir.toStdString() << " was read by the start";
        if (dir == u"Data0001") {
            EXPECT_TRUE(offered.contains(company));
        }
    }
}

// Another client chosen in place of a damaged start client may be damaged
// inside its pages as well: its start offers the way out again, for it.
TEST_F(DamagedFiles, AnotherClientWithADamagedPageOffersItsOwnWayOut) {
    const QString second = damagedSecondClient();
    overwrite(ProgramDir + u"Data0001/domvera.sqlite"_s, 0, noise(100));
    QStringList asked;
    const DamagedClientHandler previous =
        SetDamagedClientHandler([&](int mandant, const QString& why) {
            asked << u"%1: "_s.arg(mandant) + why;
            return mandant == 1 ? DamagedClientChoice{DamagedClientWay::OtherClient, 2}
                                : DamagedClientChoice{};
        });
    MandantNr = 1;
    EXPECT_EQ(startuptest::RunStartup(), 2);
    SetDamagedClientHandler(previous);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(0).startsWith(u"1: "_s));
    EXPECT_TRUE(asked.at(1).startsWith(u"2: "_s));
    EXPECT_TRUE(asked.at(1).contains(QDir::toNativeSeparators(second)))
        << asked.at(1).toStdString();
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty())
        << presenter.texts(Kind::Error).join(u" | "_s).toStdString();
}

// Switching to a client with a damaged page while the program runs names
// the damage and keeps the client the user works with.
TEST_F(DamagedFiles, SwitchingToAClientWithADamagedPageKeepsTheCurrentOne) {
    const QString second = damagedSecondClient();
    const QByteArray damaged = readBytes(second);
    int active = 0;
    EXPECT_EQ(startuptest::RunStartup(0,
                                      [&] {
                                          SelectMandant(2, true, false);
                                          active = MandantNr;
                                      }),
              0);
    EXPECT_EQ(active, 1);
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 2) << errors.join(u" | "_s).toStdString();
    EXPECT_TRUE(errors.at(0).contains(QDir::toNativeSeparators(second) +
                                      u"\rist beschädigt: Ihr Inhalt ist zerstört"_s))
        << errors.at(0).toStdString();
    EXPECT_EQ(errors.at(1), u"Mandant 0002 kann nicht aktiviert werden"_s);
    EXPECT_TRUE(readBytes(second) == damaged) << "the damaged file was changed";
}

// Damage that a window met while the start opened the client (an event
// handler, which shows nothing then) counts as found: the way out is offered
// with it, the start's work undone, and after a restore the start begins again.
TEST_F(DamagedFiles, DamageAnEventHandlerMetDuringTheStartOffersTheWayOut) {
    const QString met = u"Die Datenbankdatei \"X\" ist beschädigt."_s;
    int attempts = 0;
    QStringList asked;
    const DamagedClientHandler previous =
        SetDamagedClientHandler([&](int mandant, const QString& why) {
            asked << u"%1: "_s.arg(mandant) + why;
            EXPECT_FALSE(HasDataModule1()) << "the attempt's data module is gone";
            return DamagedClientChoice{DamagedClientWay::TryAgain, mandant};
        });
    MandantNr = 1;
    const int result = startuptest::RunStartup(0, {}, [&] {
        if (++attempts == 1) {
            EXPECT_TRUE(KeepDamageForStart(met));
        }
    });
    SetDamagedClientHandler(previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(asked, QStringList{u"1: "_s + met +
                                 u"\rSie bleibt unverändert. Bitte spielen Sie eine "
                                 u"Datensicherung ein."_s});
    EXPECT_TRUE(presenter.boxes.isEmpty());
    // Outside the start nothing is kept: the caller shows it.
    EXPECT_FALSE(KeepDamageForStart(met));
}

// A client whose database is damaged too is no way out.
TEST_F(DamagedFiles, OnlySoundOrMissingClientsAreOffered) {
    overwrite(ProgramDir + u"Data0001/domvera.sqlite"_s, 0, noise(100));
    QDir().mkpath(ProgramDir + u"Data0003"_s);
    QFile::copy(s_golden->filePath(u"prog/Data0001/domvera.sqlite"_s),
                ProgramDir + u"Data0003/domvera.sqlite"_s);
    overwrite(ProgramDir + u"Data0003/domvera.sqlite"_s, 0, noise(100));
    EXPECT_EQ(OtherStartClients(1), (QList<int>{2, 4}));
    EXPECT_EQ(OtherStartClients(3), (QList<int>{2, 4}));
    EXPECT_EQ(OtherStartClients(2), (QList<int>{4}));
}

// The quick look of every start reads the header and the schema only: damage
// inside the pages is for the full check.
TEST_F(DamagedFiles, TheQuickLookLeavesThePagesToTheFullCheck) {
    const QString file = ProgramDir + u"Data0001/domvera.sqlite"_s;
    const DatabaseFileCheck quick = InspectDatabaseFile(ProgramDir + u"Data0001"_s, false);
    EXPECT_EQ(quick.state, DatabaseFileState::Present);
    overwrite(file, 4096 * 3, noise(4096 * 4));
    EXPECT_EQ(InspectDatabaseFile(ProgramDir + u"Data0001"_s, false).state,
              DatabaseFileState::Present);
    const DatabaseFileCheck full = InspectDatabaseFile(ProgramDir + u"Data0001"_s, true);
    EXPECT_EQ(full.state, DatabaseFileState::Damaged);
    EXPECT_EQ(full.problem,
              u"Ihr Inhalt ist zerstört (zum Beispiel abgeschnitten oder überschrieben)."_s);
}

// The template database damaged: the start client still works; a new client
// is not built from it, and nothing of the attempt stays.
TEST_F(DamagedFiles, DamagedTemplateIsNeverRebuiltOrCopied) {
    const QString file = ProgramDir + u"Data0000/domvera.sqlite"_s;
    overwrite(file, 0, noise(64));
    const QStringList before = entries();
    EXPECT_EQ(startuptest::RunStartup(), 0);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_EQ(entries(), before);

    presenter.answers = {true};
    EXPECT_EQ(startuptest::RunStartup(2), 0);
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first().contains(u"beschädigt"_s)) << errors.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(ProgramDir + u"Data0002/domvera.sqlite"_s));
    for (const QString& name : entries())
        EXPECT_FALSE(name.contains(u".neu"_s) || name.contains(u".alt"_s) ||
                     name.startsWith(u"Austausch.dat"_s))
            << name.toStdString();
}

TEST_F(DamagedFiles, VersionFileDecidedByTheDatabase) {
    const QString file = ProgramDir + u"Data0001/Version.Dat"_s;
    const struct {
        const char* what;
        const char* content; // nullptr: no file
        QString message;     // the start's German message
        Kind kind;
        bool starts;
        QByteArray after; // the file afterwards
    } cases[] = {
        {"garbage", "\x01\xfe\xffxyz\r\n",
         u"\rist nicht lesbar.\rDie Datenbank hat bereits die "
         u"aktuelle Struktur; die Datei wurde neu geschrieben."_s,
         Kind::Info, true, "240\r\n"},
        {"empty", "", u"\rist nicht lesbar."_s, Kind::Info, true, "240\r\n"},
        {"missing", nullptr, u"\rfehlt.\rDie Datenbank hat bereits die aktuelle Struktur"_s,
         Kind::Info, true, "240\r\n"},
        {"newer than the program", "250\r\n",
         u"\rhat die Version 250; dieses Programm kennt nur Versionen bis 240."_s, Kind::Error,
         false, "250\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(ProgramDir).removeRecursively();
        copyTree(s_golden->filePath(u"prog"_s), ProgramDir);
        presenter.boxes.clear();
        QFile::remove(file);
        if (c.content)
            writeBytes(file, c.content);
        const QStringList before = entries();

        EXPECT_EQ(startuptest::RunStartup() == 0, c.starts);

        const QStringList shown = presenter.texts(c.kind);
        ASSERT_EQ(shown.size(), 1) << presenter.boxes.size();
        EXPECT_TRUE(shown.first().contains(c.message)) << shown.first().toStdString();
        EXPECT_EQ(readBytes(file), c.after);
        // No upgrade ran: no saved copy, no work directory.
        QStringList now = entries();
        if (!c.content)
            now.removeAll(u"Data0001/Version.Dat"_s);
        QStringList expected = before;
        if (!c.content)
            expected.removeAll(u"Data0001/Version.Dat"_s);
        EXPECT_EQ(now, expected);
    }
}

// A version file lost from a database of an older structure sends it
// through the upgrade, which keeps its rows.
TEST_F(DamagedFiles, LostVersionFileOfAnOlderDatabaseIsUpgraded) {
    {
        auto db = table::Database::open(ProgramDir + u"Data0001"_s);
        db->dropTable(u"Wochtag.db"_s);
    }
    QFile::remove(ProgramDir + u"Data0001/Version.Dat"_s);
    EXPECT_EQ(startuptest::RunStartup(), 0);
    const QStringList infos = presenter.texts(Kind::Info);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().contains(u"wird deshalb auf die aktuelle Version gebracht"_s));
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
    EXPECT_EQ(ReadDbVersionFile(ProgramDir + u"Data0001"_s).version, CurrentDbVersion);
    EXPECT_TRUE(
        dbstructure::HasCurrentStructure(ProgramDir + u"Data0001"_s, ProgramDir + u"Ablg0001"_s));
    EXPECT_TRUE(QFileInfo(ProgramDir + u"Data0001.000"_s).isDir());
}

TEST_F(DamagedFiles, PlacementFilesThatCannotBeReadGiveTheDefaults) {
    const QString placement = FormPlacementFilePath(u"DomveraPlan01.ini"_s);
    for (const bool directory : {true, false}) {
        SCOPED_TRACE(directory ? "a directory in place of the file" : "random bytes");
        QDir(placement).removeRecursively();
        QFile::remove(placement);
        if (directory)
            QDir().mkpath(placement + u"/inner"_s);
        else
            writeBytes(placement, noise(3000));
        std::optional<FormPlacement> read;
        EXPECT_NO_THROW(read = ReadFormPlacement(u"DomveraPlan01.ini"_s, u"TF_Kunden"_s,
                                                 StorePosition | StoreState, {}));
        EXPECT_FALSE(read && read->geometry);
        QString lastUser = u"x"_s;
        EXPECT_NO_THROW(lastUser = ReadLastLoggedUser());
        EXPECT_EQ(lastUser, QString());
        EXPECT_EQ(QFileInfo(placement).isDir(), directory);
        EXPECT_TRUE(presenter.boxes.isEmpty());
    }
}

TEST_F(DamagedFiles, DamagedRightsFileIsNamedAndKept) {
    const QString file = ProgramDir + u"Rights.dat"_s;
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"random bytes", noise(5000)},
        {"cut short", EncodeRightsFile(QList<TUserRec>(GroupSlotCount + 1)).left(700)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.boxes.clear();
        writeBytes(file, c.content);
        const QStringList before = entries();
        EXPECT_FALSE(LoadRights());
        const QStringList errors = presenter.texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(u"Die Rechtedatei ist beschädigt"_s))
            << errors.first().toStdString();
        EXPECT_EQ(readBytes(file), c.content);
        EXPECT_EQ(entries(), before);
    }
}

} // namespace
