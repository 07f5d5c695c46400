#pragma once
// Holds the copy that the opening of a book makes of it in the background (its snapshot) before its
// first step, from the hold's making until Release or its end: a test sees what the program does
// while the copy still runs. Only the books opened while a hold lives are held. A copy held past a
// minute goes on regardless, so that a program that waits for it fails its test instead of hanging.

#include <chrono>
#include <future>

#include "store/BookSnapshot.h"

class TSnapshotCopyHold
{
public:
    TSnapshotCopyHold()
    {
        TBookSnapshot::BeforeCopyStep = [gate = m_gate.get_future().share()] { gate.wait_for(std::chrono::minutes(1)); };
    }
    ~TSnapshotCopyHold() { Release(); }
    TSnapshotCopyHold(const TSnapshotCopyHold &) = delete;
    TSnapshotCopyHold &operator=(const TSnapshotCopyHold &) = delete;

    // The copy goes on (the step it waits at, and every later one, run at once).
    void Release()
    {
        if (!m_released)
            m_gate.set_value();
        m_released = true;
    }

private:
    std::promise<void> m_gate;
    bool m_released = false;
};
