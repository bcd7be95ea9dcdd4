#include "store/recordadapter.h"

#include "common/apperror.h"

void FieldSet::set(quint8 no, Value v)
{
    // Numbers outside the table are ignored by every record type; those beyond the array are
    // dropped here for the same reason.
    if (no >= kMaxFields)
        return;
    m_values[no] = std::move(v);
    m_present[no] = true;
}

void FieldSet::missing(quint8 no) const
{
    throw AppError(QStringLiteral("%1 record: required field %2 is missing.").arg(recordName).arg(no));
}

void FieldSet::wrongType(quint8 no, const char *expected) const
{
    throw AppError(QStringLiteral("%1 record: field %2 is not %3.").arg(recordName).arg(no).arg(QLatin1String(expected)));
}

qint64 FieldSet::requiredInt(quint8 no) const
{
    if (!has(no))
        missing(no);
    if (!m_values[no].is<qint64>())
        wrongType(no, "a whole number");
    return m_values[no].get<qint64>();
}

std::optional<qint64> FieldSet::optionalInt(quint8 no) const
{
    if (!has(no) || m_values[no].isNull())
        return std::nullopt;
    if (!m_values[no].is<qint64>())
        wrongType(no, "a whole number");
    return m_values[no].get<qint64>();
}

double FieldSet::requiredReal(quint8 no) const
{
    if (!has(no))
        missing(no);
    if (!m_values[no].is<double>())
        wrongType(no, "a real");
    return m_values[no].get<double>();
}

double FieldSet::realOr(quint8 no, double fallback) const
{
    if (!has(no) || m_values[no].isNull())
        return fallback;
    if (!m_values[no].is<double>())
        wrongType(no, "a real");
    return m_values[no].get<double>();
}

std::optional<double> FieldSet::optionalReal(quint8 no) const
{
    if (!has(no) || m_values[no].isNull())
        return std::nullopt;
    if (!m_values[no].is<double>())
        wrongType(no, "a real");
    return m_values[no].get<double>();
}

QString FieldSet::requiredText(quint8 no) const
{
    if (!has(no))
        missing(no);
    if (!m_values[no].is<QString>())
        wrongType(no, "a text");
    return m_values[no].get<QString>();
}

QString FieldSet::textOr(quint8 no, const QString &fallback) const
{
    if (!has(no) || m_values[no].isNull())
        return fallback;
    if (!m_values[no].is<QString>())
        wrongType(no, "a text");
    return m_values[no].get<QString>();
}

std::optional<QString> FieldSet::optionalText(quint8 no) const
{
    if (!has(no) || m_values[no].isNull())
        return std::nullopt;
    if (!m_values[no].is<QString>())
        wrongType(no, "a text");
    return m_values[no].get<QString>();
}

bool FieldSet::requiredBool(quint8 no) const
{
    if (!has(no))
        missing(no);
    if (!m_values[no].is<bool>())
        wrongType(no, "true/false");
    return m_values[no].get<bool>();
}

bool FieldSet::boolOr(quint8 no, bool fallback) const
{
    if (!has(no) || m_values[no].isNull())
        return fallback;
    if (!m_values[no].is<bool>())
        wrongType(no, "true/false");
    return m_values[no].get<bool>();
}

QDateTime FieldSet::requiredDateTime(quint8 no) const
{
    if (!has(no))
        missing(no);
    if (!m_values[no].is<StoredDateTime>())
        wrongType(no, "a date-time");
    return fromStored(m_values[no].get<StoredDateTime>());
}

std::optional<QDateTime> FieldSet::optionalDateTime(quint8 no) const
{
    if (!has(no) || m_values[no].isNull())
        return std::nullopt;
    if (!m_values[no].is<StoredDateTime>())
        wrongType(no, "a date-time");
    return fromStored(m_values[no].get<StoredDateTime>());
}

const ValueList *FieldSet::list(quint8 no, bool required) const
{
    if (!has(no)) {
        if (required)
            missing(no);
        return nullptr;
    }
    if (!required && m_values[no].isNull())
        return nullptr;
    if (!m_values[no].is<ValueList>())
        wrongType(no, "a list");
    return &m_values[no].get<ValueList>();
}

const ValueMap *FieldSet::map(quint8 no) const
{
    if (!has(no) || m_values[no].isNull())
        return nullptr;
    if (!m_values[no].is<ValueMap>())
        wrongType(no, "a map");
    return &m_values[no].get<ValueMap>();
}

void RecordRegistry::registerAdapter(std::shared_ptr<const RecordAdapter> adapter)
{
    const int id = adapter->typeId();
    if (id < 0 || id > kMaxTypeId)
        throw AppError(QStringLiteral("TypeId %1 not allowed. Type ids must be in the range 0 <= typeId <= %2.").arg(id).arg(kMaxTypeId));
    if (m_byId[id])
        return;
    m_byType.emplace(adapter->type(), adapter.get());
    m_byId[id] = std::move(adapter);
}

bool RecordRegistry::isRegistered(int typeId) const
{
    return typeId >= 0 && typeId <= kMaxTypeId && m_byId[typeId] != nullptr;
}

const RecordAdapter *RecordRegistry::byId(int typeId) const
{
    return isRegistered(typeId) ? m_byId[typeId].get() : nullptr;
}

const RecordAdapter *RecordRegistry::byType(std::type_index type) const
{
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

RecordValue readRecord(ByteReader &r, const RecordAdapter *adapter, quint8 typeId, bool generic)
{
    RecordValue out;
    out.typeId = typeId;
    const quint8 count = r.u8();
    if (generic || !adapter) {
        auto rec = std::make_shared<GenericRecord>();
        rec->typeId = typeId;
        rec->fields.reserve(count);
        for (quint8 i = 0; i < count; ++i) {
            const quint8 no = r.u8();
            rec->fields.emplace_back(no, r.value());
        }
        out.generic = std::move(rec);
        return out;
    }
    FieldSet fields;
    fields.recordName = adapter->typeName();
    for (quint8 i = 0; i < count; ++i) {
        const quint8 no = r.u8();
        fields.set(no, r.value());
    }
    out.type = adapter->type();
    out.data = adapter->build(fields);
    return out;
}
