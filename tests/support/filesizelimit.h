#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file written by this process may grow past `bytes`: writes beyond fail
// with EFBIG (SIGXFSZ is ignored meanwhile), as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = m_old;
        tight.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_ok; }

private:
    struct rlimit m_old;
    void (*m_oldHandler)(int);
    bool m_ok = false;
};
