/*
 * Builds a page of five report panes, each a titled panel around an HTML viewer, and lays them out
 * in two columns. The constructor creates the panes in a loop, gives them their named pointers,
 * and then loads their files. ArrangePanels measures each document at its pane's width and stacks
 * the panes by the heights found. A clicked link goes through RouteLink, and the viewer moves to
 * another page only when the answer is Follow.
 */
#include "shell/centre/ReportsCenter.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "controls/HeaderPanel.h"
#include "controls/fqHTMLViewer.h"
#include "controls/fqScrollBox.h"
#include "controls/WebBrowserEx.h"
#include "shell/MainCtrl.h"
#include "shell/centre/ShippedPages.h"

// Entry i here, in PaneFiles and in the constructor's two name lists belongs to the same pane, so
// a change of order must be made in all four.
const char16_t *const TReportsCenterFm::PaneTitles[PaneCount] = {u"年度收支统计表", u"日常收支表", u"资金流量表",
                                                                 u"两段时间收支对比报表和图", u"月平均收支报表图"};
const char *const TReportsCenterFm::PaneFiles[PaneCount] = {"Rpt_yearincexp.htm", "Rpt_incexp.htm",
                                                            "Rpt_AcctCapitalDetail.htm", "Rpt_CompareIncExp.htm",
                                                            "Rpt_MonthIncExp.htm"};

TReportsCenterFm::TReportsCenterFm(QWidget *parent)
    : TCenterFm(parent)
{
    setObjectName(QStringLiteral("ReportsCenterFm"));
    sbClose = AddCloseButton();
    mpDesc->hide();
    mpAccounts->hide();
    const char *const names[] = {"Mp1", "Mp2", "Mp3", "Mp4", "mp5"};
    const char *const viewers[] = {"fqHTMLViewer", "fqHTMLViewer1", "fqHTMLViewer2", "fqHTMLViewer3", "fqHTMLViewer4"};
    for (int i = 0; i < PaneCount; ++i) {
        auto *pane = new THeaderPanel(ScrollContent);
        pane->setObjectName(QLatin1String(names[i]));
        pane->SetTitle(QString::fromUtf16(PaneTitles[i]));
        pane->SetHideOperateBtn(true);
        pane->SetHideCloseBtn(true);
        auto *viewer = new TfqHTMLViewer(pane);
        viewer->setObjectName(QLatin1String(viewers[i]));
        // The viewer's current source decides what the link may do: a "$" link runs only while a
        // shipped page is shown.
        connect(viewer, &QTextBrowser::anchorClicked, this, [this, viewer](const QUrl &link) {
            if (RouteLink(TranslateLink(TWebBrowserEx::LinkText(link)), viewer->source(), HTMLNavigate) == TLinkRoute::Follow)
                viewer->setSource(viewer->source().resolved(link));
        });
        auto *column = new QVBoxLayout(pane);
        column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
        column->addWidget(viewer);
        m_panes[i] = pane;
        m_viewers[i] = viewer;
    }
    // The named pointers are the same widgets as the array entries; ArrangePanels uses the names,
    // LoadPanes the array.
    Mp1 = m_panes[0], Mp2 = m_panes[1], Mp3 = m_panes[2], Mp4 = m_panes[3], mp5 = m_panes[4];
    fqHTMLViewer = m_viewers[0], fqHTMLViewer1 = m_viewers[1], fqHTMLViewer2 = m_viewers[2];
    fqHTMLViewer3 = m_viewers[3], fqHTMLViewer4 = m_viewers[4];
    LabBut = new QLabel(ScrollContent);
    LabBut->setObjectName(QStringLiteral("LabBut"));
    LabBut->setFixedSize(8, 8);
    AddHelpItem(QStringLiteral("如何按自己的需求显示和打印报表？"), QStringLiteral("web\\z27.htm"));
    AddHelpItem(QStringLiteral("如何打印报表？"), QStringLiteral("web\\z27.htm"))->setVisible(false);
    CreateCentre();
    LoadPanes();
}

TReportsCenterFm::~TReportsCenterFm()
{
    SaveCentreFlags();
}

void TReportsCenterFm::LoadPanes()
{
    for (int i = 0; i < PaneCount; ++i) {
        const QString file = ShippedPage(QStringLiteral("Center/") + QLatin1String(PaneFiles[i]));
        if (QFileInfo(file).isFile())
            m_viewers[i]->setSource(QUrl::fromLocalFile(file));
        else
            m_viewers[i]->setHtml(FallbackHtml);
    }
}

// The text width must be set first, because the document's height follows from where its lines
// wrap. A document 300.7 high is cut to 300 and gives 320.
int TReportsCenterFm::DocumentHeight(TfqHTMLViewer *viewer, int width)
{
    viewer->document()->setTextWidth(width);
    return int(viewer->document()->size().height()) + 20;
}

void TReportsCenterFm::ArrangePanels()
{
    TCenterFm::ArrangePanels();
    const int client = ScrollBox->viewport()->width();
    const auto bottom = [](const QWidget *w) { return w->y() + w->height(); };
    // The width goes in before the height is measured for it. Later calls read the size and
    // position of earlier panes, so the order of the calls below matters.
    const auto place = [](THeaderPanel *pane, TfqHTMLViewer *viewer, int width, int left, int top) {
        pane->SetInnerWidth(width);
        pane->SetInnerHeight(DocumentHeight(viewer, width));
        pane->move(left, top);
    };
    place(Mp1, fqHTMLViewer, client / 2, 8, 8);
    // The 24 is three gaps of 8: at the left edge, between the columns and at the right edge.
    place(Mp2, fqHTMLViewer1, client - Mp1->width() - 24, Mp1->width() + 16, 8);
    place(Mp3, fqHTMLViewer2, client / 2, 8, bottom(Mp1) + 8);
    place(Mp4, fqHTMLViewer3, client - Mp3->width() - 24, Mp3->width() + 16, bottom(Mp2) + 8);
    // The fifth pane fills the shorter right column or else spans the page. With Mp3 ending at 700
    // and Mp4 at 500 it goes below Mp4 at 508; with 500 and 700 it starts at the left at 708.
    if (bottom(Mp4) < bottom(Mp3))
        place(mp5, fqHTMLViewer4, Mp4->width() - 2, Mp4->x(), bottom(Mp4) + 8);
    else
        place(mp5, fqHTMLViewer4, client - 16, 8, qMax(bottom(Mp3), bottom(Mp4)) + 8);
    const int last = qMax(bottom(Mp3), qMax(bottom(Mp4), bottom(mp5)));
    LabBut->move(0, ScrollBox->verticalScrollBar()->isVisible() ? last + 8 : 0);
    FitContent();
}
