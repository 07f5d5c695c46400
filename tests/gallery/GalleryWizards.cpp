// The account wizards of the gallery: the kind chooser, the details dialog and every page of the
// cash, current and cheque account wizards, on the sample book.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>

#include "Gallery.h"
#include "controls/WizardCtrl.h"
#include "entry/wizards/OnlineBankList.h"
#include "entry/dialogs/UAcctDetailDlg.h"
#include "entry/wizards/UGuideMainFrm.h"
#include "entry/wizards/UNewCashAcct.h"
#include "entry/wizards/UNewCheckAcct.h"
#include "entry/wizards/UNewCurrentAcct.h"
#include "model/AcctDetail.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// A wizard started as the user starts it, shown on one of its pages.
template <typename Wizard>
GalleryEntry wizardPage(const QString &name, int mode, int page)
{
    return {name, [mode, page](GalleryContext &) -> Widget {
                auto wizard = std::make_unique<Wizard>();
                wizard->Start(mode);
                wizard->WizardCtrl->SetPageIndex(page);
                return wizard;
            }};
}

// The current-account wizard's summary page of an account kept in step with online banking.
Widget OnlineCurrentAccount(GalleryContext &)
{
    SetOnlineBankSource([] { return QList<TOnlineBank>{{QStringLiteral("澜桥银行网上银行"), 1}}; });
    auto wizard = std::make_unique<TNewCurrentAcct>();
    wizard->Start(1);
    SetOnlineBankSource({});
    wizard->ckbIsOnline->click();
    wizard->edtOnlineBank->setCurrentIndex(0);
    return wizard;
}

// The current-account wizard's summary page while no bank plug-in is installed: "联网账户" cannot be
// ticked (its hint says why).
Widget CurrentAccountWithoutPlugins(GalleryContext &)
{
    SetOnlineBankSource([] { return QList<TOnlineBank>{}; });
    auto wizard = std::make_unique<TNewCurrentAcct>();
    wizard->Start(1);
    SetOnlineBankSource({});
    wizard->WizardCtrl->SetPageIndex(2);
    return wizard;
}

Widget DetailDialog(GalleryContext &)
{
    auto dialog = std::make_unique<TAcctDetailDlg>();
    TAcctDetail detail;
    detail.SetAcctNo(QStringLiteral("6222 0202 0001"));
    detail.SetContact(QStringLiteral("王经理"));
    detail.SetPassword(QStringLiteral("secret"));
    detail.Rate = 0.35;
    dialog->Fill(QStringLiteral("工资卡"), detail, QStringLiteral("账户"));
    return dialog;
}

const GalleryTable wizards({
    {QStringLiteral("TGuideMainFrm"), [](GalleryContext &) -> Widget { return std::make_unique<TGuideMainFrm>(); }},
    {QStringLiteral("TAcctDetailDlg"), DetailDialog},
    wizardPage<TNewCashAcct>(QStringLiteral("TNewCashAcct"), 0, 0),
    wizardPage<TNewCurrentAcct>(QStringLiteral("TNewCurrentAcct.One"), 0, 0),
    wizardPage<TNewCurrentAcct>(QStringLiteral("TNewCurrentAcct.Two"), 0, 1),
    wizardPage<TNewCurrentAcct>(QStringLiteral("TNewCurrentAcct"), 1, 2),
    {QStringLiteral("TNewCurrentAcct.Online"), OnlineCurrentAccount},
    {QStringLiteral("TNewCurrentAcct.NoOnlineBank"), CurrentAccountWithoutPlugins},
    wizardPage<TNewCheckAcct>(QStringLiteral("TNewCheckAcct.One"), 0, 0),
    wizardPage<TNewCheckAcct>(QStringLiteral("TNewCheckAcct.Two"), 0, 1),
    wizardPage<TNewCheckAcct>(QStringLiteral("TNewCheckAcct"), 1, 2),
});

} // namespace
