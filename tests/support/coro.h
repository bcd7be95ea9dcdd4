#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

// QCoro::waitFor hangs when the awaited task throws; this runs the task inside a wrapper that
// catches, waits on a nested loop (tests only) and rethrows afterwards.
namespace test {

template <class T>
T await(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::optional<T> result;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper());
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<void> task)
{
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper());
    if (error)
        std::rethrow_exception(error);
}

} // namespace test
