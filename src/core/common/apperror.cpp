/*
 * Turns a failure into text, taking an AppError's own message before the plain what() of other
 * exceptions.
 */
#include "apperror.h"

#include <nlohmann/json.hpp>

QString errorText(const std::exception &e)
{
    if (auto app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

QString currentErrorText()
{
    try {
        // Rethrows the exception being handled to learn its type; with none active this ends the
        // program.
        throw;
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString withoutExceptionPrefix(QString text)
{
    return text.remove(QStringLiteral("Exception: "));
}
