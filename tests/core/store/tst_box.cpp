/*
 * Tests Box down to the bytes of its file, then RecordStore and StoreSetup on top of it. The tests
 * share one temporary directory and one registry, which initTestCase() fills before the others
 * run, and keep apart by using box names of their own. Many build a file by hand, open it and
 * compare keys, values and remaining bytes; others write through Box, close it and open it again
 * to see what lasted. For the lock test the program starts itself a second time, and main() then
 * takes the child's path.
 */
#include "core/store/framefixture.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/crc32.h"
#include "store/recordadapter.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/logcapture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// Lets the tests read the key list of the changed signal out of the QVariants that QSignalSpy
// records.
Q_DECLARE_METATYPE(QList<BoxKey>)

namespace {

// Child mode: try to open a box held by the parent and report how it went.
constexpr const char *kChildDirVar = "BOX_TEST_CHILD_DIR";

// Prints one line that the parent compares word for word: "opened" or the error's message. The
// returned box is a temporary, so it is destroyed again before "opened" is printed.
int childMain()
{
    RecordRegistry registry;
    try {
        Box::open(qEnvironmentVariable(kChildDirVar), QStringLiteral("held"), &registry);
        std::fputs("opened\n", stdout);
        return 0;
    } catch (const AppError &e) {
        std::fprintf(stdout, "%s\n", e.what());
        return 1;
    }
}

// Gives a null string both for an absent key and for a value that is not text, so a comparison
// with the expected text fails in either case.
QString textOf(const Box &box, const BoxKey &key)
{
    const Value *v = box.getValue(key);
    return v && v->is<QString>() ? v->get<QString>() : QString();
}

// Marks whole-number keys with #, so that the key 5 and the text key "5" can be told apart in one
// list.
QStringList keyList(const Box &box)
{
    QStringList out;
    for (const BoxKey &k : box.keys())
        out.append(k.isInt() ? QStringLiteral("#%1").arg(k.toInt()) : k.toText());
    return out;
}

} // namespace

// Q_OBJECT in a .cpp file needs the generated tst_box.moc, which is included at the very end. Qt
// Test runs the private slots in the order in which they are declared, and a slot ending in _data
// supplies the rows for the one it is named after.
class TestBox : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordRegistry m_registry;

    // The name is used as given, while Box lower-cases it, so tests pass the lower-case form here.
    QString path(const QString &name, const QString &ext = Box::dataExtension()) const
    {
        return m_dir.filePath(name + ext);
    }
    std::unique_ptr<Box> open(const QString &name, std::optional<quint8> type = std::nullopt)
    {
        return Box::open(m_dir.path(), name, &m_registry, type);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerRecordAdapters(m_registry);
    }

    // Five frames must follow each other in call order, with those of putAll in the order of its
    // list. The deletion is a frame of its own at the end; the frame of key 7 stays where it was.
    void writesExactFrames()
    {
        auto box = open(QStringLiteral("exact"));
        box->put(7, Value(QStringLiteral("hi")));
        box->put(QStringLiteral("k"), Value(1.5));
        box->putAll({{BoxKey(8), Value(qint64(-3))}, {BoxKey(QStringLiteral("n")), Value()}});
        box->deleteKey(7);
        box->close();
        const QByteArray expected = fx::frame(7, fx::text(QStringLiteral("hi"))) + fx::frame(QStringLiteral("k"), fx::real(1.5))
            + fx::frame(8, fx::whole(-3)) + fx::frame(QStringLiteral("n"), fx::none()) + fx::deletion(7);
        QCOMPARE(fx::readFile(path(QStringLiteral("exact"))).toHex(), expected.toHex());
    }

    void checksumIsZlibs()
    {
        // Every length around the 16-byte steps of the fast path, over bytes of all values.
        QByteArray bytes;
        // 167 is odd, so any 256 successive steps run through all byte values; the first three are
        // 13, 180 and 91. With 300 bytes each value occurs at least once.
        for (int i = 0; i < 300; ++i)
            bytes.append(char((i * 167 + 13) & 0xFF));
        // Starts at 0, so the checksum of no bytes is compared as well.
        for (int n = 0; n <= bytes.size(); ++n)
            QCOMPARE(crc32Ieee(bytes.constData(), n), fx::crc(bytes.left(n)));
    }

    void readsTaggedValues_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QString>("expected"); // a short description of the decoded value

        // Some rows are put together from a tag and raw bytes to hold forms that differ from what
        // is decoded: 41.9 under the whole-number tag reads as 41, and the byte 7 reads as true.
        // The + binds tighter than <<, so tag and content arrive as one column.
        QTest::newRow("absent") << fx::none() << "none";
        QTest::newRow("whole number drops the fraction") << fx::u8(1) + fx::f64(41.9) << "int 41";
        QTest::newRow("negative whole number") << fx::whole(-7) << "int -7";
        QTest::newRow("real") << fx::real(0.1) << "real 0.1";
        QTest::newRow("any non-zero byte is true") << fx::u8(3) + fx::u8(7) << "bool 1";
        QTest::newRow("false") << fx::boolean(false) << "bool 0";
        QTest::newRow("utf-8 text") << fx::text(QStringLiteral("₦ 1,200")) << "text ₦ 1,200";
        QTest::newRow("list with an absent element") << fx::list({fx::whole(1), fx::none()}) << "list [int 1, none]";
        QTest::newRow("map") << fx::map({{fx::whole(2), fx::real(0)}}) << "map {int 2: real 0}";
        QTest::newRow("local date-time") << fx::dateTime(1700000000123) << "date 1700000000123 local";
        QTest::newRow("utc date-time") << fx::dateTime(-5, true) << "date -5 utc";
    }
    void readsTaggedValues()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QString, expected);
        // Turns a value into text, so that one string column can describe all kinds of value. It
        // is a std::function because the lambda calls itself for the elements of lists and maps.
        std::function<QString(const Value &)> describe = [&](const Value &v) -> QString {
            if (v.isNull())
                return QStringLiteral("none");
            if (v.is<qint64>())
                return QStringLiteral("int %1").arg(v.get<qint64>());
            if (v.is<double>())
                return QStringLiteral("real %1").arg(v.get<double>());
            if (v.is<bool>())
                return QStringLiteral("bool %1").arg(int(v.get<bool>()));
            if (v.is<QString>())
                return QStringLiteral("text ") + v.get<QString>();
            if (v.is<ValueList>()) {
                QStringList parts;
                for (const Value &e : v.get<ValueList>())
                    parts.append(describe(e));
                return QStringLiteral("list [%1]").arg(parts.join(QStringLiteral(", ")));
            }
            if (v.is<ValueMap>()) {
                QStringList parts;
                for (const auto &[k, e] : v.get<ValueMap>())
                    parts.append(describe(k) + QStringLiteral(": ") + describe(e));
                return QStringLiteral("map {%1}").arg(parts.join(QStringLiteral(", ")));
            }
            if (v.is<StoredDateTime>())
                return QStringLiteral("date %1 %2").arg(v.get<StoredDateTime>().msSinceEpoch).arg(v.get<StoredDateTime>().isUtc ? "utc" : "local");
            return QStringLiteral("?");
        };
        // The row's name becomes part of the box name, with spaces replaced, so each row works on
        // a file of its own.
        const QString name = QStringLiteral("tags_%1").arg(QTest::currentDataTag()).replace(u' ', u'_');
        QVERIFY(fx::writeFile(path(name), fx::frame(3, encoded)));
        auto box = open(name);
        QCOMPARE(box->length(), 1);
        QCOMPARE(describe(*box->getValue(3)), expected);

        // Written back, the value has the same bytes (whole numbers lose only their fraction).
        box->put(4, *box->getValue(3));
        box->close();
        const QByteArray file = fx::readFile(path(name));
        // The put was appended, so skipping the length of the original frame leaves just the new
        // one. Sizes are compared and not bytes, because the row that stored 41.9 is written back
        // from the decoded 41.
        const QByteArray rewritten = file.mid(fx::frame(3, encoded).size());
        QCOMPARE(describe(*open(name)->getValue(4)), expected);
        QCOMPARE(rewritten.size(), fx::frame(4, encoded).size());
    }

    void decodeErrorsFailTheOpen_data()
    {
        QTest::addColumn<QByteArray>("badFrame");
        QTest::addColumn<QString>("message");

        // These frames must make the opening fail with an error, unlike the damage in
        // recoversDamagedTail, which is skipped with a log entry.
        QTest::newRow("unknown key kind") << fx::rawFrame(fx::u8(2) + fx::u32(1) + fx::none())
                                          << "Unsupported key type. Frame might be corrupted.";
        // The text claims 100 bytes and only three follow.
        QTest::newRow("text longer than its frame") << fx::rawFrame(fx::intKey(1) + fx::u8(4) + fx::u32(100) + "abc")
                                                    << "Not enough bytes available.";
        // Just two bytes come after the kind byte, fewer than a whole-number key needs.
        QTest::newRow("whole-number key cut short") << fx::rawFrame(fx::u8(0) + fx::u8(1) + fx::u8(2))
                                                    << "Not enough bytes available.";
        QTest::newRow("text key longer than its frame") << fx::rawFrame(fx::u8(1) + fx::u8(9) + "ab")
                                                        << "Not enough bytes available.";
        QTest::newRow("empty frame") << fx::rawFrame(QByteArray()) << "Not enough bytes available.";
        // The list claims 4294967295 elements with none behind it. The test catches AppError
        // alone, so an attempt to allocate room for them that failed in another way would not
        // pass.
        QTest::newRow("list count beyond the frame") << fx::frame(1, fx::u8(10) + fx::u32(0xFFFFFFFF))
                                                     << "Not enough bytes available.";
        QTest::newRow("reserved tag") << fx::frame(1, fx::u8(9) + fx::u32(0))
                                      << "Unsupported value tag: 9. Frame might be corrupted.";
        QTest::newRow("unknown record type") << fx::frame(1, fx::record(7, {}))
                                             << "Cannot read, unknown typeId: 7. Did you forget to register an adapter?";
        // The record brings field 0 only, and the message must name the first required field that
        // is absent.
        QTest::newRow("required field missing") << fx::frame(1, fx::record(3, {{0, fx::whole(2)}}))
                                                << "Contact record: required field 1 is missing.";
        QByteArray deep;
        // One hundred lists, each holding the next, take just 500 bytes. The depth has to be
        // limited, or a short frame could use up the stack of a recursive reader.
        for (int i = 0; i < 100; ++i)
            deep += fx::u8(10) + fx::u32(1);
        QTest::newRow("nesting beyond any record") << fx::frame(1, deep + fx::none())
                                                   << "Values nested too deeply. Frame might be corrupted.";
    }
    void decodeErrorsFailTheOpen()
    {
        QFETCH(QByteArray, badFrame);
        QFETCH(QString, message);
        const QString name = QStringLiteral("undecodable");
        // The bad frame stands between two readable ones, so dropping it or cutting the file there
        // would show in the byte comparison at the end.
        const QByteArray bytes = fx::frame(0, fx::text(QStringLiteral("fine"))) + badFrame + fx::frame(2, fx::none());
        QVERIFY(fx::writeFile(path(name), bytes));
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                open(name);
                QFAIL("the box opened");
            } catch (const AppError &e) {
                // The same error the second time: the failed opening released its lock.
                QCOMPARE(e.message(), message);
            }
        }
        QVERIFY(!QFileInfo::exists(path(name, Box::lockExtension())));
        QCOMPARE(fx::readFile(path(name)), bytes); // an error is not a torn tail: nothing is cut
    }

    // What follows damage comes back: every whole frame after the damaged bytes is read back
    // into the box at once; the damaged bytes are counted as lost frames.
    void recoversDamagedTail_data()
    {
        QTest::addColumn<QByteArray>("good");
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QByteArray>("recovered"); // what the file holds after `good` once opened
        QTest::addColumn<QStringList>("keys");

        const QByteArray a = fx::frame(1, fx::text(QStringLiteral("one")));
        const QByteArray b = fx::frame(2, fx::text(QStringLiteral("two")));
        const QByteArray c = fx::frame(3, fx::text(QStringLiteral("three")));
        // One changed bit leaves the number of bytes as it was, so frame c still begins where
        // frame b ends.
        QByteArray flipped = b;
        flipped[12] = char(flipped[12] ^ 0x20);
        QTest::newRow("last frame lacks 2 bytes") << a + b << c.chopped(2) << QByteArray() << QStringList{"#1", "#2"};
        QTest::newRow("flipped byte in a middle frame") << a << flipped + c << c << QStringList{"#1", "#3"};
        QTest::newRow("3 stray bytes") << a + b << QByteArray("\x01\x02\x03", 3) << QByteArray() << QStringList{"#1", "#2"};
        // Four bytes with an impossible length stand before c. Getting c back shows that the
        // search for the next whole frame is not tied to the length it has just rejected.
        QTest::newRow("length below 8") << a << fx::u32(7) + c << c << QStringList{"#1", "#3"};
        // However many bytes are damaged, one unbroken stretch counts as one lost frame: these 64
        // zeros just like the 3 stray bytes above.
        QTest::newRow("zeroed tail") << a + b + c << QByteArray(64, '\0') << QByteArray() << QStringList{"#1", "#2", "#3"};
        // Frame c without its first byte offers no whole frame, so the box opens empty instead of
        // failing.
        QTest::newRow("nothing usable") << QByteArray() << c.mid(1) << QByteArray() << QStringList{};
    }
    void recoversDamagedTail()
    {
        QFETCH(QByteArray, good);
        QFETCH(QByteArray, damaged);
        QFETCH(QByteArray, recovered);
        QFETCH(QStringList, keys);
        const QString name = QStringLiteral("torn");
        QVERIFY(fx::writeFile(path(name), good + damaged));
        LogCapture log;
        {
            // The block ends the life of this box, so that the second opening below reads the
            // repaired file afresh.
            auto box = open(name);
            QCOMPARE(keyList(*box), keys);
            QCOMPARE(log.count(QStringLiteral("Recovering corrupted box.")), 1);
            // Read while the box is still open: the opening itself has removed the damaged bytes
            // and moved the recovered frame up behind the good ones.
            QCOMPARE(fx::readFile(path(name)), good + recovered);
            QCOMPARE(box->openReport().recoveredFrames, recovered.isEmpty() ? 0 : 1);
            QCOMPARE(box->openReport().lostFrames, 1);
            // Appending continues at the cut.
            box->put(9, Value(QStringLiteral("after")));
        }
        // Emptied so that the last check sees messages of the second opening alone; a repeated
        // warning would mean that the repair had not reached the file.
        log.clear();
        auto box = open(name);
        QCOMPARE(keyList(*box), keys + QStringList{"#9"});
        QCOMPARE(textOf(*box, 9), QStringLiteral("after"));
        QVERIFY(!log.contains(QStringLiteral("Recovering corrupted box.")));
    }

    // The values are whole numbers, which take the same room whatever their size, so the file's
    // length can be worked out as a number of frames.
    void compactsAfterSixtyOneObsoleteFrames()
    {
        const QString name = QStringLiteral("churn");
        const qint64 frameSize = fx::frame(QStringLiteral("k"), fx::whole(0)).size();
        {
            auto box = open(name);
            for (int i = 1; i <= 61; ++i)
                box->put(QStringLiteral("k"), Value(qint64(i)));
            // Of 61 frames for one key the last is live and 60 are obsolete, which is not yet
            // enough.
            QCOMPARE(box->obsoleteFrames(), 60);
            QCOMPARE(QFileInfo(path(name)).size(), 61 * frameSize);

            // This put makes the 61st frame obsolete too. The compaction happens within the same
            // call, leaving one frame with the value 62.
            box->put(QStringLiteral("k"), Value(qint64(62)));
            QCOMPARE(box->obsoleteFrames(), 0);
            QCOMPARE(box->frameCount(), 1);
            QCOMPARE(QFileInfo(path(name)).size(), frameSize);
            QVERIFY(!QFileInfo::exists(path(name, Box::compactionExtension())));

            // Appends after a compaction land after the compacted frames.
            box->put(QStringLiteral("j"), Value(qint64(1)));
        }
        auto box = open(name);
        QCOMPARE(box->getValue(QStringLiteral("k"))->get<qint64>(), 62);
        QCOMPARE(box->getValue(QStringLiteral("j"))->get<qint64>(), 1);
        QCOMPARE(box->obsoleteFrames(), 0);
    }

    void compactionWaitsForTheRatio()
    {
        // 61 obsolete frames among 1000 live entries stay below the 0.15 ratio; 151 pass it.
        auto box = open(QStringLiteral("ratio"));
        // addAll() on an empty box gives out the keys 0 to 999, so the puts below replace entries
        // and add none.
        std::vector<Value> values(1000, Value(qint64(0)));
        box->addAll(values);
        for (int i = 0; i < 61; ++i)
            box->put(i, Value(qint64(1)));
        QCOMPARE(box->obsoleteFrames(), 61);
        // 150 obsolete frames against 1000 entries are exactly 0.15, and the ratio has to be
        // exceeded. The put of key 150 makes it 0.151. Counted against all 1151 frames it would be
        // about 0.13, so the entries are the measure.
        for (int i = 61; i < 150; ++i)
            box->put(i, Value(qint64(1)));
        QCOMPARE(box->obsoleteFrames(), 150);
        box->put(150, Value(qint64(1)));
        QCOMPARE(box->obsoleteFrames(), 0);
        QCOMPARE(box->frameCount(), 1000);
    }

    void valuesComeInKeyOrder()
    {
        auto box = open(QStringLiteral("order"));
        for (const char *k : {"2", "10", "1", "a", "B"})
            box->put(QString::fromLatin1(k), Value(QString::fromLatin1(k)));
        box->put(5, Value(QStringLiteral("#5")));
        box->put(3, Value(QStringLiteral("#3")));
        // Whole-number keys come first, by value. Text keys follow, compared character by
        // character, so "10" stands before "2" and "B" before "a". The order must not depend on
        // the order of the puts, nor change after reopening, when the file lists the frames in
        // writing order.
        const QStringList expected{"#3", "#5", "1", "10", "2", "B", "a"};
        QCOMPARE(keyList(*box), expected);
        box->close();
        QCOMPARE(keyList(*open(QStringLiteral("order"))), expected);
    }

    // The next key is one above the highest whole-number key used so far: after 41 comes 42,
    // whatever the text key "99" says.
    void addTakesTheNextKey()
    {
        const QString name = QStringLiteral("adds");
        {
            auto box = open(name);
            QCOMPARE(box->add(Value(QStringLiteral("first"))), 0u);
            box->put(41, Value(QStringLiteral("x")));
            box->put(QStringLiteral("99"), Value(QStringLiteral("text keys do not count")));
            QCOMPARE(box->add(Value(QStringLiteral("y"))), 42u);
            box->deleteKey(42);
            QCOMPARE(box->add(Value(QStringLiteral("z"))), 43u); // a deleted key is not reused
            QCOMPARE(box->addAll({Value(QStringLiteral("a")), Value(QStringLiteral("b"))}), (std::vector<quint32>{44, 45}));
            QCOMPARE(textOf(*box, 45), QStringLiteral("b"));
        }
        {
            auto box = open(name);
            // The counter is rebuilt from the file: 45 was the highest key, so 46 follows. A clear
            // takes it back to 0.
            QCOMPARE(box->add(Value()), 46u);
            box->clear();
            QCOMPARE(QFileInfo(path(name)).size(), 0);
            QCOMPARE(box->add(Value()), 0u);
        }
        // The second box is closed by now, so its file can be replaced. A single frame with key 41
        // is enough to make 42 the next key.
        QVERIFY(fx::writeFile(path(name), fx::frame(41, fx::none())));
        QCOMPARE(open(name)->add(Value()), 42u);
    }

    // The limit for text keys counts UTF-8 bytes, not characters: 127 two-byte characters and one
    // single-byte one make 128 characters but 255 bytes.
    void keyLimits()
    {
        auto box = open(QStringLiteral("keys"));
        QSignalSpy changed(box.get(), &Box::changed);
        const QString key255 = QString(127, QChar(0xE9)) + u'a'; // 127 two-byte characters + 1
        QCOMPARE(key255.toUtf8().size(), 255);
        box->put(key255, Value(QStringLiteral("long")));
        const qint64 size = QFileInfo(path(QStringLiteral("keys"))).size();

        const QString key256 = key255 + u'b';
        QVERIFY_THROWS_EXCEPTION(AppError, box->put(key256, Value(QStringLiteral("too long"))));
        // The valid key 1 comes first on purpose. File size, length and signal count stay as they
        // were, so a bad key anywhere in the call must be found before anything is written.
        QVERIFY_THROWS_EXCEPTION(AppError, box->putAll({{BoxKey(1), Value()}, {BoxKey(key256), Value()}}));
        QCOMPARE(QFileInfo(path(QStringLiteral("keys"))).size(), size);
        QCOMPARE(box->length(), 1);
        QCOMPARE(changed.count(), 1);

        // Numbers outside 0 to 4294967295 are refused while the key is being made, before any box
        // is involved.
        QVERIFY_THROWS_EXCEPTION(AppError, BoxKey(qint64(-1)));
        QVERIFY_THROWS_EXCEPTION(AppError, BoxKey(qint64(1) << 32));
        box->put(BoxKey(qint64(0xFFFFFFFF)), Value(QStringLiteral("last")));
        QVERIFY_THROWS_EXCEPTION(AppError, box->add(Value())); // would wrap to key 0
        box->close();

        // The right side opens the file before the assignment destroys the old Box, so the close()
        // above has to come first.
        box = open(QStringLiteral("keys"));
        QCOMPARE(textOf(*box, key255), QStringLiteral("long"));
        QCOMPARE(textOf(*box, BoxKey(qint64(0xFFFFFFFF))), QStringLiteral("last"));
        QCOMPARE(box->length(), 2);
    }

    void deletes()
    {
        auto box = open(QStringLiteral("deletes"));
        QSignalSpy changed(box.get(), &Box::changed);
        box->addAll({Value(QStringLiteral("a")), Value(QStringLiteral("b")), Value(QStringLiteral("c"))});
        const qint64 size = QFileInfo(path(QStringLiteral("deletes"))).size();

        // Deleting what is not there must neither grow the file nor emit a signal; the one signal
        // counted is that of addAll().
        box->deleteKey(7);
        box->deleteAll({BoxKey(8), BoxKey(QStringLiteral("x"))});
        QCOMPARE(QFileInfo(path(QStringLiteral("deletes"))).size(), size); // absent keys write nothing
        QCOMPARE(changed.count(), 1);

        // The argument is a position in key order. Here position 1 happens to be key 1.
        box->deleteAt(1);
        QCOMPARE(keyList(*box), (QStringList{"#0", "#2"}));
        // Key 2 is named twice and key 9 does not exist, so one key is deleted and the signal
        // lists just that one.
        box->deleteAll({BoxKey(2), BoxKey(2), BoxKey(9)});
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.last().first().value<QList<BoxKey>>().size(), 1);
        QVERIFY_THROWS_EXCEPTION(AppError, box->deleteAt(5));
        // Two entries were deleted and the count is 2, although two deletion frames were written
        // as well: a deletion adds one to the count, not two.
        QCOMPARE(box->obsoleteFrames(), 2);
        box->close();
        QCOMPARE(keyList(*open(QStringLiteral("deletes"))), (QStringList{"#0"}));
    }

    // A call on several keys sends one signal with all of them. clear() reports the keys it
    // removed in key order, so "a" comes last although it was put first.
    void notifiesOncePerChange()
    {
        auto box = open(QStringLiteral("watched"));
        QSignalSpy changed(box.get(), &Box::changed);
        box->put(QStringLiteral("a"), Value(qint64(1)));
        box->putAll({{BoxKey(1), Value()}, {BoxKey(2), Value()}});
        box->clear();
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(1).first().value<QList<BoxKey>>(), (QList<BoxKey>{BoxKey(1), BoxKey(2)}));
        QCOMPARE(changed.at(2).first().value<QList<BoxKey>>(), (QList<BoxKey>{BoxKey(1), BoxKey(2), BoxKey(QStringLiteral("a"))}));
    }

    // A box opened with a record type refuses other records and plain values before it writes, so
    // its file stays empty. Reading a contact as a product throws too, instead of returning
    // nothing.
    void typedBoxRefusesOtherRecords()
    {
        auto box = open(QStringLiteral("typed"), RecordTypeId<Contact>::value);
        Product p;
        p.name = QStringLiteral("Soap");
        QVERIFY_THROWS_EXCEPTION(AppError, box->putRecord(1, p));
        QVERIFY_THROWS_EXCEPTION(AppError, box->put(1, Value(QStringLiteral("plain"))));
        QCOMPARE(QFileInfo(path(QStringLiteral("typed"))).size(), 0);
        Contact ada;
        ada.id = 2;
        ada.name = QStringLiteral("Ada");
        box->putRecord(QStringLiteral("2"), ada);
        QCOMPARE(box->get<Contact>(QStringLiteral("2"))->name, QStringLiteral("Ada"));
        QVERIFY_THROWS_EXCEPTION(AppError, box->get<Product>(QStringLiteral("2")));
        box->close();
        QVERIFY_THROWS_EXCEPTION(AppError, box->put(3, Value()));
    }

    void failedWriteLeavesFileAndMemory()
    {
        const QString name = QStringLiteral("full");
        auto box = open(name);
        box->put(1, Value(QStringLiteral("kept")));
        box->put(2, Value(QStringLiteral("also kept")));
        const QByteArray before = fx::readFile(path(name));
        QSignalSpy changed(box.get(), &Box::changed);

        // Let the file grow by 100 bytes only: the first frame of the call fits, the second
        // is cut short by the kernel, so the failure happens halfway through the append.
        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default SIGXFSZ would end the whole test program at the first write beyond the limit.
        // When it is ignored, the write reports the failure to its caller.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = old;
        // Only the soft limit is lowered; with the hard limit left alone the process may raise it
        // again afterwards.
        tight.rlim_cur = rlim_t(before.size() + 100);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        // Results are kept in variables and checked later, because a failing QVERIFY returns from
        // the function at once and would leave the file limit in force for the tests that follow.
        bool threw = false;
        try {
            box->putAll({{BoxKey(1), Value(QStringLiteral("new"))}, {BoxKey(3), Value(QString(500, u'x'))}});
        } catch (const AppError &e) {
            threw = e.message().startsWith(QStringLiteral("Cannot write to box full"));
        }
        // A second failure right after the first shows that the box had returned to a usable state
        // and again leaves nothing behind.
        bool addThrew = false;
        try {
            box->add(Value(QString(500, u'y')));
        } catch (const AppError &) {
            addThrew = true;
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(threw);
        QVERIFY(addThrew);
        // The first frame of putAll() had already fitted into the file, so equal bytes mean that
        // the partial append was taken back. Key 1 still reads "kept" because memory must change
        // only after a successful write.
        QCOMPARE(fx::readFile(path(name)), before);
        QCOMPARE(textOf(*box, 1), QStringLiteral("kept"));
        QVERIFY(!box->containsKey(3));
        QCOMPARE(box->length(), 2);
        QCOMPARE(box->obsoleteFrames(), 0);
        QCOMPARE(changed.count(), 0);

        // The box stays usable: the next write lands where the failed one would have.
        QCOMPARE(box->add(Value(QStringLiteral("later"))), 3u);
        box->close();
        box = open(name);
        QCOMPARE(keyList(*box), (QStringList{"#1", "#2", "#3"}));
        QCOMPARE(textOf(*box, 3), QStringLiteral("later"));
    }

    void compactionFileRecovery_data()
    {
        QTest::addColumn<bool>("dataFileExists");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("restored");
        // The data file takes precedence. With both files present the compaction file is a
        // leftover and is removed; when it stands alone, it becomes the data file, and that is
        // logged.
        QTest::newRow("only the compaction file") << false << "compacted" << true;
        QTest::newRow("leftover next to the data file") << true << "data" << false;
    }
    void compactionFileRecovery()
    {
        QFETCH(bool, dataFileExists);
        QFETCH(QString, expected);
        QFETCH(bool, restored);
        // The flag becomes part of the name, swap_0 or swap_1, so the two rows do not find each
        // other's files.
        const QString name = QStringLiteral("swap_%1").arg(dataFileExists);
        if (dataFileExists)
            QVERIFY(fx::writeFile(path(name), fx::frame(1, fx::text(QStringLiteral("data")))));
        QVERIFY(fx::writeFile(path(name, Box::compactionExtension()), fx::frame(1, fx::text(QStringLiteral("compacted")))));
        LogCapture log;
        auto box = open(name);
        QCOMPARE(textOf(*box, 1), expected);
        QCOMPARE(log.contains(QStringLiteral("Restoring compacted file.")), restored);
        QVERIFY(!QFileInfo::exists(path(name, Box::compactionExtension())));
        QVERIFY(QFileInfo::exists(path(name)));
    }

    void secondProcessCannotOpenALockedBox()
    {
        // Runs this same program with the variable that makes main() call childMain(). A separate
        // process is needed to see the lock from outside.
        auto runChild = [&]() {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kChildDirVar), m_dir.path());
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            child.waitForFinished(30000);
            return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        };
        // Opened as "Held" while the child asks for "held": both must end up at the same lock
        // file. The box has to stay open until the first child has finished.
        auto box = open(QStringLiteral("Held")); // names are lower-cased
        QVERIFY(QFileInfo::exists(path(QStringLiteral("held"), Box::lockExtension())));
        QCOMPARE(runChild(), QStringLiteral("Box held is locked by another process."));
        box->close();
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("held"), Box::lockExtension())));
        QCOMPARE(runChild(), QStringLiteral("opened"));
    }

    void storeAndSetup()
    {
        // None of these three directories exists yet, so a successful init() also shows that
        // missing parents are created.
        const QString dir = m_dir.filePath(QStringLiteral("deep/er/docs"));
        RecordStore store(dir);
        QVERIFY_THROWS_EXCEPTION(AppError, store.box(BoxNames::sales));
        StoreSetup setup(store);
        setup.init();
        setup.init(); // boxes already open, types already registered: no harm
        for (const QString &name : StoreSetup::boxNames()) {
            QVERIFY2(store.isBoxOpen(name), qPrintable(name));
            QVERIFY(QFileInfo::exists(dir + u'/' + name + Box::dataExtension()));
        }
        QCOMPARE(StoreSetup::boxNames().size(), 14);
        QCOMPARE(StoreSetup::recordTypeOf(BoxNames::taxes), std::optional<quint8>(RecordTypeId<Tax>::value));
        // Comparing addresses shows that the name in capitals finds the box already open and does
        // not create a second object for the same file.
        QCOMPARE(&store.openBox(QStringLiteral("SALES_BOX")), &store.box(BoxNames::sales));
        QCOMPARE(StoreSetup::recordTypeOf(BoxNames::suspendedSales), std::optional<quint8>(RecordTypeId<Sale>::value));
        QVERIFY(!StoreSetup::recordTypeOf(BoxNames::referenceData));

        Box &refs = store.box(BoxNames::referenceData);
        // Reference data has no record type, so it accepts plain text, whereas the sales box
        // refuses it on the next line.
        refs.put(QStringLiteral("ref_price_groups"), Value(QStringLiteral("[]")));
        QVERIFY_THROWS_EXCEPTION(AppError, store.box(BoxNames::sales).put(QStringLiteral("k"), Value(QStringLiteral("v"))));
        Sale sale;
        sale.localId = QStringLiteral("k");
        Product product;
        product.id = 3;
        // The boxes that clearAllBoxes() must leave alone need exactly one entry before it runs,
        // because the loop at the end expects a length of 1 for them.
        store.box(BoxNames::products).putRecord(QStringLiteral("k"), product);
        store.box(BoxNames::sales).putRecord(QStringLiteral("k"), sale);
        store.box(BoxNames::suspendedSales).putRecord(QStringLiteral("k"), sale);
        store.box(BoxNames::customers).putRecord(QStringLiteral("k"), Contact::walkIn());
        store.box(BoxNames::paymentAccounts).putRecord(QStringLiteral("k"), PaymentAccount{});
        store.box(BoxNames::cashRegisters).putRecord(QStringLiteral("k"), CashRegister{});
        store.box(BoxNames::quotations).putRecord(QStringLiteral("k"), Quotation{});
        store.box(BoxNames::expenseCategories).putRecord(QStringLiteral("k"), ExpenseCategory{});
        store.box(BoxNames::expenses).putRecord(QStringLiteral("k"), Expense{});
        store.box(BoxNames::taxes).putRecord(QStringLiteral("k"), Tax{2, QStringLiteral("VAT"), 7.5});
        store.box(BoxNames::saleReturns).putRecord(QStringLiteral("k"), SaleReturn{});
        store.box(BoxNames::voidedSales).putRecord(QStringLiteral("k"), VoidedSale{});
        setup.clearAllBoxes();
        for (const QString &name : StoreSetup::boxNames()) {
            // Seven boxes are emptied. The other seven keep their entry, among them suspended
            // sales, quotations and expenses. A box added to boxNames() needs an entry above or a
            // place in this list, and the expected count of 14 has to change with it.
            const bool emptied = name == BoxNames::products || name == BoxNames::sales || name == BoxNames::customers
                || name == BoxNames::cataloguePages || name == BoxNames::taxes || name == BoxNames::saleReturns
                || name == BoxNames::voidedSales;
            QCOMPARE(store.box(name).length(), emptied ? 0 : 1);
        }
    }
};

int main(int argc, char **argv)
{
    // Must come before the tests are started: the child inherits the variable, and without this
    // branch it would run the whole suite and start children of its own.
    if (qEnvironmentVariableIsSet(kChildDirVar))
        return childMain();
    QCoreApplication app(argc, argv);
    TestBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_box.moc"
