#pragma once
// The page of persons and institutions ("人员与机构列表"): tabs for all of them, the family members,
// the other persons and the institutions over one grid; add, edit and delete through the person
// dialog.

#include <memory>

#include "entry/lists/ListPageFm.h"

class QAction;
class QMenu;
class QToolButton;
class TDicList;
class TLBBrowseGrid;

class TPersonListFm final : public TListPageFm
{
    Q_OBJECT
public:
    explicit TPersonListFm(QWidget *parent = nullptr);
    ~TPersonListFm() override;

    void RefreshData() override;
    void Print() override;
    bool GetCanPrint() const override;
    int GetPage() const override;
    void SetPage(int page) override;

    // The page's "新添": the person dialog for the tab's kind ("所有" gives a family member).
    void actAddExecute();
    void actEditExecute();
    void actDelExecute();

    // The id of the current row; 0 without one.
    int CurrentId() const;

    QAction *actAdd;
    QAction *actEdit;
    QAction *actDel;
    QAction *actHowTo;
    QToolButton *sbAdd;
    QToolButton *sbEdit;
    QToolButton *sbDel;
    QToolButton *sbHowTo;
    QMenu *pmPerson;
    TLBBrowseGrid *DBGRID;

protected:
    // Showing the page starts on the tab "所有".
    void showEvent(QShowEvent *event) override;

private:
    void Reload();
    void UpdateActions();
    void TabChanged();

    std::unique_ptr<TDicList> m_list;
};
