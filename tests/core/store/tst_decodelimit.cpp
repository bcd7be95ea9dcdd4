/*
 * Checks from both sides the limit on how much memory a frame's values may decode to. Hand-built
 * frames that swell far beyond their own bytes must make opening fail and leave the file alone. A
 * sale with very long lists must still go through a write and a reopening, and a put over the
 * limit must change neither box nor file. The tests share one folder and one registry, which
 * initTestCase fills before they run, and keep apart by box name.
 */
#include "core/store/framefixture.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordadapter.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// A frame's element counts fit its bytes, but what the elements decode to must too: a frame
// may not make the reader build far more than its own size.
class TestDecodeLimit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordRegistry m_registry;

    QString path(const QString &name) const { return m_dir.filePath(name + Box::dataExtension()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerRecordAdapters(m_registry);
    }

    void frameCannotAskForFarMoreThanItsSize_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("generic"); // read as the tools read, every record field a value
        const int n = 1 << 21; // 2 MB of elements of one or a few bytes each
        // The count is honest: 2097152 elements are announced and as many zero bytes follow, so
        // comparing the count with the bytes left finds nothing wrong.
        const QByteArray nulls = fx::u8(10) + fx::u32(n) + QByteArray(n, '\0');
        QTest::newRow("list of absent values") << nulls << false;
        // An entry takes two bytes, one for the key and one for the value, hence n / 2 entries in
        // n bytes.
        QTest::newRow("map of absent values") << fx::u8(11) + fx::u32(n / 2) + QByteArray(n, '\0') << false;
        QByteArray texts = fx::u8(10) + fx::u32(n / 5);
        for (int i = 0; i < n / 5; ++i)
            texts += fx::text(QString());
        QTest::newRow("list of empty texts") << texts << false;
        QByteArray lists = fx::u8(10) + fx::u32(n / 5);
        for (int i = 0; i < n / 5; ++i)
            lists += fx::list({});
        QTest::newRow("list of empty lists") << lists << false;
        // The same bytes as the first row, so the limit has to hold in the generic decoding too.
        QTest::newRow("list of absent values, read by a tool") << nulls << true;
    }
    void frameCannotAskForFarMoreThanItsSize()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, generic);
        const QString name = QStringLiteral("bloated");
        // A good frame comes first, so the refusal has to come from the second one and the box may
        // not open with just the first.
        const QByteArray bytes = fx::frame(0, fx::text(QStringLiteral("fine"))) + fx::frame(1, value);
        QVERIFY(fx::writeFile(path(name), bytes));
        // Both modes run before the file is compared, so a cut made by the writable opening would
        // show.
        for (const bool readOnly : {true, false}) {
            Box::Options options;
            options.readOnly = readOnly;
            options.genericRecords = generic;
            try {
                Box::open(m_dir.path(), name, &m_registry, std::nullopt, options);
                QFAIL("the box opened");
            } catch (const AppError &e) {
                QCOMPARE(e.message(), QStringLiteral("Values decode to far more memory than their frame holds. Frame might be corrupted."));
            }
        }
        QCOMPARE(fx::readFile(path(name)), bytes); // an undecodable frame is not a torn tail
    }

    void recordsOfTheProgramFitTheBudget()
    {
        // Lists of the smallest payments and lines the program can write: the worst case.
        Sale s;
        s.localId = QStringLiteral("big");
        s.transactionDate = QDateTime::fromMSecsSinceEpoch(1700000000000);
        s.payments = QList<SalePayment>(60000, SalePayment{});
        s.products = QList<SaleItem>(30000, SaleItem{});
        {
            // The inner block destroys this box first, so the sale checked below was decoded from
            // the file.
            auto box = Box::open(m_dir.path(), QStringLiteral("big"), &m_registry, RecordTypeId<Sale>::value);
            box->putRecord(QStringLiteral("big"), s);
        }
        QVERIFY(QFileInfo(path(QStringLiteral("big"))).size() > 3'000'000);
        auto box = Box::open(m_dir.path(), QStringLiteral("big"), &m_registry, RecordTypeId<Sale>::value);
        QCOMPARE(box->get<Sale>(QStringLiteral("big"))->payments.size(), 60000);
        QCOMPARE(box->get<Sale>(QStringLiteral("big"))->products.size(), 30000);
    }

    void writerRefusesWhatCouldNotBeReadBack()
    {
        auto box = Box::open(m_dir.path(), QStringLiteral("refused"), &m_registry);
        // A thousand absent values pass, so it is the amount that gets the next put refused, not
        // the kind of value.
        box->put(1, Value(ValueList(1000, Value())));
        const qint64 size = QFileInfo(path(QStringLiteral("refused"))).size();
        try {
            box->put(2, Value(ValueList(300000, Value())));
            QFAIL("the value was written");
        } catch (const AppError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Cannot write to box refused under key 2: Values decode to far more")),
                     qPrintable(e.message()));
        }
        // The refused call left no bytes behind, not even part of a frame.
        QCOMPARE(QFileInfo(path(QStringLiteral("refused"))).size(), size);
        QVERIFY(!box->containsKey(2));
        box->close();
        QCOMPARE(Box::open(m_dir.path(), QStringLiteral("refused"), &m_registry)->length(), 1);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestDecodeLimit)
#include "tst_decodelimit.moc"
