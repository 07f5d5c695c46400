#pragma once
// "新建活期账户": a current account (kind 2), which may be kept in step with online banking.

#include "entry/wizards/UBankAcctGuide.h"

class TNewCurrentAcct : public TBankAcctGuide
{
    Q_OBJECT
public:
    explicit TNewCurrentAcct(QWidget *parent = nullptr);
};
