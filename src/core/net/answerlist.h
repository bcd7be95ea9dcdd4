#pragma once

#include "net/jsonfields.h"

// The list inside a list answer: an object answer gives its "data" member (an empty list
// when it is null or absent), an array answer is the list itself. What other answers give
// differs between endpoints.
namespace AnswerList {

enum class Other {
    Empty, // any other answer is an empty list; a "data" that is not an array fails
    Fail,  // the result must be an array, whatever the answer
};

// A reference into `answer`, or to a shared empty array. Fails with an AppError naming
// `what` when the result must be an array and is not.
const Json &of(const Json &answer, Other other, const char *what);

} // namespace AnswerList
