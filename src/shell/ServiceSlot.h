#pragma once
// The installed implementation of a service interface that a library above the shell provides:
// installed once at start-up (not owned), nullptr while none is installed.

template <class Interface>
class TServiceSlot
{
public:
    static Interface *Get() { return m_installed; }
    // nullptr removes the installed one.
    static void Set(Interface *service) { m_installed = service; }

private:
    inline static Interface *m_installed = nullptr;
};
