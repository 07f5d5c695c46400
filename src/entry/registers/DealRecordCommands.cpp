/*
 * Carries out the copy, paste and export commands of a register page and wires them to its menu
 * and tool bar. Copy and paste go through the ClipBoardRecord() object, addressed by the account's
 * type, id and currency. The paste item's state is asked with the same three values as the paste
 * itself.
 */
#include "entry/registers/DealRecordCommands.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "controls/LBBrowseGrid.h"
#include "entry/registers/DealExport.h"
#include "entry/registers/DealFm.h"
#include "model/BussAccountUT.h"
#include "model/ClipBoardRecord.h"
#include "store/BaseQuery.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"

namespace {

int currentValue(const TDealFm &page, const QString &field)
{
    const TRowSet &rows = page.GridQuery->RowSet();
    const int column = rows.IndexOf(field);
    // RecNo counts from 1 and Value from 0, so record 1 is read at index 0. An unknown field or no
    // current row gives 0, which the caller cannot tell from a stored 0.
    if (column < 0 || !rows.HasCurrent())
        return 0;
    return rows.Value(rows.RecNo() - 1, column).toInt();
}

} // namespace

bool CopyCurrentRecord(TDealFm &page)
{
    const TStdAcct *acct = page.Account();
    // The account is tested first because the arguments dereference it. A row still being edited
    // or inserted fails the Browse test and is not copied.
    const bool copied = acct && page.GridQuery->RowSet().State() == TRowSetState::Browse
                        && ClipBoardRecord().CopyRecord(acct->AcctType, acct->ID, currentValue(page, QStringLiteral("TransType")),
                                                        acct->CurrType, currentValue(page, page.KeyFieldName));
    if (!copied)
        ShowErrorMsg(QStringLiteral("复制数据出错！"), QStringLiteral("E_00201"));
    return copied;
}

bool CanPasteRecord(const TDealFm &page)
{
    const TStdAcct *acct = page.Account();
    return acct && ClipBoardRecord().CanPasteInto(acct->AcctType, acct->ID, acct->CurrType);
}

bool PasteRecordInto(TDealFm &page)
{
    const TStdAcct *acct = page.Account();
    if (!acct || !ClipBoardRecord().PasteRecord(acct->AcctType, acct->ID, acct->CurrType)) {
        ShowErrorMsg(QStringLiteral("粘贴数据出错！"), QStringLiteral("E_00202"));
        return false;
    }
    // The refresh opens the grid again: an edit grid waits on a new row, a read-only one on its last.
    page.RefreshData();
    return true;
}

void ConnectRecordCommands(TDealFm &page)
{
    // The page is the context object, so the connections end with it and the captured reference is
    // not used afterwards.
    QObject::connect(page.miCopyRecord, &QAction::triggered, &page, [&page] { CopyCurrentRecord(page); });
    QObject::connect(page.miPasteRecord, &QAction::triggered, &page, [&page] { PasteRecordInto(page); });
    // After the page's own handler, which leaves the paste item off.
    QObject::connect(page.pmRightbtn, &QMenu::aboutToShow, &page,
                     [&page] { page.miPasteRecord->setEnabled(CanPasteRecord(page)); });
    QObject::connect(page.SbSaveToXls, &QToolButton::clicked, &page,
                     [&page] {
                         page.ReadAllRowsThen([&page] {
                             ExportToExcel(*page.DBGrid, page.Account() ? page.Account()->Name : QString());
                         });
                     });
}
