#pragma once
// The items of the pick lists: a text "part1,part2@$00BBGGRR" with an integer key. The parts are
// split at the first ",", else at the first chr(4), else at the first "|"; the "@" number is the
// item's colour as the program stores colours. The pinyin initials of Chinese names come from the
// GB2312 code ranges of the first sounds.

#include <QColor>
#include <QList>
#include <QString>

struct TPickItem {
    QString Text;
    int Key = 0;
    bool operator==(const TPickItem &) const = default;
};
using TPickItems = QList<TPickItem>;

// The colours the dictionaries give their entries.
inline constexpr const char *IncomeColorText = "$003E7749";
inline constexpr const char *ExpenseColorText = "$00426CC4";
inline constexpr const char *NoneItemColorText = "$00FF0000";

// An item of a pick list taken apart: its key, the two parts of its text and its colour. (A split
// transaction's item is another thing: TSplitItem of model/Split.h.)
struct TPickItemParts {
    int Key = 0;
    QString Part1;
    QString Part2;
    bool HasColor = false;
    QColor Color; // valid when HasColor
};

// An item's key, parts and colour. A colour text that is no number leaves the item without colour.
TPickItemParts SplitItem(const TPickItem &item);

// The display form in an edit and a grid cell: the text cut at the first "@", its first "," replaced
// by " | ".
QString ItemDisplayText(const QString &text);

// The letter of the first pinyin sound of a GB2312 character (its two bytes); a blank for any other
// code.
char PinyinInitial(unsigned char b1, unsigned char b2);
// The text with each double-byte character replaced by its initial and ASCII copied, up to count
// characters (0: all), ASCII letters upper-cased.
QString PinyinInitials(const QString &text, int count);

// ASCII letters upper-cased, everything else as it is: the case rule of the pick lists' searches.
QString AsciiUpper(const QString &text);

// The items a search text finds: part1 or part2 contains it, or the initials of the trimmed part1 or
// part2 begin with it; in their order, save that the items it names whole (part1 or part2 is the
// text, or the text is all of its initials) come first.
TPickItems FilterItems(const TPickItems &items, const QString &search);
// The key of the first item whose part1 or part2, or their first initial, begins with a character;
// false when none does.
bool PreSearchKey(const TPickItems &items, QChar ch, int &key);
