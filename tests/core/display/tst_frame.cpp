#include "common/apperror.h"
#include "display/frame.h"

#include <QtEndian>
#include <QtTest>

class TestFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Frames survive any split of the stream: one byte at a time, odd pieces, all at once.
    void roundTripInPieces_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("odd pieces") << 7;
        QTest::newRow("whole stream") << 0;
    }

    void roundTripInPieces()
    {
        QFETCH(int, piece);
        // Covers multi-byte text, an empty name and argument, and an argument of 70000 bytes, more
        // than a 16-bit length could express.
        const QList<Frame> frames = {
            {Frame::Kind::Hello, "12", "token"},
            {Frame::Kind::Call, "updateCart", QStringLiteral(R"({"total":"₦1.00"})").toUtf8()},
            {Frame::Kind::Show, {}, {}},
            {Frame::Kind::Event, "handled", QByteArray(70000, 'x')},
        };
        QByteArray stream;
        for (const Frame &f : frames)
            stream += f.encode();

        FrameReader reader;
        QList<Frame> read;
        // Piece 0 means the whole stream at once; a step of 0 would keep the loop from advancing.
        const int step = piece > 0 ? piece : int(stream.size());
        for (qsizetype at = 0; at < stream.size(); at += step) {
            reader.append(stream.mid(at, step));
            // One piece may complete several frames, so the reader is drained after each append.
            while (auto f = reader.next())
                read.append(*f);
        }
        QCOMPARE(read.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i) {
            QCOMPARE(read[i].kind, frames[i].kind);
            QCOMPARE(read[i].name, frames[i].name);
            QCOMPARE(read[i].argument, frames[i].argument);
        }
        QCOMPARE(reader.buffered(), 0);
    }

    void malformedStreamsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Builds the 7-byte header by hand: body length in bytes 0 to 3, kind in byte 4, name size
        // in bytes 5 and 6, numbers big-endian. The body length includes the three bytes of kind
        // and name size, so a body of 5 leaves 2 bytes for a name that claims 10.
        auto frame = [](quint32 body, quint8 kind, quint16 nameSize, QByteArray rest) {
            QByteArray b(7, '\0');
            qToBigEndian<quint32>(body, b.data());
            b[4] = char(kind);
            qToBigEndian<quint16>(nameSize, b.data() + 5);
            return b + rest;
        };
        QTest::newRow("body shorter than its header") << frame(2, 2, 0, {});
        QTest::newRow("unknown kind") << frame(3, 99, 0, {});
        QTest::newRow("name longer than the body") << frame(5, 2, 10, "abcdefghij");
        // Must be refused from the header alone, without waiting for almost 4 GiB to arrive.
        QTest::newRow("absurd length") << frame(0xFFFFFFF0u, 2, 0, {});
    }

    void malformedStreamsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        FrameReader reader;
        reader.append(bytes);
        QVERIFY_THROWS_EXCEPTION(AppError, reader.next());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestFrame)
#include "tst_frame.moc"
