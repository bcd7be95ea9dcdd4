/*
 * Turns values into tagged little-endian bytes and reads them back, which is how box frames store
 * what they hold. Both directions start from a tag byte and recurse through lists, maps and record
 * fields, so the writer's and the reader's branches have to agree byte for byte. The reader moves
 * one position forward through the frame: it checks that the bytes are there, charges the memory a
 * value will take, and only then builds it. Skipping and checking walk the same layout for callers
 * that don't keep the result. A depth counter limits the recursion on both sides.
 */
#include "store/bytes.h"
#include "store/textcache.h"

#include "common/apperror.h"
#include "store/recordadapter.h"

#include <QtEndian>

namespace {
// Gives back the level taken by enter() when the scope ends, also when a nested read throws. It is
// set up right after enter(), so the two stay paired.
struct DepthGuard
{
    int &depth;
    ~DepthGuard() { --depth; }
};
} // namespace

ByteWriter::ByteWriter(const RecordRegistry *registry, qsizetype reserve) : m_registry(registry)
{
    m_buf.reserve(reserve);
}

void ByteWriter::u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_buf.append(b, 4);
}

void ByteWriter::f64(double v)
{
    char b[8];
    qToLittleEndian(v, b);
    m_buf.append(b, 8);
}

// The length in front is the number of UTF-8 bytes, not of characters: "é" is written as length 2
// followed by two bytes.
void ByteWriter::text(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    u32(quint32(utf8.size()));
    m_buf.append(utf8);
}

// Writes the same ten bytes as the StoredDateTime branch of value(): the tag, the milliseconds as
// a real, and the UTC flag. The two must stay alike, since dateTime() reads both.
void ByteWriter::dateTimeValue(const QDateTime &dt)
{
    const StoredDateTime s = toStored(dt);
    u8(BoxTag::DateTime);
    f64(double(s.msSinceEpoch));
    u8(s.isUtc ? 1 : 0);
}

// The tag carries the type id, so the reader finds the adapter from that one byte. What the
// adapter writes has to follow the layout skipValue() walks: a field count, then a number byte and
// a value for each field.
void ByteWriter::recordValue(std::type_index type, const void *record)
{
    const RecordAdapter *adapter = m_registry ? m_registry->byType(type) : nullptr;
    if (!adapter)
        throw AppError(QStringLiteral("Cannot write, unknown type. Did you forget to register an adapter?"));
    u8(quint8(BoxTag::RecordBase + adapter->typeId()));
    adapter->write(*this, record);
}

void ByteWriter::value(const Value &v)
{
    // What could not be read back must not be written.
    if (m_depth >= ByteReader::kMaxDepth)
        throw AppError(QStringLiteral("Cannot write values nested more than %1 levels deep.").arg(ByteReader::kMaxDepth));
    // Raised only after the check above, so a refused value leaves the depth as it was; Leave
    // lowers it again even if a nested value throws.
    ++m_depth;
    struct Leave
    {
        int &depth;
        ~Leave() { --depth; }
    } leave{m_depth};
    std::visit(
        [this](const auto &x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) {
                nullValue();
            } else if constexpr (std::is_same_v<X, qint64>) {
                intValue(x);
            } else if constexpr (std::is_same_v<X, double>) {
                realValue(x);
            } else if constexpr (std::is_same_v<X, bool>) {
                boolValue(x);
            } else if constexpr (std::is_same_v<X, QString>) {
                textValue(x);
            } else if constexpr (std::is_same_v<X, ValueList>) {
                u8(BoxTag::List);
                u32(quint32(x.size()));
                for (const Value &e : x)
                    value(e);
            } else if constexpr (std::is_same_v<X, ValueMap>) {
                u8(BoxTag::Map);
                u32(quint32(x.size()));
                for (const auto &[k, e] : x) {
                    value(k);
                    value(e);
                }
            } else if constexpr (std::is_same_v<X, StoredDateTime>) {
                u8(BoxTag::DateTime);
                f64(double(x.msSinceEpoch));
                u8(x.isUtc ? 1 : 0);
            } else if constexpr (std::is_same_v<X, RecordValue>) {
                if (x.data) {
                    recordValue(x.type, x.data.get());
                } else if (x.generic) {
                    // The field count goes out as a single byte: 256 fields would be written as 0,
                    // and the reader would take the fields for whatever comes next.
                    if (x.generic->typeId > RecordRegistry::kMaxTypeId || x.generic->fields.size() > 255)
                        throw AppError(QStringLiteral("Cannot write record of type %1: invalid type id or too many fields.").arg(x.generic->typeId));
                    u8(quint8(BoxTag::RecordBase + x.generic->typeId));
                    u8(quint8(x.generic->fields.size()));
                    for (const auto &[no, fv] : x.generic->fields) {
                        u8(no);
                        value(fv);
                    }
                } else {
                    throw AppError(QStringLiteral("Cannot write an empty record."));
                }
            }
        },
        v.v);
}

void ByteReader::notEnoughBytes()
{
    throw AppError(QStringLiteral("Not enough bytes available."));
}

void ByteReader::tooDeep()
{
    throw AppError(QStringLiteral("Values nested too deeply. Frame might be corrupted."));
}

void ByteReader::overBudget()
{
    throw AppError(QStringLiteral("Values decode to far more memory than their frame holds. Frame might be corrupted."));
}

// The new reader shares this one's text cache and budget, so what it decodes counts against the
// same limit. The caller passes the depth, so nesting goes on counting instead of starting over.
ByteReader ByteReader::at(const char *at, const char *end, int depth) const
{
    ByteReader r(at, end - at, m_registry, m_generic);
    r.m_depth = depth;
    r.m_texts = m_texts;
    r.m_budget = m_budget;
    return r;
}

QString ByteReader::text()
{
    const quint32 n = u32();
    need(qsizetype(n));
    // Charged before the string is built. Two bytes for each stored byte is the upper bound, as
    // UTF-8 never decodes to more UTF-16 units than it has bytes: 10 bytes charge 20.
    charge(2 * qint64(n)); // UTF-16
    QString s = m_texts ? m_texts->text(m_p, qsizetype(n)) : QString::fromUtf8(m_p, qsizetype(n));
    m_p += n;
    return s;
}

// NaN and numbers outside the qint64 range give 0, because converting them would be undefined. The
// test is negated so that NaN, which fails every comparison, lands there too; -3.7 gives -3.
qint64 ByteReader::wholeNumber()
{
    const double d = f64();
    // Whole numbers travel as reals; the fraction is dropped on reading.
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
        return 0;
    return qint64(d);
}

StoredDateTime ByteReader::dateTime()
{
    const double ms = f64();
    const bool utc = u8() != 0;
    // The limit is 100 million days either side of the epoch, small enough for a double to hold
    // each millisecond exactly. NaN fails the test as well. Unlike wholeNumber(), this throws
    // rather than putting in a substitute.
    if (!(ms >= -8.64e15 && ms <= 8.64e15))
        throw AppError(QStringLiteral("Invalid date-time value."));
    return StoredDateTime{qint64(ms), utc};
}

Value ByteReader::value()
{
    const quint8 tag = u8();
    enter();
    DepthGuard guard{m_depth};
    switch (tag) {
    case BoxTag::Null:
        return Value();
    case BoxTag::Int:
        return Value(wholeNumber());
    case BoxTag::Real:
        return Value(f64());
    case BoxTag::Bool:
        return Value(u8() != 0);
    case BoxTag::Text:
        return Value(text());
    case BoxTag::List: {
        const quint32 n = u32();
        need(qsizetype(n)); // every element takes at least its tag byte
        // A null element is one byte in the frame but a whole Value in memory, so the count is
        // charged before reserve() can act on it.
        charge(qint64(n) * qint64(sizeof(Value)));
        ValueList list;
        list.reserve(n);
        for (quint32 i = 0; i < n; ++i)
            list.push_back(value());
        return Value(std::move(list));
    }
    case BoxTag::Map: {
        const quint32 n = u32();
        // A key and a value take at least a tag byte each: a count of 3 needs 6 more bytes.
        need(qsizetype(n) * 2);
        charge(qint64(n) * qint64(sizeof(ValueMap::value_type)));
        ValueMap map;
        map.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            // Key and value are read in separate statements because the order of two calls within
            // one argument list is not fixed.
            Value k = value();
            Value e = value();
            map.emplace_back(std::move(k), std::move(e));
        }
        return Value(std::move(map));
    }
    case BoxTag::DateTime:
        return Value(dateTime());
    default:
        break;
    }
    if (tag >= BoxTag::RecordBase) {
        const quint8 typeId = quint8(tag - BoxTag::RecordBase);
        const RecordAdapter *adapter = m_registry ? m_registry->byId(typeId) : nullptr;
        // Generic reading needs no adapter, so readRecord() may be handed a null one here.
        if (!adapter && !m_generic)
            throw AppError(QStringLiteral("Cannot read, unknown typeId: %1. Did you forget to register an adapter?").arg(typeId));
        return Value(readRecord(*this, adapter, typeId, m_generic));
    }
    throw AppError(QStringLiteral("Unsupported value tag: %1. Frame might be corrupted.").arg(tag));
}

// Moves past one value without building it, so nothing is charged. The tags, lengths, date range
// and type ids are still checked, and an unknown record type fails as it does in value().
void ByteReader::skipValue()
{
    const quint8 tag = u8();
    enter();
    DepthGuard guard{m_depth};
    switch (tag) {
    case BoxTag::Null:
        return;
    case BoxTag::Int:
    case BoxTag::Real:
        need(8);
        m_p += 8;
        return;
    case BoxTag::Bool:
        need(1);
        ++m_p;
        return;
    case BoxTag::Text: {
        const quint32 n = u32();
        need(qsizetype(n));
        m_p += n;
        return;
    }
    case BoxTag::List: {
        const quint32 n = u32();
        need(qsizetype(n));
        for (quint32 i = 0; i < n; ++i)
            skipValue();
        return;
    }
    case BoxTag::Map: {
        const quint32 n = u32();
        need(qsizetype(n) * 2);
        // The product is taken in 64 bits; in 32 bits a count of 2147483648 would double to 0.
        for (quint32 i = 0; i < n * 2ull; ++i)
            skipValue();
        return;
    }
    case BoxTag::DateTime:
        dateTime();
        return;
    default:
        break;
    }
    if (tag >= BoxTag::RecordBase) {
        const quint8 typeId = quint8(tag - BoxTag::RecordBase);
        if (!m_generic && !(m_registry && m_registry->byId(typeId)))
            throw AppError(QStringLiteral("Cannot read, unknown typeId: %1. Did you forget to register an adapter?").arg(typeId));
        const quint8 count = u8();
        for (quint8 i = 0; i < count; ++i) {
            u8();
            skipValue();
        }
        return;
    }
    throw AppError(QStringLiteral("Unsupported value tag: %1. Frame might be corrupted.").arg(tag));
}

// Charges what text() would although no string is built, so skipping a text meets the same limit
// as reading it.
void ByteReader::skipText()
{
    const quint32 n = u32();
    need(qsizetype(n));
    charge(2 * qint64(n)); // UTF-16
    m_p += n;
}

// The tag is only peeked at, since value() must read it itself when no adapter applies; that value
// is decoded and dropped. With an adapter the tag is consumed here and a level entered, as value()
// would do, before checkRecord() takes over the fields.
void ByteReader::checkValue()
{
    need(1);
    const quint8 tag = quint8(*m_p);
    const RecordAdapter *adapter = tag >= BoxTag::RecordBase && m_registry && !m_generic ? m_registry->byId(tag - BoxTag::RecordBase) : nullptr;
    if (!adapter) {
        value();
        return;
    }
    ++m_p;
    enter();
    DepthGuard guard{m_depth};
    checkRecord(*this, adapter);
}

// Returns true only if each element is a record of the given type, so an empty list passes. A
// mismatch doesn't end the loop: the rest is still checked, and the position ends up behind the
// list.
bool ByteReader::checkRecordList(std::type_index type)
{
    u8(); // the list's tag, checked by the caller
    enter();
    DepthGuard guard{m_depth};
    const quint32 n = u32();
    need(qsizetype(n)); // every element takes at least its tag byte
    // The same charge as in value(), although no list is built here.
    charge(qint64(n) * qint64(sizeof(Value)));
    bool allOfType = true;
    for (quint32 i = 0; i < n; ++i) {
        need(1);
        const quint8 tag = quint8(*m_p);
        const RecordAdapter *adapter = tag >= BoxTag::RecordBase && m_registry && !m_generic ? m_registry->byId(tag - BoxTag::RecordBase) : nullptr;
        if (adapter && adapter->type() == type) {
            ++m_p;
            // A second level on top of the list's own, matching the depth value() reaches for a
            // record inside a list.
            enter();
            DepthGuard inner{m_depth};
            checkRecord(*this, adapter);
        } else {
            // Read as before, so its own faults come first; then the list is refused.
            value();
            allOfType = false;
        }
    }
    return allOfType;
}
