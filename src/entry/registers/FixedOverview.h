#pragma once
// The overview sheet of the fixed-deposit register: the deposit's terms and bank details, of which
// the rate, the term, the begin date and the reminder flags recompute the maturity amount when they
// are stored, and its status (matured, balance). The rows shown depend on the deposit kind: a
// flexible deposit (定活两便) has no end date, rate, term or reminders; an education deposit no tax.

#include "entry/registers/DealOverview.h"

class TFixedDepositAcct;
class TfqInspectorRow;

class TFixedOverview : public TDealOverview
{
    Q_OBJECT
public:
    explicit TFixedOverview(IDealOverviewHost &host, QWidget *parent = nullptr);

    void ArrangeDetailPanel() override;
    // Fills the attribute and status rows from the deposit.
    void FillRows(TFixedDepositAcct &acct);
    // The checks of every row that must be a number or a date, and of the name; false after the
    // warning.
    bool CheckAttributes(TFixedDepositAcct &acct);
    // Stores the rows into the deposit (the maturity amount recomputed) and saves it.
    bool SaveAttributes(TFixedDepositAcct &acct);

    TfqInspectorRow *fqInspAttrName, *fqInspAttrDesc, *fqInspAttrOwner, *fqInspAttrInitSum, *fqInspAttrMatureSum,
        *fqInspAttrBeginDate, *fqInspAttrEndDate, *fqInspAttrTaxDeduct, *fqInspAttrYrate, *fqInspAttrAcctNo,
        *fqInspAttrCardNo, *fqInspAttrClientNo, *fqInspAttrContact, *fqInspAttrBank, *fqInspAttrTele,
        *fqInspAttrType, *fqInspAttrCurr, *fqInspAttrTerm, *fqInspAttrPassword, *fqInspAttrNote,
        *fqInspAttrIsRemind, *fqInspAttrAutoMature;
    TfqInspectorRow *fqInspStatIsMature, *fqInspStatEndBala;

private:
    QString m_shownPassword; // the masked text the password row started with
};
