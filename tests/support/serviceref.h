#pragma once

namespace test {

// A fixture's handle on a service that CoreServices owns: used like the owning pointer the
// fixtures held before (->, *, get()), but owning nothing.
template <typename T>
class ServiceRef
{
public:
    ServiceRef() = default;
    ServiceRef(T &service) : m_service(&service) {}
    T *operator->() const { return m_service; }
    T &operator*() const { return *m_service; }
    T *get() const { return m_service; }
    explicit operator bool() const { return m_service != nullptr; }

private:
    T *m_service = nullptr;
};

} // namespace test
