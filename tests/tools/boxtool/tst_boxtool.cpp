/*
 * Runs the built brimtel-boxtool program as a separate process and checks its exit status, both
 * output streams and the bytes of the box files it was given. The input files are put together
 * frame by frame with the fx helpers, so the expected result is known without asking the tool. The
 * boxtool() helper starts the program and packs what came back into a Run, which the tests compare
 * with JSON lines, reports or messages. Here status 0 means success, 1 and 2 are findings of
 * verify, and 3 is a refused command. Box and RecordStore are used in-process where a test needs a
 * lock, real sales or a read-back.
 */
#include "core/store/framefixture.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordadapter.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "sales/sale.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

namespace {

// JSON in tests reads better with single quotes.
QString j(const char *text)
{
    // Each single quote is replaced, even inside a JSON string, so a text with an apostrophe can't
    // be written with this helper. Decoding as UTF-8 lets the rows hold characters such as ₦.
    return QString::fromUtf8(text).replace(u'\'', u'"');
}

// What one run left behind. The streams are kept apart because results are expected on out and
// messages on err, and several tests demand that one of them is empty.
struct Run
{
    // Stays at -1 when the program did not start, timed out or crashed. The tests expect statuses
    // from 0 to 3, so such a run fails their status check.
    int status = -1;
    QString out;
    QString err;
};

Run boxtool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-boxtool"), args);
    // waitForFinished() gives false when the program could not be started as well as after 30
    // seconds; a program still running is killed when p is destroyed. The exit status is checked
    // too, because exitCode() has no meaning after a crash.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Tests that look only at their own file share m_dir. Those that list a directory make a
// QTemporaryDir of their own, so files left by other tests can't change the listing.
class TestBoxTool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the unnamed files box0.box, box1.box and so on across the tests and data rows of a
    // run, so no two of them meet in m_dir.
    int m_files = 0;

    // A fresh box data file holding `bytes`.
    QString file(const QByteArray &bytes, const QString &name = QString())
    {
        // The name matters: the tool knows from it which record type a box holds, so a test that
        // needs sales_box or expense_categories_box passes the name in. The counter moves only
        // when no name is given.
        const QString path = m_dir.filePath((name.isEmpty() ? QStringLiteral("box%1").arg(m_files++) : name) + QStringLiteral(".box"));
        fx::writeFile(path, bytes);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Whole-number keys come first in numeric order, so 2 stands before 10, and text keys follow.
    // Of the eight frames five entries are left: the first "b" is replaced by the later list, and
    // key 3 is written and then deleted. The record's fields keep the order they have in the file,
    // 4 before 0.
    void dumpShowsLiveEntriesInKeyOrder()
    {
        const QByteArray bytes = fx::frame(QStringLiteral("b"), fx::text(QStringLiteral("replaced")))
            + fx::frame(10, fx::whole(-4)) + fx::frame(2, fx::real(0.5))
            + fx::frame(QStringLiteral("b"), fx::list({fx::none(), fx::boolean(true)}))
            + fx::frame(3, fx::text(QStringLiteral("gone"))) + fx::deletion(3)
            + fx::frame(QStringLiteral("a"), fx::map({{fx::text(QStringLiteral("k")), fx::dateTime(1700000000123, true)}}))
            + fx::frame(0, fx::record(99, {{4, fx::text(QStringLiteral("x"))}, {0, fx::none()}}));
        const QString path = file(bytes);
        const Run r = boxtool({QStringLiteral("dump"), path});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, j("{'key':0,'value':{'$type':99,'fields':{'4':'x','0':null}}}\n"
                          "{'key':2,'value':{'$real':0.5}}\n"
                          "{'key':10,'value':{'$int':-4}}\n"
                          "{'key':'a','value':{'$map':[['k',{'$date_ms':1700000000123,'utc':true}]]}}\n"
                          "{'key':'b','value':[null,true]}\n"));
        // dump only reads: the replaced and deleted frames must still be in the file afterwards.
        QCOMPARE(fx::readFile(path), bytes);
    }

    // The values are spelled exactly as dump prints them, since the test compares text and not
    // parsed JSON. The rows include the highest whole-number key, 4294967295 (2^32 - 1), the
    // number -2^53, a NaN, which JSON can only carry as a string, and a text that itself looks
    // like JSON.
    void putThenDumpGivesTheSameValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("absent") << "1" << "null";
        QTest::newRow("whole number") << "4294967295" << j("{'$int':-9007199254740992}");
        QTest::newRow("real") << "2" << j("{'$real':0.1}");
        QTest::newRow("not a number") << "2" << j("{'$real':'NaN'}");
        QTest::newRow("text key, text") << j("'ref_price_groups'") << j("'[{}] ₦ \\u0000'");
        QTest::newRow("list and map") << j("''") << j("[true,false,{'$map':[[{'$int':1},{'$real':2.5}]]}]");
        QTest::newRow("date-time") << "3" << j("{'$date_ms':-1,'utc':false}");
        QTest::newRow("record") << "7" << j("{'$type':20,'fields':{'0':{'$int':5},'1':'Fuel','2':{'$int':1},'3':null}}");
    }
    void putThenDumpGivesTheSameValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString path = file(QByteArray());
        const Run put = boxtool({QStringLiteral("put"), path, key, value});
        // Compared before the status, so that a failure shows the tool's own message and not just
        // a number.
        QCOMPARE(put.err, QString());
        QCOMPARE(put.status, 0);
        const Run dump = boxtool({QStringLiteral("dump"), path});
        QCOMPARE(dump.out, j("{'key':%1,'value':%2}").arg(key, value) + u'\n');
        // The lock file shares the box's name without .box, so for box0.box the test looks for
        // box0 plus the lock extension. One left behind would mean that put did not close the box
        // properly.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QFileInfo(path).completeBaseName() + Box::lockExtension())));
    }

    void putBuildsRecordsThroughTheirAdapters()
    {
        // Fields left out take their defaults; the program reads the record back.
        const QString path = file(QByteArray(), QStringLiteral("sales_box"));
        // The fields are out of order on purpose, 1 after 4, because they are matched by number
        // and not by position. Field 77 of the product is one its adapter does not know; it must
        // be dropped without an error.
        const QString sale = j("{'$type':2,'fields':{'0':'s-1','2':{'$real':450},'3':{'$date_ms':1700000000000,'utc':false},'4':false,"
                               "'1':[{'$type':1,'fields':{'0':{'$int':9},'1':{'$int':3},'2':{'$real':150},'3':{'$real':450},"
                               "'4':'Bread','77':'ignored'}}]}}");
        const Run put = boxtool({QStringLiteral("put"), path, j("'s-1'"), sale});
        QCOMPARE(put.err, QString());
        QCOMPARE(put.status, 0);

        RecordRegistry registry;
        registerRecordAdapters(registry);
        // The box is opened in-process with the adapters and the type of Sale, so the entry is
        // decoded by the program's own reading code and not by the tool that wrote it.
        auto box = Box::open(m_dir.path(), QStringLiteral("sales_box"), &registry, RecordTypeId<Sale>::value);
        const Sale s = *box->get<Sale>(QStringLiteral("s-1"));
        QCOMPARE(s.finalTotal, 450.0);
        QCOMPARE(s.products.size(), 1);
        QCOMPARE(s.products.first().productName, QStringLiteral("Bread"));
        // Neither "final" nor "paid" appears in the JSON above, so both can only come from the
        // defaults for fields that were left out.
        QCOMPARE(s.status, QStringLiteral("final"));
        QCOMPARE(s.paymentStatus, QStringLiteral("paid"));
    }

    // The upper-case words in the arguments are placeholders for paths that exist only once the
    // test has made its directory. Each row holds one mistake and a piece of the message it must
    // produce.
    void badInputWritesNothing_data()
    {
        QTest::addColumn<QStringList>("args"); // FILE stands for a box file with one entry
        QTest::addColumn<QString>("message");

        // Sound JSON of a known type that lacks field 1. Unlike the fields left out in
        // putBuildsRecordsThroughTheirAdapters(), that one has no default, so the record must be
        // refused.
        const QString sale = j("{'$type':2,'fields':{'0':'x'}}");
        QTest::newRow("no arguments") << QStringList{} << "usage: brimtel-boxtool";
        QTest::newRow("unknown command") << QStringList{"list", "FILE"} << "usage: brimtel-boxtool";
        QTest::newRow("missing file") << QStringList{"put", "MISSING", "1", "null"} << "does not exist.";
        // NOTBOX and UPPER become paths of files that are never created. The message expected is
        // about the name, so the name has to be checked before the file's existence.
        QTest::newRow("not a box file") << QStringList{"put", "NOTBOX", "1", "null"} << "is not a box data file";
        QTest::newRow("upper-case name") << QStringList{"put", "UPPER", "1", "null"} << "Box names are lower case";
        QTest::newRow("malformed key") << QStringList{"put", "FILE", "{", "null"} << "Malformed JSON:";
        QTest::newRow("malformed value") << QStringList{"put", "FILE", "1", "[1,"} << "Malformed JSON:";
        QTest::newRow("negative key") << QStringList{"put", "FILE", "-1", "null"} << "Whole-number keys run from 0 to 4294967295";
        // One byte over the limit: 256 times k, with the quotes belonging to the JSON and not to
        // the key.
        QTest::newRow("256-byte key") << QStringList{"put", "FILE", j("'") + QString(256, u'k') + j("'"), "null"} << "Text keys are at most 255 bytes";
        QTest::newRow("bare number") << QStringList{"put", "FILE", "1", "5"} << "Numbers are written";
        QTest::newRow("unknown form") << QStringList{"put", "FILE", "1", j("{'$int':1,'x':2}")} << "Unknown value form";
        QTest::newRow("fraction as whole number") << QStringList{"put", "FILE", "1", j("{'$int':1.5}")} << "$int must be a whole JSON number";
        QTest::newRow("unknown record type") << QStringList{"put", "FILE", "1", j("{'$type':7,'fields':{}}")} << "Unknown record type 7.";
        QTest::newRow("missing required field") << QStringList{"put", "FILE", "1", sale} << "Sale record: required field 1 is missing.";
        QTest::newRow("field of another type") << QStringList{"put", "FILE", "1", j("{'$type':20,'fields':{'0':'5','1':'a','2':{'$int':1}}}")}
                                               << "ExpenseCategory record: field 0 is not a whole number.";
        // Sixty thousand levels against a limit of 64. The brackets are balanced, so depth is the
        // only thing wrong with the value.
        QTest::newRow("value nested too deep") << QStringList{"put", "FILE", "1", QString(60000, u'[') + QString(60000, u']')}
                                               << "The value nests arrays and objects more than 64 levels deep";
        QTest::newRow("bad field number") << QStringList{"put", "FILE", "1", j("{'$type':20,'fields':{'x':null}}")} << "Field numbers are decimal";
        // The same record type is complete and valid here, so the refusal can only come from the
        // box: sales_box takes type 2, even while its file is still empty.
        QTest::newRow("record of another box") << QStringList{"put", "SALES", "1", j("{'$type':20,'fields':{'0':{'$int':5},'1':'a','2':{'$int':1}}}")}
                                               << "Box sales_box holds records of type 2, not 20.";
        QTest::newRow("plain value in a typed box") << QStringList{"put", "SALES", "1", j("'text'")} << "Box sales_box holds records of type 2 only.";
        QTest::newRow("locked box") << QStringList{"put", "LOCKED", "1", "null"} << "Box locked is locked by another process.";
        QTest::newRow("compact a locked box") << QStringList{"compact", "LOCKED"} << "Box locked is locked by another process.";
        QTest::newRow("verify a missing file") << QStringList{"verify", "MISSING"} << "does not exist.";
    }
    // Runs the tool once per row and then checks that no file's bytes changed and that no file
    // appeared or vanished.
    void badInputWritesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QByteArray bytes = fx::frame(1, fx::text(QStringLiteral("kept")));
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("plain.box"));
        const QString sales = dir.filePath(QStringLiteral("sales_box.box"));
        const QString locked = dir.filePath(QStringLiteral("locked.box"));
        fx::writeFile(existing, bytes);
        fx::writeFile(sales, QByteArray());
        RecordRegistry registry;
        // holder stays open to the end of the test, so the lock is held by this process while the
        // tool runs in another one. Closing it earlier would let the LOCKED rows succeed.
        auto holder = Box::open(dir.path(), QStringLiteral("locked"), &registry);
        holder->put(1, Value(QStringLiteral("kept")));
        // Taken after the locked box is open and written, so the files belonging to it are in both
        // listings. For the MISSING rows an equal listing also shows that put did not create the
        // file.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);

        for (QString &a : args) {
            // The words are replaced anywhere in an argument, JSON values included, so a row's
            // data must not contain FILE, SALES or another placeholder. args is the row's own copy
            // and may be changed.
            a.replace(QStringLiteral("FILE"), existing).replace(QStringLiteral("SALES"), sales).replace(QStringLiteral("LOCKED"), locked);
            a.replace(QStringLiteral("MISSING"), dir.filePath(QStringLiteral("missing.box")));
            a.replace(QStringLiteral("NOTBOX"), dir.filePath(QStringLiteral("plain.txt")));
            a.replace(QStringLiteral("UPPER"), dir.filePath(QStringLiteral("Plain.box")));
        }
        const Run r = boxtool(args);
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Errors are a single line. The two rows answered with the usage text, no arguments and
        // the command list, are left out of this check.
        if (!args.isEmpty() && args.first() != QStringLiteral("list"))
            QCOMPARE(r.err.count(u'\n'), 1);
        QCOMPARE(r.out, QString());
        QCOMPARE(fx::readFile(existing), bytes);
        QCOMPARE(fx::readFile(sales), QByteArray());
        QCOMPARE(fx::readFile(locked), fx::frame(1, fx::text(QStringLiteral("kept"))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    }

    // Status 0 is a sound file, 1 one that opening would alter or only partly load, 2 one whose
    // frames can't be decoded. With 2 there is no report at all, only a message on err.
    void verifyReportsWithoutChanging_data()
    {
        const QByteArray a = fx::frame(1, fx::text(QStringLiteral("a")));
        const QByteArray b = fx::frame(2, fx::none());
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("report");
        // Key 1 is written twice, key 2 written and deleted: four frames, one live entry. The
        // three others count as two obsolete frames, so live and obsolete need not add up to the
        // number of frames.
        QTest::newRow("sound") << a + b + a + fx::deletion(2) << 0
                               << "frames: 4\nlive entries: 1\nobsolete frames: 2\ndamaged tail: no\n";
        QTest::newRow("empty") << QByteArray() << 0 << "frames: 0\nlive entries: 0\nobsolete frames: 0\ndamaged tail: no\n";
        // b lacks its last 2 bytes, so what is left of it, b.size() - 2 bytes, starts right behind
        // a. The incomplete frame is not counted among the frames.
        QTest::newRow("torn tail") << a + b.chopped(2) << 1
                                   << QStringLiteral("frames: 1\nlive entries: 1\nobsolete frames: 0\ndamaged tail: yes, %1 bytes from offset %2 would be cut\n")
                                          .arg(b.size() - 2)
                                          .arg(a.size());
        QTest::newRow("undecodable") << a + fx::rawFrame(fx::u8(5)) << 2 << "";
        QTest::newRow("unreadable record") << fx::frame(1, fx::record(3, {})) << 2 << "";
        // Named like the program's box of categories: texts in it are of another type.
        const QByteArray category = fx::frame(4, fx::record(20, {{0, fx::whole(5)}, {1, fx::text(QStringLiteral("Fuel"))}, {2, fx::whole(1)}}));
        // The part of the tag before the colon becomes the box's name. The text under key 1 does
        // not fit the box's record type, so it counts as obsolete, and the status is 1 although no
        // byte is damaged.
        QTest::newRow("expense_categories_box:another type") << category + a << 1
                                                             << "frames: 2\nlive entries: 1\nobsolete frames: 1\n"
                                                                "entries of another record type: 1 (left out and set aside when the box is opened)\n"
                                                                "damaged tail: no\n";
    }
    void verifyReportsWithoutChanging()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, report);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // A tag without a colon gives an empty name, and file() then picks a numbered one.
        const QString path = file(bytes, tag.contains(u':') ? tag.section(u':', 0, 0) : QString());
        const Run r = boxtool({QStringLiteral("verify"), path});
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, report);
        if (status == 2)
            QVERIFY(!r.err.isEmpty());
        QCOMPARE(fx::readFile(path), bytes);
        // chopped(4) takes off ".box", which leaves the stem that the lock file is named after.
        QVERIFY(!QFileInfo::exists(path.chopped(4) + Box::lockExtension()));
    }

    void compactKeepsTheEntries()
    {
        QByteArray bytes;
        // Keys 0, 1 and 2 are written in turn with the values 0 to 9, so the last values are 9 for
        // key 0, 7 for key 1 and 8 for key 2.
        for (int i = 0; i < 10; ++i)
            bytes += fx::frame(i % 3, fx::whole(i));
        bytes += fx::frame(7, fx::none()).chopped(1); // a torn tail is repaired on the way
        const QString path = file(bytes);
        // Dumped while the torn tail is still there. The comparison after compacting therefore
        // also shows that dump leaves the incomplete entry 7 out.
        const QString before = boxtool({QStringLiteral("dump"), path}).out;
        const Run r = boxtool({QStringLiteral("compact"), path});
        QCOMPARE(r.status, 0);
        QVERIFY(r.err.contains(QStringLiteral("Recovering corrupted box.")));
        // Compacting keeps the order in which the surviving frames were written, 7, 8, 9, and not
        // key order, so key 0 comes last.
        QCOMPARE(fx::readFile(path), fx::frame(1, fx::whole(7)) + fx::frame(2, fx::whole(8)) + fx::frame(0, fx::whole(9)));
        QCOMPARE(boxtool({QStringLiteral("dump"), path}).out, before);
        QCOMPARE(boxtool({QStringLiteral("verify"), path}).status, 0);
    }

    void helpListsEveryCommand()
    {
        const Run r = boxtool({QStringLiteral("--help")});
        QCOMPARE(r.status, 0);
        for (const char *command : {"dump", "put", "verify", "compact", "salvage"})
            QVERIFY2(r.out.contains(QStringLiteral("brimtel-boxtool %1 FILE").arg(QLatin1String(command))), command);
    }

    // The operator's way back after a flipped byte: the program cuts the damaged tail and keeps
    // it beside the box; salvage finds the intact frames in it; put brings them back.
    void salvagedEntriesGoBackWithPut()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.box")); // a box the program opens untyped
        const QByteArray a = fx::frame(QStringLiteral("a"), fx::text(QStringLiteral("kept")));
        QByteArray b = fx::frame(QStringLiteral("b"), fx::text(QStringLiteral("damaged")));
        // One flipped bit inside the frame is enough to make it fail its check; its length stays
        // the same.
        b[10] = char(b[10] ^ 0x01);
        // Only 7 and the second "c" survive: "d" is written and deleted, "a" is deleted, and "e"
        // is cut short. The deletion of "a" is the delicate one, since its live frame lies before
        // the damage.
        const QByteArray later = fx::frame(QStringLiteral("c"), fx::text(QStringLiteral("first c"))) + fx::frame(7, fx::whole(-2))
            + fx::frame(QStringLiteral("c"), fx::text(QStringLiteral("second c"))) + fx::frame(QStringLiteral("d"), fx::none())
            + fx::deletion(QStringLiteral("d")) + fx::deletion(QStringLiteral("a")) + fx::frame(QStringLiteral("e"), fx::none()).chopped(2);
        fx::writeFile(path, a + b + later);
        const QString expected = j("{'key':7,'value':{'$int':-2}}\n{'key':'c','value':'second c'}\n");

        // Straight from the damaged data file: what follows the damage.
        const Run fromData = boxtool({QStringLiteral("salvage"), path});
        QCOMPARE(fromData.status, 0);
        QCOMPARE(fromData.out, expected);
        // salvage prints only entries it can give back, so the deletion of "a" is reported on err.
        // Without it an operator would not learn that the "a" before the damage is out of date.
        QVERIFY2(fromData.err.contains(QStringLiteral("key \"a\" was deleted after the damage")), qPrintable(fromData.err));
        QCOMPARE(fx::readFile(path), a + b + later);

        // Opened as the program does: cut, with the cut bytes kept beside the box, and the
        // whole frames after the damage read back (the deletion of "a" among them).
        QVERIFY(boxtool({QStringLiteral("verify"), path}).status == 1);
        QVERIFY(boxtool({QStringLiteral("compact"), path}).err.contains(QStringLiteral("Saved the")));
        QCOMPARE(boxtool({QStringLiteral("dump"), path}).out, expected);
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("notes.cut-*.salvage")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The side file holds everything from the damaged frame on, unchanged, including the torn
        // "e" at the end.
        QCOMPARE(fx::readFile(dir.filePath(aside.first())), b + later);
        const Run fromAside = boxtool({QStringLiteral("salvage"), dir.filePath(aside.first())});
        QCOMPARE(fromAside.status, 0);
        QCOMPARE(fromAside.out, expected);

        // Every line can still go back with put (the same values again).
        for (const QString &line : fromAside.out.split(u'\n', Qt::SkipEmptyParts)) {
            // dump() turns the parsed key back into JSON, so a text key gets its quotes again, as
            // put expects. ordered_json keeps the members in the order they were printed.
            const auto entry = nlohmann::ordered_json::parse(line.toStdString());
            const Run put = boxtool({QStringLiteral("put"), path, QString::fromStdString(entry["key"].dump()),
                                     QString::fromStdString(entry["value"].dump())});
            QCOMPARE(put.err, QString());
        }
        QCOMPARE(boxtool({QStringLiteral("dump"), path}).out, expected);
    }

    // A sales box of 40 sales with 8 bytes overwritten in the middle: salvage finds the 19
    // sales after the damage in the data file; once the program has opened the box (and read
    // them back) it finds the same 19 through the side file, named or beside the box.
    void salvageReadsItsOwnSideFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(BoxNames::sales + Box::dataExtension());
        {
            // The inner block closes the store before the file is read and overwritten below.
            RecordStore store(dir.path());
            StoreSetup(store).init();
            for (int i = 0; i < 40; ++i) {
                Sale sale;
                // Padding to two digits gives keys of equal length, sale-00 to sale-39, so the
                // frames are equally long and the middle of the file is where sale-20 begins.
                sale.localId = QStringLiteral("sale-%1").arg(i, 2, 10, QLatin1Char('0'));
                sale.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(9, 0).addSecs(i));
                sale.finalTotal = 10 + i;
                store.box(BoxNames::sales).putRecord(sale.localId, sale);
            }
        }
        QByteArray bytes = fx::readFile(path);
        // Eight bytes are replaced by eight, so the later frames stay where they were. The damage
        // lies within sale-20, which leaves sale-21 to sale-39, the 19 sales expected below.
        bytes.replace(bytes.size() / 2 + 3, 8, QByteArray(8, '\xff'));
        fx::writeFile(path, bytes);

        const Run before = boxtool({QStringLiteral("salvage"), path});
        QCOMPARE(before.status, 0);
        QCOMPARE(before.out.count(u'\n'), 19);
        QVERIFY(before.out.contains(QStringLiteral("sale-39")) && !before.out.contains(QStringLiteral("sale-20\"")));

        {
            RecordStore store(dir.path());
            StoreSetup(store).init();
            // Only the damaged sale is lost: 20 before it and 19 read back from behind it.
            QCOMPARE(store.box(BoxNames::sales).length(), 39);
        }
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("sales_box.cut-*.salvage")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The data file is whole again by now, so the 19 sales can only come from the side file
        // lying next to it.
        const Run fromBox = boxtool({QStringLiteral("salvage"), path});
        QCOMPARE(fromBox.status, 0);
        QCOMPARE(fromBox.out, before.out);
        QVERIFY2(fromBox.err.contains(QStringLiteral("19 intact frames")), qPrintable(fromBox.err));
        const Run fromAside = boxtool({QStringLiteral("salvage"), dir.filePath(aside.first())});
        QCOMPARE(fromAside.status, 0);
        QCOMPARE(fromAside.out, before.out);
    }

    void salvageOfAFileNotThere()
    {
        const Run r = boxtool({QStringLiteral("salvage"), m_dir.filePath(QStringLiteral("missing.box"))});
        QCOMPARE(r.status, 3);
        QCOMPARE(r.out, QString());
        QVERIFY(r.err.startsWith(QStringLiteral("brimtel-boxtool: Cannot read")));
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included here, after the complete
// class.
BRIMTEL_REGISTER_GUILESS_TEST(TestBoxTool)
#include "tst_boxtool.moc"
