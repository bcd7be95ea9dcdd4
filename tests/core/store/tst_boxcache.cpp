// The box holds its file's bytes and decodes values when they are read, keeping a few decoded.
// Whatever was cached, every read must give what the file now says: after writes to the same
// key, deletions, clear, compaction, a rewrite of everything and a reopening.
#include "core/store/framefixture.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordadapter.h"
#include "store/recordview.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace {

QString textOf(const Box &box, const BoxKey &key)
{
    const std::optional<Value> v = box.value(key);
    return v && v->is<QString>() ? v->get<QString>() : QStringLiteral("<none>");
}

// A text large enough that its box's file is mapped at the next opening instead of copied.
const BoxKey kPadKey(QStringLiteral("pad"));
const QString kPad(1100 * 1024, u'p');

// Every entry but the pad as "key=text", read three ways: one by one, by visiting, and through
// getValue.
QStringList contents(const Box &box)
{
    QStringList byKey, visited, pointed;
    for (const BoxKey &key : box.keys()) {
        if (key == kPadKey)
            continue;
        byKey.append(key.toString() + u'=' + textOf(box, key));
        const Value *v = box.getValue(key);
        pointed.append(key.toString() + u'=' + (v && v->is<QString>() ? v->get<QString>() : QStringLiteral("<none>")));
    }
    box.forEach([&](const BoxKey &key, const Value &v) {
        if (key == kPadKey)
            return;
        visited.append(key.toString() + u'=' + (v.is<QString>() ? v.get<QString>() : QStringLiteral("<none>")));
    });
    if (byKey != visited || byKey != pointed)
        return {QStringLiteral("reads disagree")};
    return byKey;
}

// Whether the file is mapped into this process (Linux).
bool isMapped(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFileInfo(path).canonicalFilePath().toUtf8());
}

} // namespace

class TestBoxCache : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordRegistry m_registry;

    std::unique_ptr<Box> open(const QString &name, Box::Options options = {})
    {
        return Box::open(m_dir.path(), name, &m_registry, std::nullopt, options);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerRecordAdapters(m_registry);
    }

    // Each step is applied to a box whose values were all read (so all cached) just before;
    // once on a box written in this session, once on a large one mapped from its file at opening.
    void readsFollowEveryChange_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<QStringList>("expected");
        for (const bool mapped : {false, true}) {
            const char *how = mapped ? " (mapped file)" : "";
            auto row = [&](const char *name, const char *step, const QStringList &expected) {
                QTest::newRow(qPrintable(QString::fromLatin1(name) + QLatin1String(how))) << QString::fromLatin1(step) << mapped << expected;
            };
            row("put over a cached value", "put", {"0=a", "1=B", "2=c"});
            row("put to many keys at once", "putAll", {"0=A", "1=b", "2=C", "3=D"});
            row("delete", "delete", {"0=a", "2=c"});
            row("delete then add again", "deleteAndAdd", {"0=a", "2=c", "3=d"});
            row("clear then add", "clearAndAdd", {"0=z"});
            row("compaction", "compact", {"0=a", "1=b9", "2=c"});
            row("everything replaced", "replaceAll", {"0=x", "1=y"});
        }
    }
    void readsFollowEveryChange()
    {
        QFETCH(QString, step);
        QFETCH(bool, mapped);
        QFETCH(QStringList, expected);
        const QString name = QStringLiteral("cache_") + step + (mapped ? QStringLiteral("_mapped") : QString());
        auto box = open(name);
        box->addAll({Value("a"), Value("b"), Value("c")});
        if (mapped) {
            box->put(kPadKey, Value(kPad));
            box.reset();
            box = open(name);
            QVERIFY(isMapped(box->dataPath()));
            QCOMPARE(box->value(kPadKey)->get<QString>(), kPad);
        }
        QCOMPARE(contents(*box), (QStringList{"0=a", "1=b", "2=c"}));

        if (step == QLatin1String("put")) {
            box->put(1, Value("B"));
        } else if (step == QLatin1String("putAll")) {
            box->putAll({{BoxKey(0), Value("A")}, {BoxKey(2), Value("C")}, {BoxKey(3), Value("D")}});
        } else if (step == QLatin1String("delete")) {
            box->deleteKey(1);
        } else if (step == QLatin1String("deleteAndAdd")) {
            box->deleteKey(1);
            box->add(Value("d"));
        } else if (step == QLatin1String("clearAndAdd")) {
            box->clear();
            box->add(Value("z"));
        } else if (step == QLatin1String("compact")) {
            // Enough rewrites of key 1 to pass the trigger; reads in between fill the cache.
            for (int i = 0; i < 70; ++i) {
                box->put(1, Value(QStringLiteral("b%1").arg(i % 10)));
                QCOMPARE(textOf(*box, 1), QStringLiteral("b%1").arg(i % 10));
            }
            QVERIFY(box->obsoleteFrames() < 70); // it did compact
            QCOMPARE(box->frameCount(), qint64(mapped ? 4 : 3) + box->obsoleteFrames());
        } else if (step == QLatin1String("replaceAll")) {
            box->replaceAll({Value("x"), Value("y")});
        }
        QCOMPARE(contents(*box), expected);
        // The bytes held in memory are the file's.
        QCOMPARE(box->heldBytes(), QFileInfo(box->dataPath()).size());
        box.reset();
        QCOMPARE(contents(*open(name)), expected);
    }

    // Keys written in no order (sale ids), some written again, deleted and written anew: the
    // index agrees with a plain map now, after reopening (when the keys are sorted at once)
    // and after compaction, and opening counts the same replaced frames as the writes did.
    void indexOfUnorderedKeys()
    {
        auto box = open(QStringLiteral("unordered"));
        std::map<BoxKey, QString> expected;
        quint32 seed = 7;
        auto next = [&seed](quint32 range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        for (int i = 0; i < 600; ++i) {
            const quint32 n = next(150);
            const BoxKey key = n % 3 ? BoxKey(QStringLiteral("id-%1").arg(n * 7919 % 1000)) : BoxKey(n);
            if (next(5) == 0) {
                box->deleteKey(key);
                expected.erase(key);
            } else {
                const QString text = QStringLiteral("v%1").arg(i);
                box->put(key, Value(text));
                expected[key] = text;
            }
        }
        auto asList = [](const std::map<BoxKey, QString> &map) {
            QStringList out;
            for (const auto &[key, text] : map)
                out.append(key.toString() + u'=' + text);
            return out;
        };
        QCOMPARE(contents(*box), asList(expected));
        const qint64 obsolete = box->obsoleteFrames();
        box.reset();
        box = open(QStringLiteral("unordered"));
        QCOMPARE(contents(*box), asList(expected));
        QCOMPARE(box->obsoleteFrames(), obsolete);
        QCOMPARE(box->keyAt(0), std::optional<BoxKey>(expected.begin()->first));
        box->compact();
        QCOMPARE(contents(*box), asList(expected));
        box.reset();
        QCOMPARE(contents(*open(QStringLiteral("unordered"))), asList(expected));
    }

    // A large file with a torn last write: the tail is cut from the mapped file, and what is
    // written next lands where the tail began, readable now and after reopening.
    void mappedFileWithDamagedTail()
    {
        const QString name = QStringLiteral("mapped_torn");
        {
            auto box = open(name);
            box->addAll({Value("a"), Value("b")});
            box->put(kPadKey, Value(kPad));
        }
        const QString path = m_dir.filePath(name + Box::dataExtension());
        const qint64 whole = QFileInfo(path).size();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(QByteArray(5000, '\x7f'));
        }
        auto box = open(name);
        QVERIFY(isMapped(path));
        QVERIFY(!box->openReport().tailSavedTo.isEmpty());
        QCOMPARE(box->heldBytes(), whole);
        QCOMPARE(contents(*box), (QStringList{"0=a", "1=b"}));
        box->add(Value("c"));
        box->put(1, Value("B"));
        QCOMPARE(contents(*box), (QStringList{"0=a", "1=B", "2=c"}));
        QCOMPARE(box->heldBytes(), QFileInfo(path).size());
        box.reset();
        box = open(name);
        QCOMPARE(contents(*box), (QStringList{"0=a", "1=B", "2=c"}));
        QCOMPARE(box->value(kPadKey)->get<QString>(), kPad);
    }

    // A value read through getValue stays valid while other entries are read, up to the cache's
    // size, and a copy taken with value() outlives any later change.
    void pointersAndCopies()
    {
        auto box = open(QStringLiteral("pointers"));
        std::vector<Value> values;
        for (int i = 0; i < 1000; ++i)
            values.push_back(Value(QStringLiteral("v%1").arg(i)));
        box->addAll(std::move(values));
        const Value *first = box->getValue(0);
        const std::optional<Value> copy = box->value(0);
        for (int i = 1; i < 100; ++i)
            QCOMPARE(box->getValue(i)->get<QString>(), QStringLiteral("v%1").arg(i));
        QCOMPARE(first->get<QString>(), QStringLiteral("v0"));
        box->put(0, Value("changed"));
        QCOMPARE(copy->get<QString>(), QStringLiteral("v0"));
        QCOMPARE(box->getValue(0)->get<QString>(), QStringLiteral("changed"));
        // Visiting every entry does not push the recently read ones out.
        const Value *recent = box->getValue(5);
        int visited = 0;
        box->forEach([&](const BoxKey &, const Value &) { ++visited; });
        QCOMPARE(visited, 1000);
        QCOMPARE(recent->get<QString>(), QStringLiteral("v5"));
    }

    // Records are read from the held bytes field by field, as the figures over sales do.
    void recordsReadInPlace()
    {
        auto box = Box::open(m_dir.path(), QStringLiteral("inplace"), &m_registry, RecordTypeId<Sale>::value);
        Sale s;
        s.localId = QStringLiteral("s-1");
        s.finalTotal = 250;
        s.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
        s.contactId = 42;
        s.payments = {SalePayment{QStringLiteral("Cash"), 200, {}, {}, {}}, SalePayment{QStringLiteral("card"), 50, {}, {}, {}}};
        box->putRecord(s.localId, s);
        box->putRecord(s.localId, s); // the live frame is the second one
        const auto bytes = box->encoded(QStringLiteral("s-1"));
        QVERIFY(bytes);
        const auto view = RecordView::of(bytes->first, bytes->second, &m_registry, RecordTypeId<Sale>::value);
        QVERIFY(view);
        QCOMPARE(view->text(0), s.localId);
        QCOMPARE(view->real(2), 250.0);
        QCOMPARE(view->dateTime(3)->msSinceEpoch, s.transactionDate.toMSecsSinceEpoch());
        QCOMPARE(view->boolean(4), false);
        QCOMPARE(view->wholeNumber(12), 42);
        QCOMPARE(view->wholeNumber(5), std::nullopt); // absent
        QCOMPARE(view->listSize(14), 2u);
        QStringList methods;
        view->forEachRecord(14, RecordTypeId<SalePayment>::value, [&](const RecordView &p) { methods.append(*p.text(0)); });
        QCOMPARE(methods, (QStringList{"Cash", "card"}));
        QVERIFY(!RecordView::of(bytes->first, bytes->second, &m_registry, RecordTypeId<Product>::value));
    }

    // Opening checks every record without keeping it; what it refuses is what reading would
    // refuse, with the same message, also inside lists of records.
    void openingChecksRecordsLikeReading_data()
    {
        QTest::addColumn<QByteArray>("value");
        const fx::Fields item{{0, fx::whole(1)}, {1, fx::whole(2)}, {2, fx::real(5)}, {3, fx::real(10)}, {4, fx::text("Bread")}};
        const QByteArray payment = fx::record(5, {{0, fx::text("cash")}, {1, fx::real(10)}});
        auto sale = [](const QByteArray &lines, const QByteArray &payments, const QByteArray &date) {
            return fx::record(2, {{0, fx::text("s")}, {1, lines}, {2, fx::real(10)}, {3, date}, {4, fx::boolean(false)}, {14, payments}});
        };
        const QByteArray when = fx::dateTime(1700000000000);
        QTest::newRow("sound") << sale(fx::list({fx::record(1, item)}), fx::list({payment}), when);
        QTest::newRow("line of another type") << sale(fx::list({payment}), fx::list({}), when);
        QTest::newRow("absent line") << sale(fx::list({fx::none()}), fx::list({}), when);
        QTest::newRow("line missing its name") << sale(fx::list({fx::record(1, fx::without(item, {4}))}), fx::list({}), when);
        QTest::newRow("wrong type first, broken line after")
            << sale(fx::list({payment, fx::record(1, fx::without(item, {0}))}), fx::list({}), when);
        QTest::newRow("payments not a list") << sale(fx::list({}), fx::text("cash"), when);
        QTest::newRow("date as text") << sale(fx::list({}), fx::list({}), fx::text("today"));
        QTest::newRow("date out of range") << sale(fx::list({}), fx::list({}), fx::dateTime(qint64(9e15)));
        QTest::newRow("product prices keyed by text")
            << fx::record(0, {{0, fx::whole(1)}, {1, fx::text("n")}, {2, fx::text("s")}, {3, fx::text("single")},
                              {8, fx::map({{fx::text("1"), fx::real(2)}})}});
    }
    void openingChecksRecordsLikeReading()
    {
        QFETCH(QByteArray, value);
        // What reading the value in full says.
        QString expected = QStringLiteral("opened");
        try {
            ByteReader r(value.constData(), value.size(), &m_registry);
            r.value();
        } catch (const AppError &e) {
            expected = e.message();
        }
        const QString name = QStringLiteral("checked_%1").arg(QTest::currentDataTag()).replace(u' ', u'_').replace(u',', u'_');
        QVERIFY(fx::writeFile(m_dir.filePath(name + Box::dataExtension()), fx::frame(0, value)));
        QString got = QStringLiteral("opened");
        try {
            open(name);
        } catch (const AppError &e) {
            got = e.message();
        }
        QCOMPARE(got, expected);
        if (QByteArray(QTest::currentDataTag()) == "sound")
            QCOMPARE(got, QStringLiteral("opened"));
        else
            QVERIFY(got != QStringLiteral("opened"));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestBoxCache)
#include "tst_boxcache.moc"
