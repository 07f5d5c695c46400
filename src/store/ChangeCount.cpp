#include "store/ChangeCount.h"

#include "store/DBConnect.h"
#include "store/WriteScope.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<int> counter{0};

void bump()
{
    // Wraps around instead of overflowing; readers only compare for a difference.
    counter.store(int(uint32_t(counter.load()) + 1u));
}

} // namespace

int ChangeCount()
{
    return counter.load();
}

void SetChangeCount(int value)
{
    counter.store(value);
}

void IncChangeCount()
{
    TDBConnect *shared = SharedConnection();
    if (WriteScope *scope = shared ? shared->ActiveScope() : nullptr)
        scope->onCommit(bump);
    else
        bump();
}
