#pragma once
// "新建支票账户": a cheque account (kind 4).

#include "entry/wizards/UBankAcctGuide.h"

class TNewCheckAcct : public TBankAcctGuide
{
    Q_OBJECT
public:
    explicit TNewCheckAcct(QWidget *parent = nullptr);
};
