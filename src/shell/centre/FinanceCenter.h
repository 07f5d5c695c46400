#pragma once
// "我的账务中心", the home page of a book: the centre base's "开始使用" and "账户" (the cash-like
// accounts with their balances), "资产与负债" (total assets, claims, debts and net assets in the base
// currency, with a pie of their composition) and "本月收入支出" (the month's income, expense and
// balance, with the comparison bars or a composition pie).

#include <QTreeWidget>

#include "model/FinanceFigures.h"
#include "shell/centre/CenterForm.h"

class QActionGroup;
class QChart;
class QChartView;
class QToolButton;

// A two-column figure table beside a panel of labels that line up with its rows: the label column
// carries no visible text, texts beginning with "-" are red and every row has a line along its bottom.
class TCentreFigureTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;
    static constexpr int LabelWidth = 110;

    TCentreFigureTable(const QStringList &labels, QWidget *parent = nullptr);
    void SetValue(int row, const QString &text);
    QString Value(int row) const;
    int RowCount() const { return int(m_labels.size()); }
    QList<QLabel *> Labels() const { return m_labels; }

    QWidget *RzPanelLabel;
    QTreeWidget *TreeList;
    // A click on the label of a row.
    std::function<void(int row)> OnLabelClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QLabel *> m_labels;
};

class TFinanceCenterFm : public TCenterFm
{
    Q_OBJECT
public:
    // The section flags.
    enum { FlagDesc, FlagAccounts, FlagUnused2, FlagProperty, FlagIncExp, FlagPropertyGrid, FlagPropertyGraph,
           FlagMonthGrid, FlagMonthGraph, FlagUnused9, FlagCount };
    // The table rows.
    enum { RowAssets, RowClaims, RowDebts, RowNet };
    enum { RowIncome, RowExpense, RowBalance };
    static constexpr int ChartHeight = 260;

    explicit TFinanceCenterFm(QWidget *parent = nullptr);
    ~TFinanceCenterFm() override;

    void GetPageTitle(QString &title) override { title = QStringLiteral("我的账务中心"); }
    void RefreshData() override;
    void InitSectionFlags() override;
    void LoadSectionFlags() override;
    void SaveSectionFlags() override;
    void ArrangePanels() override;
    void FillAccountTree() override;
    void RefreshBookData() override;

    // Fills a pie with the composition of assets (0), claims (1) or debts (2).
    static void BuildAssetPie(QChart *chart, TAssetPie pie, bool groupByKind, const TReportSet *options = nullptr);

    // The assets section from the accounts, and the pie of the ticked choice.
    void FillPropertySection();
    // The month section for the current chart kind.
    void FillMonthSection();
    // Picks the pie of the assets section (the menu entries and the labels).
    void ChoosePie(TAssetPie pie);
    // Picks the month chart: 0 the comparison bars, 1 the income pie, 2 the expense pie.
    void ChooseMonthChart(int kind);
    // Toggles a section from the page menu (0 开始使用, 1 账户, 2 资产与负债, 3 本月收入与支出).
    void ToggleSection(int entry);
    // Toggles the table or the chart of "资产与负债" or "本月收入支出".
    void ToggleTable(THeaderPanel *section);
    void ToggleChart(THeaderPanel *section);

    // What the balances and the month show while they are still computed after the book's opening.
    static constexpr const char16_t *BalancesPendingText = u"正在计算……";

    // The page shows its figures (the account tree, the assets section and the month), not the text
    // above. A refresh fills the month again a moment later (figures it showed before stay meanwhile).
    bool FiguresShown() const { return m_figuresShown && !(m_monthQueued && !m_monthFilled); }
    int MonthKind() const { return m_monthKind; }
    TAssetPie PieKind() const { return m_pieKind; }

    QToolButton *sbClose;
    THeaderPanel *mpProperty;
    TCentreFigureTable *RzPanelTreeList;
    QChartView *ChartProperty;
    QMenu *pmProperty;
    QAction *miCloseProperty, *miShowGrid1, *miShowGraph1, *miProperty, *miCredit, *miDebt;
    THeaderPanel *PnlChart;
    TCentreFigureTable *RzPanelTreeList2;
    QWidget *RzPanelChart;
    QChartView *Chart1, *Chart2;
    QMenu *PopupChart;
    QAction *miCloseChart, *miShowGrid2, *miShowGraph2, *actMonthInc, *actMonthExp, *actMonthIncExp, *actReportDetail;
    QAction *miDesc_, *miAccounts_, *miProperty_, *miIncExp_;
    QLabel *_lbl;

private:
    void BuildPropertySection();
    // The account tree's kinds and the assets section saying that the balances are being summed;
    // the page fills itself again once they are ready.
    void ShowBalancesPending();
    void BuildMonthSection();
    // The month section is filled in a later turn of the event loop, after the page has been
    // painted; until it was filled once its figures say that they are being computed.
    void QueueMonthSection();
    // The chart of the chosen kind shown, the other hidden, and its menu entry ticked.
    void ShowMonthChartKind();
    void BuildCustomMenu();
    void BuildHelpMenu();
    void HideSection(THeaderPanel *section);
    void SectionShown(THeaderPanel *section);
    QWidget *TableOf(THeaderPanel *section) const;
    QWidget *ChartOf(THeaderPanel *section) const;
    int FlagOf(THeaderPanel *section) const { return section == mpProperty ? FlagProperty : FlagIncExp; }
    bool Shown(const QWidget *w) const { return !w->isHidden(); }

    int m_monthKind = 0;
    TAssetPie m_pieKind = TAssetPie::Assets;
    bool m_figuresShown = false;
    bool m_awaitingBalances = false;
    bool m_monthQueued = false;
    bool m_monthFilled = false;
};
