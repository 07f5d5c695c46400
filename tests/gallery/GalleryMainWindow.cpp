// The main window at work: the sample book loaded through its controller (menus, navigation bar and
// home page as after an open) and the register of the sample's busiest cash or bank account shown.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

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

// The book-file menu ("账簿文件") as it drops down, its items those of the main window's own menu.
std::unique_ptr<QWidget> FileMenu(GalleryContext &context)
{
    auto holder = std::make_unique<QWidget>();
    // Never shown, so its start-up timer never opens a book; it goes with the holder.
    auto *form = new TMainForm(&context.Book);
    form->setParent(holder.get(), Qt::Window);
    const auto *source = form->findChild<QMenu *>(QStringLiteral("mnuFile"));
    if (!source)
        return nullptr;
    auto *menu = new QMenu(holder.get());
    menu->setWindowFlags(Qt::Widget);
    menu->addActions(source->actions());
    auto *layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(menu);
    holder->resize(menu->sizeHint());
    return holder;
}

const GalleryTable mainWindow({{QStringLiteral("TMainForm_Register"), MainWindowWithRegister},
                               {QStringLiteral("TMainForm_FileMenu"), FileMenu}});

} // namespace
