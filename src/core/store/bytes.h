#pragma once

#include "store/value.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <typeindex>
#include <typeinfo>

class RecordRegistry;
class TextCache;

// Tags of the tagged value encoding.
namespace BoxTag {
enum : quint8 {
    Null = 0,
    Int = 1,
    Real = 2,
    Bool = 3,
    Text = 4,
    List = 10,
    Map = 11,
    DateTime = 18,
    RecordBase = 32,
};
}

// Little-endian writer of the box encoding.
class ByteWriter
{
public:
    explicit ByteWriter(const RecordRegistry *registry, qsizetype reserve = 4096);

    void u8(quint8 v) { m_buf.append(char(v)); }
    void u32(quint32 v);
    void f64(double v);
    void bytes(const char *data, qsizetype n) { m_buf.append(data, n); }
    void text(const QString &s); // u32 byte length + UTF-8

    // Tagged values.
    void value(const Value &v);
    void nullValue() { u8(0); }
    void intValue(qint64 v) { u8(1); f64(double(v)); }
    void realValue(double v) { u8(2); f64(v); }
    void boolValue(bool v) { u8(3); u8(v ? 1 : 0); }
    void textValue(const QString &s) { u8(4); text(s); }
    void dateTimeValue(const QDateTime &dt);
    // A typed record through its registered adapter: tag, count byte, fields.
    void recordValue(std::type_index type, const void *record);

    // Helpers for record fields: field number, then the tagged value.
    void field(quint8 no) { u8(no); }

    QByteArray &buffer() { return m_buf; }
    qsizetype size() const { return m_buf.size(); }
    char *at(qsizetype pos) { return m_buf.data() + pos; }
    const RecordRegistry *registry() const { return m_registry; }

private:
    QByteArray m_buf;
    const RecordRegistry *m_registry;
    int m_depth = 0;
};

// What decoding one frame may still allocate, in bytes. A count that fits the frame's bytes
// can still ask for far more memory (a list of one-byte elements becomes a list of values many
// times that size), so the reader charges what it builds against this and gives up beyond it.
struct DecodeBudget
{
    // Eight times the frame plus 1 MiB: more than any record the program writes needs (a list
    // of minimal payments, the worst, takes under eight times its bytes). Tools that keep
    // records as raw fields build a value per field, which takes up to eighteen times.
    static constexpr qint64 kPerByte = 8;
    static constexpr qint64 kPerByteGeneric = 32;
    static constexpr qint64 kSlack = 1 << 20;
    // Frames up to this size cannot spend the slack whatever they hold (no element decodes to
    // more than 64 bytes per byte it takes; an absent value in a list, the worst, to 56), so
    // the writer checks only larger ones.
    static constexpr qsizetype kAlwaysFits = kSlack / 64;

    DecodeBudget(qsizetype frameBytes, bool genericRecords)
        : left((genericRecords ? kPerByteGeneric : kPerByte) * frameBytes + kSlack) {}
    qint64 left;
};

// Reader over one frame's bytes; reading past the end fails with "Not enough bytes available.".
class ByteReader
{
public:
    // Lists, maps and records nest at most this deep; the program's records use three levels,
    // and a damaged file must not be able to exhaust the stack.
    static constexpr int kMaxDepth = 64;

    ByteReader(const char *data, qsizetype size, const RecordRegistry *registry, bool genericRecords = false)
        : m_p(data), m_end(data + size), m_registry(registry), m_generic(genericRecords) {}

    qsizetype remaining() const { return m_end - m_p; }
    const char *position() const { return m_p; }
    const char *end() const { return m_end; }
    int depth() const { return m_depth; }
    // A reader over [at, end) of the same bytes, with the same context, nested `depth` deep.
    ByteReader at(const char *at, const char *end, int depth) const;

    quint8 u8()
    {
        need(1);
        return quint8(*m_p++);
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = qFromLittleEndian<quint32>(m_p);
        m_p += 4;
        return v;
    }
    double f64()
    {
        need(8);
        const double v = qFromLittleEndian<double>(m_p);
        m_p += 8;
        return v;
    }
    QString text();            // u32 byte length + UTF-8
    qint64 wholeNumber();      // payload of tag 1
    StoredDateTime dateTime(); // payload of tag 18
    Value value();
    // Walks over one tagged value, checking its structure without building it.
    void skipValue();
    // Checks one tagged value as value() would read it, failing the same way, but builds no
    // record: a record of a registered type is checked field by field and dropped.
    void checkValue();
    // At a list field: checks each element, records of `type` without building them. False
    // when an element is not such a record (value() would have read it as something else).
    bool checkRecordList(std::type_index type);
    // Over a text's payload, charged as if it were read.
    void skipText();

    const RecordRegistry *registry() const { return m_registry; }
    // Texts read from here on (and by nested readers) are shared through `cache`.
    void shareTexts(TextCache *cache) { m_texts = cache; }
    // What this reader and the readers made from it build is charged against `budget`.
    void limitDecoding(DecodeBudget *budget) { m_budget = budget; }
    // Charges `bytes` about to be allocated; fails when the budget is spent.
    void charge(qint64 bytes)
    {
        if (m_budget && (m_budget->left -= bytes) < 0) [[unlikely]]
            overBudget();
    }

private:
    void need(qsizetype n)
    {
        if (m_end - m_p < n) [[unlikely]]
            notEnoughBytes();
    }
    [[noreturn]] static void notEnoughBytes();
    void enter()
    {
        if (m_depth >= kMaxDepth) [[unlikely]]
            tooDeep();
        ++m_depth;
    }
    [[noreturn]] static void tooDeep();
    [[noreturn]] static void overBudget();

    const char *m_p;
    const char *m_end;
    const RecordRegistry *m_registry;
    bool m_generic;
    int m_depth = 0;
    TextCache *m_texts = nullptr;
    DecodeBudget *m_budget = nullptr;
};
