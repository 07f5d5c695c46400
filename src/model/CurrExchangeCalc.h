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

// The exchange dialogs' two directions of the fill rule, with the factor of incoming per outgoing
// unit: the incoming amount of an outgoing one (outgoing × factor) and the outgoing amount of an
// incoming one (incoming ÷ factor); 0 at a factor of 0.
long double CalcInAmount(long double factor, long double outgoing);
long double CalcOutAmount(long double factor, long double incoming);
