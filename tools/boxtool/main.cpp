// brimtel-boxtool: an operator's tool for a terminal's box files.

#include "boxjson.h"
#include "salvage.h"

#include "app/appidentity.h"
#include "common/apperror.h"
#include "common/log.h"
#include "net/jsonfields.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/bytes.h"
#include "store/frame.h"
#include "store/recordadapter.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <map>

namespace {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kSetAside = 1;    // verify: opening would set something aside (a damaged tail, entries of another type)
constexpr int kUndecodable = 2; // the file cannot be decoded
constexpr int kFailed = 3;      // bad input, missing or locked file, failed write

const char *const kUsage =
    "usage: brimtel-boxtool [--help | --version]\n"
    "       brimtel-boxtool dump FILE\n"
    "       brimtel-boxtool put FILE KEY_JSON VALUE_JSON\n"
    "       brimtel-boxtool verify FILE\n"
    "       brimtel-boxtool compact FILE\n"
    "       brimtel-boxtool salvage FILE\n"
    "FILE is a box's data file (NAME.box); salvage also reads the NAME.*.salvage files that\n"
    "opening a box leaves beside it (or just the side file given), and prints every intact\n"
    "entry found after the damage in the form of dump, ready to be put back with put. The\n"
    "program itself puts the intact frames after damage back when it opens the box.\n"
    "Exit status: 0 done, 1 verify found what opening the box would set aside (a damaged tail,\n"
    "entries of another record type), 2 the file cannot be decoded, 3 any other failure.\n";

// A failure with its exit status; reported as one line on stderr.
struct Failure
{
    int status;
    QString message;
};

void print(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

// The box behind FILE: its folder, its name and the record type the program opens it with.
struct BoxFile
{
    QString dir;
    QString name;
    std::optional<quint8> recordType;
};

BoxFile boxFile(const QString &file)
{
    const QFileInfo info(file);
    if (info.suffix() != QStringLiteral("box") || info.completeBaseName().isEmpty())
        throw Failure{kFailed, QStringLiteral("%1 is not a box data file (NAME.box).").arg(file)};
    const QString name = info.completeBaseName();
    if (name != name.toLower())
        throw Failure{kFailed, QStringLiteral("Box names are lower case; the program would not open %1.").arg(file)};
    if (!info.exists())
        throw Failure{kFailed, QStringLiteral("%1 does not exist.").arg(file)};
    if (!info.isFile())
        throw Failure{kFailed, QStringLiteral("%1 is not a file.").arg(file)};
    return BoxFile{info.absolutePath(), name, StoreSetup::recordTypeOf(name)};
}

// Reads the file without the lock and without changing it. The file was found readable
// first, so whatever fails here is a frame that cannot be decoded.
std::unique_ptr<Box> openReadOnly(const BoxFile &bf, const RecordRegistry &registry, bool generic)
{
    QFile probe(bf.dir + u'/' + bf.name + Box::dataExtension());
    if (!probe.open(QIODevice::ReadOnly))
        throw Failure{kFailed, QStringLiteral("Cannot read %1: %2").arg(probe.fileName(), probe.errorString())};
    probe.close();
    Box::Options options;
    options.readOnly = true;
    options.genericRecords = generic;
    try {
        return Box::open(bf.dir, bf.name, &registry, bf.recordType, options);
    } catch (const AppError &e) {
        throw Failure{kUndecodable, e.message()};
    }
}

// Opens the box as the program does (lock, repair, record types) once a read-only pass showed
// that it decodes, so a failure here is the lock or the file system.
Box &openAsTheProgramDoes(RecordStore &store, const BoxFile &bf)
{
    openReadOnly(bf, store.registry(), false);
    try {
        return store.openBox(bf.name, bf.recordType);
    } catch (const AppError &e) {
        throw Failure{kFailed, e.message()};
    }
}

int dump(const QString &file)
{
    RecordRegistry registry; // empty: records are shown field by field, as stored
    auto box = openReadOnly(boxFile(file), registry, true);
    box->forEach([](const BoxKey &key, const Value &value) {
        const boxjson::Json line{{"key", boxjson::fromKey(key)}, {"value", boxjson::fromValue(value)}};
        print(QByteArray::fromStdString(line.dump()));
    });
    const Box::OpenReport &r = box->openReport();
    if (r.validBytes < r.fileBytes)
        std::fprintf(stderr, "brimtel-boxtool: note: a damaged tail of %lld bytes was not shown\n",
                     static_cast<long long>(r.fileBytes - r.validBytes));
    if (r.otherTypeFrames > 0)
        std::fprintf(stderr, "brimtel-boxtool: note: %lld entries of another record type were not shown\n",
                     static_cast<long long>(r.otherTypeFrames));
    return kOk;
}

int verify(const QString &file)
{
    const BoxFile bf = boxFile(file);
    RecordRegistry registry;
    registerRecordAdapters(registry);
    auto box = openReadOnly(bf, registry, false);
    const Box::OpenReport &r = box->openReport();
    print(QByteArray("frames: ") + QByteArray::number(r.frames));
    print(QByteArray("live entries: ") + QByteArray::number(box->length()));
    print(QByteArray("obsolete frames: ") + QByteArray::number(r.obsoleteFrames));
    if (QFileInfo::exists(bf.dir + u'/' + bf.name + Box::compactionExtension()))
        print("leftover compaction file: yes (deleted when the box is opened)");
    if (r.otherTypeFrames > 0)
        print(QStringLiteral("entries of another record type: %1 (left out and set aside when the box is opened)")
                  .arg(r.otherTypeFrames)
                  .toUtf8());
    if (r.validBytes < r.fileBytes) {
        print(QStringLiteral("damaged tail: yes, %1 bytes from offset %2 would be cut")
                  .arg(r.fileBytes - r.validBytes)
                  .arg(r.validBytes)
                  .toUtf8());
        return kSetAside;
    }
    print("damaged tail: no");
    return r.otherTypeFrames > 0 ? kSetAside : kOk;
}

int put(const QString &file, const QString &keyText, const QString &valueText)
{
    const BoxFile bf = boxFile(file);
    RecordStore store(bf.dir);
    registerRecordAdapters(store.registry());

    // Everything is checked before the box is opened: bad input writes nothing.
    boxjson::Json keyJson, valueJson;
    try {
        keyJson = boxjson::Json::parse(keyText.toStdString());
        valueJson = boxjson::Json::parse(valueText.toStdString());
    } catch (const std::exception &e) {
        throw Failure{kFailed, QStringLiteral("Malformed JSON: %1").arg(QString::fromUtf8(e.what()))};
    }
    try {
        // Read recursively below; no storable value nests this deep anyway.
        JsonRead::checkDepth(valueJson, "value");
    } catch (const AppError &e) {
        throw Failure{kFailed, e.message()};
    }
    BoxKey key(0u);
    Value value;
    try {
        key = boxjson::toKey(keyJson);
        value = boxjson::toValue(valueJson, store.registry());
    } catch (const AppError &e) {
        throw Failure{kFailed, e.message()};
    }
    if (const auto *rec = std::get_if<RecordValue>(&value.v); rec && bf.recordType && rec->typeId != *bf.recordType)
        throw Failure{kFailed, QStringLiteral("Box %1 holds records of type %2, not %3.").arg(bf.name).arg(*bf.recordType).arg(rec->typeId)};

    Box &box = openAsTheProgramDoes(store, bf);
    try {
        box.put(key, std::move(value));
    } catch (const AppError &e) {
        throw Failure{kFailed, e.message()};
    }
    return kOk;
}

int compact(const QString &file)
{
    const BoxFile bf = boxFile(file);
    RecordStore store(bf.dir);
    registerRecordAdapters(store.registry());
    Box &box = openAsTheProgramDoes(store, bf);
    const qint64 before = QFileInfo(file).size();
    try {
        box.compact();
    } catch (const AppError &e) {
        throw Failure{kFailed, e.message()};
    }
    print(QStringLiteral("compacted: %1 bytes -> %2 bytes, %3 live entries")
              .arg(before)
              .arg(QFileInfo(file).size())
              .arg(box.length())
              .toUtf8());
    return kOk;
}

// The intact frames of one file, replayed into `found` in file order as opening would: a later
// frame replaces or deletes an earlier one. Returns how many it read.
qint64 replayIntactFrames(const QByteArray &bytes, qint64 start, const QString &file, std::map<BoxKey, std::optional<Value>> &found)
{
    RecordRegistry registry; // empty: records come out field by field, as dump shows them
    qint64 frames = 0;
    for (const salvage::FrameSpan &span : salvage::intactFrames(bytes, start)) {
        ByteReader r(bytes.constData() + span.offset + 4, span.length - 8, &registry, true);
        DecodeBudget budget(span.length, true);
        r.limitDecoding(&budget);
        try {
            const BoxKey key = boxframe::readKey(r);
            std::optional<Value> value;
            if (r.remaining() > 0) {
                value = r.value();
                if (r.remaining() != 0)
                    throw AppError(QStringLiteral("bytes after its value"));
            }
            found.insert_or_assign(key, std::move(value));
            ++frames;
        } catch (const AppError &e) {
            std::fprintf(stderr, "brimtel-boxtool: note: skipped the frame at offset %lld of %s: %s\n",
                         static_cast<long long>(span.offset), QFile::encodeName(file).constData(), e.what());
        }
    }
    std::fprintf(stderr, "brimtel-boxtool: %lld intact frames in %lld bytes from offset %lld of %s\n", static_cast<long long>(frames),
                 static_cast<long long>(bytes.size() - start), static_cast<long long>(start), QFile::encodeName(file).constData());
    return frames;
}

QByteArray readWhole(const QString &file)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        throw Failure{kFailed, QStringLiteral("Cannot read %1: %2").arg(file, f.errorString())};
    return f.readAll();
}

int salvageFile(const QString &file)
{
    const QByteArray bytes = readWhole(file);
    std::map<BoxKey, std::optional<Value>> found;
    // A data file: first the files opening set aside beside it (NAME.cut-*.salvage and
    // NAME.wrongtype-*.salvage, oldest first), then the data file
    // from where opening stops. A file set aside holds nothing but what was cut or left out, so
    // all of it is scanned.
    const QFileInfo info(file);
    if (info.suffix() == QStringLiteral("box")) {
        const QDir dir = info.absoluteDir();
        const QStringList aside =
            dir.entryList({info.completeBaseName() + QStringLiteral(".*.salvage")}, QDir::Files, QDir::Time | QDir::Reversed);
        for (const QString &name : std::as_const(aside))
            replayIntactFrames(readWhole(dir.filePath(name)), 0, dir.filePath(name), found);
        replayIntactFrames(bytes, salvage::intactPrefix(bytes), file, found);
    } else {
        replayIntactFrames(bytes, 0, file, found);
    }
    for (const auto &[key, value] : found) {
        if (!value) {
            std::fprintf(stderr, "brimtel-boxtool: note: key %s was deleted after the damage\n",
                         QByteArray::fromStdString(boxjson::fromKey(key).dump()).constData());
            continue;
        }
        const boxjson::Json line{{"key", boxjson::fromKey(key)}, {"value", boxjson::fromValue(*value)}};
        print(QByteArray::fromStdString(line.dump()));
    }
    return kOk;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brimtel-boxtool"));
    QCoreApplication::setApplicationVersion(AppIdentity::version());
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // After the command everything is its arguments, even text that starts with "-" (a JSON
    // number such as -1).
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "brimtel-boxtool: %s\n", parser.errorText().toUtf8().constData());
        std::fputs(kUsage, stderr);
        return kFailed;
    }
    if (parser.isSet(version))
        parser.showVersion();
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(kUsage, stdout);
        std::fputs("Options: --help shows this text, --version the program's version.\n", stdout);
        return kOk;
    }
    const QStringList args = parser.positionalArguments();
    // The store's own notes ("Recovering corrupted box.") go to stderr as they do in the program.

    const QString command = args.value(0);
    if (args.size() == 1 && (command == QStringLiteral("--help") || command == QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return kOk;
    }
    const qsizetype expected = command == QStringLiteral("put") ? 4 : 2;
    const QStringList commands{QStringLiteral("dump"), QStringLiteral("put"), QStringLiteral("verify"), QStringLiteral("compact"),
                               QStringLiteral("salvage")};
    if (!commands.contains(command) || args.size() != expected) {
        std::fputs(kUsage, stderr);
        return kFailed;
    }
    try {
        if (command == QStringLiteral("dump"))
            return dump(args[1]);
        if (command == QStringLiteral("verify"))
            return verify(args[1]);
        if (command == QStringLiteral("put"))
            return put(args[1], args[2], args[3]);
        if (command == QStringLiteral("salvage"))
            return salvageFile(args[1]);
        return compact(args[1]);
    } catch (const Failure &f) {
        std::fprintf(stderr, "brimtel-boxtool: %s\n", f.message.toUtf8().constData());
        return f.status;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "brimtel-boxtool: %s\n", e.what());
        return kFailed;
    }
}
