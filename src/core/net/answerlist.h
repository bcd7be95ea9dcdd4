#pragma once

#include "net/jsonfields.h"

// The list inside a list answer: an object answer gives its "data" member (an empty list
// when it is null or absent), an array answer is the list itself. What other answers give
// differs between endpoints, except for a body that is not JSON at all (a cut-off answer, a
// proxy's or captive portal's page): that always fails, so the list held is not replaced by
// an empty one.
namespace AnswerList {

enum class Other {
    Empty, // any other answer is an empty list; a "data" that is not an array fails
    Fail,  // the result must be an array, whatever the answer
};

// A reference into `answer`, or to a shared empty array. Fails with an AppError naming
// `what` when the result must be an array and is not, or when the answer is text.
const Json &of(const Json &answer, Other other, const char *what);

} // namespace AnswerList
