#pragma once
// "联网更新中心": the centre page of the public-data updates and the online-bank accounts. "公共数据更新"
// lists the version check, the latest versions the start-up check found, and the exchange rates,
// deposit rates and weekly page with the date of their last update, each with a "查看" link;
// "网银账户数据更新" lists the book's online accounts under one row per institution and client number,
// with "更新" (download through the institution's plug-in) and "查看" (the account's register).
//
// What the page starts goes through IOnlineCentreActions, so that tests see every call and the
// plug-in pieces reach it through hooks.

#include <QString>
#include <functional>

#include "interchange/PlugInOptUT.h"
#include "shell/centre/CenterForm.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class IOnlineCentreActions
{
public:
    virtual ~IOnlineCentreActions() = default;
    // The online update window on a tab; what it wrote.
    virtual int ShowOnlineUpdate(int page, bool hideTabs) = 0;
    virtual void CheckForUpdate() = 0;
    virtual void ShowSavingRates() = 0;
    virtual void ShowPage(const QString &className, int id, int subPage) = 0;
    // Opens a web address (the page passes only http and https addresses).
    virtual void OpenUrl(const QString &url) = 0;
    virtual void RefreshCurrentPage() = 0;
    // The plug-in operation for an institution (with acctId above 0 for that account alone): true
    // when it changed the book.
    virtual bool DoOnline(int bankId, const QString &clientNo, const QString &acctNo, const QString &name, int operation,
                          int acctId) = 0;
    // The online-bank account wizard with no institution chosen; true when it made accounts.
    virtual bool NewOnlineBankAcct() = 0;
    // The plug-in update; true when plug-ins changed.
    virtual bool UpdatePlugins() = 0;
};

// The hooks through which the production actions reach the plug-in pieces; each answers false
// (nothing done) while it is not set, except the wizard, which then opens through the entry
// screens' service.
struct TOnlineCentreHooks {
    std::function<bool(int bankId, const QString &clientNo, const QString &acctNo, const QString &name, int operation, int acctId)>
        DoOnline;
    std::function<bool()> NewOnlineBankAcct;
    std::function<bool()> UpdatePlugins;
};
TOnlineCentreHooks &OnlineCentreHooks();

// The program's actions: the online updates, the page controller, the desktop's browser, the hooks.
IOnlineCentreActions &ProgramOnlineCentreActions();

class TOnLineCenterFm : public TCenterFm
{
    Q_OBJECT
public:
    enum { FlagDesc, FlagCommon, FlagBanks, FlagCount };
    // The public-data rows' types.
    enum { TypeExchange = 3, TypeSaving = 4, TypeWeekly = 6, TypeVersionCheck = 7, TypeTradeVersion = 8, TypeRegVersion = 9 };
    // The columns.
    enum { CdName, CdLastDate, CdType };
    enum { ObName, ObAcctTypeName, ObAcctType, ObLastDate, ObAcctID, ObBankID, ObClientNo, ObAcctNo, ObNodeType };

    // Actions nullptr: the program's.
    explicit TOnLineCenterFm(IOnlineCentreActions *actions = nullptr, QWidget *parent = nullptr);
    ~TOnLineCenterFm() override;

    void GetPageTitle(QString &title) override { title = QStringLiteral("联网更新中心"); }
    void RefreshData() override;
    void ApplyColorScheme(int colorStyle) override;
    void InitSectionFlags() override;
    void LoadSectionFlags() override;
    void SaveSectionFlags() override;
    void ArrangePanels() override;
    void RefreshBookData() override;

    void FillCommonData();
    void FillOnlineBanks();
    void OpenCommonItem(int type);
    void OnlineRowClick(int row);
    void OnlineImportClick(int row);
    // The update window on a tab (0 the one-step update with the other tabs hidden); the public data
    // are filled again afterwards.
    void RunUpdate(int page);

    QToolButton *sbClose;
    THeaderPanel *pnlCommonDatas;
    QLabel *pnlCommonData;
    QWidget *pnlCommonDataTitle;
    QLabel *lblCDLastDate;
    QTreeWidget *CommonDataGrid;
    QWidget *pnlCDLabels;
    QWidget *pnlCommonDataFooter;
    QPushButton *btnUpdateAll;
    THeaderPanel *pnlOnlineBanks;
    QLabel *pnlOnlineBank;
    QWidget *pnlOnlineBankTitle;
    QLabel *lbOBLastDate;
    QLabel *lbOBAcctType;
    QTreeWidget *OnlineBankGrid;
    QWidget *pnlOALabels;
    QWidget *pnlOnlineBankFooter;
    QPushButton *RzButton1;
    QMenu *pmCommonData;
    QAction *N6, *miUpdateAll, *miCheckUpdate, *miUpdateSecuPrice, *miUpdateFundPrice, *miUpdateOtherInfo;
    QMenu *pmOnlineBank;
    QAction *N8, *N5, *N3;
    QAction *miCommonDatas, *miOnlineBanks;

protected:
    // The column widths and titles follow the grids' widths: laid out when a grid is resized and
    // when the page is shown, not only when the panels are arranged (the grids get their widths from
    // the layout later).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void LayOutColumns();
    THeaderPanel *BuildSection(const char *name, const QString &title, const QString &caption, const QString &columnTitle,
                               QLabel *&captionLabel, QWidget *&titlePanel, QTreeWidget *&grid, QWidget *&labels,
                               QWidget *&footer, QPushButton *&button, const QString &buttonText);
    void BuildMenus();
    // A link label of a row: "查看", "更新" or "导入" at the row's height in a label column.
    QLabel *AddRowLabel(QWidget *column, const QString &name, const QString &text, int row, int left,
                        const std::function<void()> &onClick);
    void ToggleSection(THeaderPanel *section);
    void HideSection(THeaderPanel *section);
    // Asks once per run of the program whether to look at the newer version the start-up check found.
    void AskAboutNewVersion();

    IOnlineCentreActions &m_actions;
    TPluginList m_plugins;
};
