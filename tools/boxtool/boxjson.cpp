/*
 * Converts keys and stored values to and from the tool's tagged JSON. fromValue and toValue call
 * themselves for list items, map entries and record fields, while keys go through fromKey and
 * toKey as bare numbers or strings. The tags keep apart what plain JSON would blur, such as the
 * integer 5 and the real 5. On the way in, refusals go through bad, which throws AppError. Nothing
 * here limits the depth of nesting, so callers must check it before toValue.
 */
#include "boxjson.h"

#include "common/apperror.h"
#include "store/recordadapter.h"

#include <cmath>

namespace boxjson {

namespace {

// Up to 2^53 = 9007199254740992 a double holds every whole number; 2^53 + 1 would come back as
// 2^53.
constexpr qint64 kExactWhole = qint64(1) << 53; // whole numbers are stored as reals

// Being noreturn, it lets toKey and toValue end in a refusal without a return value.
[[noreturn]] void bad(const QString &why)
{
    throw AppError(why);
}

QString shown(const Json &json)
{
    QString text = QString::fromStdString(json.dump());
    // Cut to 57 characters plus three dots, so a quoted value takes at most 60.
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("...");
    return text;
}

// Equal size plus every name present means no extra members, in whatever order they come. The
// names given must be distinct. {"$int": 5, "x": 1} fails this and ends as an unknown form.
bool hasOnly(const Json &object, std::initializer_list<const char *> names)
{
    if (object.size() != names.size())
        return false;
    for (const char *n : names) {
        if (!object.contains(n))
            return false;
    }
    return true;
}

qint64 wholeNumber(const Json &json, const char *what)
{
    if (!json.is_number_integer())
        bad(QStringLiteral("%1 must be a whole JSON number: %2").arg(QLatin1String(what), shown(json)));
    // Large unsigned numbers are caught before the signed read below, where 18446744073709551615
    // would turn into -1 and pass. 2^53 itself is accepted.
    if (json.is_number_unsigned() && json.get<quint64>() > quint64(kExactWhole))
        bad(QStringLiteral("%1 is too large to be stored exactly: %2").arg(QLatin1String(what), shown(json)));
    const qint64 n = json.get<qint64>();
    if (n > kExactWhole || n < -kExactWhole)
        bad(QStringLiteral("%1 is too large to be stored exactly: %2").arg(QLatin1String(what), shown(json)));
    return n;
}

Value recordFromJson(const Json &json, const RecordRegistry &registry)
{
    // Checked as 64 bits before the narrowing to int. An unsigned number too big for qint64 comes
    // out negative and is refused by the same test.
    if (!json.at("$type").is_number_integer() || json.at("$type").get<qint64>() < 0
        || json.at("$type").get<qint64>() > RecordRegistry::kMaxTypeId)
        bad(QStringLiteral("$type must be a record type id from 0 to %1.").arg(RecordRegistry::kMaxTypeId));
    const int typeId = json.at("$type").get<int>();
    const RecordAdapter *adapter = registry.byId(typeId);
    if (!adapter)
        bad(QStringLiteral("Unknown record type %1.").arg(typeId));
    const Json &fields = json.at("fields");
    if (!fields.is_object())
        bad(QStringLiteral("The fields of a record must be a JSON object."));
    FieldSet set(&registry);
    set.recordName = adapter->typeName();
    for (const auto &[name, value] : fields.items()) {
        bool ok = false;
        const uint no = QString::fromStdString(name).toUInt(&ok);
        // Comparing with the number written back refuses spellings such as "07", which would
        // otherwise land on the same field as "7".
        if (!ok || no > 255 || QString::number(no) != QString::fromStdString(name))
            bad(QStringLiteral("Field numbers are decimal numbers from 0 to 255, not \"%1\".").arg(QString::fromStdString(name)));
        set.set(quint8(no), toValue(value, registry));
    }
    RecordValue record;
    record.typeId = quint8(typeId);
    record.type = adapter->type();
    record.data = adapter->build(set);
    return Value(std::move(record));
}

} // namespace

// Whole-number key 5 gives 5 and text key "5" gives "5", so the two stay distinct and toKey can
// read both back.
Json fromKey(const BoxKey &key)
{
    if (key.isInt())
        return Json(key.toInt());
    return Json(key.toText().toStdString());
}

Json fromValue(const Value &value)
{
    // The stated return type brings the branches, which yield null, bools, strings and objects, to
    // one type as std::visit requires.
    return std::visit(
        [](const auto &x) -> Json {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<X, qint64>) {
                return Json{{"$int", x}};
            } else if constexpr (std::is_same_v<X, double>) {
                // JSON has no number for NaN or the infinities, and the library would write them
                // as null, so they are spelled out as text.
                if (std::isnan(x))
                    return Json{{"$real", "NaN"}};
                if (std::isinf(x))
                    return Json{{"$real", x > 0 ? "Infinity" : "-Infinity"}};
                return Json{{"$real", x}};
            } else if constexpr (std::is_same_v<X, bool>) {
                return x;
            } else if constexpr (std::is_same_v<X, QString>) {
                return x.toStdString();
            } else if constexpr (std::is_same_v<X, ValueList>) {
                Json list = Json::array();
                for (const Value &e : x)
                    list.push_back(fromValue(e));
                return list;
            } else if constexpr (std::is_same_v<X, ValueMap>) {
                // Map keys may be any value, not just text, so entries become pairs in their
                // stored order. Json::array is needed because plain braces would make an object of
                // a pair whose two halves are both two-item lists starting with text.
                Json entries = Json::array();
                for (const auto &[k, v] : x)
                    entries.push_back(Json::array({fromValue(k), fromValue(v)}));
                return Json{{"$map", entries}};
            } else if constexpr (std::is_same_v<X, StoredDateTime>) {
                return Json{{"$date_ms", x.msSinceEpoch}, {"utc", x.isUtc}};
            } else if constexpr (std::is_same_v<X, RecordValue>) {
                Json fields = Json::object();
                // Fields come only from the generic form. A record without it shows empty fields,
                // so a box to be printed must be read with generic records, as dump does.
                if (x.generic) {
                    for (const auto &[no, v] : x.generic->fields)
                        fields[std::to_string(no)] = fromValue(v);
                }
                return Json{{"$type", x.typeId}, {"fields", fields}};
            }
        },
        value.v);
}

BoxKey toKey(const Json &json)
{
    if (json.is_number_integer()) {
        // The comparison follows the sign of the parsed number, so a huge unsigned one is not
        // wrapped before the test. 4294967295 passes, 4294967296 is refused.
        if (json.is_number_unsigned() ? json.get<quint64>() > quint64(BoxKey::kMaxIntKey)
                                       : (json.get<qint64>() < 0 || json.get<qint64>() > BoxKey::kMaxIntKey))
            bad(QStringLiteral("Whole-number keys run from 0 to 4294967295, not %1.").arg(shown(json)));
        return BoxKey(json.get<qint64>());
    }
    if (json.is_string()) {
        const QString key = QString::fromStdString(json.get<std::string>());
        // The limit counts bytes, not characters: 128 letters of two bytes each make 256 and are
        // refused.
        if (key.toUtf8().size() > 255)
            bad(QStringLiteral("Text keys are at most 255 bytes of UTF-8; this one has %1.").arg(key.toUtf8().size()));
        return BoxKey(key);
    }
    bad(QStringLiteral("A key is a whole JSON number or a JSON string, not %1.").arg(shown(json)));
}

Value toValue(const Json &json, const RecordRegistry &registry)
{
    switch (json.type()) {
    case Json::value_t::null:
        return Value();
    case Json::value_t::boolean:
        return Value(json.get<bool>());
    case Json::value_t::string:
        return Value(QString::fromStdString(json.get<std::string>()));
    case Json::value_t::array: {
        ValueList list;
        for (const Json &e : json)
            list.push_back(toValue(e, registry));
        return Value(std::move(list));
    }
    case Json::value_t::object:
        break;
    default:
        // A bare 5 does not say whether an integer or a real is meant, so it is refused rather
        // than guessed.
        bad(QStringLiteral("Numbers are written {\"$int\": n} or {\"$real\": x}, not %1.").arg(shown(json)));
    }

    if (hasOnly(json, {"$int"}))
        return Value(wholeNumber(json.at("$int"), "$int"));
    if (hasOnly(json, {"$real"})) {
        const Json &x = json.at("$real");
        // Whole numbers are welcome here: {"$real": 5} is stored as the real 5.
        if (x.is_number())
            return Value(x.get<double>());
        if (x == "NaN")
            return Value(std::nan(""));
        if (x == "Infinity" || x == "-Infinity")
            return Value(x == "Infinity" ? HUGE_VAL : -HUGE_VAL);
        bad(QStringLiteral("$real must be a JSON number, \"NaN\", \"Infinity\" or \"-Infinity\": %1").arg(shown(x)));
    }
    if (hasOnly(json, {"$map"})) {
        if (!json.at("$map").is_array())
            bad(QStringLiteral("$map must be a list of [key, value] pairs."));
        ValueMap map;
        for (const Json &pair : json.at("$map")) {
            if (!pair.is_array() || pair.size() != 2)
                bad(QStringLiteral("$map must be a list of [key, value] pairs, not %1.").arg(shown(pair)));
            // Pairs are appended in the order given, and a repeated key is not merged or refused
            // here.
            map.emplace_back(toValue(pair[0], registry), toValue(pair[1], registry));
        }
        return Value(std::move(map));
    }
    if (hasOnly(json, {"$date_ms", "utc"})) {
        const qint64 ms = wholeNumber(json.at("$date_ms"), "$date_ms");
        if (!json.at("utc").is_boolean())
            bad(QStringLiteral("utc must be true or false."));
        // 8.64e15 ms is 100 million days either side of 1970. This is tighter than the 2^53 limit
        // of wholeNumber, which lets 9000000000000000 through to be refused here.
        if (ms > qint64(8.64e15) || ms < -qint64(8.64e15))
            bad(QStringLiteral("$date_ms is outside the range of dates: %1").arg(ms));
        return Value(StoredDateTime{ms, json.at("utc").get<bool>()});
    }
    if (hasOnly(json, {"$type", "fields"}))
        return recordFromJson(json, registry);
    // Reached by objects that fit no form exactly, including an empty one or one with a member too
    // many.
    bad(QStringLiteral("Unknown value form %1.").arg(shown(json)));
}

} // namespace boxjson
