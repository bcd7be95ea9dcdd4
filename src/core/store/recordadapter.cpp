#include "store/recordadapter.h"

#include "common/apperror.h"

FieldSet::FieldSet(const RecordRegistry *registry) : m_source(nullptr, 0, registry)
{
    m_offset.fill(-1);
}

FieldSet::FieldSet(const ByteReader &source)
    : m_base(source.position()), m_end(source.end()), m_source(source)
{
    m_offset.fill(-1);
}

void FieldSet::setEncoded(quint8 no, const char *at)
{
    if (no < kMaxFields)
        m_offset[no] = at - m_base;
}

void FieldSet::set(quint8 no, const Value &value)
{
    if (no >= kMaxFields)
        return;
    ByteWriter w(m_source.registry(), 64);
    w.value(value);
    m_offset[no] = m_owned.size();
    m_owned.append(w.buffer());
}

std::optional<ByteReader> FieldSet::reader(quint8 no, bool required) const
{
    if (!has(no)) {
        if (required)
            missing(no);
        return std::nullopt;
    }
    const char *at = base() + m_offset[no];
    if (!required && quint8(*at) == BoxTag::Null)
        return std::nullopt;
    return m_source.at(at, m_base ? m_end : base() + m_owned.size(), m_source.depth());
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
    auto r = reader(no, true);
    if (r->u8() != BoxTag::Int)
        wrongType(no, "a whole number");
    return r->wholeNumber();
}

std::optional<qint64> FieldSet::optionalInt(quint8 no) const
{
    auto r = reader(no, false);
    if (!r)
        return std::nullopt;
    if (r->u8() != BoxTag::Int)
        wrongType(no, "a whole number");
    return r->wholeNumber();
}

double FieldSet::requiredReal(quint8 no) const
{
    auto r = reader(no, true);
    if (r->u8() != BoxTag::Real)
        wrongType(no, "a real");
    return r->f64();
}

double FieldSet::realOr(quint8 no, double fallback) const
{
    return optionalReal(no).value_or(fallback);
}

std::optional<double> FieldSet::optionalReal(quint8 no) const
{
    auto r = reader(no, false);
    if (!r)
        return std::nullopt;
    if (r->u8() != BoxTag::Real)
        wrongType(no, "a real");
    return r->f64();
}

QString FieldSet::requiredText(quint8 no) const
{
    auto r = reader(no, true);
    if (r->u8() != BoxTag::Text)
        wrongType(no, "a text");
    if (m_checkOnly) {
        r->skipText();
        return QString();
    }
    return r->text();
}

QString FieldSet::textOr(quint8 no, const QString &fallback) const
{
    std::optional<QString> text = optionalText(no);
    return text ? std::move(*text) : fallback;
}

std::optional<QString> FieldSet::optionalText(quint8 no) const
{
    auto r = reader(no, false);
    if (!r)
        return std::nullopt;
    if (r->u8() != BoxTag::Text)
        wrongType(no, "a text");
    if (m_checkOnly) {
        r->skipText();
        return QString();
    }
    return r->text();
}

bool FieldSet::requiredBool(quint8 no) const
{
    auto r = reader(no, true);
    if (r->u8() != BoxTag::Bool)
        wrongType(no, "true/false");
    return r->u8() != 0;
}

bool FieldSet::boolOr(quint8 no, bool fallback) const
{
    auto r = reader(no, false);
    if (!r)
        return fallback;
    if (r->u8() != BoxTag::Bool)
        wrongType(no, "true/false");
    return r->u8() != 0;
}

QDateTime FieldSet::requiredDateTime(quint8 no) const
{
    auto r = reader(no, true);
    if (r->u8() != BoxTag::DateTime)
        wrongType(no, "a date-time");
    const StoredDateTime stored = r->dateTime();
    return m_checkOnly ? QDateTime() : fromStored(stored);
}

std::optional<QDateTime> FieldSet::optionalDateTime(quint8 no) const
{
    auto r = reader(no, false);
    if (!r)
        return std::nullopt;
    if (r->u8() != BoxTag::DateTime)
        wrongType(no, "a date-time");
    const StoredDateTime stored = r->dateTime();
    return m_checkOnly ? QDateTime() : fromStored(stored);
}

void FieldSet::checkList(quint8 no, bool required, std::type_index elementType) const
{
    auto r = reader(no, required);
    if (!r)
        return;
    if (quint8(*r->position()) != BoxTag::List)
        wrongType(no, "a list");
    if (!r->checkRecordList(elementType))
        throw AppError(QStringLiteral("%1 record: field %2 holds an element of another type.").arg(recordName).arg(no));
}

std::optional<ValueList> FieldSet::list(quint8 no, bool required) const
{
    auto r = reader(no, required);
    if (!r)
        return std::nullopt;
    if (quint8(*r->position()) != BoxTag::List)
        wrongType(no, "a list");
    return std::get<ValueList>(r->value().v);
}

std::optional<ValueMap> FieldSet::map(quint8 no) const
{
    auto r = reader(no, false);
    if (!r)
        return std::nullopt;
    if (quint8(*r->position()) != BoxTag::Map)
        wrongType(no, "a map");
    return std::get<ValueMap>(r->value().v);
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
        r.charge(qint64(sizeof(GenericRecord)) + qint64(count) * qint64(sizeof(std::pair<quint8, Value>)));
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
    r.charge(adapter->decodedSize());
    // Each field is checked for structure now and decoded when the adapter asks for it.
    FieldSet fields(r);
    fields.recordName = adapter->typeName();
    for (quint8 i = 0; i < count; ++i) {
        const quint8 no = r.u8();
        fields.setEncoded(no, r.position());
        r.skipValue();
    }
    out.type = adapter->type();
    out.data = adapter->build(fields);
    return out;
}

void checkRecord(ByteReader &r, const RecordAdapter *adapter)
{
    const quint8 count = r.u8();
    r.charge(adapter->decodedSize());
    FieldSet fields(r);
    fields.m_checkOnly = true;
    fields.recordName = adapter->typeName();
    for (quint8 i = 0; i < count; ++i) {
        const quint8 no = r.u8();
        fields.setEncoded(no, r.position());
        r.skipValue();
    }
    adapter->check(fields);
}

FieldSet readFields(ByteReader &r, const RecordAdapter *adapter)
{
    const quint8 count = r.u8();
    r.charge(adapter->decodedSize());
    FieldSet fields(r);
    fields.recordName = adapter->typeName();
    for (quint8 i = 0; i < count; ++i) {
        const quint8 no = r.u8();
        fields.setEncoded(no, r.position());
        r.skipValue();
    }
    return fields;
}
