#pragma once

#include "common/apperror.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>

// What a coroutine owned by a QObject (a screen's view-model, a service) learns from one
// awaited step: whether its owner outlived the wait, and the step's value or its failure.
// An owner gone means the coroutine must not touch it again: it returns at once.
template <typename T>
class Guarded
{
public:
    // Asked anew at each call: the owner may go at any later await too.
    bool ownerGone() const { return m_owner.isNull(); }
    bool failed() const { return m_error != nullptr; }
    // The error text as the log writes it, and without its exception prefix as a notice
    // shows it; empty on success.
    const QString &error() const { return m_errorText; }
    QString failure() const { return withoutExceptionPrefix(m_errorText); }
    // Passes the failure on, as an unguarded await would have.
    void rethrow() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }
    template <typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>>
    U &value()
    {
        rethrow();
        return *m_value;
    }

private:
    template <typename U>
    friend QCoro::Task<Guarded<U>> guarded(const QObject *owner, QCoro::Task<U> task);

    struct Nothing {};
    std::optional<std::conditional_t<std::is_void_v<T>, Nothing, T>> m_value;
    std::exception_ptr m_error;
    QString m_errorText;
    QPointer<const QObject> m_owner;
};

// Awaits `task` for `owner`, catching its failure, and tells whether the owner still lives.
template <typename T>
QCoro::Task<Guarded<T>> guarded(const QObject *owner, QCoro::Task<T> task)
{
    Guarded<T> out;
    out.m_owner = owner;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out.m_value.emplace();
        } else {
            out.m_value = co_await std::move(task);
        }
    } catch (...) {
        out.m_error = std::current_exception();
        out.m_errorText = currentErrorText();
    }
    co_return out;
}
