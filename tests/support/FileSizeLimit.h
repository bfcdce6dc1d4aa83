// A full disk for a test: a lower file size limit (RLIMIT_FSIZE) on this process while the object
// lives, with SIGXFSZ ignored so that a write past it fails with EFBIG instead of ending the
// process. Unlike permissions it holds for root too. Children started meanwhile inherit both.
#pragma once

#include <csignal>
#include <cstdint>

#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0 || (m_saved.rlim_max != RLIM_INFINITY && m_saved.rlim_max < bytes))
            return;
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_saved;
        lower.rlim_cur = static_cast<rlim_t>(bytes);
        m_active = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
        if (!m_active)
            std::signal(SIGXFSZ, m_previousHandler);
    }
    ~FileSizeLimit() {
        if (!m_active)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set, e.g. a hard limit already below it.
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_active = false;
};
