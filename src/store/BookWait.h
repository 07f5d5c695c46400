#pragma once

// One turn of the wait for a book that another connection holds, the count-th: 1 after a short
// sleep, 0 once the wait has lasted timeoutMs. It shows nothing, so that a read on a thread of its
// own waits as a save does.
int BookWaitTurn(int count, int timeoutMs);
