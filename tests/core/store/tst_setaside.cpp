/*
 * Opens boxes whose files were damaged or mixed on purpose and checks which bytes stay in the data
 * file, which are copied to a salvage file, and what the open report and the log say about it. The
 * boxes share one temporary folder, so each test works under box names of its own and looks up
 * salvage files by that name. The registry must be filled before the first box is opened. Expected
 * bytes are built as frames or cut from the data file itself, and are compared whole.
 */
#include "core/store/framefixture.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordadapter.h"
#include "support/logcapture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// What opening a box cannot use is copied beside it before it goes: the damaged tail that is
// cut, and the entries of a typed box that hold another type.
class TestSetAside : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordRegistry m_registry;

    QString path(const QString &name) const { return m_dir.filePath(name + Box::dataExtension()); }
    // The dot in the pattern ends the box name, so a box whose name merely begins the same is not
    // matched.
    QStringList salvageFiles(const QString &name) const
    {
        return QDir(m_dir.path()).entryList({name + QStringLiteral(".*") + Box::salvageExtension()}, QDir::Files, QDir::Name);
    }
    static Sale sale(const QString &id, double total)
    {
        Sale s;
        s.localId = id;
        s.finalTotal = total;
        s.transactionDate = QDateTime::fromMSecsSinceEpoch(1700000000000);
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerRecordAdapters(m_registry);
    }

    void cutTailIsSavedFirst_data()
    {
        QTest::addColumn<QByteArray>("good");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QByteArray>("back"); // the whole frames of the tail, read back after `good`

        const QByteArray a = fx::frame(1, fx::text(QStringLiteral("one")));
        const QByteArray b = fx::frame(2, fx::text(QStringLiteral("two")));
        const QByteArray c = fx::frame(3, fx::text(QStringLiteral("three")));
        // Changing one bit leaves the frame its length, so the frames behind it are still whole
        // and can be found again.
        QByteArray flipped = b;
        flipped[12] = char(flipped[12] ^ 0x20);
        QTest::newRow("torn last frame") << a + b << c.chopped(2) << QByteArray();
        // The tail starts at the damaged frame, so the data file goes from a + flipped + c + a to
        // a + c + a, while the salvage file keeps all three frames of the tail.
        QTest::newRow("flipped byte before sound frames") << a << flipped + c + a << c + a;
        QTest::newRow("zeroed tail") << a + b + c << QByteArray(700, '\0') << QByteArray();
    }
    void cutTailIsSavedFirst()
    {
        QFETCH(QByteArray, good);
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, back);
        // The row's tag makes the box name, such as torntornlastframe, so that the count of
        // salvage files below is not upset by earlier rows.
        const QString name = QStringLiteral("torn%1").arg(QString::fromLatin1(QTest::currentDataTag())).remove(u' ');
        QVERIFY(fx::writeFile(path(name), good + tail));
        LogCapture log;
        auto box = Box::open(m_dir.path(), name, &m_registry);

        const QStringList saved = salvageFiles(name);
        QCOMPARE(saved.size(), 1);
        const QString savedPath = m_dir.filePath(saved.first());
        QCOMPARE(box->openReport().tailSavedTo, savedPath);
        QCOMPARE(fx::readFile(savedPath), tail);
        QVERIFY(saved.first().startsWith(name + QStringLiteral(".cut-")));
        // The box is still open here, so the repair must be on disk as soon as open() returns.
        QCOMPARE(fx::readFile(path(name)), good + back);
        QVERIFY(log.contains(QStringLiteral("Recovering corrupted box.")));
        QVERIFY(log.contains(QStringLiteral("Saved the %1 bytes cut from box %2 to %3.").arg(tail.size()).arg(name, savedPath)));
    }

    void laterDamageNeverOverwritesAnEarlierFile()
    {
        // Within one second the names would be the same: the second one gets its own.
        const QString name = QStringLiteral("twice");
        const QByteArray a = fx::frame(1, fx::text(QStringLiteral("one")));
        QStringList tails;
        for (int round = 0; round < 3; ++round) {
            const QByteArray tail = fx::frame(2, fx::text(QStringLiteral("lost %1").arg(round))).chopped(1);
            tails.append(QString::fromLatin1(tail.toHex()));
            QVERIFY(fx::writeFile(path(name), a + tail));
            // The returned box is dropped at the end of this statement, so the next round writes a
            // file that no box holds open.
            Box::open(m_dir.path(), name, &m_registry);
        }
        QStringList found;
        for (const QString &file : salvageFiles(name))
            found.append(QString::fromLatin1(fx::readFile(m_dir.filePath(file)).toHex()));
        // Both lists are sorted since the file names need not follow the order of the rounds.
        // Three equal entries on each side mean that no round's bytes were lost.
        found.sort();
        tails.sort();
        QCOMPARE(found, tails);
    }

    void entriesOfAnotherTypeAreLeftOut()
    {
        const QString name = QStringLiteral("sales_box");
        QByteArray otherFrames;
        {
            // Written untyped, as a tool or an older program could have.
            auto untyped = Box::open(m_dir.path(), name, &m_registry);
            untyped->putRecord(QStringLiteral("s1"), sale(QStringLiteral("s1"), 10));
            // The size before a put marks where its frame will start, as puts append: the bytes
            // from there on are the frames of x and y.
            qint64 before = QFileInfo(path(name)).size();
            Product soap;
            soap.id = 7;
            soap.name = QStringLiteral("Soap");
            untyped->putRecord(QStringLiteral("x"), soap);
            untyped->put(QStringLiteral("y"), Value(QStringLiteral("plain text")));
            otherFrames = fx::readFile(path(name)).mid(before);
            untyped->putRecord(QStringLiteral("s2"), sale(QStringLiteral("s2"), 20));
            // Measured again after s2, so that its frame, which belongs in the box, stays out of
            // the expected bytes.
            before = QFileInfo(path(name)).size();
            untyped->putRecord(QStringLiteral("s1"), soap); // a later frame of another type
            otherFrames += fx::readFile(path(name)).mid(before);
        }
        const QByteArray original = fx::readFile(path(name));

        Box::Options readOnly;
        readOnly.readOnly = true;
        {
            auto peek = Box::open(m_dir.path(), name, &m_registry, RecordTypeId<Sale>::value, readOnly);
            // Three frames are counted, x, y and the second s1, and the sales s1 and s2 can still
            // be read, but a read-only opening leaves the data file untouched.
            QCOMPARE(peek->openReport().otherTypeFrames, 3);
            QCOMPARE(peek->values<Sale>().size(), 2);
            QCOMPARE(fx::readFile(path(name)), original);
        }

        LogCapture log;
        auto box = Box::open(m_dir.path(), name, &m_registry, RecordTypeId<Sale>::value);
        // Every typed read works; the earlier sale under s1 stands.
        const QList<Sale> sales = box->values<Sale>();
        QCOMPARE(sales.size(), 2);
        QCOMPARE(box->get<Sale>(QStringLiteral("s1"))->finalTotal, 10.0);
        QCOMPARE(box->get<Sale>(QStringLiteral("s2"))->finalTotal, 20.0);
        QVERIFY(!box->containsKey(QStringLiteral("x")));
        for (const char *key : {"x", "y", "s1"})
            QVERIFY2(log.contains(QStringLiteral("Box sales_box holds a value of another type under key %1").arg(QLatin1String(key))), key);

        const QStringList saved = salvageFiles(name);
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved.first().startsWith(QStringLiteral("sales_box.wrongtype-")));
        QCOMPARE(fx::readFile(m_dir.filePath(saved.first())), otherFrames);
        QCOMPARE(box->openReport().otherTypeSavedTo, m_dir.filePath(saved.first()));

        // The data file no longer holds them: the next opening finds nothing to set aside.
        box->putRecord(QStringLiteral("s3"), sale(QStringLiteral("s3"), 30));
        box->close();
        // Emptied so that the last check sees only messages of the second opening.
        log.clear();
        box = Box::open(m_dir.path(), name, &m_registry, RecordTypeId<Sale>::value);
        QCOMPARE(box->openReport().otherTypeFrames, 0);
        QCOMPARE(box->length(), 3);
        QCOMPARE(salvageFiles(name).size(), 1);
        QVERIFY(!log.contains(QStringLiteral("another type")));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSetAside)
#include "tst_setaside.moc"
