// The main window at work: the sample book loaded through its controller (menus, navigation bar and
// home page as after an open) and the register of the sample's busiest cash or bank account shown.
#include <QApplication>
#include <QTimer>

#include "Gallery.h"
#include "entry/registers/CashRegisterFm.h"
#include "shell/MainCtrl.h"
#include "shell/MainUnit.h"
#include "store/BaseObject.h"
#include "store/Book.h"

namespace {

int BusiestCashAccount()
{
    return TLbQuery()
        .GetSQLValue(QStringLiteral("select a.ID as ID, count(*) as N from TBStdAcct a join TBTransaction t"
                                    " on t.AcctNo1 = a.ID or t.AcctNo2 = a.ID where a.AcctType in (1, 2, 3, 4)"
                                    " group by a.ID order by N desc, a.ID limit 1"),
                     QStringLiteral("ID"))
        .toInt();
}

std::unique_ptr<QWidget> MainWindowWithRegister(GalleryContext &context)
{
    auto form = std::make_unique<TMainForm>(&context.Book);
    form->resize(1100, 700);
    // The first show starts the start-up timer, which opens the default (or first-run) book: it is
    // shown here once and the timer stopped, so the picture keeps the sample book.
    form->show();
    if (auto *startUp = form->findChild<QTimer *>(QStringLiteral("fqTimer")))
        startUp->stop();
    // The gallery opened the sample book itself; the controller loads it again as an open does.
    const QString path = context.Book.BookFile;
    context.Book.CloseBook();
    if (!form->Ctrl().LoadBook(path))
        return nullptr;
    const int acct = BusiestCashAccount();
    if (acct <= 0 || !form->Ctrl().ShowPage(QStringLiteral("TCashRegisterFm"), acct, 0))
        return nullptr;
    if (auto *page = qobject_cast<TCashRegisterFm *>(form->Ctrl().CurrentPage()))
        page->ChooseDateSect(TDateSect::All);
    // The window's stored layout is applied as it is shown: the gallery's size comes after it.
    form->resize(1100, 700);
    QApplication::processEvents();
    return form;
}

const GalleryTable mainWindow({{QStringLiteral("TMainForm_Register"), MainWindowWithRegister}});

} // namespace
