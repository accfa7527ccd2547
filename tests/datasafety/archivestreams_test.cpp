// Both ways of inflating a stored file, in one piece and in chunks, give the
// same file and refuse the same damage: a restore of a small and of a large
// file must agree.
#include "datasafety/archivestreams.h"

#include <QBuffer>
#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using Inflate = StreamResult (*)(QIODevice&, qint64, qint64, QIODevice&, const StreamProgress&);

// Bytes that compress to several deflate blocks and more than one chunk.
QByteArray fileBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(i % 7 == 0 ? (state >> 16) & 0xff : 'a' + i % 23);
    }
    return bytes;
}

QByteArray streamOf(const QByteArray& bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    qint64 packed = 0;
    EXPECT_EQ(DeflateStream(in, bytes.size(), out, packed), StreamResult::Done);
    EXPECT_EQ(packed, out.data().size());
    return out.data();
}

struct Outcome {
    StreamResult result;
    QByteArray written;
    qint64 lastProgress = -1;
};

Outcome inflate(Inflate how, const QByteArray& archive, qint64 packed, qint64 size) {
    QBuffer in;
    in.setData(archive);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    Outcome outcome;
    outcome.result = how(in, packed, size, out, [&](qint64 done) { outcome.lastProgress = done; });
    outcome.written = out.data();
    return outcome;
}

class InflateWays : public ::testing::TestWithParam<Inflate> {};

TEST_P(InflateWays, GivesTheStoredFileBackAndTellsItsProgress) {
    // Past 2 MiB, a whole file is inflated into memory of its own.
    for (qsizetype size : {0, 1, 1000, 700 * 1024 + 17, 2 * 1024 * 1024 + 5}) {
        const QByteArray bytes = fileBytes(size);
        const QByteArray stream = streamOf(bytes);
        // The next file's stream follows in an archive: it stays unread.
        const Outcome o = inflate(GetParam(), stream + "next", stream.size(), size);
        EXPECT_EQ(o.result, StreamResult::Done) << size;
        EXPECT_TRUE(o.written == bytes) << size;
        if (size > 0) {
            EXPECT_EQ(o.lastProgress, size);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WholeAndInChunks, InflateWays,
                         ::testing::Values(&InflateStreamWhole, &InflateStreamInChunks),
                         [](const ::testing::TestParamInfo<Inflate>& info) {
                             return info.param == &InflateStreamWhole ? std::string("Whole")
                                                                      : std::string("InChunks");
                         });

class InflateDamage : public ::testing::TestWithParam<std::tuple<Inflate, qsizetype>> {};

TEST_P(InflateDamage, RefusesEveryDamage) {
    const auto [how, fileSize] = GetParam();
    const QByteArray bytes = fileBytes(fileSize);
    const QByteArray stream = streamOf(bytes);
    const qint64 packed = stream.size();
    const qint64 size = bytes.size();
    QByteArray flipped = stream;
    flipped[packed / 2] = char(flipped.at(packed / 2) ^ 0x55);
    QByteArray badChecksum = stream;
    badChecksum[packed - 1] = char(badChecksum.at(packed - 1) ^ 0x01);
    const struct {
        const char* what;
        QByteArray archive;
        qint64 packed;
        qint64 size;
        StreamResult expected;
    } cases[] = {
        {"the archive ends inside the stream", stream.left(packed - 10), packed, size,
         StreamResult::ReadFailed},
        {"a byte changed", flipped, packed, size, StreamResult::Corrupt},
        {"the trailer's checksum changed", badChecksum, packed, size, StreamResult::Corrupt},
        {"the stream ends before its trailer", stream, packed - 2, size, StreamResult::Corrupt},
        {"bytes behind the trailer", stream + "x", packed + 1, size, StreamResult::Corrupt},
        {"the file is longer than stored", stream, packed, size - 1, StreamResult::Corrupt},
        {"the file is shorter than stored", stream, packed, size + 1, StreamResult::Corrupt},
        {"no stream at all", QByteArray(4000, 'x'), 4000, size, StreamResult::Corrupt},
    };
    for (const auto& c : cases) {
        const Outcome o = inflate(how, c.archive, c.packed, c.size);
        EXPECT_EQ(o.result, c.expected) << c.what;
        EXPECT_LE(o.written.size(), c.size) << c.what << ": never more than the stored size";
    }
}

INSTANTIATE_TEST_SUITE_P(WholeAndInChunks, InflateDamage,
                         ::testing::Combine(::testing::Values(&InflateStreamWhole,
                                                              &InflateStreamInChunks),
                                            ::testing::Values(100 * 1024, 2 * 1024 * 1024 + 5)),
                         [](const ::testing::TestParamInfo<std::tuple<Inflate, qsizetype>>& info) {
                             return (std::get<0>(info.param) == &InflateStreamWhole
                                         ? std::string("Whole")
                                         : std::string("InChunks")) +
                                    std::to_string(std::get<1>(info.param) / 1024) + "KiB";
                         });

} // namespace
