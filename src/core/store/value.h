#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

struct Value;
using ValueList = std::vector<Value>;
using ValueMap = std::vector<std::pair<Value, Value>>;

// A date-time as stored: milliseconds since the epoch and whether it is a UTC time.
struct StoredDateTime
{
    qint64 msSinceEpoch = 0;
    bool isUtc = false;
    bool operator==(const StoredDateTime &) const = default;
};

// A record read without its adapter (by tools): type id and fields by stored number.
struct GenericRecord
{
    quint8 typeId = 0;
    std::vector<std::pair<quint8, Value>> fields;
};

// A typed record held by the store. The pointee is immutable and shared between copies.
struct RecordValue
{
    quint8 typeId = 0;
    std::type_index type = typeid(void);
    std::shared_ptr<const void> data;          // typed record, when an adapter read it
    std::shared_ptr<const GenericRecord> generic; // otherwise the raw fields

    template <class T>
    const T *as() const
    {
        return data && type == std::type_index(typeid(T)) ? static_cast<const T *>(data.get()) : nullptr;
    }
};

// One value of the tagged encoding.
struct Value
{
    using Variant = std::variant<std::monostate, qint64, double, bool, QString, ValueList, ValueMap,
                                 StoredDateTime, RecordValue>;
    Variant v;

    Value() = default;
    Value(std::monostate) {}
    Value(qint64 i) : v(i) {}
    Value(int i) : v(qint64(i)) {}
    Value(double d) : v(d) {}
    Value(bool b) : v(b) {}
    Value(QString s) : v(std::move(s)) {}
    Value(const char *s) : v(QString::fromUtf8(s)) {}
    Value(ValueList l) : v(std::move(l)) {}
    Value(ValueMap m) : v(std::move(m)) {}
    Value(StoredDateTime d) : v(d) {}
    Value(RecordValue r) : v(std::move(r)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v); }
    template <class T>
    bool is() const { return std::holds_alternative<T>(v); }
    template <class T>
    const T &get() const { return std::get<T>(v); }

    // A typed record value; T must have a registered adapter (see recordadapter.h).
    template <class T>
    static Value record(T rec);
    template <class T>
    const T *recordAs() const
    {
        auto r = std::get_if<RecordValue>(&v);
        return r ? r->as<T>() : nullptr;
    }
};

// Specialised beside each stored record: its type id, name and field table (store/recordfields.h).
template <class T>
struct StoredRecord;

template <class T>
struct RecordTypeId
{
    static constexpr quint8 value = StoredRecord<T>::typeId;
};

template <class T>
Value Value::record(T rec)
{
    RecordValue r;
    r.typeId = RecordTypeId<T>::value;
    r.type = std::type_index(typeid(T));
    r.data = std::make_shared<const T>(std::move(rec));
    return Value(std::move(r));
}

// Date-times of records: local times with millisecond precision.
StoredDateTime toStored(const QDateTime &dt);
QDateTime fromStored(const StoredDateTime &dt);
