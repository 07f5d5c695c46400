// The register page: its state as a page, its sheets and tabs, the title and account menu, the
// grid's rows and texts, leaving the page, the edit buttons and menus, the dialogs and the sort.
#include "entry/registers/DealFm.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/FindDlg.h"
#include "controls/GridCellEditors.h"
#include "controls/LBBrowseGrid.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "controls/PrintGR.h"
#include "controls/RowSetModel.h"
#include "entry/dialogs/TransDlg.h"
#include "entry/registers/DealFmInternal.h"
#include "model/BussAccountUT.h"
#include "model/DicTableUT.h"
#include "model/TranslList.h"
#include "shell/MainCtrl.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/ReadMoment.h"
#include "store/Utils.h"
#include "store/platform/WindowMessage.h"

using namespace deal_page;

namespace {

void setPanelColor(QWidget *panel, TColor color)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    SetReadableDisabledText(pal);
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

} // namespace

// ---- the page ----

bool TDealFm::GetCanPrint() const
{
    // The empty new row waiting at the end is nothing to print.
    const int newRow = DBGrid->GridModel()->Inserting() ? 1 : 0;
    return m_tab == TabGrid && GridQuery->Active() && GridQuery->RecordCount() - newRow > 0;
}

int TDealFm::GetPage() const
{
    return m_tab;
}

void TDealFm::SetPage(int page)
{
    TChildForm::SetPage(page);
    if (page < TabGrid || page > TabExtra || page == m_tab)
        return;
    m_changingTab = true;
    RzTabControl->setCurrentIndex(page);
    m_changingTab = false;
    // A page opened on a tab (the certificate list opens its overview) shows that tab's data.
    TabChanged(page, true);
}

void TDealFm::RefreshData()
{
    TChildForm::RefreshData();
    PrepareRegister();
    if (Overview)
        Overview->ResetEditState();
    m_account = TStdAcct::CreateFromID(PageId);
    // "本月" and "本周" end today, also on a page kept open past midnight.
    Filter().Recompute(Clock::today());
    ShowAccountName();
    BuildAccountMenu();
    ResetXPMenu();
    switch (m_tab) {
    case TabGrid:
        OpenTransactions();
        break;
    case TabOverview:
        ShowOverviewSheet();
        break;
    default:
        RefreshExtraPage();
        break;
    }
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

void TDealFm::Print()
{
    TChildForm::Print();
    if (m_tab == TabGrid)
        ReadAllRowsThen([this] { PrintGridRows(); });
}

void TDealFm::PrintGridRows()
{
    QString title;
    GetPageTitle(title);
    // The empty entry row waiting at the end is no row of the account: it is printed without, and
    // waits again afterwards.
    TRowSetModel *model = DBGrid->GridModel();
    const bool entryRow = model->AppendedUntouched();
    const bool keepsEntryRow = model->EntryRow();
    if (entryRow)
        model->FinishEdit();
    model->SetEntryRow(false);
    model->FetchUpTo(GridQuery->RecordCount() - 1);
    PrintGrid(DBGrid, title, {DateToChineseText(Clock::todayValue())});
    model->SetEntryRow(keepsEntryRow);
    if (entryRow)
        AppendRecord();
}

void TDealFm::GetPageTitle(QString &title)
{
    if (!m_account)
        m_account = TStdAcct::CreateFromID(PageId);
    title = m_account ? m_account->Name : QString();
}

bool TDealFm::HoldsUnsavedInput() const
{
    if (m_tab == TabOverview)
        return Overview && Overview->AttrEditPending;
    const TRowSet &rows = GridQuery->RowSet();
    const bool typed = rows.Editing() && rows.AnyModified() && !DBGrid->GridModel()->AppendedUntouched();
    return m_tab == TabGrid && (typed || DBGrid->GridDelegate()->EditorTouched());
}

void TDealFm::ApplyColorScheme(int colorStyle)
{
    TChildForm::ApplyColorScheme(colorStyle);
    const TColorStyle colors = AppColorScheme ? AppColorScheme->GetChildFormColors(colorStyle)
                                              : TColorStyle{SchemeColor(scCaptionBar), SchemeColor(scToolBar),
                                                            SchemeColor(scInactiveToolBar)};
    setPanelColor(pnlTop, colors.CaptionBar);
    setPanelColor(pnlTool, colors.ToolBar);
    // The selected tab joins the tool bar; the others take the inactive colour.
    const auto css = [](TColor color) { return ToQColor(color).name(); };
    RzTabControl->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: %1; border: 1px solid #808080; border-bottom: none; padding: 3px 6px; }"
                       "QTabBar::tab:selected { background: %2; }")
            .arg(css(colors.InactiveToolBar), css(colors.ToolBar)));
    setPanelColor(PnNet, SchemeColor(scPanel));
    setPanelColor(RzFooter, SchemeColor(scPanel));
    ApplyEditGridColors(DBGrid);
}

// ---- the sheets ----

void TDealFm::OnTabBarChanged(int tab)
{
    if (m_changingTab)
        return;
    if (!CanLeavePage()) {
        m_changingTab = true;
        RzTabControl->setCurrentIndex(m_tab);
        m_changingTab = false;
        return;
    }
    TabChanged(tab, true);
}

void TDealFm::TabChanged(int tab, bool loadData)
{
    CloseFindDialog();
    DropAllRowsRead();
    m_tab = tab;
    UpdateToolButtons();
    if (loadData) {
        if (tab == TabGrid) {
            OpenTransactions();
        } else if (tab == TabOverview) {
            ShowOverviewSheet();
        } else {
            RefreshExtraPage();
        }
    }
    PageControl->setCurrentIndex(tab);
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

bool TDealFm::TagVisibleOn(int tag, int tab, bool &known)
{
    known = true;
    switch (tag) {
    case 0:
        return false;
    case 1:
        return tab == TabGrid;
    case 10:
        return tab == TabOverview;
    case 11:
        return tab == TabGrid || tab == TabOverview;
    case 100:
        return tab == TabExtra;
    case 101:
        return tab == TabGrid || tab == TabExtra;
    case 111:
        return true;
    default:
        known = false;
        return false;
    }
}

void TDealFm::UpdateToolButtons()
{
    for (QToolButton *button : std::as_const(m_toolButtons)) {
        bool known = false;
        const bool visible = TagVisibleOn(button->property("Tag").toInt(), m_tab, known);
        if (known)
            button->setVisible(visible);
    }
}

// ---- the title and the account menu ----

QString TDealFm::CutTextToChars(const QString &text, int chars)
{
    const int bytes = 2 * std::max(chars, 0);
    if (gbk::byteLength(text) <= bytes)
        return text;
    QString cut = CopyDBCS(text, 1, bytes);
    if (!cut.trimmed().isEmpty())
        cut += QStringLiteral("...");
    return cut;
}

void TDealFm::ShowAccountName()
{
    const QString name = m_account ? m_account->Name.trimmed() : QString();
    const int charWidth = lblAccount->fontMetrics().horizontalAdvance(QStringLiteral("人"));
    const int room = RzTabControl->x() - lblAccount->x() - imgAccount->width();
    // Before the first layout the bars have no geometry: the whole name is shown.
    if (!pnlTop->isVisible() || room <= 0 || charWidth <= 0)
        lblAccount->setText(name);
    else
        lblAccount->setText(CutTextToChars(name, room / charWidth - 3));
}

void TDealFm::resizeEvent(QResizeEvent *event)
{
    TChildForm::resizeEvent(event);
    ShowAccountName();
}

int TDealFm::GetAccountList(std::vector<TAccountMenuEntry> &)
{
    return -1;
}

void TDealFm::BuildAccountMenu()
{
    pmAccount->clear();
    std::vector<TAccountMenuEntry> list;
    if (GetAccountList(list) <= 0)
        return;
    for (const TAccountMenuEntry &entry : list) {
        QAction *item = pmAccount->addAction(entry.Text);
        item->setCheckable(true);
        item->setChecked(entry.AcctID == PageId);
        item->setData(entry.AcctID);
        const int id = entry.AcctID;
        connect(item, &QAction::triggered, this, [this, id] { AccountMenuClick(id); });
    }
}

void TDealFm::AccountMenuClick(int acctId)
{
    TMainCtrl *ctrl = MainCtrl();
    if (!ctrl)
        return;
    const int kind = TStdAcct::GetTypeByID(acctId);
    // Kind 4 (cheque accounts) has the cash register too.
    if (kind >= 1 && kind <= 4)
        ctrl->ShowPage(QStringLiteral("TCashRegisterFm"), acctId, TabGrid);
    else if (kind == 5)
        ctrl->ShowPage(QStringLiteral("TFixedAcctRegisterFm"), acctId, TabGrid);
}

// ---- the grid's rows ----

int TDealFm::FieldIndex(const QString &name) const
{
    return GridQuery->RowSet().IndexOf(name);
}

void TDealFm::LoadPickLists()
{
    FillPersonTree(PersonKinds, *SelPerson);
}

void TDealFm::PrepareRegister()
{
    // The register's own amount fields, known once its constructor has run.
    if (std::exchange(m_registerPrepared, true))
        return;
    InitAmountFields();
}

void TDealFm::OpenTransactions()
{
    PrepareRegister();
    LoadPickLists();
    DBGrid->ClearSortMarks();
    DBGrid->SetIsEditGrid(true);
    DropAllRowsRead();
    m_deletedRows.clear();
    GridQuery->SetFiltered(false);
    GridQuery->SetFilter({});
    UpdateDateChecks();
    {
        // The rows, their running balances and the totals show one moment of the book.
        const TReadMoment moment;
        if (!m_account || !OpenGridRows())
            GridQuery->Close();
        if (AfterRowsRead)
            AfterRowsRead();
        AfterGridOpen();
    }
    DBGrid->DataChanged();
    // An edit grid keeps its empty entry row below the last row, wherever the cursor is.
    DBGrid->GridModel()->SetEntryRow(DBGrid->IsEditGrid());
    if (GridQuery->Active()) {
        if (DBGrid->IsEditGrid())
            AppendRecord();
        else
            GridQuery->Last();
        DBGrid->FollowCursor();
    }
    UpdateEditButtons();
}

bool TDealFm::RowsLeftToRead() const
{
    return TransList->EarlierRowsLeft() && GridQuery->Active();
}

int TDealFm::ScreenRows() const
{
    const QScreen *shown = screen();
    const int height = shown ? shown->availableGeometry().height() : 0;
    return height / std::max(1, DBGrid->verticalHeader()->defaultSectionSize()) + 1;
}

int TDealFm::RowsToOpenOn() const
{
    return ScreenRows() + RowsKeptAhead() + 1;
}

void TDealFm::ReadEarlierNearTop()
{
    // Half a screen above the first row shown is kept read: fewer than the register opens on above
    // its first screen, so that the rows it opens on are painted before any more are read. While
    // every row is being read the slices bring them.
    constexpr int RowsAtATime = 8 * TRowSetModel::FetchBlock;
    if (!RowsLeftToRead() || ReadingAllRows() || m_totals || DBGrid->rowAt(0) > RowsKeptAhead())
        return;
    EarlierRowsRead(TransList->ReadEarlierRows(RowsAtATime));
}

void TDealFm::ReadAllRows()
{
    // The earlier rows take their balances from the totals' pass.
    ReadTotalsOn(std::chrono::microseconds::max());
    if (RowsLeftToRead())
        EarlierRowsRead(TransList->ReadEarlierRows(std::numeric_limits<int>::max()));
    // What waited for a read in slices comes next, before whatever the caller goes on to ask of
    // the window (a save's refresh, say).
    if (ReadingAllRows())
        QMetaObject::invokeMethod(
            this,
            [this, generation = m_allRowsGeneration] {
                if (generation == m_allRowsGeneration && ReadingAllRows())
                    RunWhatWaitedForAllRows();
            },
            Qt::QueuedConnection);
}

namespace {

// A slice of the read of every row takes about this long of the window's thread; its rows are sized
// by the time the one before took, as a slice's cost grows with the rows already held and with the
// machine's load.
constexpr qint64 SliceNanoseconds = 20'000'000;
constexpr int FirstSliceRows = 1024;
constexpr int FewestSliceRows = 256;

int nextSliceRows(int rows, qint64 spentNanoseconds)
{
    const qint64 fitting = rows * SliceNanoseconds / std::max<qint64>(spentNanoseconds, 1);
    // At most twice as many as the last slice: one quick slice does not make the next one long.
    return int(std::clamp<qint64>(fitting, FewestSliceRows, 2 * qint64(rows)));
}

} // namespace

void TDealFm::ReadAllRowsThen(std::function<void()> then)
{
    ReadTotalsOn(std::chrono::microseconds::max());
    if (!RowsLeftToRead() && !ReadingAllRows()) {
        then();
        return;
    }
    m_waitingForAllRows.push_back(std::move(then));
    if (m_waitingForAllRows.size() > 1)
        return; // the read runs already
    m_readingCursor = std::make_unique<TBusyCursor>();
    m_sliceRows = FirstSliceRows;
    ReadRowsSlice(m_allRowsGeneration);
}

void TDealFm::ReadRowsSlice(unsigned generation)
{
    if (generation != m_allRowsGeneration)
        return;
    if (RowsLeftToRead()) {
        QElapsedTimer spent;
        spent.start();
        EarlierRowsRead(TransList->ReadEarlierRows(m_sliceRows));
        m_sliceRows = nextSliceRows(m_sliceRows, spent.nsecsElapsed());
    }
    // The next slice comes after what the window has to do: the paint of the rows moved in, the
    // user's input, the timers.
    AtNextTurn(m_allRowsGeneration, [this, generation] {
        if (RowsLeftToRead())
            ReadRowsSlice(generation);
        else
            RunWhatWaitedForAllRows();
    });
}

void TDealFm::AtNextTurn(const unsigned &generation, std::function<void()> step, int delayMs)
{
    // A timer of its own: a call queued at once would come before the paint, the input and the
    // timers that wait.
    auto *next = new QTimer(this);
    next->setSingleShot(true);
    connect(next, &QTimer::timeout, this, [next, &generation, at = generation, step = std::move(step)] {
        next->deleteLater();
        if (generation == at)
            step();
    });
    next->start(delayMs);
}

void TDealFm::RunWhatWaitedForAllRows()
{
    std::vector<std::function<void()>> waiting = std::exchange(m_waitingForAllRows, {});
    m_readingCursor.reset();
    const unsigned generation = m_allRowsGeneration;
    const QPointer<TDealFm> self(this);
    for (const std::function<void()> &then : waiting) {
        // A command may reopen the grid or close the page (a dialog of its own lets the user): what
        // waited with it is dropped then.
        if (!self || generation != m_allRowsGeneration)
            return;
        then();
    }
}

void TDealFm::DropAllRowsRead()
{
    ++m_allRowsGeneration;
    m_waitingForAllRows.clear();
    m_readingCursor.reset();
}

bool TDealFm::FirstRowKeyWaits(const QKeyEvent &key)
{
    if (key.key() != Qt::Key_Home || !key.modifiers().testFlag(Qt::ControlModifier))
        return false;
    if (!RowsLeftToRead() && !ReadingAllRows())
        return false;
    ReadAllRowsThen([this, modifiers = key.modifiers()] {
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Home, modifiers);
        QCoreApplication::sendEvent(DBGrid, &again);
    });
    return true;
}

void TDealFm::EarlierRowsRead(int count)
{
    if (count <= 0)
        return;
    if (!m_deletedRows.empty())
        m_deletedRows.insert(m_deletedRows.begin(), size_t(count), false);
    if (BalancesShown())
        PrependRowBalances(count);
    // The rows on screen stay where they are: the view moves down by the rows put above them.
    QScrollBar *bar = DBGrid->verticalScrollBar();
    const int step = DBGrid->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                         ? 1
                         : DBGrid->verticalHeader()->defaultSectionSize();
    const int top = bar->value();
    DBGrid->GridModel()->RecordsPrepended(count);
    // The bar takes the new rows' room at once, not at the view's next layout.
    DBGrid->doItemsLayout();
    bar->setValue(top + count * step);
}

QString TDealFm::CellText(int record, const QString &fieldName) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int field = rows.IndexOf(fieldName);
    if (field < 0 || record < 0 || record >= rows.RecordCount())
        return QString();
    const QVariant value = rows.Value(record, field);
    if (sameName(fieldName, "PersonID")) {
        const int id = value.toInt();
        return id > 0 && DicTableList() ? DicTableList()->GetPersonDicTable().GetText(id) : QString();
    }
    return value.toString();
}

QString TDealFm::GetTransTypeText(int record) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int xx = rows.IndexOf(QStringLiteral("XX"));
    QString text;
    if (xx >= 0 && record >= 0 && record < rows.RecordCount()) {
        const int acct = rows.Value(record, xx).toInt();
        if (acct > 0 && DicTableList()) {
            const QString name = DicTableList()->GetAcctDicTable().GetText(acct);
            if (!name.isEmpty())
                text = name + QLatin1Char('|');
        }
    }
    return text + CellText(record, QStringLiteral("TransName"));
}

// ---- leaving the page ----

bool TDealFm::CanLeavePage()
{
    m_postRefused = false;
    // The account is gone: nothing of it is left to post or ask about.
    if (Overview && Overview->DeleteAccountOnClose)
        return true;
    if (m_tab == TabGrid) {
        TRowSet &rows = GridQuery->RowSet();
        if (QWidget *editor = DBGrid->GridDelegate()->OpenEditor()) {
            // What the cell cannot take is refused where it was typed, with its message: the page
            // stays, the editor holding the text to be put right.
            if (DBGrid->GridDelegate()->Refused(editor))
                return false;
            Q_EMIT DBGrid->GridDelegate()->commitData(editor);
        }
        if (!rows.Editing() || !rows.AnyModified() || DBGrid->GridModel()->AppendedUntouched())
            return true;
        try {
            if (rows.State() == TRowSetState::Insert && !AskYesNo(AskSaveText))
                CancelRecord();
            else
                PostRecord();
        } catch (...) {
            // Whatever the post threw, the page decides by the refusal alone.
        }
        return !m_postRefused;
    }
    if (m_tab == TabOverview)
        return CanLeaveOverview();
    return true;
}

bool TDealFm::HandleMessage(TMessageEvent &message)
{
    switch (message.Msg) {
    case CM_HIDECHILDFORM:
        message.Result = 1;
        CloseFindDialog();
        if (!CanLeavePage())
            message.Result = -1;
        else
            DropAllRowsRead();
        return true;
    case CM_ASKCLOSE:
        message.Result = CanLeavePage() ? 0 : 1;
        return true;
    case CM_REFRESHDATA: {
        QPointer<TDealFm> self(this);
        TChildForm::HandleMessage(message);
        if (!self)
            return true;
        // The row edited in its dialog is selected again as a whole: no row is being edited
        // until the user picks one.
        if (m_tab == TabGrid && LocateAfterEdit && EditedTransID > 0)
            LocateTransaction(EditedTransID, [this] { DBGrid->SetRowSelect(true); });
        LocateAfterEdit = false;
        return true;
    }
    default:
        return TChildForm::HandleMessage(message);
    }
}

void TDealFm::FormClose()
{
    // The overview deleted the account before it closed the page (DeleteAccountOnClose): closing
    // deletes nothing.
    DropAllRowsRead();
    TChildForm::FormClose();
}

// ---- states and menus ----

void TDealFm::AfterScroll()
{
    const bool cells = CanEditRow() || GridQuery->RowSet().State() == TRowSetState::Insert;
    DBGrid->SetRowSelect(!cells);
    UpdateEditButtons();
}

void TDealFm::UpdateEditButtons()
{
    if (!GridQuery->Active()) {
        for (QToolButton *button : {SbCancel, SBModify, sbDelete, sbSearch})
            button->setEnabled(false);
        return;
    }
    const TRowSetState state = GridQuery->RowSet().State();
    sbSearch->setEnabled(true);
    switch (state) {
    case TRowSetState::Insert:
        SbCancel->setEnabled(true);
        SBModify->setEnabled(false);
        sbDelete->setEnabled(false);
        break;
    case TRowSetState::Edit:
        SbCancel->setEnabled(true);
        sbDelete->setEnabled(true);
        SBModify->setEnabled(false);
        break;
    default:
        SbCancel->setEnabled(false);
        SBModify->setEnabled(true);
        sbDelete->setEnabled(true);
        break;
    }
    if (GridQuery->RecordCount() <= 0)
        for (QToolButton *button : {SbCancel, SBModify, sbDelete, sbSearch})
            button->setEnabled(false);
}

void TDealFm::PopupGridMenu()
{
    auto *editor = qobject_cast<QLineEdit *>(DBGrid->GridDelegate()->OpenEditor());
    const bool editorActive = editor && editor->isVisible();
    if (DBGrid->IsEditGrid()) {
        miAppend->setEnabled(sbAppend->isEnabled());
        miModify->setEnabled(SBModify->isEnabled());
        miDelete->setEnabled(sbDelete->isEnabled());
        miCancel->setEnabled(SbCancel->isEnabled());
        miCopy->setEnabled(editorActive && editor->hasSelectedText());
        miPaste->setEnabled(editorActive && !editor->isReadOnly() && !QApplication::clipboard()->text().isEmpty());
    } else {
        miAppend->setEnabled(true);
        miModify->setEnabled(SBModify->isEnabled());
        miDelete->setEnabled(sbDelete->isEnabled());
        miCancel->setEnabled(false);
        miCopy->setEnabled(false);
        miPaste->setEnabled(false);
    }
    miCopyRecord->setEnabled(miModify->isEnabled());
    // The transaction clipboard's copy and paste are added by the registers that offer them.
    miPasteRecord->setEnabled(false);
}

// ---- dialogs ----

int TDealFm::EditTransactionDialog(int transId)
{
    return TTransDlgFm::EditTransaction(transId, 0);
}

int TDealFm::NewTransactionDialog(int transType)
{
    return TTransDlgFm::NewTransaction(transType, PageId, 0);
}

void TDealFm::EditCurrentTransaction()
{
    const TRowSet &rows = GridQuery->RowSet();
    const int id = rows.HasCurrent() && rows.IndexOf(KeyFieldName) >= 0
                       ? rows.Value(rows.RecNo() - 1, rows.IndexOf(KeyFieldName)).toInt()
                       : 0;
    EditedTransID = id;
    if (id <= 0)
        return;
    LocateAfterEdit = true;
    const int result = EditTransactionDialog(id);
    // A dialog that stored nothing posts no refresh: the row is not looked for at a later one.
    if (result != 1)
        LocateAfterEdit = false;
}

int TDealFm::NewTransactionOfKind(int transType)
{
    LocateAfterEdit = false;
    return NewTransactionDialog(transType);
}

void TDealFm::ShowFind()
{
    ReadAllRowsThen([this] {
        if (GridQuery->Active())
            ShowFindDialog(&GridQuery->RowSet(), DBGrid);
    });
}

// ---- sorting ----

void TDealFm::MapUserSort(QString &sortText, int &sortType)
{
    QStringList parts;
    bool hasDate = false;
    for (const QString &part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString field = words.first();
        field.remove(QLatin1Char('"'));
        const QString order = words.size() > 1 ? QLatin1Char(' ') + words[1] : QString();
        if (sameName(field, "CategoryID")) {
            parts << QStringLiteral("CategoryName") + order;
            sortType = 2;
        } else if (sameName(field, "TransType")) {
            parts << part.trimmed() << QStringLiteral("XX");
        } else {
            parts << part.trimmed();
        }
        hasDate = hasDate || sameName(field, "TransDate");
    }
    if (!hasDate)
        parts << QStringLiteral("TransDate");
    sortText = parts.join(QLatin1Char(','));
}

int TDealFm::GridColumnOf(const QString &fieldName) const
{
    for (int c = 0; c < DBGrid->GridColumnCount(); ++c)
        if (DBGrid->GridColumn(c).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TDealFm::ListAccountsOfKinds(unsigned kinds, std::vector<TAccountMenuEntry> &list) const
{
    TObjectStrings accounts;
    FillAcctStrings(kinds, 3, accounts, 3, QString(), PageId);
    list.clear();
    for (const TObjectString &entry : accounts)
        list.push_back({entry.Text, entry.ID});
    return int(list.size());
}
