// The check of a restored database on several threads judges every damaged
// copy of a real client database as the engine's check of the whole file
// does: pages overwritten, zeroed or swapped, header and free-list fields
// changed, overflow chains redirected or looped, the file cut short. Each
// kind of damage is made from fixed seeds, so a failure can be made again.
#include "core/data/clientdbfixture.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/pagecheck.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using table::Connection;

// The only two outcomes compared: whether a check finds the file whole or not.
enum class Verdict { Sound, Damaged };

const char* nameOf(Verdict v) {
    return v == Verdict::Sound ? "sound" : "damaged";
}

// A problem named, or a page the engine refuses outright, is damage.
Verdict judged(const std::function<QString(Connection&)>& check, const QString& file) {
    // Both checks go through this same opening, so a file the engine rejects while opening or
    // checking counts as damaged for both, and the comparison stays even.
    try {
        Connection db(file, 1000, false);
        return check(db).isEmpty() ? Verdict::Sound : Verdict::Damaged;
    } catch (const table::TableError&) {
        return Verdict::Damaged;
    }
}

QString wholeFileCheck(Connection& db) {
    // quick_check yields "ok" or rows naming problems; the first row is enough to tell the two
    // apart. No row at all is also taken as damage.
    const std::unique_ptr<table::Statement> s = db.prepare(QStringLiteral("PRAGMA quick_check"));
    return !s->step()                          ? QStringLiteral("no result")
           : s->text(0) == QLatin1String("ok") ? QString()
                                               : s->text(0);
}

// The database file stores its integers big-endian, as do the header fields and page links read
// and written here.
quint32 be32(const QByteArray& bytes, qint64 at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

void setBe32(QByteArray& bytes, qint64 at, quint32 value) {
    qToBigEndian(value, bytes.data() + at);
}

// Where the pages of the pristine file lie.
struct Layout {
    qint64 pageSize = 0;
    qint64 pages = 0;
    std::vector<qint64> interior, leaves, overflow, trunks, freeLeaves;
};

// dbstat lists every b-tree page with its type; any type other than internal or leaf (the overflow
// pages) goes to overflow. Free pages are not listed there, so they are found by walking the free
// list in the raw bytes instead.
Layout layoutOf(const QString& file, const QByteArray& bytes) {
    Layout l;
    Connection db(file, 1000, false);
    const std::unique_ptr<table::Statement> s =
        db.prepare(QStringLiteral("SELECT pageno, pagetype FROM dbstat"));
    while (s->step()) {
        const QString type = s->text(1);
        (type == QLatin1String("internal") ? l.interior
         : type == QLatin1String("leaf")   ? l.leaves
                                           : l.overflow)
            .push_back(s->int64(0));
    }
    // The page size is the two-byte field at offset 16. The page count follows from the file size.
    l.pageSize = qFromBigEndian<quint16>(bytes.constData() + 16);
    l.pages = bytes.size() / l.pageSize;
    // Offset 32 holds the first trunk page. Each trunk starts with the next trunk's number (0 ends
    // the chain), then at +4 its count of leaf entries, then the leaf page numbers from +8. Pages
    // are numbered from 1.
    for (qint64 trunk = be32(bytes, 32); trunk != 0;
         trunk = be32(bytes, (trunk - 1) * l.pageSize)) {
        l.trunks.push_back(trunk);
        const qint64 at = (trunk - 1) * l.pageSize;
        for (quint32 i = 0; i < be32(bytes, at + 4); ++i)
            l.freeLeaves.push_back(be32(bytes, at + 8 + 4 * i));
    }
    return l;
}

// One damaged copy: the bytes of the file, changed by the seed's choices.
struct Damage {
    const char* kind;
    std::function<void(QByteArray& bytes, const Layout& l, std::mt19937& random)> apply;
};

// `from` must not be empty, which is why SetUp asserts that each vector used here has entries.
template <typename T> T pick(const std::vector<T>& from, std::mt19937& random) {
    return from.at(std::uniform_int_distribution<size_t>(0, from.size() - 1)(random));
}

qint64 anyPage(const Layout& l, std::mt19937& random) {
    return std::uniform_int_distribution<qint64>(1, l.pages)(random);
}

// The kind is chosen first with equal chance, so the few interior pages are hit as often as the
// many leaves.
qint64 usedPage(const Layout& l, std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
    case 0:
        return pick(l.interior, random);
    case 1:
        return pick(l.overflow, random);
    default:
        return pick(l.leaves, random);
    }
}

// Page 1 starts at byte 0, page 3 at 2 * pageSize.
qint64 offsetOf(const Layout& l, qint64 page) {
    return (page - 1) * l.pageSize;
}

// Takes the low byte of each draw. Since the generator advances `length` times, every later choice
// of the same seed depends on the length.
void fillRandom(QByteArray& bytes, qint64 at, qint64 length, std::mt19937& random) {
    for (qint64 i = 0; i < length; ++i)
        bytes[at + i] = char(random());
}

// The first page's header field at `at`: a value near, far from or unlike
// the one it holds.
void changeHeaderField(QByteArray& bytes, const Layout& l, std::mt19937& random, qint64 at) {
    // The candidates are near, far, zero, one, past the end, a used page, and a large value. The
    // loop draws until the value differs from the old one; old + 1 always differs, so it ends.
    const quint32 old = be32(bytes, at);
    const quint32 values[] = {
        old + 1, old - 1, 0, 1, quint32(l.pages + 5), quint32(usedPage(l, random)), 0x7fffffff};
    quint32 value = old;
    while (value == old)
        value = values[std::uniform_int_distribution<int>(0, 6)(random)];
    setBe32(bytes, at, value);
}

const std::vector<Damage>& damages() {
    static const std::vector<Damage> kinds = {
        {"none", [](QByteArray&, const Layout&, std::mt19937&) {}},
        {"a page overwritten",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             fillRandom(b, offsetOf(l, anyPage(l, r)), l.pageSize, r);
         }},
        {"a used page overwritten in part",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             // From within the page's header or chain link on: many used
             // pages are the near-empty roots of empty tables, where bytes
             // further on fall only into free space, which no check can
             // tell from data.
             const qint64 length = std::uniform_int_distribution<qint64>(1, 200)(r);
             const qint64 at = std::uniform_int_distribution<qint64>(0, 7)(r);
             fillRandom(b, offsetOf(l, usedPage(l, r)) + at, length, r);
         }},
        {"a page zeroed",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             // Starts at page 2, so the file header on page 1 is never zeroed.
             const qint64 page = std::uniform_int_distribution<qint64>(2, l.pages)(r);
             b.replace(offsetOf(l, page), l.pageSize, QByteArray(l.pageSize, '\0'));
         }},
        {"two pages swapped",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             const qint64 first = usedPage(l, r);
             // Half the time the partner is a free-list trunk (or a leaf if the list had none).
             // The two draws can name the same page, and then the copy stays unchanged for that
             // seed.
             const qint64 second = std::uniform_int_distribution<int>(0, 1)(r)
                                       ? anyPage(l, r)
                                       : pick(l.trunks.empty() ? l.leaves : l.trunks, r);
             // Copied before the first replace, which overwrites it.
             const QByteArray kept = b.mid(offsetOf(l, first), l.pageSize);
             b.replace(offsetOf(l, first), l.pageSize, b.mid(offsetOf(l, second), l.pageSize));
             b.replace(offsetOf(l, second), l.pageSize, kept);
         }},
        {"a header field changed",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             // Page count, change counters, free list, schema cookie and
             // format, largest root page, text encoding, incremental vacuum.
             const qint64 fields[] = {28, 24, 92, 32, 36, 40, 44, 52, 56, 64};
             changeHeaderField(b, l, r, fields[std::uniform_int_distribution<int>(0, 9)(r)]);
         }},
        {"incremental vacuum without a largest root page",
         [](QByteArray& b, const Layout&, std::mt19937& r) {
             // Any non-zero value, while offset 52 is left as it was.
             setBe32(b, 64, std::uniform_int_distribution<quint32>(1, 0xffffffff)(r));
         }},
        {"a header byte changed",
         [](QByteArray& b, const Layout&, std::mt19937& r) {
             // Page size, versions, reserved bytes, payload fractions.
             const qint64 at = std::uniform_int_distribution<qint64>(16, 23)(r);
             // XOR with 1 to 255 always changes the byte.
             b[at] = char(b.at(at) ^ std::uniform_int_distribution<int>(1, 255)(r));
         }},
        {"the free list's count or first trunk changed",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             changeHeaderField(b, l, r, std::uniform_int_distribution<int>(0, 1)(r) ? 32 : 36);
         }},
        {"a free-list trunk changed",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             // at / pageSize + 1 below is the trunk's own page number, so that choice makes the
             // chain point to itself.
             const qint64 at = offsetOf(l, pick(l.trunks, r));
             switch (std::uniform_int_distribution<int>(0, 3)(r)) {
             case 0: // the next trunk: a used page, or the trunk itself
                 setBe32(b, at,
                         quint32(std::uniform_int_distribution<int>(0, 1)(r)
                                     ? usedPage(l, r)
                                     : (at / l.pageSize + 1)));
                 break;
             case 1: { // the count of its leaves: one more or less, or far too many
                 const quint32 count = be32(b, at + 4);
                 // count - 1 wraps to 0xffffffff when the count is 0.
                 const quint32 values[] = {count + 1, count - 1, count + 0x10000};
                 setBe32(b, at + 4, values[r() % 3]);
                 break;
             }
             default: { // one of its leaves: a used page, past the end, twice
                 const quint32 count = be32(b, at + 4);
                 // A trunk with no leaves leaves nothing to change, and that seed's copy stays
                 // pristine.
                 if (count == 0)
                     break;
                 const qint64 entry = at + 8 + 4 * qint64(r() % count);
                 // be32(b, at + 8) is the trunk's first leaf, so any other entry set to it lists
                 // that page twice. Zero names no page.
                 const quint32 values[] = {quint32(usedPage(l, r)), quint32(l.pages + 3),
                                           be32(b, at + 8), 0};
                 setBe32(b, entry, values[r() % 4]);
             }
             }
         }},
        {"an overflow chain redirected",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             // The first four bytes of an overflow page link to the next one. Here the link points
             // into a used page.
             setBe32(b, offsetOf(l, pick(l.overflow, r)), quint32(usedPage(l, r)));
         }},
        {"an overflow chain looped or cut",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             const qint64 page = pick(l.overflow, r);
             // The page itself, another overflow page (possibly the same one), zero to end the
             // chain early, or a free leaf.
             const quint32 values[] = {quint32(page), quint32(pick(l.overflow, r)), 0,
                                       quint32(pick(l.freeLeaves, r))};
             setBe32(b, offsetOf(l, page), values[r() % 4]);
         }},
        {"an interior page's child changed",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             const qint64 page = pick(l.interior, r);
             // The right-most child, after the page's header (on page 1 after
             // the file's).
             const qint64 at = offsetOf(l, page) + (page == 1 ? 100 : 0) + 8;
             const quint32 values[] = {quint32(usedPage(l, r)), quint32(pick(l.freeLeaves, r)),
                                       quint32(l.pages + 1), 0};
             setBe32(b, at, values[r() % 4]);
         }},
        {"the file cut short",
         [](QByteArray& b, const Layout& l, std::mt19937& r) {
             switch (r() % 3) {
             case 0: // at a page's end
                 // Case 0 keeps at least one whole page, and the last case keeps at least the
                 // 100-byte file header.
                 b.truncate(std::uniform_int_distribution<qint64>(1, l.pages - 1)(r) * l.pageSize);
                 break;
             case 1: // inside its last page
                 b.truncate(b.size() - std::uniform_int_distribution<qint64>(1, l.pageSize - 1)(r));
                 break;
             default: // anywhere
                 b.truncate(std::uniform_int_distribution<qint64>(100, b.size() - 1)(r));
             }
         }},
    };
    return kinds;
}

// A client's working database with the program's tables: customers,
// objects, invoices with their lines (some with formatted texts long enough
// for overflow pages), and free pages from deleted lines.
class PageCheckDifferential : public datatest::ClientDbFixture {
protected:
    // Each damaged copy starts from the bytes read here once. The asserts make sure the layout has
    // each kind of page the damages pick from, since pick needs entries.
    void SetUp() override {
        ClientDbFixture::SetUp();
        fill();
        const QString dir = path(QStringLiteral("pristine"));
        table::aliases::database(QStringLiteral("LumoDB"))->backupTo(dir);
        m_file = table::Database::fileIn(dir);
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        m_pristine = f.readAll();
        m_layout = layoutOf(m_file, m_pristine);
        ASSERT_FALSE(m_layout.interior.empty());
        ASSERT_FALSE(m_layout.overflow.empty());
        ASSERT_FALSE(m_layout.trunks.empty());
        ASSERT_FALSE(m_layout.freeLeaves.empty());
    }

    void fill() {
        const datatest::RowOwnersSuspended asStored;
        auto db = table::aliases::database(QStringLiteral("LumoDB"));
        table::Transaction tx(*db);
        table::Table customers(db, QStringLiteral("Kunden.DB"));
        table::Table objects(db, QStringLiteral("Objekte.DB"));
        table::Table heads(db, QStringLiteral("Rechkopf.DB"));
        table::Table lines(db, QStringLiteral("Rechsatz.db"));
        for (table::Table* t : {&customers, &objects, &heads, &lines})
            t->open();
        const auto append = [](table::Table& t, const datatest::FieldValues& values) {
            t.append();
            for (const auto& [field, value] : values)
                t.field(field).setValue(value);
            t.post();
        };
        // Counts across all invoices, so S_ID runs 1 to 1080 without repeats (120 customers × 3
        // invoices × 3 lines).
        int line = 0;
        for (int nr = 1; nr <= 120; ++nr) {
            append(customers,
                   {{QStringLiteral("K_ID"), nr},
                    {QStringLiteral("K_Nr"), nr},
                    {QStringLiteral("K_Match"), QStringLiteral("Kunde %1").arg(nr)},
                    {QStringLiteral("K_Name1"), QStringLiteral("Hausverwaltung %1").arg(nr)},
                    {QStringLiteral("K_Ort"), QStringLiteral("Berlin")}});
            append(objects, {{QStringLiteral("O_ID"), nr},
                             {QStringLiteral("O_Nr"), nr},
                             {QStringLiteral("O_Match"), QStringLiteral("Objekt %1").arg(nr)},
                             {QStringLiteral("O_Kunde"), nr}});
            for (int month = 0; month < 3; ++month) {
                // Invoice ids run 1 to 360 with no gaps; customer 2's second month gives (2 - 1) *
                // 3 + 1 + 1 = 5.
                const int head = (nr - 1) * 3 + month + 1;
                append(heads, {{QStringLiteral("R_ID"), head},
                               {QStringLiteral("R_Nr"), QStringLiteral("RE-%1").arg(head)},
                               {QStringLiteral("R_KundenNr"), nr},
                               {QStringLiteral("R_ObjektNr"), nr},
                               {QStringLiteral("R_DatumDruck"), QDate(2026, month + 1, 10)}});
                for (int l = 0; l < 3; ++l) {
                    // Every seventh text fills one to three pages more.
                    ++line;
                    const QString text =
                        QStringLiteral("{\\rtf1\\ansi\\f0\\fs20 Treppenhausreinigung %1 ")
                            .arg(line) +
                        QString(line % 7 == 0 ? 4500 + line * 7 % 6000 : 60, QLatin1Char('x')) +
                        QStringLiteral("\\par}");
                    append(lines, {{QStringLiteral("S_ID"), line},
                                   {QStringLiteral("S_Ref"), head},
                                   {QStringLiteral("S_PosNr"), 100 * (l + 1)},
                                   {QStringLiteral("S_Kurztext"), QStringLiteral("Reinigung")},
                                   {QStringLiteral("S_Text"), text}});
                }
            }
        }
        // Committed before the delete, so the delete frees pages that are already on file and
        // leaves the trunks and free leaves SetUp asserts. S_Ref % 5 = 0 drops the lines of every
        // fifth invoice.
        tx.commit();
        db->execSql(QStringLiteral("DELETE FROM %1 WHERE S_Ref % 5 = 0")
                        .arg(table::quoted(table::physicalName(QStringLiteral("Rechsatz.db")))));
    }

    QString m_file;
    QByteArray m_pristine;
    Layout m_layout;
};

TEST_F(PageCheckDifferential, EveryDamagedCopyIsJudgedAsTheWholeFileCheckJudgesIt) {
    // One path serves every copy. The journal and WAL files beside it are removed each time, so
    // nothing from an earlier copy is applied to the next.
    const QString copy = path(QStringLiteral("copy/domvera.sqlite"));
    QDir().mkpath(path(QStringLiteral("copy")));
    for (const Damage& damage : damages()) {
        int damaged = 0;
        // "none" is run once, since it changes nothing and needs no seeds.
        const int seeds = QByteArrayView(damage.kind) == "none" ? 1 : 6;
        for (int seed = 1; seed <= seeds; ++seed) {
            SCOPED_TRACE(std::string(damage.kind) + ", seed " + std::to_string(seed));
            // Fixed seeds 1 to 6 make each copy the same on every run, so a failure can be made
            // again.
            std::mt19937 random{quint32(seed)};
            QByteArray bytes = m_pristine;
            damage.apply(bytes, m_layout, random);
            for (const char* beside : {"", "-wal", "-shm", "-journal"})
                QFile::remove(copy + QLatin1String(beside));
            {
                QFile f(copy);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                // The inner scope closes the file before the checks open it.
                ASSERT_EQ(f.write(bytes), bytes.size());
            }
            // Counts the whole-file verdicts so each kind can be shown to cause damage at least
            // once.
            const Verdict whole = judged(wholeFileCheck, copy);
            damaged += whole == Verdict::Damaged;
            // Several thread counts, so the split of pages among threads must not change the
            // verdict.
            for (int threads : {1, 2, 4}) {
                const Verdict split = judged(
                    [threads](Connection& db) {
                        return table::CheckUnsharedDatabasePages(db, threads);
                    },
                    copy);
                EXPECT_EQ(split, whole) << threads << " threads: " << nameOf(split)
                                        << ", the whole file " << nameOf(whole);
            }
        }
        // Each kind makes damage the engine sees; the pristine file has none.
        if (seeds == 1)
            EXPECT_EQ(damaged, 0) << damage.kind;
        else
            EXPECT_GT(damaged, 0) << damage.kind;
    }
}

} // namespace
