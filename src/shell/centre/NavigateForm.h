#pragma once
// The knowledge and planning page: the program's own personal-finance knowledge pages (page id 0,
// sub-pages 0 to 3) and four planning guides (ids 1 to 4) in the embedded browser, with back,
// forward, stop, refresh and home. One page serves the whole run: closing only hides it, so that
// opening it again finds it as it was.

#include "shell/ChildFormUnt.h"
#include "shell/HTMLNavigate.h"

class QFrame;
class QLabel;
class QToolButton;
class TWebBrowserEx;

class TNavigateFm : public TChildForm
{
    Q_OBJECT
public:
    static constexpr int SubPageCount = 4;
    static constexpr int GuideCount = 4;
    // The knowledge page's weekly page: the downloaded one when the update stored one.
    static constexpr int WeeklySubPage = 3;

    explicit TNavigateFm(QWidget *parent = nullptr);
    ~TNavigateFm() override;

    bool GetCanPrint() const override { return true; }
    int GetPage() const override { return PageId == 0 ? m_subPage : 0; }
    void SetPage(int page) override;
    void RefreshData() override;
    void Print() override;
    void GetPageTitle(QString &title) override;
    void ApplyColorScheme(int colorStyle) override;

    // The title of a page id ("" for an unknown id) and the shipped file of an id and sub-page.
    static QString TitleOf(int pageId);
    static QString FileOf(int pageId, int subPage);

    // The browser's before-navigate hook: "$" links and web addresses are handled here, a shipped
    // page is followed (switching the sub-page on the knowledge page), anything else refused.
    void BeforeNavigate(const QString &url, bool &cancel);
    // "主页": sub-page 1 and a refresh.
    void GoHome();

    QFrame *pnlTop;
    QLabel *lblName;
    QFrame *pnlTool;
    QToolButton *sbClose, *tbBack, *tbForward, *tbStop, *tbRefresh, *tbHome;
    TWebBrowserEx *WebBrowserEx;
    THTMLNavigate HTMLNavigate;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Shows a shipped file unless the address names it already; the fallback page when it is missing.
    void Open(const QString &file);

    int m_subPage = 1;
};
