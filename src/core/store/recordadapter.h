#pragma once

#include "store/bytes.h"
#include "store/value.h"

#include <QMap>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

class RecordAdapter;

// What a record type asks of one field when it is built: the kind of value and whether it
// must be there. Learned once per type by building a record from a probing FieldSet, so the
// check at opening follows the builders without building anything.
struct FieldRule
{
    enum class Kind : quint8 { Int, Real, Text, Bool, DateTime, RecordList, WholeToRealMap, AnyList, AnyMap };
    quint8 no = 0;
    Kind kind = Kind::Int;
    bool required = false;
    std::type_index elementType = typeid(void); // RecordList: the elements' record type
};
// The rules in the order the builder asks for the fields (so a check fails on the field a
// build would fail on first).
using RecordSchema = std::vector<FieldRule>;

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
    // A map of whole numbers to reals, in stored order; empty when the field is absent.
    QMap<qint64, double> wholeToRealMap(quint8 no) const;
    // A list of records of `elementType`, as values; none when absent and optional. While
    // probing it only notes the rule and gives none.
    std::optional<ValueList> recordList(quint8 no, bool required, std::type_index elementType) const;

    QString recordName;

private:
    friend RecordValue readRecord(ByteReader &r, const RecordAdapter *adapter, quint8 typeId, bool generic);
    friend FieldSet readFields(ByteReader &r, const RecordAdapter *adapter);
    friend class RecordAdapter;
    explicit FieldSet(const ByteReader &source);
    void setEncoded(quint8 no, const char *at);

    // While probing: notes what is asked of field `no` and answers true (the caller gives its
    // default without reading).
    bool probed(quint8 no, FieldRule::Kind kind, bool required, std::type_index elementType = typeid(void)) const;
    // A reader on the field's tag byte, or none when the field is missing or absent.
    std::optional<ByteReader> reader(quint8 no, bool required) const;
    // A reader on field `no` past its tag (on the tag for values read whole: lists and maps of
    // any values), failing unless the tag is the one of `kind`; none while probing, or when the
    // field is absent and optional.
    std::optional<ByteReader> field(quint8 no, FieldRule::Kind kind, bool required,
                                    std::type_index elementType = typeid(void)) const;
    const char *base() const { return m_base ? m_base : m_owned.constData(); }

    std::array<qint64, kMaxFields> m_offset;
    const char *m_base = nullptr; // the stored record's bytes, or null for m_owned
    const char *m_end = nullptr;
    ByteReader m_source;
    QByteArray m_owned; // the encoded values given to set()
    RecordSchema *m_probe = nullptr;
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
    // Builds a record from `fields` and drops it (used with a probing FieldSet).
    virtual void buildAndDrop(const FieldSet &fields) const = 0;
    // What one built record takes in memory, beyond its texts and lists.
    virtual qsizetype decodedSize() const = 0;
    // What building a record asks of its fields, learned on first use.
    const RecordSchema &schema() const;

    // Two adapters of the same type compare equal.
    bool operator==(const RecordAdapter &other) const { return typeId() == other.typeId() && type() == other.type(); }

private:
    mutable std::once_flag m_schemaOnce;
    mutable RecordSchema m_schema;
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
    void buildAndDrop(const FieldSet &fields) const override { (void)buildRecord(fields); }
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
