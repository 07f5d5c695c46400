/*
 * Supplies the cheque account object and the texts for the bank wizard, which does all the work.
 */
#include "entry/wizards/UNewCheckAcct.h"

#include "model/AcctKinds.h"

// The false turns online banking off, so no plug-in lists or online boxes are created and
// IsOnline() stays false.
TNewCheckAcct::TNewCheckAcct(QWidget *parent)
    : TBankAcctGuide(std::make_unique<TCheckAcct>(),
                     {QStringLiteral("新建支票账户"),
                      false,
                      QString(),
                      {QStringLiteral("请先设置这个账户的基本信息。"),
                       QStringLiteral("*此处选定的币种，将作为这个账户收支时使用的币种。\n*请注意，其中所有人是一个可选项，"
                                      "如果您想强调这个账户的所有权属于某个家庭成员， 那么您可以设置它，如果没有这个需要，可以不选。")},
                      {QStringLiteral("请选择您这个账户的金融机构信息，您的开户行和账号。"),
                       QStringLiteral("此处的开户日期和余额并不一定等于您在银行实际开户的日期和余额，而是指您准备从哪一天开始对"
                                      "这个账户的收支账目进行管理，那一天的账户余额是多少。")},
                      QStringLiteral("RzBitBtn1")},
                     parent)
{
}
