// Fuzz target: open a box file made of arbitrary bytes, as the program does at start-up.
//
// Mutated frames almost never pass their checksum, which would keep the fuzzer away from the
// decoder; an input starting with "FIX!" has that prefix dropped and every frame's checksum
// set right before the file is written.
//
// Besides "no crash, no sanitizer report", every input checks that:
// - a read-only open and the real open (which repairs) agree on the error or on the entries;
// - after the repair the file holds exactly the frames that were kept;
// - compaction keeps every entry, and the compacted file reopens clean;
// - a write after the repair lands where it must and reads back.

#include "common/apperror.h"
#include "common/log.h"
#include "store/adapters.h"
#include "store/box.h"
#include "store/bytes.h"
#include "store/recordadapter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <zlib.h>

namespace {

struct Harness
{
    Harness()
        : dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/box_fuzz_XXXXXX") : QDir::tempPath() + QStringLiteral("/box_fuzz_XXXXXX"))
    {
        setLogToStderr(false);
        registerRecordAdapters(registry);
        if (!dir.isValid())
            std::abort();
    }
    QTemporaryDir dir;
    RecordRegistry registry;
};

const QString kName = QStringLiteral("fuzz");

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "box fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

// The entries as bytes, so two opens can be compared exactly.
std::map<QString, QByteArray> snapshot(const Box &box, const RecordRegistry &registry)
{
    std::map<QString, QByteArray> out;
    box.forEach([&](const BoxKey &key, const Value &value) {
        ByteWriter w(&registry, 64);
        w.value(value);
        out[(key.isInt() ? QStringLiteral("i") : QStringLiteral("t")) + key.toString()] = w.buffer();
    });
    return out;
}

void fixChecksums(QByteArray &bytes)
{
    qsizetype pos = 0;
    while (bytes.size() - pos >= 8) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + pos);
        if (length < 8 || qsizetype(length) > bytes.size() - pos)
            return;
        const auto crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData() + pos), length - 4));
        qToLittleEndian(crc, bytes.data() + pos + length - 4);
        pos += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness h;
    const QString dir = h.dir.path();
    const QString path = dir + u'/' + kName + Box::dataExtension();
    QFile::remove(dir + u'/' + kName + Box::compactionExtension());
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.startsWith("FIX!")) {
        bytes.remove(0, 4);
        fixChecksums(bytes);
        size = size_t(bytes.size());
    }
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
    }

    Box::Options readOnly;
    readOnly.readOnly = true;
    std::unique_ptr<Box> peek;
    QString peekError;
    try {
        peek = Box::open(dir, kName, &h.registry, std::nullopt, readOnly);
    } catch (const AppError &e) {
        peekError = e.message();
    }

    std::unique_ptr<Box> box;
    try {
        box = Box::open(dir, kName, &h.registry);
    } catch (const AppError &e) {
        check(peekError == e.message(), "read-only and real opens fail alike");
        check(QFile(path).size() == qint64(size), "a failed open leaves the file alone");
        return 0;
    }
    check(peek != nullptr, "read-only open succeeds when the real one does");

    const Box::OpenReport &r = box->openReport();
    check(r.fileBytes == qint64(size), "file size seen");
    check(r.validBytes <= r.fileBytes, "kept bytes within the file");
    check(QFile(path).size() == r.validBytes, "the repair cuts exactly the damaged tail");
    check(peek->openReport().validBytes == r.validBytes && peek->openReport().frames == r.frames
              && peek->openReport().obsoleteFrames == r.obsoleteFrames,
          "read-only open reads the same frames");
    const auto before = snapshot(*box, h.registry);
    check(before == snapshot(*peek, h.registry), "read-only open reads the same entries");
    check(qint64(before.size()) + r.obsoleteFrames <= r.frames, "every live entry has its frame");

    box->compact();
    check(box->obsoleteFrames() == 0 && box->frameCount() == box->length(), "compaction keeps live frames only");
    box->put(QStringLiteral("fuzz-added"), Value(QStringLiteral("after")));
    box->close();

    box = Box::open(dir, kName, &h.registry);
    check(box->openReport().validBytes == box->openReport().fileBytes, "the compacted file needs no repair");
    check(box->obsoleteFrames() == 0 || before.count(QStringLiteral("tfuzz-added")), "no obsolete frames after compaction");
    auto after = snapshot(*box, h.registry);
    auto added = after.extract(QStringLiteral("tfuzz-added"));
    check(!added.empty(), "the write after the repair reads back");
    auto expected = before;
    expected.erase(QStringLiteral("tfuzz-added"));
    check(after == expected, "compaction keeps every entry");
    box->close();
    return 0;
}
