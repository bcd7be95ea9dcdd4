// Fuzz target: a server answer of arbitrary bytes, decoded as answers are (JsonRead::decodeAnswer)
// and read by every JSON reader of the terminal as the services read them: the whole answer,
// the list inside a list answer and each element, the streaming product list reader, and the
// conversions that copy or print JSON.
//
// Readers may refuse an answer with an exception (the services catch those); a crash, a
// sanitizer report, or one of the checks below failing is a fault.

#include "auth/authjson.h"
#include "business/businessjson.h"
#include "common/apperror.h"
#include "common/log.h"
#include "customers/contactjson.h"
#include "expenses/expensejson.h"
#include "net/answerlist.h"
#include "net/jsonfields.h"
#include "products/productjson.h"
#include "products/productlistreader.h"
#include "reference/referencejson.h"
#include "sales/salejson.h"
#include "sales/saleupload.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "json fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

template <class F>
void tolerate(F &&read)
{
    try {
        read();
    } catch (const std::exception &) {
        // refused: the services log it and keep what they hold
    }
}

void readAsEveryRecord(const Json &json)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000);
    tolerate([&] { productFromJson(json); });
    tolerate([&] { productsFromServerList(json); });
    tolerate([&] { contactFromJson(json); });
    tolerate([&] { taxFromJson(json); });
    tolerate([&] { paymentAccountFromJson(json); });
    tolerate([&] { refItemFromJson(json); });
    tolerate([&] { expenseCategoryFromJson(json); });
    tolerate([&] { businessDetailsFromJson(json); });
    tolerate([&] { businessLocationsFromJson(json); });
    tolerate([&] { saleFromJson(json); });
    tolerate([&] { userFromJson(json); });
    tolerate([&] { authTokenFromJson(json, now); });
    tolerate([&] { SaleUpload::readAnswer(json, QStringLiteral("fuzz")); });
    tolerate([&] { JsonRead::toText(json); });
    tolerate([&] { JsonRead::toVariant(json); });
}

void readAnswer(const Json &answer)
{
    readAsEveryRecord(answer);
    for (const auto other : {AnswerList::Other::Empty, AnswerList::Other::Fail}) {
        tolerate([&] {
            for (const Json &element : AnswerList::of(answer, other, "fuzz"))
                readAsEveryRecord(element);
        });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (setLogToStderr(false), true);
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The answer as the client decodes it: the library's own reading, or the bytes as text.
    const Json answer = JsonRead::decodeAnswer(bytes);
    if (!answer.is_string()) {
        check(answer == Json::parse(bytes.constBegin(), bytes.constEnd()), "a decoded answer is the library's own reading");
        JsonRead::checkDepth(answer, "answer"); // throws only beyond the limit, which was refused
    }
    readAnswer(answer);

    tolerate([&] { ProductListReader::read(bytes); });
    tolerate([&] { check(JsonRead::parseBytes(bytes) == answer, "what parseBytes accepts is decoded alike as an answer"); });
    return 0;
}
