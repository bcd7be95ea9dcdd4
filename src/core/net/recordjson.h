#pragma once

#include "net/jsonfields.h"
#include "store/recordfields.h"

// A record's JSON form from its field table: the fields given a JSON name, in table order.
// Records the server reads with habits of its own (sales, lines, products, expenses) keep
// their hand-written mapping.

namespace RecordJsonDetail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline Json jsonValue(qint64 v) { return Json(v); }
inline Json jsonValue(double v) { return Json(v); }
inline Json jsonValue(bool v) { return Json(v); }
inline Json jsonValue(const QString &v) { return jsonText(v); }
inline Json jsonValue(const QDateTime &v) { return jsonText(JsonRead::isoDate(v)); }
template <class T>
Json jsonValue(const std::optional<T> &v)
{
    return v ? jsonValue(*v) : Json(nullptr);
}
// Elements in their own JSON form (toJson found beside their type).
template <class T>
Json jsonValue(const QList<T> &items)
{
    Json array = Json::array();
    for (const T &item : items)
        array.push_back(toJson(item));
    return array;
}

template <class R, class F>
void put(Json &j, const R &record, const F &f)
{
    if (!f.json)
        return;
    const auto &value = record.*f.member;
    if constexpr (IsOptional<std::decay_t<decltype(value)>>::value) {
        if (!value && f.has(FieldFlag::JsonOmitNone))
            return;
    }
    j[f.json] = jsonValue(value);
}

} // namespace RecordJsonDetail

template <class T>
Json fieldsToJson(const T &record)
{
    Json j = Json::object();
    std::apply([&](const auto &...f) { (RecordJsonDetail::put(j, record, f), ...); }, StoredRecord<T>::fields);
    return j;
}
