#include "store/ChangeCount.h"

#include <atomic>

namespace {
std::atomic<int> counter{0};
}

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
    ++counter;
}
