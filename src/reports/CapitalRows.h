#pragma once
// The rows of the cash-flow report kept in a scratch file instead of memory: fixed-size records
// written one after the other as the report's lines are read, read back a block at a time as the
// pages are laid out, so that a report over any number of lines holds only a few blocks. The file
// is made in the system's temporary folder and taken out of the folder at once: it is gone as soon
// as the rows are dropped, and never stays behind, however the program ends.

#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

#include "store/Currency.h"

// One row of the report: a line (or, without ListDetail, a kind of transaction in one currency and
// one direction, per account when grouping by account), held as numbers; the names it prints are
// in its table.
struct TCapitalRow {
    int AcctID = 0;
    int TransObjectID = 0;
    int TransType = 0;
    int AcctType = 0;
    int AcctCurrType = 0;
    int CategoryID = 0;
    qint64 Day = 0;             // the transaction date as a julian day
    Currency Amount;            // in the line's currency; 0 and above flows in
    Currency AcctLocalAmount;   // in the account's currency
    Currency GroupIn, GroupOut; // the account's flows up to this row, in the account's currency

    bool Inflow() const { return Amount.raw() >= 0; }
};

class TCapitalRowFile
{
public:
    // Rows per block, the unit the file is written and read in.
    static constexpr size_t BlockRows = 512;
    // Blocks held for reading: the page being laid out and its neighbours.
    static constexpr size_t KeptBlocks = 4;
    // The start of the scratch file's name in the temporary folder.
    static const char *const NamePrefix;

    TCapitalRowFile() = default;
    ~TCapitalRowFile();
    TCapitalRowFile(const TCapitalRowFile &) = delete;
    TCapitalRowFile &operator=(const TCapitalRowFile &) = delete;

    // Appends a row (the file is made with the first block): false once the file has failed.
    bool Append(const TCapitalRow &row);
    // Writes the rows still buffered, once all are appended: false when the file did not take every
    // row, Error then saying why.
    bool Finish();
    const QString &Error() const { return m_error; }

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // Row Index (from 0) of a finished file, read back with its block.
    const TCapitalRow &operator[](size_t index) const;

private:
    bool WriteBlock();
    bool Fail(const QString &file, int errorNumber);

    int m_fd = -1;
    QString m_name; // where the file was made
    size_t m_count = 0;
    std::vector<TCapitalRow> m_pending; // appended, not yet written
    QString m_error;

    struct Block {
        size_t Index = size_t(-1);
        std::vector<TCapitalRow> Rows;
    };
    mutable std::array<Block, KeptBlocks> m_kept;
    mutable size_t m_nextKept = 0;
};
