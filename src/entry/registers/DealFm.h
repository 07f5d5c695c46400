#pragma once
// The page base of the account registers. A register shows one account (the page id is the account
// id): a title bar with the account's name, the account menu and the tab strip "记  账" / "账户概况" /
// "持 仓" (the third tab is hidden in every register), a tool bar whose buttons show by their tag, and
// three sheets: the transaction grid with its footer of totals, the overview, and an extra sheet.
//
// The grid's rows are the register query's row set, held in memory in compact form; a cell's text is
// made when the view paints it. Rows are edited in memory only: a row reaches the book through the
// register's SaveRecord while it is posted, and the query is never written back. A row whose check
// or save fails stays in editing with what the user typed; a save that fails says so.
//
// The running balance after each row ("Bala") comes from a TIterBalance loaded once per opening with
// the per-transaction sums of the account (from the rows' own amounts where they agree with the
// account's lines, TStdAcct::LoadRegisterBalances), and moved row by row as rows are saved and deleted.
//
// What a register adds: its columns (SetGridColumns), the opening of its rows (OpenGridRows through
// TransList), CheckRecord, SaveRecord (which sets LastSavedAmount), its amount fields and tool
// buttons, and GetAccountList.

#include <QDate>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/GridColumn.h"
#include "entry/registers/DealOption.h"
#include "entry/registers/DealOverview.h"
#include "model/IterBalance.h"
#include "shell/ChildFormUnt.h"
#include "store/Currency.h"
#include "store/platform/UserInterface.h"

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class TBaseQuery;
class TLBEditGrid;
class TLBTreeCloumDropDownList;
class TStdAcct;
class TTranslList;
class TLBCalcuEdit;

// An entry of the account menu: the account's text and id.
struct TAccountMenuEntry {
    QString Text;
    int AcctID = 0;
};

class TDealFm : public TChildForm
{
    Q_OBJECT
public:
    static constexpr int TabGrid = 0;
    static constexpr int TabOverview = 1;
    static constexpr int TabExtra = 2;

    explicit TDealFm(QWidget *parent = nullptr);
    ~TDealFm() override;

    // ---- the page ----
    bool GetCanPrint() const override;
    int GetPage() const override;
    void SetPage(int page) override;
    void RefreshData() override;
    void Print() override;
    void GetPageTitle(QString &title) override;
    void ApplyColorScheme(int colorStyle) override;
    // A row being typed or changed, a cell editor typed into, or an attribute edit not yet saved.
    bool HoldsUnsavedInput() const override;

    // ---- what the registers fill in ----
    // The overview (the attribute, status and balance panels); the base runs the overview's own.
    virtual void ArrangeDetailPanel();
    virtual void ArrangeOverviewPanels();
    virtual void FillObjectBalances();
    // Reopens the grid: pick lists, sorts cleared, edit grid; then OpenGridRows, the running
    // balances and totals, and the cursor on a new row.
    virtual void OpenTransactions();
    // Reloads the account from the book, then FillObjectBalances.
    virtual void ReloadAccount();
    virtual void RefreshExtraPage() {}
    // Sets the footer totals; the base puts 0 in the sum, expense and balance edits.
    virtual void UpdateTotals();
    // The accounts of the account menu; the count, −1 without a list.
    virtual int GetAccountList(std::vector<TAccountMenuEntry> &list);
    // Opens the register of the chosen account.
    virtual void AccountMenuClick(int acctId);
    // The counter account's name and "|" when there is one, then "TransName", of a row.
    virtual QString GetTransTypeText(int record) const;
    // Saves the edited row (the cursor's row of GridQuery): the transaction's id, or 0 or less when
    // nothing was stored. Sets LastSavedAmount.
    virtual int SaveRecord() { return -1; }
    // Whether the edited row may be saved; a register shows its own message when it may not.
    virtual bool CheckRecord() { return false; }
    // After the row's check: a date before 1980, more than a year after today or before the
    // account was opened asks "日期为…，是否继续?" (default 否); false keeps the row for editing.
    bool ConfirmRecordDate();
    virtual void LoadPickLists();
    virtual void PrepareAcctDropDown(int acctId) { Q_UNUSED(acctId); }
    virtual void BeforeSaveRecord() {}
    // Sets AmountFields; run once, at the first refresh or opening of the grid.
    virtual void InitAmountFields() {}
    // Whether the current row is edited in its cells; otherwise the grid selects whole rows.
    virtual bool CanEditRow() { return false; }
    virtual void CellActionClick(int item) { Q_UNUSED(item); }
    // The overview's attribute edits (row: the inspector row edited).
    virtual bool CheckAttributes(int row) { Q_UNUSED(row); return true; }
    virtual bool SaveAttributes(int row) { Q_UNUSED(row); return true; }

    // Opens the register's rows through TransList for Account, BeginDate and EndDate; false when
    // nothing was opened. Nothing in the base.
    virtual bool OpenGridRows() { return false; }
    // The last rows a register that opens on its end reads first: a screen of them (as many as the
    // tallest grid its screen holds shows), the rows kept read above the first one shown and one
    // more, so that the rows it opens on are painted before any earlier ones are read.
    int RowsToOpenOn() const;
    // A register that opens on its last rows (TTranslList::OpenLastCashRows) reads the earlier ones
    // later: as the user scrolls up to them, or all of them for what needs every row (a search,
    // printing, an export, a sort, the first row). ReadAllRowsThen reads them a slice at a time, the
    // window answering between the slices, and runs Then once every row is in (at once when none is
    // left). What asks while the read runs waits for the same read. A reopening of the grid (a
    // refresh, other dates), another tab, hiding or closing the page drops the read and all that
    // waits for it; the rows read so far stay, each slice with its running balances.
    void ReadAllRowsThen(std::function<void()> then);
    // Whether rows are being read for what waits for every row.
    bool ReadingAllRows() const { return !m_waitingForAllRows.empty(); }
    // Whether the footers and running balances are in: a large register opened while hidden reads
    // its account's totals in turns (the window answering between them) and emits ReadyToShow once
    // they are; shown before that, it reads the rest at once.
    bool IsReadyToShow() const override { return !m_totals; }
    // How long each turn of that pass reads, the opening's turn and each one after it (a seam for
    // the tests: a turn of none reads the fewest lines a turn reads).
    static std::chrono::microseconds TotalsTurn;
    static constexpr std::chrono::milliseconds KeptSumsWait{50};
    // Reads every row not read yet in one step, for what cannot wait (a save while a read runs); what
    // waits for the rows runs when the event loop next turns.
    void ReadAllRows();
    // Run in each opening of the grid between the read of the rows and that of their running
    // balances and totals, all of one moment of the book (a seam for the tests).
    std::function<void()> AfterRowsRead;
    // The values of a new row; the base gives "TransDate" the NewRowDate.
    virtual void NewRecordDefaults();
    // Whether the overview may be left (an unsaved attribute edit asks there); true in the base.
    virtual bool CanLeaveOverview() { return !Overview || Overview->CanLeave(); }
    // The transaction dialogs; the dialog's result (1 when it saved, 2 when cancelled, −1 when the
    // kind has no dialog).
    virtual int EditTransactionDialog(int transId);
    virtual int NewTransactionDialog(int transType);

    // ---- the grid ----
    // The register's columns; the base gives "Bala", "PersonID" and "TransType" their texts and the
    // date and person columns their pop-ups.
    void SetGridColumns(std::vector<TGridColumn> columns);
    // The text of a grid column for a record (the index among the row set's rows).
    QString CellText(int record, const QString &fieldName) const;
    // The grid column of a field (case-insensitive); −1 without one.
    int GridColumnOf(const QString &fieldName) const;
    // The running balance after a record; false when it has no entry.
    bool RowBalance(int record, Currency &balance) const;
    // The amount of a field of the current row: the changed value in an edit, else the value saved
    // last for the row's id, else the field's value.
    Currency GetAmountValue(const QString &fieldName) const;
    Currency AmountValueAt(int record, const QString &fieldName) const;
    bool AmountChanged(int index) const;

    // ---- commands ----
    void AppendRecord();
    // Posts the edited row; true when it was saved (or there was nothing to post).
    bool PostRecord();
    void CancelRecord();
    // Esc in the grid: a row with changes is cancelled (a new one waits again, empty); nothing else
    // happens, the page stays.
    void CancelTyping();
    void DeleteCurrentRecord();
    // "修改" and a double click: the row's transaction in its dialog.
    void EditCurrentTransaction();
    int NewTransactionOfKind(int transType);
    void ShowFind();
    // Asked by the tab changes and before the page is hidden or closed.
    bool CanLeavePage();
    // Selects the row of a transaction, then runs Found; when it is not among the rows read, once
    // they are all read. Nothing happens when it is not listed or a row is being typed.
    void LocateTransaction(int transId, std::function<void()> found = {});

    // ---- the date filter ----
    void ChooseDateSect(TDateSect sect);
    void ChooseBeginDate(const QDate &date);
    void ChooseEndDate(const QDate &date);
    // The register class's filter, read from the options file when first asked for.
    const TDealDateFilter &DateFilter() const;

    // ---- the overview ----
    // The widget shown on the overview sheet (not owned before; the sheet owns it afterwards).
    void SetOverviewWidget(QWidget *widget);
    QWidget *OverviewWidget() const { return m_overviewWidget; }
    // The overview sheet (the register's NewOverview, or one it set with SetOverview); null until
    // the sheet is first needed, as the page opens on its grid. The page's link to it, which a
    // register's own overview is created with.
    QPointer<TDealOverview> Overview;
    void SetOverview(TDealOverview *overview);
    // The overview sheet, made with NewOverview the first time it is asked for (unless the register
    // set a widget of its own there).
    TDealOverview *OverviewSheet();
    IDealOverviewHost &OverviewHost() { return *m_overviewHost; }

    // ---- the pieces, for the registers and the tests ----
    TStdAcct *Account() const { return m_account.get(); }
    QDate BeginDate() const { return DateFilter().BeginDate(); }
    QDate EndDate() const { return DateFilter().EndDate(); }
    TLBEditGrid *DBGrid = nullptr;
    TBaseQuery *GridQuery = nullptr;
    TTranslList *TransList = nullptr;
    TBaseQuery *BalanceQuery = nullptr;
    TIterBalance RunningBalance;
    QDate NewRowDate;
    QString KeyFieldName = QStringLiteral("ID");
    std::vector<QString> AmountFields;
    Currency LastSavedAmount;
    QString OldBalanceKey;
    QString DeletedBalanceKey;
    int EditedTransID = 0;
    bool LocateAfterEdit = false;

    // The bars and their controls.
    QFrame *pnlTop = nullptr;
    QLabel *lblAccount = nullptr;
    QToolButton *imgAccount = nullptr;
    QTabBar *RzTabControl = nullptr;
    QFrame *pnlTool = nullptr;
    QToolButton *sbOption = nullptr;
    QToolButton *sbHowTo = nullptr;
    QToolButton *sbClose = nullptr;
    QToolButton *sbDelete = nullptr;
    QToolButton *sbAppend = nullptr;
    QToolButton *sbSearch = nullptr;
    QToolButton *SBModify = nullptr;
    QToolButton *SbCancel = nullptr;
    QToolButton *SbSaveToXls = nullptr;
    QStackedWidget *PageControl = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QFrame *PnNet = nullptr;
    QLabel *lbBankName = nullptr;
    QLabel *LbDownHis = nullptr;
    QToolButton *RzOnLine = nullptr;
    QFrame *RzFooter = nullptr;
    QLabel *LbAcctType = nullptr;
    TLBCalcuEdit *EditInc = nullptr;
    TLBCalcuEdit *EditEXp = nullptr;
    TLBCalcuEdit *editsum = nullptr;
    TLBCalcuEdit *editBaba = nullptr;
    QMenu *pmAccount = nullptr;
    QMenu *PmOption = nullptr;
    QAction *NAll = nullptr;
    QAction *NMonth = nullptr;
    QAction *NWeek = nullptr;
    QAction *NBeginDay = nullptr;
    QAction *NEndDay = nullptr;
    QMenu *pmRightbtn = nullptr;
    QAction *miAppend = nullptr;
    QAction *miModify = nullptr;
    QAction *miDelete = nullptr;
    QAction *miCancel = nullptr;
    QAction *miCopy = nullptr;
    QAction *miPaste = nullptr;
    QAction *miCopyRecord = nullptr;
    QAction *miPasteRecord = nullptr;
    QAction *miOverview = nullptr;
    TLBTreeCloumDropDownList *SelPerson = nullptr;

    // A tool-bar button shown on the tabs of its tag (see UpdateToolButtons), inserted before the
    // close button's stretch (or at a position of the bar's buttons).
    QToolButton *AddToolButton(const QString &objectName, const QString &caption, int tag, int position = -1);
    // Every tool button shown or hidden by its tag for the selected tab.
    void UpdateToolButtons();
    void UpdateEditButtons();
    // The visibility of a tag on a tab; false for tags that leave the button as it is.
    static bool TagVisibleOn(int tag, int tab, bool &known);
    // The title cut to the room of the title bar: whole characters within twice Chars bytes, "..."
    // after a cut text.
    static QString CutTextToChars(const QString &text, int chars);
    // The sort text of a header click turned into the register's order.
    static void MapUserSort(QString &sortText, int &sortType);

protected:
    // The register's overview sheet, made once, when it is first needed; the base's plain one.
    virtual TDealOverview *NewOverview();
    bool HandleMessage(TMessageEvent &message) override;
    void FormClose() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The tab strip changed to a tab; LoadData when the user changed it.
    void TabChanged(int tab, bool loadData);
    void ShowAccountName();
    void BuildAccountMenu();
    void LoadRunningBalances();
    struct TTotalsPass;
    // The running balances and totals of a register opened on its last rows: from the sums the
    // balance cache keeps, or else from the pass over the account's lines, begun here, ended now or
    // in later turns; false when neither can be had.
    bool BeginLastRowBalances();
    // Reads the pass on for about Budget (all of it for the longest budget), and once it has ended
    // puts in the balances and totals and emits ReadyToShow.
    void ReadTotalsOn(std::chrono::microseconds budget);
    void FinishLastRowBalances();
    // The kept sums, when they have come since the pass began (nothing saved since): the pass is dropped.
    bool TakeKeptSums();
    // Whether the book's opening is reading the account's sums for the balance cache now: a page not
    // shown yet waits for them (holding the rows' moment) rather than read the same lines itself,
    // for a while (KeptSumsWait) from the pass's beginning.
    bool KeptSumsComing(const TTotalsPass &totals) const;
    // The rows' running balances, back from the last one's (the balance before the register's first
    // date and the totals), and the footer totals.
    void PutLastRowBalances(const TInOutSums &sums, Currency before, const std::unordered_map<int, Currency> &lineAmounts);
    // The totals' pass taken off the page (none when none runs), what waits for its next turn dropped.
    std::unique_ptr<TTotalsPass> TakeTotalsPass();
    // The balances from every row, all of them read first: the register that cannot take them from
    // its last rows.
    void LoadEveryRowBalances();
    // Runs Step at a later turn of the event loop, after the paint, the input and the timers that
    // wait (and, given a delay, not before it has passed); not when Generation has moved on by then.
    void AtNextTurn(const unsigned &generation, std::function<void()> step, int delayMs = 0);
    // Whether the grid shows the running balances ("Bala").
    bool BalancesShown() const;
    void AfterGridOpen();
    void UpdateRunningBalance(int transId);
    void RememberAmounts(int transId);
    // The key of a record's running balance from its "ID" and "TransDate".
    QString BalanceKeyOf(int record) const;
    // The account menu's accounts of the kinds (TIndex::SetOf) plus the page's own; the count.
    int ListAccountsOfKinds(unsigned kinds, std::vector<TAccountMenuEntry> &list) const;
    // The field's index in the grid query; −1 without one.
    int FieldIndex(const QString &name) const;

private:
    void PrepareRegister();
    // The link the overview sheet asks the page through.
    void CreateOverviewHost();
    void BuildTitleBar();
    void BuildToolBar();
    void BuildGridSheet();
    void BuildMenus();
    void BindButtonColumns(std::vector<TGridColumn> &columns);
    void ConnectGrid();
    bool PostStep();
    // Whether the row being edited changed in nothing but its date.
    bool OnlyDateChanged() const;
    void PostRefused();
    void AfterPost(int transId);
    // Whether a record stands out of the order of dates and ids the running balances follow.
    bool OutOfDateOrder(int record) const;
    void ReturnToEditedRow();
    void RowsDeleted();
    void PopupGridMenu();
    void AfterScroll();
    void OnTabBarChanged(int tab);
    void ShowDateFilterMenu();
    void PickBeginDay();
    void PickEndDay();
    void ColumnButtonClicked(int column);
    // The earlier rows read as the user nears the top of the rows read, and those read afterwards
    // put into the view, the running balances and the deleted rows, the view left where it was.
    void ReadEarlierNearTop();
    // The rows of the grid as tall as the page's screen, and the rows kept read above the first row
    // shown (half a screen): nearer the first row read, the earlier rows are read.
    int ScreenRows() const;
    int RowsKeptAhead() const { return ScreenRows() / 2; }
    void EarlierRowsRead(int count);
    bool RowsLeftToRead() const;
    // One slice of the read for what waits for every row (of the read begun in Generation), and the
    // next one queued behind the events that came meanwhile; the waiting commands once none is left.
    void ReadRowsSlice(unsigned generation);
    void RunWhatWaitedForAllRows();
    void DropAllRowsRead();
    // Ctrl+Home on the grid: the grid moves to the first row once every row is read. True when the
    // key waits for the read.
    bool FirstRowKeyWaits(const QKeyEvent &key);
    // The print of the grid's rows, every row read.
    void PrintGridRows();
    // The balances of the last rows read, worked back from the closing balance, and the footer
    // sums, all from the account's lines; false, with nothing loaded, where they cannot be read.
    bool LoadLastRowBalances();
    // The running balances of the Count rows just read before the first one.
    void PrependRowBalances(int count);
    // The account's balance as the book holds it in the moment the rows were read.
    Currency BalanceOfMoment();
    QModelIndex CurrentIndex() const;

    std::unique_ptr<TStdAcct> m_account;
    std::unique_ptr<TBaseQuery> m_gridQuery;
    std::unique_ptr<TTranslList> m_transList;
    std::unique_ptr<TBaseQuery> m_balanceQuery;
    TDealDateFilter &Filter() const;
    void UpdateDateChecks();

    mutable std::unique_ptr<TDealDateFilter> m_dateFilter;
    // The amounts saved last per transaction id, in the order of AmountFields.
    std::unordered_map<int, std::vector<Currency>> m_savedAmounts;
    // Rows of the row set deleted from the grid (hidden by the row set's filter).
    std::vector<bool> m_deletedRows;
    void ShowOverviewSheet();

    // What waits for every row, in the order asked; the read's generation, moved on when it is dropped;
    // the rows the next slice reads; the hourglass while the read runs.
    std::vector<std::function<void()>> m_waitingForAllRows;
    unsigned m_allRowsGeneration = 0;
    int m_sliceRows = 0;
    std::unique_ptr<TBusyCursor> m_readingCursor;

    // The totals' pass still running, with what the rows' moment gave for the balances: the rows'
    // own line amounts, the balance before the first date, and the book's change count then (a save
    // in the meantime reads the register again). Its generation moves on when the pass is dropped.
    std::unique_ptr<TTotalsPass> m_totals;
    unsigned m_totalsGeneration = 0;

    std::unique_ptr<IDealOverviewHost> m_overviewHost;
    QPointer<QWidget> m_overviewWidget;
    QVBoxLayout *m_overviewLayout = nullptr;
    QList<QToolButton *> m_toolButtons;
    int m_tab = TabGrid;
    bool m_registerPrepared = false;
    bool m_postRefused = false; // the last post was refused (the query's Tag 1)
    bool m_posting = false;
    bool m_changingTab = false;
};
