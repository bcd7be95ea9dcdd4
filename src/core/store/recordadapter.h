#pragma once

#include "store/bytes.h"
#include "store/value.h"

#include <array>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

class RecordAdapter;

// The fields of one record, by field number, as collected before the record is built.
// Fields are kept as their encoded bytes and decoded only when the adapter asks for them, so
// reading a record builds each field once, straight into the record.
// A field with a default takes it when the number is missing or holds the absent value; a
// required field must be present with a value of its type.
class FieldSet
{
public:
    static constexpr int kMaxFields = 32;

    // An empty set, filled with set() (records described field by field, as tools do).
    explicit FieldSet(const RecordRegistry *registry);

    // Numbers outside the table are ignored by every record type; those beyond kMaxFields are
    // dropped here for the same reason. A later value for the same number replaces the earlier.
    void set(quint8 no, const Value &value);
    bool has(quint8 no) const { return no < kMaxFields && m_offset[no] >= 0; }

    qint64 requiredInt(quint8 no) const;
    std::optional<qint64> optionalInt(quint8 no) const;
    double requiredReal(quint8 no) const;
    double realOr(quint8 no, double fallback) const;
    std::optional<double> optionalReal(quint8 no) const;
    QString requiredText(quint8 no) const;
    QString textOr(quint8 no, const QString &fallback) const;
    std::optional<QString> optionalText(quint8 no) const;
    bool requiredBool(quint8 no) const;
    bool boolOr(quint8 no, bool fallback) const;
    QDateTime requiredDateTime(quint8 no) const;
    std::optional<QDateTime> optionalDateTime(quint8 no) const;
    std::optional<ValueList> list(quint8 no, bool required) const; // none when absent and optional
    std::optional<ValueMap> map(quint8 no) const;                  // none when absent
    // Calls f(key, value) for each entry of the map in field `no`, in stored order, without
    // building the map first; false when the field is absent.
    template <class F>
    bool forEachMapEntry(quint8 no, F &&f) const
    {
        auto r = reader(no, false);
        if (!r)
            return false;
        if (r->u8() != BoxTag::Map)
            wrongType(no, "a map");
        for (quint32 i = 0, n = r->u32(); i < n; ++i) {
            const Value key = r->value();
            const Value value = r->value();
            f(key, value);
        }
        return true;
    }

    // Checking only: texts and date-times are checked but not built (read as empty), lists of
    // records are checked element by element (checkList) and read as empty.
    bool checkOnly() const { return m_checkOnly; }
    void checkList(quint8 no, bool required, std::type_index elementType) const;

    QString recordName;

private:
    friend RecordValue readRecord(ByteReader &r, const RecordAdapter *adapter, quint8 typeId, bool generic);
    friend void checkRecord(ByteReader &r, const RecordAdapter *adapter);
    friend FieldSet readFields(ByteReader &r, const RecordAdapter *adapter);
    explicit FieldSet(const ByteReader &source);
    void setEncoded(quint8 no, const char *at);

    // A reader on the field's tag byte, or none when the field is missing or absent.
    std::optional<ByteReader> reader(quint8 no, bool required) const;
    [[noreturn]] void missing(quint8 no) const;
    [[noreturn]] void wrongType(quint8 no, const char *expected) const;
    const char *base() const { return m_base ? m_base : m_owned.constData(); }

    std::array<qint64, kMaxFields> m_offset;
    const char *m_base = nullptr; // the stored record's bytes, or null for m_owned
    const char *m_end = nullptr;
    ByteReader m_source;
    QByteArray m_owned; // the encoded values given to set()
    bool m_checkOnly = false;
};

// Writes and reads one record type; registered under its record type id.
class RecordAdapter
{
public:
    virtual ~RecordAdapter() = default;
    virtual quint8 typeId() const = 0;
    virtual std::type_index type() const = 0;
    virtual QString typeName() const = 0;
    virtual void write(ByteWriter &w, const void *record) const = 0;
    virtual std::shared_ptr<const void> build(const FieldSet &fields) const = 0;
    // Fails as build would, without keeping anything (fields in checking mode).
    virtual void check(const FieldSet &fields) const = 0;
    // What one built record takes in memory, beyond its texts and lists.
    virtual qsizetype decodedSize() const = 0;

    // Two adapters of the same type compare equal.
    bool operator==(const RecordAdapter &other) const { return typeId() == other.typeId() && type() == other.type(); }
};

// Typed adapter base: subclasses give the field writer and builder for T.
template <class T>
class TypedRecordAdapter : public RecordAdapter
{
public:
    quint8 typeId() const override { return RecordTypeId<T>::value; }
    std::type_index type() const override { return typeid(T); }
    void write(ByteWriter &w, const void *record) const override { writeRecord(w, *static_cast<const T *>(record)); }
    std::shared_ptr<const void> build(const FieldSet &fields) const override
    {
        return std::make_shared<const T>(buildRecord(fields));
    }
    void check(const FieldSet &fields) const override { (void)buildRecord(fields); }
    qsizetype decodedSize() const override { return qsizetype(sizeof(T)) + 16; } // + shared block
    virtual void writeRecord(ByteWriter &w, const T &record) const = 0;
    virtual T buildRecord(const FieldSet &fields) const = 0;
};

// The record types known to a store, by id (0..223) and by C++ type.
class RecordRegistry
{
public:
    static constexpr int kMaxTypeId = 223;

    // Skipped when the id is already registered.
    void registerAdapter(std::shared_ptr<const RecordAdapter> adapter);
    bool isRegistered(int typeId) const;
    const RecordAdapter *byId(int typeId) const;
    const RecordAdapter *byType(std::type_index type) const;

private:
    std::array<std::shared_ptr<const RecordAdapter>, kMaxTypeId + 1> m_byId{};
    std::unordered_map<std::type_index, const RecordAdapter *> m_byType;
};

// Reads the record of type `typeId` at the reader (count byte, then number/value pairs).
RecordValue readRecord(ByteReader &r, const RecordAdapter *adapter, quint8 typeId, bool generic);
// Checks the record at the reader as readRecord would read it with `adapter`, building nothing.
void checkRecord(ByteReader &r, const RecordAdapter *adapter);
// The fields of the record at the reader (after its tag byte), as readRecord collects them.
FieldSet readFields(ByteReader &r, const RecordAdapter *adapter);
