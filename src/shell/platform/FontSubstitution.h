#pragma once
// The fonts the program's forms name ("宋体", "MS Sans Serif") mapped to an installed font with
// Chinese glyphs, so that no caption shows boxes.

#include <QString>

// The installed Chinese font the program's fonts are mapped to; empty when none is installed.
QString ChineseFontFamily();
// Maps the program's font names to that font (nothing when there is none).
void InstallFontSubstitutes();
