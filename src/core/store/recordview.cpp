/*
 * Finds where each field of an encoded record begins and decodes one only when a getter asks. The
 * walk in of() fills m_offset, at() turns an offset into a reader once the tag matches, and the
 * getters decode from there. The view copies no bytes, so the record's buffer must outlive it.
 */
#include "store/recordview.h"

#include "common/apperror.h"

RecordView::RecordView(const char *data, const char *end, const RecordRegistry *registry)
    : m_data(data), m_end(end), m_registry(registry)
{
    // -1 marks a field that was not met.
    m_offset.fill(-1);
}

std::optional<RecordView> RecordView::of(const char *data, qsizetype size, const RecordRegistry *registry, quint8 typeId,
                                         quint8 lastField)
{
    // Two bytes are the least a record takes: tag and count.
    if (size < 2 || quint8(data[0]) != BoxTag::RecordBase + typeId)
        return std::nullopt;
    RecordView view(data, data + size, registry);
    try {
        ByteReader r(data + 1, size - 1, registry);
        const quint8 count = r.u8();
        for (quint8 i = 0; i < count; ++i) {
            // The offset kept is that of the value's tag. With the tag at 0, the count at 1 and
            // the first number at 2, the first field's offset is 3.
            const quint8 no = r.u8();
            // A later value for the same number replaces the earlier, as when records are read.
            if (no < kMaxFields)
                view.m_offset[no] = qint32(r.position() - data);
            // Stops before skipping the value; fields not reached stay at -1 and read as none.
            if (no == lastField)
                break;
            r.skipValue();
        }
    } catch (const AppError &) {
        return std::nullopt;
    }
    return view;
}

std::optional<ByteReader> RecordView::at(quint8 no, quint8 tag) const
{
    if (no >= kMaxFields || m_offset[no] < 0)
        return std::nullopt;
    const char *p = m_data + m_offset[no];
    // A value stored under another tag gives none, not an error, so an Int is not converted for
    // real().
    if (quint8(*p) != tag)
        return std::nullopt;
    return ByteReader(p + 1, m_end - p - 1, m_registry);
}

std::optional<qint64> RecordView::wholeNumber(quint8 no) const
{
    auto r = at(no, BoxTag::Int);
    return r ? std::optional<qint64>(r->wholeNumber()) : std::nullopt;
}

std::optional<double> RecordView::real(quint8 no) const
{
    auto r = at(no, BoxTag::Real);
    return r ? std::optional<double>(r->f64()) : std::nullopt;
}

std::optional<bool> RecordView::boolean(quint8 no) const
{
    auto r = at(no, BoxTag::Bool);
    return r ? std::optional<bool>(r->u8() != 0) : std::nullopt;
}

std::optional<StoredDateTime> RecordView::dateTime(quint8 no) const
{
    auto r = at(no, BoxTag::DateTime);
    return r ? std::optional<StoredDateTime>(r->dateTime()) : std::nullopt;
}

std::optional<std::pair<const char *, qsizetype>> RecordView::textBytes(quint8 no) const
{
    auto r = at(no, BoxTag::Text);
    if (!r)
        return std::nullopt;
    const quint32 n = r->u32();
    // Points into the record's own bytes; text() makes a copy.
    return std::make_pair(r->position(), qsizetype(n));
}

std::optional<QString> RecordView::text(quint8 no) const
{
    const auto bytes = textBytes(no);
    return bytes ? std::optional<QString>(QString::fromUtf8(bytes->first, bytes->second)) : std::nullopt;
}

std::optional<quint32> RecordView::listSize(quint8 no) const
{
    auto r = at(no, BoxTag::List);
    return r ? std::optional<quint32>(r->u32()) : std::nullopt;
}
