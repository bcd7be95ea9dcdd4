#pragma once

#include "customers/contact.h"
#include "net/jsonfields.h"

#include <QString>
#include <optional>

struct ApiResponse;

// The server's customer creation (POST /connector/api/contactapi), shared by the quick-add
// dialog's path and the late creation of customers added offline.
namespace CustomerCreation {

inline const QString kPath = QStringLiteral("/connector/api/contactapi");

// "email" only when given, "credit_limit" only when above 0.
Json requestBody(const QString &name, const QString &mobile, const QString &email, std::optional<double> creditLimit);
// The created contact: the answer's "data" object, or the answer itself. Fails with
// "Failed to create customer on server" for a successful status other than 200 and 201, and
// naming the mismatch for an answer that is no object.
Contact readAnswer(const ApiResponse &response);

} // namespace CustomerCreation
