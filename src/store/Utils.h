#pragma once
// The program's small routines for texts, dates, paths, colours and files, and its process-wide
// values. Texts are QString; where bytes count they are GBK bytes (GbkText.h, which also holds
// CopyDBCS). Paths use "/" as the separator: the routines that the program wrote for "\" treat "/"
// as the separator instead. None of them shows a message or throws.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "store/Colors.h"
#include "store/Currency.h"
#include "store/DateTime.h"

// --- Process-wide values -------------------------------------------------------------------------

// The build date as the build stamped it; a stamp still holding "#" is a placeholder the build did
// not fill.
inline constexpr QStringView BuildDateStamp = u"2005-05-10";
// The build date of a stamp: the stamp itself, or "2004-08-10" when it holds "#".
QString BuildDateOf(QStringView stamp);
// The program's build date, "yyyy-MM-dd".
extern const QString BuildDate;

// The last register page shown, as "<page class>|<page id>"; empty at start. Kept by the page
// controller (UI thread only).
extern QString LastNavigation;

// --- Choices -------------------------------------------------------------------------------------

inline int ChooseInt(bool cond, int a, int b) { return cond ? a : b; }
inline QString ChooseStr(bool cond, const QString &a, const QString &b) { return cond ? a : b; }
inline long double ChooseExtended(bool cond, long double a, long double b) { return cond ? a : b; }
inline double ChooseDouble(bool cond, double a, double b) { return cond ? a : b; }

// --- Texts ---------------------------------------------------------------------------------------

// Equality without regard to case.
bool IsSameText(const QString &a, const QString &b);
// Every double quote doubled.
QString EscapeQuotes(const QString &text);
// One-based position of the n-th occurrence of ch counted from the end; 0 when there are fewer.
int NthCharFromRight(const QString &text, QChar ch, int n);
// Adds the pieces of text to list and answers how many it added. Pieces end at any character of
// separators and at line breaks; blanks, tabs and line breaks at the start of a piece are skipped;
// empty pieces are dropped; a stretch in single or double quotes stays whole, quotes included.
int SplitText(const QString &separators, const QString &text, QStringList &list);
// Base64 (RFC 4648 alphabet, "=" padding). Characters outside the alphabet are skipped; an
// incomplete last group is dropped.
QByteArray DecodeBase64(const QString &text);
// The whole text is an optional sign and decimal digits that fit a 32-bit integer.
bool IsInteger(const QString &text);
// The whole text is a finite real number written with "." as the decimal point.
bool IsFloat(const QString &text);
// The value of the first "name=value" line of a text whose name equals name without regard to case,
// as it stands after the first "="; "" when no line has that name. Lines end with LF or CR LF.
QString ValueOfLine(const QString &text, const QString &name);
// Sorts ascending by the plain GBK bytes (case-sensitive); equal entries keep their order.
void SortStringList(QStringList &list);

// A text with an attached integer id: an entry of the program's name lists.
struct TStringIdItem {
    QString text;
    int id = 0;
};
using TStringIdList = QList<TStringIdItem>;

// The text of the first entry with the id; empty when none.
QString StringOfObject(const TStringIdList &list, int id);
// The id of the first entry whose text equals text without regard to case; 0 when none.
int ObjectOfString(const TStringIdList &list, const QString &text);

// --- Dates ---------------------------------------------------------------------------------------

// The date of a date-and-time text: the part before the first blank read as "yyyy-MM-dd"; 0 when it
// is no date.
TDateTime StrToDatePart(const QString &text);
// "2005年5月10日" (no leading zeros, time dropped); empty for day numbers of 0 or less.
QString DateToChineseText(TDateTime date);
// A "yyyy-MM-dd" text in the form of DateToChineseText.
QString ShortDateToChinese(const QString &text);
// True when 0 < date < 401769 (3000-01-01).
bool IsValidDate(TDateTime date);
int YearOfDate(TDateTime date);
// The same month and day in another year; 29 February becomes 28 February in a common year.
TDateTime SameDateInYear(int year, TDateTime date);

// A fixed-point amount rounded to four decimals: it already holds exactly four.
inline Currency RoundAmount4(Currency amount) { return amount; }

// --- Colours -------------------------------------------------------------------------------------

// "#RRGGBB" in upper case; system colours are resolved to their RGB value first.
QString ColorToHex(TColor color);
// "#RRGGBB" to a colour; any other text is read as a decimal TColor value (0x00BBGGRR); 0 when it is
// neither.
TColor HexToColor(const QString &text);

// --- Paths and files -----------------------------------------------------------------------------

// The long form of a path. Linux has no short (8.3) names: the path comes back unchanged.
inline QString ExpandLongPath(const QString &path) { return path; }
// The file name without folder and (last) extension.
QString ExtractFileTitle(const QString &path);
// Appends "/" to a non-empty path that does not end in one.
QString AddBackslash(const QString &path);
// Removes one trailing "/"; the root "/" itself stays.
QString RemoveBackslash(const QString &path);
// The temporary folder, ending in "/".
QString GetTempFolder();
// A path shortened for display to exactly maxLen characters: its first characters, "..." and its
// tail from the second-to-last stop (a "/" or a character with at least maxLen - 8 after it).
// Unchanged when it is not longer than maxLen or maxLen is 6 or less.
QString ShortenPath(const QString &path, int maxLen);
// Non-empty, at most 260 characters, none of \ / : * ? " < > |.
bool IsValidFileName(const QString &name);
// Whether two paths name one file, their absolute forms compared without regard to case; an empty
// first path names none.
bool SamePath(const QString &a, const QString &b);
// The wanted file name when no file has it, else the first free one of "<name>(2).<ext>",
// "<name>(3).<ext>" and so on in its folder: a file of the user's is never written over.
QString FreeFileName(const QString &wanted);
// Clears list and adds the names of the files (not folders) in folder that match mask (wildcards
// "*" and "?", without regard to case; "*.*" matches every file).
void ListFiles(const QString &folder, const QString &mask, QStringList &list);
// Deletes the files, or moves them to the trash when toRecycleBin; asks first when confirm. True
// when every file was deleted (false for a file that is missing or stays, and when the user says no).
bool DeleteFiles(const QStringList &names, bool toRecycleBin, bool confirm);
