#include "store/ChangeCount.h"

#include "store/DBConnect.h"
#include "store/WriteScope.h"

#include <atomic>
#include <cstdint>
#include <memory>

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
    // One move per unit counts every write of it: a unit of many writes keeps one count.
    thread_local unsigned long long unit = 0;
    thread_local std::shared_ptr<int> writes;
    if (unit != scope->unit() || !writes) {
        unit = scope->unit();
        writes = std::make_shared<int>(0);
        scope->onCommit([counted = writes] {
            for (int i = 0; i < *counted; ++i)
                bump();
        });
    }
    ++*writes;
}
