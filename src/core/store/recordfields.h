#pragma once

#include "common/apperror.h"
#include "store/recordadapter.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

// A stored record describes its fields once, beside its struct:
//
//   template <> struct StoredRecord<Tax> {
//       static constexpr quint8 typeId = 9;
//       static constexpr const char *name = "Tax";
//       static constexpr auto fields = std::tuple{
//           field(0, &Tax::id, FieldFlag::Required), field(1, "name", &Tax::name), ...};
//   };
//
// The table drives the box encoding (a count byte, then number and value of each field in table
// order), the reading back and its checks, and, for fields given a JSON name, the record's own
// JSON form (net/recordjson.h). Numbers must ascend; a number once used keeps its meaning.

namespace FieldFlag {
// Must be present with a value when read back; otherwise a missing or absent field leaves the
// member at its default (the struct's own initialiser).
constexpr quint8 Required = 1;
// Written only when it differs from its default, so records written before the field existed
// keep their bytes.
constexpr quint8 WhenChanged = 2;
// In JSON, left out (rather than null) when it holds none.
constexpr quint8 JsonOmitNone = 4;
} // namespace FieldFlag

template <class R, class M>
struct RecordField
{
    using Record = R;
    using Member = M;
    quint8 no;
    const char *json; // the member's name in the record's JSON form, or null: not in it
    M R::*member;
    quint8 flags;

    constexpr bool has(quint8 flag) const { return (flags & flag) != 0; }
};

template <class R, class M>
constexpr RecordField<R, M> field(quint8 no, M R::*member, quint8 flags = 0)
{
    return {no, nullptr, member, flags};
}

template <class R, class M>
constexpr RecordField<R, M> field(quint8 no, const char *json, M R::*member, quint8 flags = 0)
{
    return {no, json, member, flags};
}

namespace RecordFieldsDetail {

inline void write(ByteWriter &w, qint64 v) { w.intValue(v); }
inline void write(ByteWriter &w, double v) { w.realValue(v); }
inline void write(ByteWriter &w, bool v) { w.boolValue(v); }
inline void write(ByteWriter &w, const QString &v) { w.textValue(v); }
inline void write(ByteWriter &w, const QDateTime &v) { w.dateTimeValue(v); }
inline void write(ByteWriter &w, const QMap<qint64, double> &map)
{
    w.u8(BoxTag::Map);
    w.u32(quint32(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        w.intValue(it.key());
        w.realValue(it.value());
    }
}
template <class T>
void write(ByteWriter &w, const QList<T> &items)
{
    w.u8(BoxTag::List);
    w.u32(quint32(items.size()));
    for (const T &item : items)
        w.recordValue(typeid(T), &item);
}
template <class T>
void write(ByteWriter &w, const std::optional<T> &v)
{
    v ? write(w, *v) : w.nullValue();
}

// Reads field `no` into `m`, as the member's type and `required` ask.
inline void read(const FieldSet &f, quint8 no, bool required, qint64 &m)
{
    if (required)
        m = f.requiredInt(no);
    else if (auto v = f.optionalInt(no))
        m = *v;
}
inline void read(const FieldSet &f, quint8 no, bool required, double &m)
{
    if (required)
        m = f.requiredReal(no);
    else if (auto v = f.optionalReal(no))
        m = *v;
}
inline void read(const FieldSet &f, quint8 no, bool required, bool &m)
{
    m = required ? f.requiredBool(no) : f.boolOr(no, m);
}
inline void read(const FieldSet &f, quint8 no, bool required, QString &m)
{
    if (required)
        m = f.requiredText(no);
    else if (auto v = f.optionalText(no))
        m = std::move(*v);
}
inline void read(const FieldSet &f, quint8 no, bool required, QDateTime &m)
{
    if (required)
        m = f.requiredDateTime(no);
    else if (auto v = f.optionalDateTime(no))
        m = *v;
}
inline void read(const FieldSet &f, quint8 no, bool, std::optional<qint64> &m) { m = f.optionalInt(no); }
inline void read(const FieldSet &f, quint8 no, bool, std::optional<double> &m) { m = f.optionalReal(no); }
inline void read(const FieldSet &f, quint8 no, bool, std::optional<QString> &m) { m = f.optionalText(no); }
inline void read(const FieldSet &f, quint8 no, bool, std::optional<QDateTime> &m) { m = f.optionalDateTime(no); }
inline void read(const FieldSet &f, quint8 no, bool, QMap<qint64, double> &m) { m = f.wholeToRealMap(no); }
template <class T>
void read(const FieldSet &f, quint8 no, bool required, QList<T> &m)
{
    const std::optional<ValueList> list = f.recordList(no, required, typeid(T));
    if (!list)
        return;
    m.reserve(qsizetype(list->size()));
    for (const Value &v : *list) {
        const T *item = v.recordAs<T>();
        if (!item)
            throw AppError(QStringLiteral("%1 record: field %2 holds an element of another type.").arg(f.recordName).arg(no));
        m.append(*item);
    }
}

template <class T>
const T &defaults()
{
    static const T record{};
    return record;
}

template <class T, class F>
bool written(const T &record, const F &f)
{
    return !f.has(FieldFlag::WhenChanged) || !(record.*f.member == defaults<T>().*f.member);
}

} // namespace RecordFieldsDetail

// Writes `record` in its stored form: count byte, then number and value of each field.
template <class T>
void writeRecordFields(ByteWriter &w, const T &record)
{
    using namespace RecordFieldsDetail;
    std::apply([&](const auto &...f) {
        w.u8(quint8((int(written(record, f)) + ...)));
        ((written(record, f) ? (w.field(f.no), write(w, record.*f.member)) : void()), ...);
    }, StoredRecord<T>::fields);
}

// Builds a record from its stored fields, asking for them in table order.
template <class T>
T readRecordFields(const FieldSet &fields)
{
    using namespace RecordFieldsDetail;
    T record;
    std::apply([&](const auto &...f) { (read(fields, f.no, f.has(FieldFlag::Required), record.*f.member), ...); },
               StoredRecord<T>::fields);
    return record;
}

// The box adapter of a record described by its StoredRecord table.
template <class T>
class FieldTableAdapter : public TypedRecordAdapter<T>
{
public:
    QString typeName() const override { return QString::fromLatin1(StoredRecord<T>::name); }
    void writeRecord(ByteWriter &w, const T &record) const override { writeRecordFields(w, record); }
    T buildRecord(const FieldSet &fields) const override { return readRecordFields<T>(fields); }
};

template <class T>
constexpr bool fieldNumbersAscend()
{
    int last = -1;
    bool ascend = true;
    std::apply([&](const auto &...f) { ((ascend = ascend && f.no > last && f.no < FieldSet::kMaxFields, last = f.no), ...); },
               StoredRecord<T>::fields);
    return ascend;
}

template <class T>
std::shared_ptr<const RecordAdapter> recordAdapter()
{
    static_assert(fieldNumbersAscend<T>(), "field numbers must ascend and stay below FieldSet::kMaxFields");
    return std::make_shared<FieldTableAdapter<T>>();
}

// The stored number of a record's field, for code that reads stored bytes in place.
template <class T, class M>
constexpr quint8 fieldNo(M T::*member)
{
    quint8 no = 0xff;
    const auto match = [&](const auto &f) {
        if constexpr (std::is_same_v<typename std::decay_t<decltype(f)>::Member, M>) {
            if (f.member == member)
                no = f.no;
        }
    };
    std::apply([&](const auto &...f) { (match(f), ...); }, StoredRecord<T>::fields);
    return no;
}
