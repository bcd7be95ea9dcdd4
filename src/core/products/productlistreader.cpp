#include "products/productlistreader.h"

#include "common/apperror.h"
#include "net/jsonfields.h"
#include "products/productjson.h"

using namespace JsonRead;

ProductPage ProductListReader::readPage(const QByteArray &answer, std::optional<qint64> location)
{
    enum class Shape { Other, Array, Object };
    Shape shape = Shape::Other;
    bool inData = false; // inside the "data" array of an object answer
    std::string lastKey; // the last member name of the answer object
    QList<Product> products;

    // Depths as the parser counts them: the answer is 0, its members or elements 1, the
    // elements of its "data" array 2.
    const Json::parser_callback_t onEvent = [&](int depth, Json::parse_event_t event, Json &parsed) -> bool {
        using Event = Json::parse_event_t;
        const bool isElement = (shape == Shape::Array && depth == 1) || (inData && depth == 2);
        // An element nested deeper than any product could not be copied or converted safely.
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxDepth)
            throw AppError(QStringLiteral("The product list nests arrays and objects more than %1 levels deep").arg(kMaxDepth));
        switch (event) {
        case Event::object_start:
            if (depth == 0)
                shape = Shape::Object;
            return true;
        case Event::array_start:
            if (depth == 0)
                shape = Shape::Array;
            else if (depth == 1 && shape == Shape::Object && lastKey == "data")
                inData = true;
            return true;
        case Event::key:
            if (depth == 1 && shape == Shape::Object)
                lastKey = parsed.get<std::string>();
            return true;
        case Event::array_end:
            if (!isElement && depth == 1 && inData) {
                inData = false;
                return true;
            }
            break;
        case Event::object_end:
        case Event::value:
            break;
        }
        if (!isElement)
            return true;
        // One whole element: mapped now, then dropped from the answer being built.
        Json one = Json::array();
        one.push_back(std::move(parsed));
        products.append(productsFromServerList(one, location));
        return false;
    };

    Json rest;
    try {
        rest = Json::parse(answer.constBegin(), answer.constEnd(), onEvent);
    } catch (const Json::parse_error &e) {
        throw AppError(QStringLiteral("The product list is not valid JSON: %1").arg(QString::fromUtf8(e.what())));
    }
    ProductPage page;
    if (rest.is_object()) {
        const Json *data = member(rest, "data");
        if (!isNull(data) && !data->is_array())
            throw AppError(QStringLiteral("Expected an array of products, found %1").arg(qtext(data->type_name())));
        const Json *meta = member(rest, "meta");
        const Json *links = member(rest, "links");
        page.lastPage = parsedInt(meta && meta->is_object() ? member(*meta, "last_page") : member(rest, "last_page"));
        const Json *next = links && links->is_object() ? member(*links, "next") : member(rest, "next_page_url");
        page.hasNext = !isNull(next) && !(next->is_string() && next->get<std::string>().empty());
    }
    page.products = std::move(products);
    return page;
}
