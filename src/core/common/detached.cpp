#include "common/detached.h"

#include "common/apperror.h"
#include "common/log.h"

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        blog(what + QStringLiteral(" failed: ") + currentErrorText());
    }
}

} // namespace

void startDetached(QCoro::Task<void> task, QString what)
{
    // The wrapper's own task is dropped too; it cannot throw, so nothing is lost with it.
    guarded(std::move(task), std::move(what));
}
