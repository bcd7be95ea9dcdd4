/*
 * Finds the list in a decoded answer and returns it by reference, without copying. Text is refused
 * first, an object is judged by its data member, and what remains depends on the caller's choice
 * of Other.
 */
#include "net/answerlist.h"

#include "common/apperror.h"

using namespace JsonRead;

namespace AnswerList {

namespace {

const Json &emptyArray()
{
    // Static, so the reference handed out stays valid after the call.
    static const Json empty = Json::array();
    return empty;
}

const Json &checkedArray(const Json &list, const char *what)
{
    if (!list.is_array())
        throw AppError(QStringLiteral("Expected an array of %1, found %2").arg(QLatin1String(what), qtext(list.type_name())));
    return list;
}

} // namespace

const Json &of(const Json &answer, Other other, const char *what)
{
    // The client keeps a body it could not decode as text; no list endpoint answers text.
    if (answer.is_string())
        throw AppError(QStringLiteral("Expected a JSON answer with %1, found text that is not JSON").arg(QLatin1String(what)));
    if (answer.is_object()) {
        const Json *data = member(answer, "data");
        return isNull(data) ? emptyArray() : checkedArray(*data, what);
    }
    // An answer of 5 throws in checkedArray under Other::Fail and gives the empty list under
    // Other::Empty.
    if (answer.is_array() || other == Other::Fail)
        return checkedArray(answer, what);
    return emptyArray();
}

} // namespace AnswerList
