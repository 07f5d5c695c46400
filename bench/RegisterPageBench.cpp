// The account register page on the book at scale (ScaleBook.h): the busy account's cash register
// (TCashRegisterFm, about 100,000 rows, all dates) opened as the user opens it, beside raw SQLite
// reading the rows the user sees with the same columns through the C API, each with its running
// balance. The counter "ratio" is ours / raw.
//   - BM_RegisterPageOpen: from creating the page to its first screen of rows painted (the page
//     opens on its last rows, the new row after them), beside the raw rows of one screen at the end
//     with their running balances from the balance after the last; "rows_query_ms" is the part
//     spent in the register's row query, the rest goes to the totals, the running balances and the
//     view, "rows" the rows the page holds then;
//   - BM_RegisterPageScroll: on the open page with every row read, to the first row and back to the
//     last, painted, against a raw re-read of the rows those two screens show (the first and the
//     last screenful, with their running balances);
//   - BM_RegisterFirstRow: on the page just opened (its last rows read), Ctrl+Home on the grid timed
//     until the grid rests on the first row, every row read with its running balance, beside raw
//     SQLite reading every row of the register with its running balance; "block_ms" the longest
//     the window's thread went without turning its event loop meanwhile (the rows come in slices);
//   - BM_RegisterSortByAmount: on the page with every row read, a click on the 收入 header timed until
//     the grid has painted its rows in that order, beside raw SQLite reading every row of the register
//     ordered by the same keys (the income, then the date) on a connection of its own; "block_ms" the
//     longest the window's thread went without turning its event loop meanwhile;
//   - BM_RegisterFromMenu: the same register as the user opens it: the main window on the book at
//     scale, its home page just shown (the opening's work in the background still running), then
//     记账 → 收支记账 → the account, timed to the end of the first paint of the register's grid
//     showing its rows, beside the raw rows one screen of it shows (its end) with their running
//     balances from the balance after the last, on a plain connection of its own. "peak_mb" is
//     the process's peak resident memory from the command to that paint (the window and the open
//     book included, "before_mb" before the command), "block_ms" the longest the window's thread
//     went without turning its event loop, from the command to a second after that paint; "rows"
//     the rows the page holds then, "account_rows" the account's; one row for each size of the
//     book (1,000,000, 2,000,000 and 3,000,000 lines).
// The raw side holds its rows plainly: numbers, and the texts' bytes as the engine gives them.
// A page is opened as a window of its own on the screen of TBenchMain and counts as open at the end
// of the window's paint that first shows its grid; "grid_paints" counts the paint events the grid's
// rows received.
// "bytes_per_row" is the peak memory the open page takes, per row.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <chrono>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <map>
#include <memory>
#include <sqlite3.h>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ReportRaw.h"
#include "ScaleBook.h"
#include "WindowRun.h"
#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/RowSetModel.h"
#include "entry/EntryScreens.h"
#include "entry/registers/CashRegisterFm.h"
#include "entry/registers/DealOption.h"
#include "interchange/InOutServices.h"
#include "model/BussAccountUT.h"
#include "model/TranslList.h"
#include "reports/MonthIncExpChart.h"
#include "shell/MainUnit.h"
#include "shell/centre/HomePageWatch.h"
#include "store/Book.h"
#include "store/DBConnect.h"
#include "store/Settings.h"

namespace {

TSettings *settings = nullptr;
TBook *book = nullptr;
TScaleBook scale;

// Opens the book at scale and waits for the opening's work in the background, as a user meets the
// book a moment after its opening.
bool openSettledBook()
{
    if (!OpenBenchBook(*book, scale.File))
        return false;
    TBenchRoot::WaitForTheOpening(*book);
    return true;
}

using benchtimes::Clock;
using benchtimes::Seconds;

// The cash register page itself, timing its row query.
class TBenchRegisterFm : public TCashRegisterFm
{
public:
    bool OpenGridRows() override
    {
        const auto start = Clock::now();
        const bool opened = TCashRegisterFm::OpenGridRows();
        queryTime += Seconds(start);
        return opened;
    }

    // The time spent in the register's own query, summed over the pages opened.
    static inline double queryTime = 0;
};

// ?1 the account, ?2 and ?3 the page's dates: the account's rows in the register's order, with what
// the page reads of them, the same rows and columns as the program's:
//   - the cells: TransDate, Description, PersonID, the amounts (worked out here from the two sides:
//     AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2), CategoryID, TransType, and XX (the other
//     account) with the kind's name for the category cell of a row of another kind;
//   - the row colour (FIID), the key (ID), the sort by category (the category's and the other
//     account's names);
//   - the running balance of every row from the balance before the page's first date.
// The program's row set holds no more than this. The two sides are searched apart, each in date and
// id order from its index, and merged, as a plain query of these rows is best written.
#define RAW_OTHER_ACCOUNT "(case when t.AcctNo1 <> ?1 and t.AcctNo1 > 0 then t.AcctNo1 when t.AcctNo2 = ?1 then 0 else t.AcctNo2 end)"
#define RAW_REGISTER_SIDE(side)                                                                                      \
    "select t.ID, t.AcctNo1, t.AcctNo2, t.AssetID1, t.AssetID2, t.Sum1, t.Sum2, t.TDate, t.Description, y.Name,"      \
    " c.CName, a.Name, t.PersonID, t.TransType, t.CategoryID, t.FIID, " RAW_OTHER_ACCOUNT                              \
    " from TBTransaction t join TBTransType y on t.TransType = y.ID"                                                  \
    " left join TBCategory c on c.ID = t.CategoryID"                                                                  \
    " left join TBStdAcct a on a.ID = " RAW_OTHER_ACCOUNT                                                              \
    " where " side " and t.TDate >= ?2 and t.TDate <= ?3"
#define RAW_REGISTER RAW_REGISTER_SIDE("t.AcctNo1 = ?1") " union all " RAW_REGISTER_SIDE("t.AcctNo2 = ?1 and t.AcctNo1 <> ?1")
// The same rows, ?4 of them from the first and from the last.
const char *RawFirstRowsSql = RAW_REGISTER " order by 8, 1 limit ?4";
const char *RawLastRowsSql = RAW_REGISTER " order by 8 desc, 1 desc limit ?4";
// Every row ordered as a click on the 收入 header orders them: by the income (the account's side in
// its currency, ?4, when above 0; none first), then by the date. The income comes last.
const char *RawRowsByIncomeSql = "select *, case when AcctNo1 = ?1 and AssetID1 = ?4 and Sum1 > 0 then Sum1"
                                 " when AcctNo2 = ?1 and AssetID2 = ?4 and Sum2 > 0 then Sum2 end as Inc"
                                 " from (" RAW_REGISTER ") order by Inc, TDate";
#undef RAW_REGISTER
#undef RAW_REGISTER_SIDE
#undef RAW_OTHER_ACCOUNT
// ?1 the page's first date, ?2 the account, ?3 its currency: the balance before the first row.
const char *RawOpeningSql = "select coalesce(sum(Amount), 0) from TBStatement where TransDate < ?1 and AcctID = ?2"
                            " and TransObjectID = ?3";
// The same up to the page's last date: the balance after the last row.
const char *RawClosingSql = "select coalesce(sum(Amount), 0) from TBStatement where TransDate <= ?1 and AcctID = ?2"
                            " and TransObjectID = ?3";

// A row held plainly: its numbers, and its texts as the engine gives them (the floor: no conversion,
// one buffer for every text).
struct RawRow {
    int id, person, kind, category, other;
    qint64 amount, balance;
    RawTexts::Span date, description, fiid, kindName, categoryName, otherName;
};

struct RawRegister {
    std::vector<RawRow> rows;
    RawTexts texts;
};

// The account's amount of a register row (the side that is the account's, in its currency).
qint64 rowAmount(const RawStatement &q, int acct, int currency)
{
    return q.number(1) == acct && q.number(3) == currency   ? q.number(5)
           : q.number(2) == acct && q.number(4) == currency ? q.number(6)
                                                            : 0;
}

RawRow readRow(const RawStatement &q, qint64 amount, RawTexts &texts)
{
    return {int(q.number(0)), int(q.number(12)), int(q.number(13)), int(q.number(14)), int(q.number(16)), amount, 0,
            q.text(7, texts), q.text(8, texts), q.text(15, texts), q.text(9, texts), q.text(10, texts), q.text(11, texts)};
}

// The account's balance of the lines dated before a day (or up to it).
qint64 rawBalanceBefore(sqlite3 *db, int acct, int currency, const QByteArray &day, const char *sql = RawOpeningSql)
{
    RawStatement opening(db, sql);
    opening.bind(1, day);
    opening.bind(2, acct);
    opening.bind(3, currency);
    return opening.row() ? opening.number(0) : 0;
}

// The rows a screen shows at the top of the register (the first Count) and at its bottom (the last
// Count), read again from the book with their running balances: what a scroll to both ends needs.
RawRegister rawScreenRows(int acct, int currency, const QDate &from, const QDate &to, int count)
{
    const QByteArray first = from.toString(Qt::ISODate).toLatin1(), last = to.toString(Qt::ISODate).toLatin1();
    RawRegister reg;
    for (const bool top : {true, false}) {
        RawStatement q(settings->DBConnect().Handle(), top ? RawFirstRowsSql : RawLastRowsSql);
        q.bind(1, acct);
        q.bind(2, first);
        q.bind(3, last);
        q.bind(4, count);
        const size_t begin = reg.rows.size();
        while (q.row())
            reg.rows.push_back(readRow(q, rowAmount(q, acct, currency), reg.texts));
        if (top) {
            qint64 balance = rawBalanceBefore(settings->DBConnect().Handle(), acct, currency, first);
            for (size_t k = begin; k < reg.rows.size(); ++k)
                reg.rows[k].balance = balance += reg.rows[k].amount;
        } else {
            // The last rows come newest first: the balance after the last one, taken back row by row.
            qint64 balance = rawBalanceBefore(settings->DBConnect().Handle(), acct, currency, last, RawClosingSql);
            for (size_t k = begin; k < reg.rows.size(); ++k) {
                reg.rows[k].balance = balance;
                balance -= reg.rows[k].amount;
            }
        }
    }
    return reg;
}

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};
PaintCounter gridPaints;

// Paints a widget and its children as the screen shows them.
void paint(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
}

// The page made, filled and shown, once the window's paint that first showed its grid has ended.
std::unique_ptr<TBenchRegisterFm> openPage()
{
    auto page = std::make_unique<TBenchRegisterFm>();
    page->PageId = scale.BusyAccount().ID;
    page->resize(1000, 700);
    page->DBGrid->viewport()->installEventFilter(&gridPaints);
    bool painted = false;
    TFirstPaintOf watch([&](QWidget &widget) { return &widget == page->DBGrid->viewport(); }, [&] { painted = true; });
    page->RefreshData();
    page->show();
    runUntil([&] { return painted; });
    return page;
}

// The raw side of the register as the user meets it: the rows one screen of the page shows at its
// end, with their running balances from the balance after the last one.
struct RawScreen {
    RawRegister reg;
    qint64 closing = 0;
};

RawScreen rawLastScreen(sqlite3 *db, int acct, int currency, const QDate &from, const QDate &to, int count)
{
    const QByteArray first = from.toString(Qt::ISODate).toLatin1(), last = to.toString(Qt::ISODate).toLatin1();
    RawScreen screen;
    screen.closing = rawBalanceBefore(db, acct, currency, last, RawClosingSql);
    RawStatement q(db, RawLastRowsSql);
    q.bind(1, acct);
    q.bind(2, first);
    q.bind(3, last);
    q.bind(4, count);
    qint64 balance = screen.closing;
    while (q.row()) {
        screen.reg.rows.push_back(readRow(q, rowAmount(q, acct, currency), screen.reg.texts));
        screen.reg.rows.back().balance = balance;
        balance -= screen.reg.rows.back().amount;
    }
    return screen;
}

// The rows the grid of a page shows on one screen.
int rowsOnScreen(TLBEditGrid &grid)
{
    return std::max(1, grid.viewport()->height() / std::max(1, grid.verticalHeader()->defaultSectionSize()) + 1);
}

void BM_RegisterPageOpen(benchmark::State &state)
{
    const TScaleAccount &busy = scale.BusyAccount();
    const int onScreen = [] {
        std::unique_ptr<TBenchRegisterFm> page = openPage();
        return rowsOnScreen(*page->DBGrid);
    }();
    QApplication::processEvents();
    double raw = 0, ours = 0;
    int rows = 0;
    gridPaints.paints = 0;
    TBenchRegisterFm::queryTime = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const RawScreen screen = rawLastScreen(settings->DBConnect().Handle(), busy.ID, busy.Currency, AllBeginDate(),
                                               AllEndDate(), onScreen);
        raw += Seconds(start);
        start = Clock::now();
        {
            std::unique_ptr<TBenchRegisterFm> page = openPage();
            ours += Seconds(start);
            rows = page->GridQuery->RecordCount();
            state.PauseTiming();
            // The page's last row and its footer balance are the raw ones.
            const TRowSet &held = page->GridQuery->RowSet();
            if (screen.reg.rows.empty() || rows < 2 ||
                held.Value(rows - 2, held.IndexOf(QStringLiteral("ID"))).toInt() != screen.reg.rows.front().id)
                state.SkipWithError("the raw query read other rows than the page");
            if (page->editBaba->Value().raw() != screen.closing)
                state.SkipWithError("the page's balance is not the book's");
            page.reset();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    const double n = double(state.iterations());
    state.counters["raw_ms"] = raw / n * 1e3;
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
    state.counters["rows"] = rows;
    state.counters["rows_on_screen"] = onScreen;
    state.counters["rows_query_ms"] = TBenchRegisterFm::queryTime / n * 1e3;
    state.counters["grid_paints"] = gridPaints.paints / n;
    if (gridPaints.paints == 0)
        state.SkipWithError("the grid painted nothing");
    malloc_trim(0);
    ResetPeakMemory();
    const qint64 resident = ResidentMemory();
    {
        std::unique_ptr<TBenchRegisterFm> page = openPage();
        if (rows > 0)
            state.counters["bytes_per_row"] = double(PeakMemory() - resident) / rows;
    }
    QApplication::processEvents();
}

void BM_RegisterPageScroll(benchmark::State &state)
{
    std::unique_ptr<TBenchRegisterFm> page = openPage();
    // Every row of the account held, as after the user's first way to the top.
    page->ReadAllRows();
    TLBEditGrid *grid = page->DBGrid;
    // The rows one screen of the grid shows.
    const int onScreen = rowsOnScreen(*grid);
    gridPaints.paints = 0;
    double ours = 0, raw = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(rawScreenRows(scale.BusyAccount().ID, scale.BusyAccount().Currency, AllBeginDate(),
                                               AllEndDate(), onScreen));
        raw += Seconds(start);
        start = Clock::now();
        grid->scrollToTop();
        paint(grid);
        grid->scrollToBottom();
        paint(grid);
        ours += Seconds(start);
    }
    const double n = double(state.iterations());
    state.counters["raw_ms"] = raw / n * 1e3;
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
    state.counters["rows"] = grid->GridModel()->rowCount();
    state.counters["rows_on_screen"] = onScreen;
    state.counters["grid_paints"] = double(gridPaints.paints) / n;
    if (gridPaints.paints == 0)
        state.SkipWithError("the grid painted nothing");
}

// Every row of the register read again from the book with its running balance: what the page's
// way to its first row reads.
RawRegister rawWholeRegister(int acct, int currency, const QDate &from, const QDate &to)
{
    const QByteArray first = from.toString(Qt::ISODate).toLatin1(), last = to.toString(Qt::ISODate).toLatin1();
    RawRegister reg;
    RawStatement q(settings->DBConnect().Handle(), RawFirstRowsSql);
    q.bind(1, acct);
    q.bind(2, first);
    q.bind(3, last);
    q.bind(4, -1);
    qint64 balance = rawBalanceBefore(settings->DBConnect().Handle(), acct, currency, first);
    while (q.row()) {
        reg.rows.push_back(readRow(q, rowAmount(q, acct, currency), reg.texts));
        reg.rows.back().balance = balance += reg.rows.back().amount;
    }
    return reg;
}

void BM_RegisterFirstRow(benchmark::State &state)
{
    benchtimes::Times times;
    double longestBlock = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TBenchRegisterFm> page = openPage();
        TLBEditGrid *grid = page->DBGrid;
        grid->setFocus();
        state.ResumeTiming();
        TLongestBlock blocks;
        benchtimes::Timed(times.ours, [&] {
            blocks.Start();
            QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
            QCoreApplication::sendEvent(grid, &home);
            runUntil([&] { return grid->currentIndex().row() == 0; });
            longestBlock = std::max(longestBlock, blocks.Stop());
            paint(grid);
        });
        RawRegister raw;
        benchtimes::Timed(times.raw, [&] {
            raw = rawWholeRegister(scale.BusyAccount().ID, scale.BusyAccount().Currency, page->BeginDate(),
                                   page->EndDate());
        });
        state.PauseTiming();
        // The page's first row and its balance are the raw ones, and it holds every row.
        const TRowSet &held = page->GridQuery->RowSet();
        Currency balance;
        rows = held.RecordCount();
        if (grid->currentIndex().row() != 0 || raw.rows.empty() || rows != int(raw.rows.size()) ||
            held.Value(0, held.IndexOf(QStringLiteral("ID"))).toInt() != raw.rows.front().id ||
            !page->RowBalance(0, balance) || balance.raw() != raw.rows.front().balance)
            state.SkipWithError("the page's first row is not the book's, or rows are missing");
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    benchtimes::ReportMs(state, times);
    state.counters["rows"] = rows;
    state.counters["block_ms"] = longestBlock * 1e3;
}

// Every row of the register with its income, in the order of a click on the 收入 header.
RawRegister rawRowsByIncome(sqlite3 *db, int acct, int currency, const QDate &from, const QDate &to,
                            std::vector<qint64> &incomes)
{
    RawRegister reg;
    incomes.clear();
    RawStatement q(db, RawRowsByIncomeSql);
    q.bind(1, acct);
    q.bind(2, from.toString(Qt::ISODate).toLatin1());
    q.bind(3, to.toString(Qt::ISODate).toLatin1());
    q.bind(4, currency);
    while (q.row()) {
        reg.rows.push_back(readRow(q, rowAmount(q, acct, currency), reg.texts));
        incomes.push_back(q.number(17));
    }
    return reg;
}

// Clicks a section of a grid's header with the mouse: the events are posted, so that the click
// comes through the event loop as the user's does.
void clickHeader(TLBEditGrid &grid, int section)
{
    QHeaderView *header = grid.horizontalHeader();
    const QPointF at(header->sectionViewportPosition(section) + 5, header->height() / 2);
    const QPointF global = header->viewport()->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(header->viewport(),
                                    new QMouseEvent(type, at, global, Qt::LeftButton,
                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
}

void BM_RegisterSortByAmount(benchmark::State &state)
{
    std::unique_ptr<TBenchRegisterFm> page = openPage();
    // Every row of the account held, as after the user's first way to the top.
    page->ReadAllRows();
    TLBEditGrid *grid = page->DBGrid;
    const int income = page->GridColumnOf(QStringLiteral("Inc"));
    // The grid's paints after the rows were put in their new order.
    int paintsAtSort = 0;
    QObject::connect(grid->GridModel(), &QAbstractItemModel::modelReset, grid, [&] { paintsAtSort = gridPaints.paints; });
    benchtimes::Times times;
    double longestBlock = 0;
    std::vector<qint64> incomes;
    const TRawConnection raw(scale.File);
    for (auto _ : state) {
        state.PauseTiming();
        grid->ClearSortMarks();
        grid->DataChanged();
        runFor(50);
        paintsAtSort = std::numeric_limits<int>::max();
        state.ResumeTiming();
        TLongestBlock blocks;
        benchtimes::Timed(times.ours, [&] {
            blocks.Start();
            clickHeader(*grid, income);
            runUntil([&] { return grid->SortColumn() == income && gridPaints.paints > paintsAtSort; });
            longestBlock = std::max(longestBlock, blocks.Stop());
        });
        benchtimes::Timed(times.raw, [&] {
            benchmark::DoNotOptimize(rawRowsByIncome(raw.Db, scale.BusyAccount().ID, scale.BusyAccount().Currency,
                                                     page->BeginDate(), page->EndDate(), incomes));
        });
        state.PauseTiming();
        // The grid shows every row, and its incomes in the raw order.
        const TRowSet &held = page->GridQuery->RowSet();
        const int inc = held.IndexOf(QStringLiteral("Inc"));
        bool same = grid->SortColumn() == income && held.RecordCount() == int(incomes.size());
        for (int row = 0; same && row < held.RecordCount(); ++row)
            same = held.Value(grid->GridModel()->RecordOfRow(row), inc).toLongLong() == incomes[size_t(row)];
        if (!same)
            state.SkipWithError("the grid's order is not the raw one");
        state.ResumeTiming();
    }
    benchtimes::ReportMs(state, times);
    state.counters["rows"] = page->GridQuery->RecordCount();
    state.counters["block_ms"] = longestBlock * 1e3;
}

// Whether a painted widget is a cash register's grid holding its rows: what the user sees of the
// register.
bool showsRegisterRows(QWidget &painted)
{
    for (QObject *o = &painted; o; o = o->parent())
        if (auto *page = qobject_cast<TCashRegisterFm *>(o))
            return &painted == page->DBGrid->viewport() && page->GridQuery->RecordCount() > 1;
    return false;
}

// The item of 记账 → 收支记账 that opens the account's register, the menu filled as when it opens.
QAction *accountCommand(QWidget &window, const QString &account)
{
    auto *cash = window.findChild<QMenu *>(QStringLiteral("mnuCashRegister"));
    if (!cash)
        return nullptr;
    Q_EMIT cash->aboutToShow();
    for (QAction *action : cash->actions())
        if (action->text().remove(QLatin1Char('&')) == account)
            return action;
    return nullptr;
}

// The name the book gives an account.
QString accountName(sqlite3 *db, int id)
{
    RawStatement q(db, "select Name from TBStdAcct where ID = ?1");
    q.bind(1, id);
    return q.row() ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.stmt, 0))) : QString();
}

// The register from the menu on a window whose home page has just shown (the opening's work in the
// background still running, as a user who clicks at once meets it), on a book at scale.
void registerFromMenu(benchmark::State &state, const TScaleBook &made)
{
    const QString account = [&] {
        const TRawConnection raw(made.File);
        return accountName(raw.Db, made.BusyAccount().ID);
    }();
    benchtimes::Times times;
    TCommandFigures figures;
    int rows = 0, accountRows = 0, onScreen = 0;
    for (auto _ : state) {
        if (book->IsOpen())
            book->CloseBook();
        settings->SetDefaultDB(made.File);
        std::unique_ptr<TMainForm> window = HomeJustShownWindow();
        QAction *command = window ? accountCommand(*window, account) : nullptr;
        if (!command) {
            state.SkipWithError("the home page or the account's command is not there");
            break;
        }
        const TCommandRun run = TimeCommand(*command, times.ours, showsRegisterRows);
        figures.Add(run);
        TCashRegisterFm *page = nullptr;
        for (TCashRegisterFm *shown : window->findChildren<TCashRegisterFm *>())
            if (shown->isVisible())
                page = shown;
        if (!run.Seen || !page) {
            state.SkipWithError("the register's rows were not painted");
            break;
        }
        rows = page->GridQuery->RecordCount();
        onScreen = rowsOnScreen(*page->DBGrid);
        RawScreen screen;
        {
            const TRawConnection raw(made.File);
            TimeRawSide(times.raw, [&] {
                screen = rawLastScreen(raw.Db, made.BusyAccount().ID, made.BusyAccount().Currency, page->BeginDate(),
                                       page->EndDate(), onScreen);
            });
            RawStatement count(raw.Db, "select count(*) from TBTransaction where (AcctNo1 = ?1 or AcctNo2 = ?1)");
            count.bind(1, made.BusyAccount().ID);
            accountRows = count.row() ? int(count.number(0)) : 0;
        }
        // The page's last row and its footer balance are the raw ones.
        const TRowSet &held = page->GridQuery->RowSet();
        const int last = held.RecordCount() - 2; // the new row waits after the last
        if (screen.reg.rows.empty() || last < 0 ||
            held.Value(last, held.IndexOf(QStringLiteral("ID"))).toInt() != screen.reg.rows.front().id)
            state.SkipWithError("the raw query read other rows than the page");
        if (page->editBaba->Value().raw() != screen.closing)
            state.SkipWithError("the page's balance is not the book's");
        window.reset();
        QApplication::processEvents();
    }
    if (!book->IsOpen())
        openSettledBook();
    benchtimes::ReportMs(state, times);
    state.counters["rows"] = rows;
    state.counters["account_rows"] = accountRows;
    state.counters["rows_on_screen"] = onScreen;
    figures.Report(state);
}

// The register from the menu on the book of a size: the default book, or one of the larger books of
// the same make, made once into the bench data beside it: whether the time, the block or the memory
// grows with the account's rows.
void BM_RegisterFromMenu(benchmark::State &state, const TScaleSize &size)
{
    static std::map<QString, TScaleBook> made;
    const QString name = QString::fromLatin1(size.Name);
    if (name == QLatin1String(DefaultScale.Name))
        made[name] = scale;
    else if (!made.count(name))
        made[name] = EnsureScaleBook(*book, QStringLiteral(TALLYBOOK_BENCH_DATA), size);
    if (made[name].File.isEmpty()) {
        state.SkipWithError("the book could not be made");
        return;
    }
    registerFromMenu(state, made[name]);
}

} // namespace

BENCHMARK(BM_RegisterPageOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RegisterPageScroll)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RegisterFirstRow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RegisterSortByAmount)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_RegisterFromMenu, 1m_lines, DefaultScale)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RegisterFromMenu, 2m_lines, MiddleScale)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RegisterFromMenu, 3m_lines, LargeScale)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    TBenchMain program;
    program.Ready = [](TBenchRoot &root, const TScaleBook &made) {
        settings = root.Settings.get();
        book = root.Book.get();
        scale = made;
        // The main window's pages and services, for the register opened from the menu.
        InstallEntryScreens();
        InstallInOutServices();
        InstallReportServices();
        settings->SetUsedTimes(5); // a later start: the default book opens at once
        if (!openSettledBook()) {
            std::fprintf(stderr, "the book at scale could not be opened\n");
            return false;
        }
        return true;
    };
    return program.Run(argc, argv);
}
