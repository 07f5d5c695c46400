#pragma once
// Dealing fees of securities trades. There are ten fee kinds, one per market and kind of security,
// each with eight rates. The default rates are the rows of TbTransFee in the common database (shared
// by every book, written by the online fee update); an account may have its own rows in the book's
// TBAcctTransFee.
//
// A calculator holds the table of one account at a time, read lazily at its first use: asking for
// another account reads again. A kind the account has no row of takes the default row of that kind,
// never the rates of an account loaded before. The book's own calculator is reset at every opening, so
// rates changed in the common database or another book are read again.

#include <QString>
#include <array>

class TBook;

// One fee kind's rates.
struct TTransFeeRow {
    int Type = 0;          // the fee kind 1-10
    long double YJFL = 0;  // commission (佣金), a fraction of the trade amount
    long double YHSL = 0;  // stamp duty (印花税), a fraction of the trade amount
    long double JSFL = 0;  // settlement fee (结算费), a fraction of the trade amount
    long double JYGF = 0;  // exchange levies (交易规费), a fraction of the trade amount
    long double ZDYJ = 0;  // minimum commission (最低佣金), an amount
    long double GHF = 0;   // transfer fee (过户费) per 1000 units traded
    long double FJF = 0;   // additional fee (附加费), a fixed amount per trade
    long double JSFSX = 0; // cap of the settlement fee (结算费上限); 0 or less no cap

    bool operator==(const TTransFeeRow &) const = default;
};

class TBondCalc
{
public:
    static constexpr int FeeKindCount = 10;

    // The fee kinds' names, as the fee editor shows them ("沪市股票", ...); "" outside 1-10.
    static QString FeeKindName(int type);
    // The fee kind of a security type (and, for funds, the beginning of its code); 0 when none.
    static int FeeKindOf(int secuType, const QString &code);
    // Whether a fee kind quotes per 100 units (the bonds).
    static bool QuotesPer100(int type) { return type == 4 || type == 8; }

    // Nothing loaded: the next use reads the tables.
    void Reset();
    // Reads the table of an account (0 the defaults): the default rows, then the account's own over
    // them. False when a read fails (the failure is logged; the table then counts as not loaded).
    bool LoadFees(int acctID);
    // A copy of the row of a kind, for the account (the table read first when it holds another
    // account's rates, or none); a row of zeros with that Type when a read failed or Type is outside
    // 1-10.
    TTransFeeRow GetFee(int type, int acctID);
    // Puts a row into the slot of its Type, in memory only; false for a Type outside 1-10.
    bool SetFee(const TTransFeeRow &row);
    // Writes the ten rows of the table as one unit: for an account above 0 as its own rows (its
    // former rows replaced), for 0 or less as the default rows (a missing default row is added). Then
    // reads the table of that account again. False, with nothing written, when any step fails; the
    // rows in memory are then read again from the book at their next use.
    bool SaveFees(int acctID);

    // The fees of one trade of Quantity units at Price: TotalFee and Commission, rounded to cents.
    // Answers the quote unit: 100 for the bond kinds (Price is then per 100 units), else 1. SecuType
    // and Code come from the security ObjectID when Code is empty or SecuType is 0 or less. AcctID 0
    // uses the default rates. Without a fee kind, or with a zero price or quantity, both fees are 0.
    int CalcFee(int objectID, int secuType, const QString &code, int acctID, long double price, long double quantity,
                long double &totalFee, long double &commission);

    bool Loaded() const { return m_loaded; }
    int LoadedAcctID() const { return m_acctID; }

    // Int(x × 100 + 0.5) / 100: the cents of the dealing fees.
    static long double RoundFee(long double value);

private:
    void ClearTable();
    bool WriteFees(int acctID);

    int m_acctID = -1;
    bool m_loaded = false;
    std::array<TTransFeeRow, FeeKindCount> m_rows{};
};

// The book's calculator, kept for the program's life and reset at every book opening.
TBondCalc &BookBondCalc();

// The book's step for the calculator: the table is read again after every opening (ResetFeeTable).
void InstallFeeHooks(TBook &book);
