#include "datasafety/archivestreams.h"

#include "datasafety/archiveformat.h"

#include <QByteArray>
#include <QIODevice>
#include <libdeflate.h>
#include <memory>
#include <zlib.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr qint64 kChunk = 256 * 1024;

using Buffer = std::unique_ptr<unsigned char[]>;
Buffer makeBuffer() {
    return Buffer(new unsigned char[kChunk]);
}

// zlib's stream state, released on every path.
template <bool Compress> class ZStream {
public:
    ZStream() {
        m_ok = (Compress ? deflateInit(&z, ArchiveCompressionLevel) : inflateInit(&z)) == Z_OK;
    }
    ~ZStream() {
        if (m_ok)
            Compress ? deflateEnd(&z) : inflateEnd(&z);
    }
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;
    bool ok() const { return m_ok; }
    z_stream z{};

private:
    bool m_ok = false;
};
using Deflater = ZStream<true>;
using Inflater = ZStream<false>;

// A whole file's bytes as they are inflated. Memory this large comes fresh
// from the system at every restore; in pages of 4 KiB a database of 50 MB
// costs over 12,000 page faults to fill and as many translations again to
// write out, which on a virtual machine took longer than inflating it. In
// the system's large pages it takes a few dozen.
class InflatedBytes {
public:
    explicit InflatedBytes(qint64 size) : m_size(size) {
#ifdef Q_OS_LINUX
        if (size >= kLargePage) {
            void* mapped = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED) {
                m_mapped = static_cast<char*>(mapped);
                madvise(mapped, size_t(size), MADV_HUGEPAGE); // a hint: without it, small pages
                return;
            }
        }
#endif
        m_owned = std::make_unique_for_overwrite<char[]>(size_t(qMax<qint64>(size, 1)));
    }
    ~InflatedBytes() {
#ifdef Q_OS_LINUX
        if (m_mapped)
            munmap(m_mapped, size_t(m_size));
#endif
    }
    InflatedBytes(const InflatedBytes&) = delete;
    InflatedBytes& operator=(const InflatedBytes&) = delete;
    char* data() {
        return m_mapped ? m_mapped : m_owned.get();
    }

private:
    static constexpr qint64 kLargePage = 2 * 1024 * 1024;
    qint64 m_size;
    char* m_mapped = nullptr;
    std::unique_ptr<char[]> m_owned;
};

} // namespace

StreamResult DeflateStream(QIODevice& in, qint64 size, QIODevice& out, qint64& packed,
                           const StreamProgress& progress) {
    packed = 0;
    Deflater deflater;
    if (!deflater.ok())
        return StreamResult::Corrupt;
    z_stream& z = deflater.z;
    const Buffer input = makeBuffer();
    const Buffer output = makeBuffer();
    qint64 remaining = size;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const qint64 want = qMin(remaining, kChunk);
        if (want > 0) {
            const qint64 got = in.read(reinterpret_cast<char*>(input.get()), want);
            if (got != want)
                return StreamResult::ReadFailed;
            remaining -= got;
        }
        flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = input.get();
        z.avail_in = uInt(want);
        do {
            z.next_out = output.get();
            z.avail_out = uInt(kChunk);
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR)
                return StreamResult::Corrupt;
            const qint64 produced = kChunk - z.avail_out;
            if (produced > 0 &&
                out.write(reinterpret_cast<const char*>(output.get()), produced) != produced)
                return StreamResult::WriteFailed;
            packed += produced;
        } while (z.avail_out == 0);
        if (progress)
            progress(size - remaining);
    }
    return StreamResult::Done;
}

StreamResult InflateStream(QIODevice& in, qint64 packed, qint64 size, QIODevice& out,
                           const StreamProgress& progress) {
    return size <= WholeInflateLimit && packed <= WholeInflateLimit
               ? InflateStreamWhole(in, packed, size, out, progress)
               : InflateStreamInChunks(in, packed, size, out, progress);
}

StreamResult InflateStreamWhole(QIODevice& in, qint64 packed, qint64 size, QIODevice& out,
                                const StreamProgress& progress) {
    if (packed < 0 || size < 0)
        return StreamResult::Corrupt;
    QByteArray stream(packed, Qt::Uninitialized);
    if (in.read(stream.data(), packed) != packed)
        return StreamResult::ReadFailed;
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
        return StreamResult::Corrupt;
    InflatedBytes bytes(size);
    size_t consumed = 0;
    size_t produced = 0;
    // The trailer's checksum is compared as well; a stream that ends early,
    // runs past `size` or leaves bytes behind belongs to no file.
    if (libdeflate_zlib_decompress_ex(inflater.get(), stream.constData(), size_t(packed),
                                      bytes.data(), size_t(size), &consumed,
                                      &produced) != LIBDEFLATE_SUCCESS ||
        consumed != size_t(packed) || produced != size_t(size))
        return StreamResult::Corrupt;
    for (qint64 written = 0; written < size;) {
        const qint64 part = qMin(size - written, kChunk * 16);
        if (out.write(bytes.data() + written, part) != part)
            return StreamResult::WriteFailed;
        written += part;
        if (progress)
            progress(written);
    }
    return StreamResult::Done;
}

StreamResult InflateStreamInChunks(QIODevice& in, qint64 packed, qint64 size, QIODevice& out,
                                   const StreamProgress& progress) {
    Inflater inflater;
    if (!inflater.ok())
        return StreamResult::Corrupt;
    z_stream& z = inflater.z;
    const Buffer input = makeBuffer();
    const Buffer output = makeBuffer();
    qint64 unread = packed;
    qint64 written = 0;
    int rc = Z_OK;
    bool outputFull = false; // zlib may hold more output without needing input
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && !outputFull) {
            if (unread == 0)
                return StreamResult::Corrupt; // the stream ends before its trailer
            const qint64 want = qMin(unread, kChunk);
            if (in.read(reinterpret_cast<char*>(input.get()), want) != want)
                return StreamResult::ReadFailed;
            unread -= want;
            z.next_in = input.get();
            z.avail_in = uInt(want);
        }
        z.next_out = output.get();
        z.avail_out = uInt(kChunk);
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) {
            outputFull = false; // nothing was pending: more input is needed
            continue;
        }
        if (rc != Z_OK && rc != Z_STREAM_END)
            return StreamResult::Corrupt;
        const qint64 produced = kChunk - z.avail_out;
        outputFull = z.avail_out == 0;
        if (written + produced > size)
            return StreamResult::Corrupt;
        if (produced > 0 &&
            out.write(reinterpret_cast<const char*>(output.get()), produced) != produced)
            return StreamResult::WriteFailed;
        written += produced;
        if (progress && produced > 0)
            progress(written);
    }
    // Bytes behind the trailer would belong to no file.
    if (z.avail_in != 0 || unread != 0 || written != size)
        return StreamResult::Corrupt;
    return StreamResult::Done;
}
