#include "entry/wizards/UNewCurrentAcct.h"

#include "model/AcctKinds.h"

TNewCurrentAcct::TNewCurrentAcct(QWidget *parent)
    : TBankAcctGuide(std::make_unique<TCurrentAcct>(),
                     {QStringLiteral("新建活期账户"), true, QStringLiteral(" "), {}, {},
                      QStringLiteral("btnShowDetail")},
                     parent)
{
}
