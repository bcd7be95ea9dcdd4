#pragma once

#include "common/apperror.h"
#include "net/jsonfields.h"

// A request that failed: a status outside 200-299 (with the decoded answer, when there is
// one), or no answer at all (status 0: connection refused, time-out, TLS failure...).
// message() is the description.
class HttpError : public AppError
{
public:
    HttpError(int status, Json body, QString description)
        : AppError(std::move(description)), m_status(status), m_body(std::move(body))
    {
    }

    int status() const { return m_status; }
    // The decoded answer: JSON when it parsed, the raw text as a JSON string otherwise, null
    // when there was no answer.
    const Json &body() const { return m_body; }
    const QString &description() const { return message(); }
    bool isNetworkFailure() const { return m_status == 0; }

private:
    int m_status;
    Json m_body;
};
