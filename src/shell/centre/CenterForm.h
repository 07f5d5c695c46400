#pragma once
// The base of the centre pages (the finance centre, the report centre and the online update centre):
// a pinned page with a title bar, a thin tool bar and a scroll box of movable sections. Each section
// is a header panel whose operate button opens the section's menu and whose close button hides it.
// The base brings two sections, "开始使用" (the new-account button and the quick functions) and "账户"
// (the account tree), the section and quick-function flags kept in the settings ini file, the
// "如何做" help menu and the navigator of the "$" links of the page's HTML panes.
//
// A page derived from it calls CreateCentre() at the end of its constructor (so that its own flag
// sizes, menus and sections take part) and SaveCentreFlags() in its destructor.

#include <QStringList>
#include <QTreeWidget>
#include <vector>

#include "model/DicList.h"
#include "shell/ChildFormUnt.h"
#include "shell/HTMLNavigate.h"
#include "store/Colors.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class TfqScrollBox;
class THeaderPanel;
class TLBBmpButton;

// The account tree: keys are swallowed, the mouse shows the hand over a node, and the node under the
// mouse is painted hot.
class TCentreAcctTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TCentreAcctTree(QWidget *parent = nullptr);
    QTreeWidgetItem *HotItem() const { return m_hot; }
    void ForgetHot() { m_hot = nullptr; }
    // Called by every click (the item under the mouse; nullptr between rows).
    std::function<void(QTreeWidgetItem *item, bool doubleClick)> OnNodeClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTreeWidgetItem *m_hot = nullptr;
    bool m_pressedOnItem = false;
};

class TCenterFm : public TChildForm
{
    Q_OBJECT
public:
    // Tree columns.
    enum { ColId, ColAcctName, ColCurr, ColSum, ColAcctType };
    static constexpr TColor HotLineColor = 13026246;
    static constexpr TColor HotFillColor = 13889518;

    explicit TCenterFm(QWidget *parent = nullptr);
    ~TCenterFm() override;

    // --- The operations the centre pages add ---
    virtual QString TranslateLink(const QString &link) { return link; }
    virtual void InitSectionFlags();
    virtual void LoadSectionFlags();
    virtual void SaveSectionFlags();
    virtual void ArrangePanels();
    virtual void FillAccountTree();
    virtual void RefreshBookData() {}

    void RefreshData() override;
    void ApplyColorScheme(int colorStyle) override;

    // The outer width or height of a header panel; -8 while it is hidden.
    static int GetPanelWidth(const QWidget *panel);
    static int GetPanelHeight(const QWidget *panel);
    // The height of a tree's visible rows: every top-level node and every child of an expanded one.
    static int GetTreeHeight(const QTreeWidget *tree);
    // The content height of "开始使用" for b = 32 × the quick buttons (the rule of ArrangePanels).
    static int DescContentHeight(int buttons, int headerHeight, int newAcctHeight, int bottomHeight);
    // The quick functions' names, in flag order.
    static QStringList QuickFunctionNames();
    // The kind name of an account kind for the tree ("" for an unknown kind).
    static QString KindName(int acctType);
    // "%.2n": grouped thousands and two decimals, whatever the locale.
    static QString FormatAmount(double value);

    // Adds a kind node (collapsed) and answers it.
    QTreeWidgetItem *AddKindNode(int acctType);
    // The quick-function buttons on PnlDesc, in their order.
    QList<TLBBmpButton *> QuickButtons() const;
    // Runs a quick function's action.
    void RunQuickFunction(int index);
    // "定制快捷功能": the dialog, then the buttons again on OK.
    void CustomiseFunctions();
    // Hides a section and re-arranges.
    void CloseSection(QWidget *section);

    // Controls (names of the form).
    QFrame *pnlTop;
    QLabel *lblName;
    QFrame *pnlTool;
    QToolButton *sbHowTo, *sbCustom;
    QMenu *CustomMenu;
    TfqScrollBox *ScrollBox;
    QWidget *ScrollContent;
    QLabel *ImgBK;
    THeaderPanel *mpDesc;
    QWidget *PnlNewAcct, *PnlDesc, *PnlDescBottom;
    TLBBmpButton *btnNewAcct;
    QLabel *RzURLLabel1, *Image1;
    QMenu *PmDesc;
    QAction *miCloseDesc, *miCustomFunc;
    THeaderPanel *mpAccounts;
    TCentreAcctTree *TreeAcct;
    QWidget *RzPanelFooter;
    QLabel *RzLabelAll, *RzLabelAllSum;
    QMenu *PopupMenu;
    QAction *miCloseAcct, *miExpand, *miCollapse, *miNewAcct, *miShowHideAcct, *miSavingAcct, *miAcctList;
    QMenu *PopupHelp;

    std::vector<bool> SectionFlags;
    std::vector<bool> FuncFlags;
    THTMLNavigate HTMLNavigate;
    TDicList DicList;

protected:
    // The creation steps that take the derived page's flags and menus into account.
    void CreateCentre();
    // The flags are written once, by the first call (the derived page's destructor, else the base's).
    void SaveCentreFlags();
    // Wires a section's operate and close buttons to its menu and CloseSection.
    void WireSection(THeaderPanel *section, QMenu *menu);
    // "sbClose" at the tool bar's right end: it goes back one page.
    QToolButton *AddCloseButton();
    // Adds an item to "如何做": tag 100 opens the feedback page, any other the help topic in the hint.
    QAction *AddHelpItem(const QString &caption, const QString &topic, int tag = 0);
    // Runs a "$" link of an HTML pane (through TranslateLink).
    void PaneLinkClicked(const QString &link);
    // The scroll content's size from its visible sections.
    void FitContent();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    bool m_firstRefresh = true;
    bool m_arrangeSuppressed = false;

private:
    void BuildBars();
    void BuildDescSection();
    void BuildAccountSection();
    void CreateQuickButtons();
    void ArrangeQuickButtons();
    void NodeClicked(QTreeWidgetItem *item, bool doubleClick);
    void HowToClicked();
    void HelpItemChosen(QAction *item);
    void ExpandAll(bool expand);
    void PlaceBackground();

    bool m_flagsSaved = false;
    bool m_created = false;
};
