#pragma once
// Whether the program leaves the book to other programs between its actions: no statement of its
// connection is still reading, no transaction is open, and another connection can write at once
// (no wait allowed).

#include <QString>

class TDBConnect;

// Empty when the book is free; else what holds it.
QString WhatHoldsTheBook(TDBConnect &connection);
