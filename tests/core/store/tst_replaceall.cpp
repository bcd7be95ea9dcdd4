/*
 * Checks that replaceAll swaps a box's whole contents in one step or not at all. The first test
 * follows a successful replacement through the returned keys, the change signal, the bytes of the
 * file and a reopening. The second makes the call fail, once by a value's type and once by a file
 * size limit, and expects file, entries and key numbering as they were. Both look for a leftover
 * compaction file beside the box.
 */
#include "core/store/framefixture.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordadapter.h"
#include "support/filesizelimit.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// QSignalSpy hands over signal arguments as QVariant, from which the key list of changed is read
// back below.
Q_DECLARE_METATYPE(QList<BoxKey>)

namespace {
Value account(qint64 id, const QString &name)
{
    PaymentAccount a;
    a.id = id;
    a.name = name;
    return Value::record(a);
}
} // namespace

// Replacing every entry of a box at once, as catalogue downloads do.
class TestReplaceAll : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordRegistry m_registry;

    QString path(const QString &name, const QString &ext = Box::dataExtension()) const { return m_dir.filePath(name + ext); }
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

    void leavesWhatClearThenAddAllWould()
    {
        const QString name = QStringLiteral("replaced");
        auto box = open(name);
        box->put(5, Value(QStringLiteral("old five")));
        box->put(6, Value(QStringLiteral("old six")));
        box->put(QStringLiteral("t"), Value(QStringLiteral("old text")));
        // Writing key 6 again leaves its first frame obsolete, which gives the zero count after
        // the replacement something to prove.
        box->put(6, Value(QStringLiteral("obsolete frame")));
        // Made after the puts, so it counts only what replaceAll emits.
        QSignalSpy changed(box.get(), &Box::changed);

        // Numbering starts again at 0 although key 6 was in use.
        const std::vector<quint32> keys = box->replaceAll({Value(QStringLiteral("a")), Value(qint64(2)), Value()});
        QCOMPARE(keys, (std::vector<quint32>{0, 1, 2}));
        QCOMPARE(box->keys(), (QList<BoxKey>{BoxKey(0), BoxKey(1), BoxKey(2)}));
        QCOMPARE(box->obsoleteFrames(), 0);
        QCOMPARE(changed.count(), 1);
        // One signal covers both sides: the removed keys first, then the new ones. Key 6 is listed
        // once despite its two frames.
        QCOMPARE(changed.first().first().value<QList<BoxKey>>(),
                 (QList<BoxKey>{BoxKey(5), BoxKey(6), BoxKey(QStringLiteral("t")), BoxKey(0), BoxKey(1), BoxKey(2)}));
        const QByteArray frames = fx::frame(0, fx::text(QStringLiteral("a"))) + fx::frame(1, fx::whole(2)) + fx::frame(2, fx::none());
        QCOMPARE(fx::readFile(path(name)).toHex(), frames.toHex());
        QVERIFY(!QFileInfo::exists(path(name, Box::compactionExtension())));

        // Writes go on after the new frames; the next added key follows the new ones.
        QCOMPARE(box->add(Value(QStringLiteral("d"))), 3u);
        // Reopening shows that the add went into the file now in place: three replaced entries and
        // the added one make 4.
        box->close();
        box = open(name);
        QCOMPARE(box->length(), 4);
        QCOMPARE(box->getValue(3)->get<QString>(), QStringLiteral("d"));

        // An empty list is valid: it leaves a file of 0 bytes, and the next add gets key 0 again.
        box->replaceAll({});
        QCOMPARE(box->length(), 0);
        QCOMPARE(QFileInfo(path(name)).size(), 0);
        QCOMPARE(box->add(Value()), 0u);
    }

    void failureLeavesTheOldContents()
    {
        const QString name = QStringLiteral("kept");
        auto box = open(name, RecordTypeId<PaymentAccount>::value);
        box->addAll({account(1, QStringLiteral("Till")), account(2, QStringLiteral("Bank"))});
        const QByteArray before = fx::readFile(path(name));
        QSignalSpy changed(box.get(), &Box::changed);

        // A value of another type is refused before any file is touched.
        QVERIFY_THROWS_EXCEPTION(AppError, box->replaceAll({Value(QStringLiteral("plain"))}));
        std::vector<Value> many;
        for (int i = 0; i < 100; ++i)
            many.push_back(account(i, QStringLiteral("Account %1").arg(i)));
        {
            // Fifty bytes more than the old file cannot hold a hundred accounts, so the write
            // fails partway. The limit object lives only in this block, so the later add runs
            // after it is gone.
            FileSizeLimit full(rlim_t(before.size()) + 50);
            QVERIFY(full.isSet());
            QVERIFY_THROWS_EXCEPTION(AppError, box->replaceAll(many));
        }
        QCOMPARE(fx::readFile(path(name)), before);
        QVERIFY(!QFileInfo::exists(path(name, Box::compactionExtension())));
        QCOMPARE(box->length(), 2);
        QCOMPARE(box->get<PaymentAccount>(1)->name, QStringLiteral("Bank"));
        // Neither failed call may announce a change, since listeners would then reload contents
        // that never changed.
        QCOMPARE(changed.count(), 0);

        // The box goes on where it was.
        QCOMPARE(box->add(account(3, QStringLiteral("Card"))), 2u);
        box->close();
        // Two old accounts and the new one: the add after the failures reached the real data file.
        QCOMPARE(open(name, RecordTypeId<PaymentAccount>::value)->length(), 3);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestReplaceAll)
#include "tst_replaceall.moc"
