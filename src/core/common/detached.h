#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Starts work that nobody waits for (a button's action, an upload after a sale) and returns at
// once; the coroutine runs on by itself. An error that escapes it would otherwise vanish with
// the dropped task: it is written to the diagnostic log as "<what> failed: <error>".
void startDetached(QCoro::Task<void> task, QString what);

// The same for a task whose value nobody needs.
template <typename T>
void startDetached(QCoro::Task<T> task, QString what)
{
    startDetached([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)), std::move(what));
}
