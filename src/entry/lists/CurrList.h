#pragma once
// The page of the book's currencies and the exchange rates between them ("货币与汇率"), with the tabs
// "货币" and "外汇汇率". The tool bar's add, edit and delete buttons serve the tab shown; the
// currency tab also chooses the book's base currency and filters cash or remittance currencies.

#include <memory>

#include "entry/lists/ListPageFm.h"

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;
class TDicList;
class TLBBrowseGrid;

class TCurrListFm final : public TListPageFm
{
    Q_OBJECT
public:
    explicit TCurrListFm(QWidget *parent = nullptr);
    ~TCurrListFm() override;

    void RefreshData() override;
    void Print() override;
    bool GetCanPrint() const override;
    int GetPage() const override;
    void SetPage(int page) override;

    void actAddExecute();
    void actEditExecute();
    void actDelExecute();
    void actLocalCurrExecute();

    // The current currency's id; 0 without one.
    int CurrentCurrency() const;
    // The current rate's pair; false without one.
    bool CurrentPair(int &first, int &second) const;

    QToolButton *btnAdd;
    QToolButton *btnEdit;
    QToolButton *btnDel;
    QToolButton *btnLocalCurr;
    QToolButton *btnOption;
    QToolButton *btnHowTo;
    QMenu *PmOption;
    QAction *actAll;
    QAction *actCash;
    QAction *actBill;
    QMenu *pmMain;
    TLBBrowseGrid *DBGRID;
    TLBBrowseGrid *RateGrid;

private:
    bool OnRates() const;
    void ReloadCurrencies();
    void ReloadRates();
    void UpdateButtons();
    void ApplyFilter();
    void TabChanged();

    std::unique_ptr<TDicList> m_currencies;
    std::unique_ptr<TDicList> m_rates;
    int m_cashOrBill = -1; // the option: -1 all, 0 cash, 1 remittance
};
