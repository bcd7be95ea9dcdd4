#pragma once

#include "common/apperror.h"
#include "store/bytes.h"
#include "store/value.h"

#include <QString>
#include <array>
#include <optional>

class RecordRegistry;

// A stored record read in place: the fields' positions are found by walking the encoded
// bytes, and a field is read only when asked for. For figures that need two or three fields of
// every record and would waste their time building whole records.
class RecordView
{
public:
    static constexpr int kMaxFields = 32;

    // The record at `data` (its tag byte first), or none when the bytes hold no record of
    // `typeId` or cannot be walked.
    // With `lastField`, the walk ends at that field: for records written in field order whose
    // later fields are not wanted.
    static std::optional<RecordView> of(const char *data, qsizetype size, const RecordRegistry *registry, quint8 typeId,
                                        quint8 lastField = kMaxFields);

    std::optional<qint64> wholeNumber(quint8 no) const;
    std::optional<double> real(quint8 no) const;
    std::optional<bool> boolean(quint8 no) const;
    std::optional<StoredDateTime> dateTime(quint8 no) const;
    std::optional<QString> text(quint8 no) const;
    // The texts' UTF-8 bytes, without building a text.
    std::optional<std::pair<const char *, qsizetype>> textBytes(quint8 no) const;
    // The number of elements of a list field; none when the field is not a list.
    std::optional<quint32> listSize(quint8 no) const;
    // Calls f(RecordView) for each element of a list field that is a record of `typeId`.
    template <class F>
    void forEachRecord(quint8 no, quint8 typeId, F &&f) const
    {
        auto r = at(no, BoxTag::List);
        if (!r)
            return;
        try {
            const quint32 n = r->u32();
            for (quint32 i = 0; i < n; ++i) {
                const char *start = r->position();
                r->skipValue();
                if (auto element = of(start, r->position() - start, m_registry, typeId))
                    f(*element);
            }
        } catch (const AppError &) {
            // bytes that cannot be walked hold no more elements
        }
    }

private:
    RecordView(const char *data, const char *end, const RecordRegistry *registry);
    // A reader just after the tag byte of field `no` when it holds `tag`.
    std::optional<ByteReader> at(quint8 no, quint8 tag) const;

    const char *m_data;
    const char *m_end;
    const RecordRegistry *m_registry;
    std::array<qint32, kMaxFields> m_offset;
};
