// The balance cache of a book with 100,000 transactions (200,000 statement lines over 40 accounts):
// how long its build takes when the book opens, and how long saving one transaction takes, each in
// a write of its own (10,000 of them, one by one), with the cache moved by every save, and the same
// saves inside one write (the statements without a commit each). Times are per operation. The book is made from the template in a temporary user root.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>
#include <random>

#include "BenchRoot.h"
#include "model/Balance.h"
#include "model/BusiTransUT.h"
#include "store/Book.h"
#include "store/Clock.h"
#include "store/DBConnect.h"
#include "store/Settings.h"
#include "store/WriteScope.h"

namespace {

constexpr int Transactions = 100000;
constexpr int Saves = 10000;
constexpr int Accounts = 40;

std::vector<int> accounts;
std::mt19937 rng(42);

std::unique_ptr<TStdTransaction> expense()
{
    auto t = std::make_unique<TStdTransaction>();
    const int acct = accounts[rng() % accounts.size()];
    const Currency amount = Currency::fromRaw(int64_t(rng() % 2000000) - 1000000);
    t->TransDate = DateToDateTime(Clock::today().addDays(-int(rng() % 1100)));
    t->Category.TransType = amount < Currency() ? 2 : 1;
    t->Category.CategoryID = 10;
    t->AcctNo1 = acct;
    t->AssetID1 = 1;
    t->Sum1 = amount;
    t->Lines.Add({acct, 10, 1, amount, {}, {}});
    t->Lines.Add({-1, 10, 1, -amount, {}, {}});
    return t;
}

// The accounts, then the transactions written straight into the tables (one write), before the
// cache is built.
void fillBook()
{
    TLbQuery q;
    for (int i = 0; i < Accounts; ++i) {
        qint64 id = 0;
        q.InsertRow(QStringLiteral("TBStdAcct"), {{QStringLiteral("Name"), QStringLiteral("账户%1").arg(i)},
                                                  {QStringLiteral("AcctType"), 1 + i % 2},
                                                  {QStringLiteral("CurrType"), 1}},
                    &id);
        accounts.push_back(int(id));
    }
    const QString header = QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, Sum1, AssetID1)"
                                          " values (?, ?, 10, ?, ?, 1)");
    const QString line = QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate)"
                                        " values (?, ?, 10, 1, ?, ?)");
    WriteScope scope;
    for (int i = 1; i <= Transactions; ++i) {
        const auto t = expense();
        const QDate date = DateTimeToDate(t->TransDate);
        q.ExecSQL(header, {t->Category.TransType, date, t->AcctNo1, t->Sum1});
        for (const TStatementLine &l : t->Lines)
            q.ExecSQL(line, {i, l.AcctID, l.Amount, date});
    }
    scope.commit();
}

void BM_BuildBalanceCache(benchmark::State &state)
{
    for (auto _ : state)
        LoadAcctObjBalance();
    state.counters["pairs"] = AcctObjBalance()->Count();
}

// New transactions saved one by one, the object made outside the timing.
void saveOneByOne(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto t = expense();
        state.ResumeTiming();
        if (!t->Save())
            state.SkipWithError("save failed");
    }
}

void BM_SaveTransaction(benchmark::State &state)
{
    saveOneByOne(state);
}

// The same saves inside one write: the statements and the cache moves without a commit each.
void BM_SaveTransactionInOneWrite(benchmark::State &state)
{
    WriteScope scope;
    saveOneByOne(state);
    scope.commit();
}

} // namespace

BENCHMARK(BM_BuildBalanceCache)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveTransaction)->Unit(benchmark::kMicrosecond)->Iterations(Saves);
BENCHMARK(BM_SaveTransactionInOneWrite)->Unit(benchmark::kMicrosecond)->Iterations(Saves);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TBenchRoot root;
    TBook *book = root.Book.get();
    InstallBalanceHooks(*book);
    book->CreateBook(QStringLiteral("bench"));
    const QString file = root.Settings->GetDataPath() + QStringLiteral("bench.tb1");
    if (!OpenBenchBook(*book, file))
        return 1;
    fillBook();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
