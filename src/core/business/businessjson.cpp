/*
 * Converts business details and locations between JSON and their structs. One reader serves both
 * the server's answer and the stored form: nested currency fields are tried first, then the flat
 * names that toJson writes. Missing or null fields fall back to defaults, while a container of the
 * wrong shape mostly fails the whole conversion.
 */
#include "business/businessjson.h"

#include "common/apperror.h"

using namespace JsonRead;

namespace {

// The first non-null of the candidates, as text.
std::optional<QString> firstText(std::initializer_list<const Json *> candidates)
{
    // The first candidate that is present and not null decides; later ones are not consulted,
    // whatever its text form turns out to be.
    for (const Json *c : candidates) {
        if (!isNull(c))
            return textForm(c);
    }
    return std::nullopt;
}

// pos_settings arrives as an object or as JSON text; anything else counts as empty. An object
// nested beyond any real settings fails the answer: it could not be copied or converted safely.
Json posSettingsOf(const Json *value)
{
    if (isNull(value))
        return Json::object();
    if (value->is_object()) {
        checkDepth(*value, "pos_settings");
        return *value;
    }
    if (value->is_string()) {
        // Text that does not decode, or nests too deep to be used, counts as empty.
        const std::string &text = value->get_ref<const std::string &>();
        // fromRawData does not copy the bytes; they belong to value, which outlives the parse.
        try {
            Json decoded = parseBytes(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
            if (decoded.is_object())
                return decoded;
        } catch (const AppError &) {
        }
    }
    // Reached by numbers, arrays, undecodable text and text that decodes to something other than
    // an object.
    return Json::object();
}

// Reads carousel_image_1 to carousel_image_10 in order. Gaps close up: with only 1 and 3 set, the
// list has two entries and the original numbers are lost.
QStringList carouselOf(const Json &posSettings)
{
    QStringList images;
    for (int n = 1; n <= 10; ++n) {
        const std::optional<QString> image = textForm(member(posSettings, "carousel_image_" + std::to_string(n)));
        if (image && !image->isEmpty())
            images.append(*image);
    }
    return images;
}

// Tries the first entry of "locations", then an integer "location_id", then 1. A non-empty
// "locations" array settles it: if its first id is missing or unreadable the result is 1, and
// "location_id" is not looked at.
qint64 parseLocationId(const Json &j)
{
    try {
        const Json *locations = member(j, "locations");
        if (locations && locations->is_array() && !locations->empty()) {
            const Json *id = member(locations->front(), "id");
            // Going through text lets an id given as the number 4 or as "4" be read the same way.
            const Json text = utf8(textForm(id).value_or(QStringLiteral("1")));
            return parsedInt(&text).value_or(1);
        }
        const Json *locationId = member(j, "location_id");
        if (locationId && locationId->is_number_integer())
            return locationId->get<qint64>();
    } catch (const std::exception &) {
    }
    return 1;
}

} // namespace

BusinessDetails businessDetailsFromJson(const Json &j)
{
    // Called only for its check; the result is not needed.
    asObject(j, "business details");
    const Json *wrapped = member(j, "business");
    const Json &b = isNull(wrapped) ? j : asObject(*wrapped, "business");
    const Json *currency = member(b, "currency");
    // Static because c is a reference and needs an object that outlives this statement. Lookups in
    // it find nothing, so the flat currency fields take over.
    static const Json emptyObject = Json::object();
    const Json &c = isNull(currency) ? emptyObject : asObject(*currency, "currency");

    BusinessDetails d;
    const Json posSettings = posSettingsOf(member(b, "pos_settings"));
    // The whole settings object is kept, so toJson can write it back and the carousel list can be
    // derived from it again.
    d.posSettings = toVariant(posSettings).toMap();
    d.carouselImages = carouselOf(posSettings);
    d.name = textForm(member(b, "name")).value_or(QStringLiteral("BRIMTEL"));
    d.currencySymbol = firstText({member(c, "symbol"), member(b, "currency_symbol")}).value_or(Format::defaultCurrencySymbol());
    d.currencyCode = firstText({member(c, "code"), member(b, "currency_code")}).value_or(QStringLiteral("NGN"));
    d.thousandSeparator = firstText({member(c, "thousand_separator"), member(b, "thousand_separator")}).value_or(QStringLiteral(","));
    d.decimalSeparator = firstText({member(c, "decimal_separator"), member(b, "decimal_separator")}).value_or(QStringLiteral("."));
    // Takes the outer object, not b: in a wrapped answer the locations are read from beside
    // "business", not from inside it.
    d.locationId = parseLocationId(j);
    d.id = parsedInt(member(b, "id"));
    // The landmark stands in when the first address line is null or absent, as the telephone does
    // for the mobile below.
    d.addressLine1 = firstText({member(b, "address_line_1"), member(b, "landmark")});
    d.mobile = firstText({member(b, "mobile"), member(b, "telephone")});
    d.taxNumber1 = textForm(member(b, "tax_number_1"));
    return d;
}

// Writes the flat, unwrapped form. Optional fields without a value are left out, so they read back
// as none rather than as empty text.
Json toJson(const BusinessDetails &d)
{
    Json j = Json::object();
    j["name"] = jsonText(d.name);
    j["currency_symbol"] = jsonText(d.currencySymbol);
    j["currency_code"] = jsonText(d.currencyCode);
    j["thousand_separator"] = jsonText(d.thousandSeparator);
    j["decimal_separator"] = jsonText(d.decimalSeparator);
    j["location_id"] = d.locationId;
    if (d.id)
        j["id"] = *d.id;
    if (d.addressLine1)
        j["address_line_1"] = jsonText(*d.addressLine1);
    if (d.mobile)
        j["mobile"] = jsonText(*d.mobile);
    if (d.taxNumber1)
        j["tax_number_1"] = jsonText(*d.taxNumber1);
    j["pos_settings"] = d.posSettings.isEmpty() ? Json::object() : fromVariant(d.posSettings);
    return j;
}

// {"location_id": 3} gives id 3 and the default name; "id" wins when both are present, and 1 is
// used when neither is.
BusinessLocation businessLocationFromJson(const Json &json)
{
    BusinessLocation l;
    std::optional<qint64> id = optionalInt(json, "id");
    if (!id)
        id = optionalInt(json, "location_id");
    l.id = id.value_or(1);
    l.name = optionalText(json, "name").value_or(QStringLiteral("Default Location"));
    return l;
}

Json toJson(const BusinessLocation &l)
{
    Json j = Json::object();
    j["id"] = l.id;
    j["name"] = jsonText(l.name);
    return j;
}

// All or nothing: an element that is not an object fails the whole list instead of being skipped.
QList<BusinessLocation> businessLocationsFromJson(const Json &array)
{
    if (!array.is_array())
        throw AppError(QStringLiteral("Expected an array of locations, found %1").arg(qtext(array.type_name())));
    QList<BusinessLocation> locations;
    locations.reserve(qsizetype(array.size()));
    for (const Json &e : array)
        locations.append(businessLocationFromJson(asObject(e, "locations")));
    return locations;
}

Json toJson(const QList<BusinessLocation> &locations)
{
    Json array = Json::array();
    for (const BusinessLocation &l : locations)
        array.push_back(toJson(l));
    return array;
}
