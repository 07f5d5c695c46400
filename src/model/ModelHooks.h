#pragma once
// The business model's part of opening and closing a book: the caches it builds and frees, set on
// the book object once at start-up (and by the tests that work on open books).

class TBook;

void InstallModelHooks(TBook &book);

// Every transaction kind that has its own class joins the factory, and the accounts' own plans get
// their bookings (once, at start-up).
void RegisterModelTransKinds();
