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
    WriteScope *scope = shared ? shared->ActiveScope() : nullptr;
    if (!scope) {
        bump();
        return;
    }
    // One move per unit counts every write of it.
    thread_local UnitGathering<int> writes;
    ++writes.in(*scope, 0, [](int counted) {
        for (int i = 0; i < counted; ++i)
            bump();
    });
}
