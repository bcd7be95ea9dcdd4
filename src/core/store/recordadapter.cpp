/*
 * Decodes stored records field by field, and can check them without building them. Reading a
 * record walks its number/value pairs once and notes in a FieldSet where each value starts; the
 * adapter's builder then asks for typed values, and field() compares the tag before anything is
 * decoded. The same builder, run once on a probing FieldSet, yields the rules that checkRecord
 * applies to encoded bytes. A new kind of field therefore needs its getter, its tag and its case
 * in checkRecord to agree.
 */
#include "store/recordadapter.h"

#include "common/apperror.h"

namespace {
[[noreturn]] void missing(const QString &record, quint8 no)
{
    throw AppError(QStringLiteral("%1 record: required field %2 is missing.").arg(record).arg(no));
}

// `expected` brings its own article, so the text ends like "field 3 is not a real."
[[noreturn]] void wrongType(const QString &record, quint8 no, const char *expected)
{
    throw AppError(QStringLiteral("%1 record: field %2 is not %3.").arg(record).arg(no).arg(QLatin1String(expected)));
}

[[noreturn]] void otherElement(const QString &record, quint8 no)
{
    throw AppError(QStringLiteral("%1 record: field %2 holds an element of another type.").arg(record).arg(no));
}

[[noreturn]] void notWholeToReal(const QString &record, quint8 no)
{
    throw AppError(QStringLiteral("%1 record: field %2 is not a map of whole numbers to reals.").arg(record).arg(no));
}

// The tag a field of this kind holds, and its name in the error.
struct KindTag
{
    quint8 tag;
    const char *name;
};

KindTag kindTag(FieldRule::Kind kind)
{
    switch (kind) {
    case FieldRule::Kind::Int:
        return {BoxTag::Int, "a whole number"};
    case FieldRule::Kind::Real:
        return {BoxTag::Real, "a real"};
    case FieldRule::Kind::Text:
        return {BoxTag::Text, "a text"};
    case FieldRule::Kind::Bool:
        return {BoxTag::Bool, "true/false"};
    case FieldRule::Kind::DateTime:
        return {BoxTag::DateTime, "a date-time"};
    case FieldRule::Kind::RecordList:
    case FieldRule::Kind::AnyList:
        return {BoxTag::List, "a list"};
    case FieldRule::Kind::WholeToRealMap:
    case FieldRule::Kind::AnyMap:
        break;
    }
    return {BoxTag::Map, "a map"};
}

// One entry of a whole-number-to-real map at the reader, or none when it holds other values.
std::optional<std::pair<qint64, double>> readWholeToReal(ByteReader &r)
{
    const Value key = r.value();
    const Value value = r.value();
    // An entry fails as a whole when either half has the wrong type; the callers then reject the
    // field.
    if (!key.is<qint64>() || !value.is<double>())
        return std::nullopt;
    return std::pair{key.get<qint64>(), value.get<double>()};
}
} // namespace

FieldSet::FieldSet(const RecordRegistry *registry) : m_source(nullptr, 0, registry)
{
    // Missing is -1 because 0 is a real offset: the first value given to set() starts there.
    m_offset.fill(-1);
}

// Offsets count from the reader's position at this moment. When that is just after the count byte,
// the first field number is at 0 and its value at 1.
FieldSet::FieldSet(const ByteReader &source)
    : m_base(source.position()), m_end(source.end()), m_source(source)
{
    m_offset.fill(-1);
}

// The caller must still step over the value itself, also when the number is dropped here.
void FieldSet::setEncoded(quint8 no, const char *at)
{
    if (no < kMaxFields)
        m_offset[no] = at - m_base;
}

// Offsets are kept instead of pointers because appending can move m_owned. Replacing a value only
// moves its offset; the earlier bytes stay in the buffer unused. base() looks into m_owned only
// while m_base is null.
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
            missing(recordName, no);
        return std::nullopt;
    }
    const char *at = base() + m_offset[no];
    // An absent value counts as missing only for an optional field. For a required one the reader
    // is returned, and field() then fails on the tag.
    if (!required && quint8(*at) == BoxTag::Null)
        return std::nullopt;
    // The reader runs to the end of all the bytes, not of this field, so a getter must decode
    // exactly one value. Passing the depth on keeps nested values counted against kMaxDepth.
    return m_source.at(at, m_base ? m_end : base() + m_owned.size(), m_source.depth());
}

bool FieldSet::probed(quint8 no, FieldRule::Kind kind, bool required, std::type_index elementType) const
{
    if (!m_probe)
        return false;
    // Only the first request for a number makes a rule; later ones, even with another kind, add
    // nothing.
    for (const FieldRule &rule : *m_probe) {
        if (rule.no == no)
            return true;
    }
    m_probe->push_back(FieldRule{no, kind, required, elementType});
    return true;
}

std::optional<ByteReader> FieldSet::field(quint8 no, FieldRule::Kind kind, bool required, std::type_index elementType) const
{
    // This has to come before the lookup: a probing set holds no fields, so a required one would
    // be reported missing.
    if (probed(no, kind, required, elementType))
        return std::nullopt;
    auto r = reader(no, required);
    if (!r)
        return std::nullopt;
    const KindTag want = kindTag(kind);
    if (quint8(*r->position()) != want.tag)
        wrongType(recordName, no, want.name);
    // Lists and maps of any values are read whole, tag included.
    if (kind != FieldRule::Kind::RecordList && kind != FieldRule::Kind::AnyList && kind != FieldRule::Kind::AnyMap)
        r->u8();
    return r;
}

qint64 FieldSet::requiredInt(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::Int, true);
    // The 0 is returned only while probing; otherwise a missing required field has already thrown.
    return r ? r->wholeNumber() : 0;
}

std::optional<qint64> FieldSet::optionalInt(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::Int, false);
    return r ? std::optional(r->wholeNumber()) : std::nullopt;
}

double FieldSet::requiredReal(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::Real, true);
    return r ? r->f64() : 0;
}

double FieldSet::realOr(quint8 no, double fallback) const
{
    return optionalReal(no).value_or(fallback);
}

std::optional<double> FieldSet::optionalReal(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::Real, false);
    return r ? std::optional(r->f64()) : std::nullopt;
}

QString FieldSet::requiredText(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::Text, true);
    return r ? r->text() : QString();
}

QString FieldSet::textOr(quint8 no, const QString &fallback) const
{
    std::optional<QString> text = optionalText(no);
    return text ? std::move(*text) : fallback;
}

std::optional<QString> FieldSet::optionalText(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::Text, false);
    return r ? std::optional(r->text()) : std::nullopt;
}

bool FieldSet::requiredBool(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::Bool, true);
    // Any non-zero byte reads as true.
    return r && r->u8() != 0;
}

bool FieldSet::boolOr(quint8 no, bool fallback) const
{
    auto r = field(no, FieldRule::Kind::Bool, false);
    return r ? r->u8() != 0 : fallback;
}

QDateTime FieldSet::requiredDateTime(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::DateTime, true);
    return r ? fromStored(r->dateTime()) : QDateTime();
}

std::optional<QDateTime> FieldSet::optionalDateTime(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::DateTime, false);
    return r ? std::optional(fromStored(r->dateTime())) : std::nullopt;
}

std::optional<ValueList> FieldSet::recordList(quint8 no, bool required, std::type_index elementType) const
{
    // elementType goes only into the noted rule; the elements are not compared with it here.
    auto r = field(no, FieldRule::Kind::RecordList, required, elementType);
    return r ? std::optional(std::get<ValueList>(r->value().v)) : std::nullopt;
}

std::optional<ValueList> FieldSet::list(quint8 no, bool required) const
{
    auto r = field(no, FieldRule::Kind::AnyList, required);
    // std::get relies on field() having found a list tag at the reader, which still stands on that
    // tag.
    return r ? std::optional(std::get<ValueList>(r->value().v)) : std::nullopt;
}

std::optional<ValueMap> FieldSet::map(quint8 no) const
{
    auto r = field(no, FieldRule::Kind::AnyMap, false);
    return r ? std::optional(std::get<ValueMap>(r->value().v)) : std::nullopt;
}

QMap<qint64, double> FieldSet::wholeToRealMap(quint8 no) const
{
    QMap<qint64, double> out;
    auto r = field(no, FieldRule::Kind::WholeToRealMap, false);
    if (!r)
        return out;
    for (quint32 i = 0, n = r->u32(); i < n; ++i) {
        const auto entry = readWholeToReal(*r);
        if (!entry)
            notWholeToReal(recordName, no);
        // insert replaces, so a repeated key keeps its last value.
        out.insert(entry->first, entry->second);
    }
    return out;
}

const RecordSchema &RecordAdapter::schema() const
{
    // Threads that share an adapter may ask at the same time: one probes while the others wait,
    // and later calls reuse the result.
    std::call_once(m_schemaOnce, [this] {
        FieldSet probe(nullptr);
        probe.recordName = typeName();
        probe.m_probe = &m_schema;
        // While probing, the getters give defaults or nothing. A builder must therefore ask for
        // its fields unconditionally: one requested only when another holds a value would be left
        // out of the rules.
        buildAndDrop(probe);
    });
    return m_schema;
}

void RecordRegistry::registerAdapter(std::shared_ptr<const RecordAdapter> adapter)
{
    const int id = adapter->typeId();
    if (id < 0 || id > kMaxTypeId)
        throw AppError(QStringLiteral("TypeId %1 not allowed. Type ids must be in the range 0 <= typeId <= %2.").arg(id).arg(kMaxTypeId));
    // The first adapter for an id wins, and a later one is ignored without an error.
    if (m_byId[id])
        return;
    // The raw pointer is taken before the move below empties `adapter`, and stays valid because
    // m_byId keeps the adapter alive. emplace does not replace, so a type registered under two ids
    // is still found through its first adapter.
    m_byType.emplace(adapter->type(), adapter.get());
    m_byId[id] = std::move(adapter);
}

bool RecordRegistry::isRegistered(int typeId) const
{
    return typeId >= 0 && typeId <= kMaxTypeId && m_byId[typeId] != nullptr;
}

const RecordAdapter *RecordRegistry::byId(int typeId) const
{
    // Null covers both an id out of range and one not registered; readRecord accepts it and keeps
    // the record as raw fields.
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
        // Charged before the reserve, so a spent budget fails before the memory is taken. Even an
        // empty record pays for its GenericRecord.
        r.charge(qint64(sizeof(GenericRecord)) + qint64(count) * qint64(sizeof(std::pair<quint8, Value>)));
        auto rec = std::make_shared<GenericRecord>();
        rec->typeId = typeId;
        rec->fields.reserve(count);
        for (quint8 i = 0; i < count; ++i) {
            // The number is read in a statement of its own, since the order in which call
            // arguments are evaluated is not fixed.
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
        // Noted before skipValue moves on, so that the offset points at the value's tag byte.
        fields.setEncoded(no, r.position());
        r.skipValue();
    }
    out.type = adapter->type();
    // The walk has already taken `r` past the record, so its position does not depend on which
    // fields the builder asks for.
    out.data = adapter->build(fields);
    return out;
}

void checkRecord(ByteReader &r, const RecordAdapter *adapter)
{
    const quint8 count = r.u8();
    // The same amount readRecord charges, though nothing is built, so that the budget runs down
    // alike.
    r.charge(adapter->decodedSize());
    // Where each field's value starts (the last one for a repeated number), as readFields
    // collects them; every value's structure is walked on the way.
    std::array<const char *, FieldSet::kMaxFields> at{};
    for (quint8 i = 0; i < count; ++i) {
        const quint8 no = r.u8();
        if (no < FieldSet::kMaxFields)
            at[no] = r.position();
        r.skipValue();
    }
    // Then what the builder would ask of each field, in its order, failing as it would.
    const QString &name = adapter->typeName();
    for (const FieldRule &rule : adapter->schema()) {
        // The rule's number indexes the table directly, so builders must ask only for numbers
        // below kMaxFields.
        const char *p = at[rule.no];
        if (!p) {
            if (rule.required)
                missing(name, rule.no);
            continue;
        }
        const quint8 tag = quint8(*p);
        // An absent value satisfies an optional field; for a required one it falls through to the
        // tag check and fails there.
        if (tag == BoxTag::Null && !rule.required)
            continue;
        const KindTag want = kindTag(rule.kind);
        if (tag != want.tag)
            wrongType(name, rule.no, want.name);
        // A separate reader goes back to the field, leaving `r` at the end of the record for the
        // caller.
        ByteReader f = r.at(p, r.end(), r.depth());
        switch (rule.kind) {
        case FieldRule::Kind::Int:
        case FieldRule::Kind::Real:
        case FieldRule::Kind::Bool:
        case FieldRule::Kind::DateTime:
            break; // the walk above checked the payload
        case FieldRule::Kind::Text:
            f.u8();
            f.skipText();
            break;
        case FieldRule::Kind::RecordList:
            // `f` is still on the list's tag here, unlike the text and map cases, which step over
            // it first.
            if (!f.checkRecordList(rule.elementType))
                otherElement(name, rule.no);
            break;
        case FieldRule::Kind::WholeToRealMap: {
            f.u8();
            for (quint32 i = 0, n = f.u32(); i < n; ++i) {
                // The helper is the one wholeToRealMap uses, so both refuse the same entries.
                if (!readWholeToReal(f))
                    notWholeToReal(name, rule.no);
            }
            break;
        }
        case FieldRule::Kind::AnyList:
        case FieldRule::Kind::AnyMap:
            // Lists and maps of any values are read in full and dropped, the same read that list()
            // and map() make.
            f.value();
            break;
        }
    }
}

// The result points into the reader's bytes, which must outlive it. Field types are not checked
// until a getter asks, so a wrong tag surfaces there and not here.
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
