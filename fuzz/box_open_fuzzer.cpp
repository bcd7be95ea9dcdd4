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
// - a write after the repair lands where it must and reads back;
// - opened typed (with the record type of its first record, as the program's boxes are),
//   the box holds records of that type only, whatever else the file holds; the frames left
//   out are exactly those kept beside the box, and the next opening finds none.

#include "common/apperror.h"
#include "common/log.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/bytes.h"
#include "store/recordadapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The record type of the first intact frame's value, when it is a registered record type.
std::optional<quint8> firstRecordType(const QByteArray &bytes, const RecordRegistry &registry)
{
    if (bytes.size() < 10)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData());
    const quint8 kind = quint8(bytes[4]);
    const qsizetype valueAt = kind == 0 ? 9 : kind == 1 ? 6 + quint8(bytes[5]) : -1;
    if (valueAt < 0 || qsizetype(length) > bytes.size() || valueAt >= qsizetype(length) - 4)
        return std::nullopt;
    const quint8 tag = quint8(bytes[valueAt]);
    if (tag < BoxTag::RecordBase || !registry.isRegistered(tag - BoxTag::RecordBase))
        return std::nullopt;
    return quint8(tag - BoxTag::RecordBase);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

void openTyped(const QString &dir, const QByteArray &bytes, const RecordRegistry &registry)
{
    const quint8 type = firstRecordType(bytes, registry).value_or(RecordTypeId<Sale>::value);
    const QString name = QStringLiteral("typed");
    const QString path = dir + u'/' + name + Box::dataExtension();
    for (const QFileInfo &f : QDir(dir).entryInfoList({name + QStringLiteral(".*")}, QDir::Files))
        QFile::remove(f.filePath());
    writeFile(path, bytes);
    Box::Options readOnly;
    readOnly.readOnly = true;
    std::unique_ptr<Box> peek;
    QString peekError;
    try {
        peek = Box::open(dir, name, &registry, type, readOnly);
    } catch (const AppError &e) {
        peekError = e.message();
    }
    std::unique_ptr<Box> box;
    try {
        box = Box::open(dir, name, &registry, type);
    } catch (const AppError &e) {
        check(peekError == e.message(), "typed: read-only and real opens fail alike");
        return;
    }
    check(peek != nullptr, "typed: read-only open succeeds when the real one does");
    check(snapshot(*box, registry) == snapshot(*peek, registry), "typed: read-only open reads the same entries");
    box->forEach([&](const BoxKey &, const Value &v) {
        const auto *rec = std::get_if<RecordValue>(&v.v);
        check(rec && rec->typeId == type && rec->data, "a typed box holds records of its type only");
    });
    const Box::OpenReport &r = box->openReport();
    check(r.otherTypeFrames == peek->openReport().otherTypeFrames, "typed: both opens leave out the same frames");
    const QStringList aside = QDir(dir).entryList({name + QStringLiteral(".wrongtype-*")}, QDir::Files);
    check(aside.size() == (r.otherTypeFrames > 0 ? 1 : 0), "frames left out are kept beside the box");
    if (r.otherTypeFrames > 0) {
        QFile f(dir + u'/' + aside.first());
        check(f.open(QIODevice::ReadOnly), "the frames left out can be read");
        const QByteArray kept = f.readAll();
        qint64 frames = 0;
        for (qsizetype pos = 0; kept.size() - pos >= 8; ++frames) {
            const quint32 length = qFromLittleEndian<quint32>(kept.constData() + pos);
            check(length >= 8, "frames kept beside the box are whole");
            pos += length;
        }
        check(frames == r.otherTypeFrames, "every frame left out, and nothing else, is kept beside the box");
    }
    const auto before = snapshot(*box, registry);
    box->close();
    box = Box::open(dir, name, &registry, type);
    check(box->openReport().otherTypeFrames == 0, "frames left out are gone from the data file");
    check(snapshot(*box, registry) == before, "typed: the entries stay across openings");
    box->close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness h;
    const QString dir = h.dir.path();
    const QString path = dir + u'/' + kName + Box::dataExtension();
    // Files kept beside the box by earlier inputs.
    for (const QFileInfo &f : QDir(dir).entryInfoList({kName + QStringLiteral(".*")}, QDir::Files))
        QFile::remove(f.filePath());
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.startsWith("FIX!")) {
        bytes.remove(0, 4);
        fixChecksums(bytes);
        size = size_t(bytes.size());
    }
    openTyped(dir, bytes, h.registry);
    writeFile(path, bytes);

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
    // Cut at the damage, then the whole frames found after it appended again (never more).
    const qint64 kept = QFile(path).size();
    check(r.recoveredFrames > 0 ? kept > r.validBytes && kept <= r.fileBytes : kept == r.validBytes,
          "the repair cuts exactly the damaged tail and puts back only whole frames");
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
