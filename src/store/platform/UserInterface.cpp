/*
 * Keeps one process-wide pointer to the user interface; callers reach it through UserInterface(),
 * which falls back to a console object while the pointer is null.
 */
#include "store/platform/UserInterface.h"

#include <atomic>
#include <cstdio>

namespace {

class ConsoleUserInterface final : public IUserInterface
{
public:
    int messageBox(const QString &text, const QString &caption, unsigned flags) override
    {
        std::fprintf(stderr, "[%s] %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        // The low four bits select the buttons, so icon bits are masked off first: MB_YESNO |
        // MB_ICONWARNING is 0x34, masked 0x4, answered IDNO.
        if ((flags & 0xF) == MB_YESNO || (flags & 0xF) == MB_YESNOCANCEL)
            return IDNO;
        return (flags & 0xF) == MB_OKCANCEL ? IDCANCEL : IDOK;
    }
    int promptPassword(const QString &, QString &password) override
    {
        password.clear();
        return 2;
    }
    void setBusy(bool) override {}
};

ConsoleUserInterface console;
std::atomic<IUserInterface *> installed{nullptr};

} // namespace

IUserInterface &UserInterface()
{
    IUserInterface *ui = installed.load();
    return ui ? *ui : console;
}

void SetUserInterface(IUserInterface *ui)
{
    installed.store(ui);
}
