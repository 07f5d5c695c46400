#pragma once
// The checks of a typed amount, one routine for the transaction dialogs and the register grids: an
// amount is taken exactly as typed or refused with a message, never read as another number.

#include <QString>

#include "store/Currency.h"

namespace AmountCheck {

// An amount has at most this many characters (thousands separators not counted).
inline constexpr int MaxLength = 12;

// The message for a typed text that is no amount ("请输入有效的数字") or a longer one than an amount
// may be; empty when the text is an amount, and for the empty text.
QString TextProblem(const QString &text);
// The amount of a text that passed TextProblem; false for the empty text and for any other.
bool Read(const QString &text, Currency &amount);
// The message for an income or expense amount that cannot be booked: 0 and below
// ("金额不能为零和负数"); empty when it can.
QString IncExpProblem(Currency amount);

} // namespace AmountCheck
