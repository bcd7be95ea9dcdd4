#include "store/bytes.h"

#include "common/apperror.h"
#include "store/recordadapter.h"

#include <QtEndian>

namespace {
enum Tag : quint8 {
    TagNull = 0,
    TagInt = 1,
    TagReal = 2,
    TagBool = 3,
    TagText = 4,
    TagList = 10,
    TagMap = 11,
    TagDateTime = 18,
    TagRecordBase = 32,
};
}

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

void ByteWriter::text(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    u32(quint32(utf8.size()));
    m_buf.append(utf8);
}

void ByteWriter::dateTimeValue(const QDateTime &dt)
{
    const StoredDateTime s = toStored(dt);
    u8(TagDateTime);
    f64(double(s.msSinceEpoch));
    u8(s.isUtc ? 1 : 0);
}

void ByteWriter::recordValue(std::type_index type, const void *record)
{
    const RecordAdapter *adapter = m_registry ? m_registry->byType(type) : nullptr;
    if (!adapter)
        throw AppError(QStringLiteral("Cannot write, unknown type. Did you forget to register an adapter?"));
    u8(quint8(TagRecordBase + adapter->typeId()));
    adapter->write(*this, record);
}

void ByteWriter::value(const Value &v)
{
    // What could not be read back must not be written.
    if (m_depth >= ByteReader::kMaxDepth)
        throw AppError(QStringLiteral("Cannot write values nested more than %1 levels deep.").arg(ByteReader::kMaxDepth));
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
                u8(TagList);
                u32(quint32(x.size()));
                for (const Value &e : x)
                    value(e);
            } else if constexpr (std::is_same_v<X, ValueMap>) {
                u8(TagMap);
                u32(quint32(x.size()));
                for (const auto &[k, e] : x) {
                    value(k);
                    value(e);
                }
            } else if constexpr (std::is_same_v<X, StoredDateTime>) {
                u8(TagDateTime);
                f64(double(x.msSinceEpoch));
                u8(x.isUtc ? 1 : 0);
            } else if constexpr (std::is_same_v<X, RecordValue>) {
                if (x.data) {
                    recordValue(x.type, x.data.get());
                } else if (x.generic) {
                    if (x.generic->typeId > RecordRegistry::kMaxTypeId || x.generic->fields.size() > 255)
                        throw AppError(QStringLiteral("Cannot write record of type %1: invalid type id or too many fields.").arg(x.generic->typeId));
                    u8(quint8(TagRecordBase + x.generic->typeId));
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

void ByteReader::need(qsizetype n)
{
    if (m_end - m_p < n)
        throw AppError(QStringLiteral("Not enough bytes available."));
}

quint8 ByteReader::u8()
{
    need(1);
    return quint8(*m_p++);
}

quint32 ByteReader::u32()
{
    need(4);
    const quint32 v = qFromLittleEndian<quint32>(m_p);
    m_p += 4;
    return v;
}

double ByteReader::f64()
{
    need(8);
    const double v = qFromLittleEndian<double>(m_p);
    m_p += 8;
    return v;
}

QString ByteReader::text()
{
    const quint32 n = u32();
    need(qsizetype(n));
    QString s = QString::fromUtf8(m_p, qsizetype(n));
    m_p += n;
    return s;
}

Value ByteReader::value()
{
    const quint8 tag = u8();
    struct Depth
    {
        int &depth;
        explicit Depth(int &d) : depth(d)
        {
            if (depth >= kMaxDepth)
                throw AppError(QStringLiteral("Values nested too deeply. Frame might be corrupted."));
            ++depth;
        }
        ~Depth() { --depth; }
    } depth(m_depth);
    switch (tag) {
    case TagNull:
        return Value();
    case TagInt: {
        const double d = f64();
        // Whole numbers travel as reals; the fraction is dropped on reading.
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
            return Value(qint64(0));
        return Value(qint64(d));
    }
    case TagReal:
        return Value(f64());
    case TagBool:
        return Value(u8() != 0);
    case TagText:
        return Value(text());
    case TagList: {
        const quint32 n = u32();
        need(qsizetype(n)); // every element takes at least its tag byte
        ValueList list;
        list.reserve(n);
        for (quint32 i = 0; i < n; ++i)
            list.push_back(value());
        return Value(std::move(list));
    }
    case TagMap: {
        const quint32 n = u32();
        need(qsizetype(n) * 2);
        ValueMap map;
        map.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            Value k = value();
            Value e = value();
            map.emplace_back(std::move(k), std::move(e));
        }
        return Value(std::move(map));
    }
    case TagDateTime: {
        const double ms = f64();
        const bool utc = u8() != 0;
        if (!(ms >= -8.64e15 && ms <= 8.64e15))
            throw AppError(QStringLiteral("Invalid date-time value."));
        return Value(StoredDateTime{qint64(ms), utc});
    }
    default:
        break;
    }
    if (tag >= TagRecordBase) {
        const quint8 typeId = quint8(tag - TagRecordBase);
        const RecordAdapter *adapter = m_registry ? m_registry->byId(typeId) : nullptr;
        if (!adapter && !m_generic)
            throw AppError(QStringLiteral("Cannot read, unknown typeId: %1. Did you forget to register an adapter?").arg(typeId));
        return Value(readRecord(*this, adapter, typeId, m_generic));
    }
    throw AppError(QStringLiteral("Unsupported value tag: %1. Frame might be corrupted.").arg(tag));
}
