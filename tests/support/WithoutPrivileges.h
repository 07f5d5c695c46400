#pragma once
// Root passes over every right of a file or folder, so a test of what rights keep from the program
// runs its thread without the capabilities that do so, as a user's program runs; they come back at
// the end of the scope. Capabilities are the calling thread's own: the rest of the test program
// keeps them. Nothing changes for tests that a plain user runs.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class WithoutPrivileges
{
public:
    WithoutPrivileges()
    {
        m_dropped = ::syscall(SYS_capget, &m_header, m_saved) == 0 && (m_saved[0].effective || m_saved[1].effective);
        if (!m_dropped)
            return;
        __user_cap_data_struct none[2] = {m_saved[0], m_saved[1]};
        none[0].effective = none[1].effective = 0;
        m_dropped = ::syscall(SYS_capset, &m_header, none) == 0;
    }
    ~WithoutPrivileges()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutPrivileges(const WithoutPrivileges &) = delete;
    WithoutPrivileges &operator=(const WithoutPrivileges &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};
