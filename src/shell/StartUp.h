#pragma once
// The checks that run before anything of the program is made.

#include <QLocale>

// The program is meant for a Chinese (China) regional setting: true when the user's locale is one;
// otherwise the error box that says so.
bool CheckLocale(const QLocale &locale = QLocale::system());
