#pragma once
// The data-change counter: 0 at program start, set to 1 when a book opens, and moved by one after
// every successful write to the book. Pages, dialogs and the reminder poll compare it with the value
// they last saw.

int ChangeCount();
void SetChangeCount(int value);
// One more change; writes inside a write scope move it when the outermost scope commits.
void IncChangeCount();
