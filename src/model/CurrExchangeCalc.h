#pragma once
// Currency exchanges: filling in the side of an exchange the user left empty, and the name of a
// currency pair. Stateless.

#include <QString>

class TCurrExchangeCalc
{
public:
    TCurrExchangeCalc() = delete;

    // Rate is AmountA / AmountB. Nothing happens at a rate of 0; an AmountA of 0 becomes AmountB ×
    // Rate; then an AmountB of 0 becomes AmountA / Rate.
    static void FillAmounts(long double &amountA, long double &amountB, long double rate);
    // The English abbreviations of the two currencies joined by "/" ("USD/CNY"); a currency that
    // cannot be loaded gives an empty side.
    static QString GetPairName(int currencyA, int currencyB);
};
