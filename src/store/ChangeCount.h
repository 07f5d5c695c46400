#pragma once
// The data-change counter: 0 at program start, set to 1 when a book opens, and moved by one after
// every successful write to the book. Pages, dialogs and the reminder poll compare it with the value
// they last saw.

int ChangeCount();
void SetChangeCount(int value);
// One more change. Inside a write scope on the shared connection the move waits for the outermost
// commit and is dropped by a rollback, so the counter only moves for writes that stay.
void IncChangeCount();
