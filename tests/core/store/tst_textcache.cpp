#include "store/textcache.h"

#include <QTest>

// Texts read through the cache are exactly the stored texts, and short repeated ones are shared.
class TextCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryTextExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("short ascii") << QStringLiteral("cash");
        QTest::newRow("non-ascii") << QStringLiteral("₦ Naira");
        QTest::newRow("longer than cached") << QStringLiteral("http://127.0.0.1:8080/images/products/0001.png");
        QTest::newRow("control and symbols") << QStringLiteral("a\tb\n{\"x\"}");
    }
    void readsEveryTextExactly()
    {
        QFETCH(QString, text);
        TextCache cache;
        const QByteArray utf8 = text.toUtf8();
        // Twice: the second read may come from the cache.
        QCOMPARE(cache.text(utf8.constData(), utf8.size()), text);
        QCOMPARE(cache.text(utf8.constData(), utf8.size()), text);
    }

    void sharesRepeatedTextsAndSurvivesCollisions()
    {
        TextCache cache;
        const QString first = cache.text("final", 5);
        const QString again = cache.text("final", 5);
        QCOMPARE(again, QStringLiteral("final"));
        QCOMPARE(again.constData(), first.constData());

        // Many different texts pass through the same places; each still reads back right, and a
        // text pushed out by another is simply made again.
        for (int i = 0; i < 20000; ++i) {
            const QByteArray bytes = QByteArray::number(i);
            QCOMPARE(cache.text(bytes.constData(), bytes.size()), QString::fromLatin1(bytes));
        }
        QCOMPARE(cache.text("final", 5), QStringLiteral("final"));
        QCOMPARE(first, QStringLiteral("final")); // earlier copies are never changed
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TextCacheTest)
#include "tst_textcache.moc"
