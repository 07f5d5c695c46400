// The credit-card and fixed-deposit wizards of the gallery: every page, on the sample book. A deposit
// page is reached as the user reaches it, through its type on "Sel".
#include <QPushButton>
#include <QRadioButton>

#include "Gallery.h"
#include "controls/LBCalcuEdit.h"
#include "controls/WizardCtrl.h"
#include "entry/wizards/UNewCreditCardAcct.h"
#include "entry/wizards/UNewFixedDepositAcct.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

GalleryEntry creditCardPage(const QString &name, int mode, int page)
{
    return {name, [mode, page](GalleryContext &) -> Widget {
                auto wizard = std::make_unique<TNewCreditCardAcct>();
                wizard->Start(mode);
                wizard->WizardCtrl->SetPageIndex(page);
                return wizard;
            }};
}

// The deposit wizard on the page of a type (-1: on "Sel"), with an amount typed in.
GalleryEntry depositPage(const QString &name, int depositType)
{
    return {name, [depositType](GalleryContext &) -> Widget {
                auto wizard = std::make_unique<TNewFixedDepositAcct>();
                wizard->Start(0);
                if (depositType < 0)
                    return wizard;
                wizard->TypeButtons[depositType]->setChecked(true);
                wizard->WizardCtrl->NextButton()->click();
                TLBCalcuEdit *amount = depositType == 2 ? wizard->Dhlb.InitSum
                                       : TFixedDepositTerms::PageOf(depositType) == TNewFixedDepositAcct::PageZczq
                                           ? wizard->Zczq.InitSum
                                           : wizard->Lczq.InitSum;
                amount->setText(depositType == 2 || depositType == 0 ? QStringLiteral("10000") : QStringLiteral("500"));
                return wizard;
            }};
}

const GalleryTable depositWizards({
    creditCardPage(QStringLiteral("TNewCreditCardAcct.One"), 0, TNewCreditCardAcct::PageOne),
    creditCardPage(QStringLiteral("TNewCreditCardAcct.Two"), 0, TNewCreditCardAcct::PageTwo),
    creditCardPage(QStringLiteral("TNewCreditCardAcct.Three"), 0, TNewCreditCardAcct::PageThree),
    creditCardPage(QStringLiteral("TNewCreditCardAcct"), 1, TNewCreditCardAcct::PageLast),
    depositPage(QStringLiteral("TNewFixedDepositAcct"), -1),
    depositPage(QStringLiteral("TNewFixedDepositAcct.zczq"), 0),
    depositPage(QStringLiteral("TNewFixedDepositAcct.lczq"), 1),
    depositPage(QStringLiteral("TNewFixedDepositAcct.jycx"), 5),
    depositPage(QStringLiteral("TNewFixedDepositAcct.dhlb"), 2),
});

} // namespace
