#pragma once
// "报表中心": five panes of the program's own HTML pages that introduce the report pages; their "$"
// links open the reports. The base's "开始使用" and "账户" stay hidden.

#include "shell/centre/CenterForm.h"

class TfqHTMLViewer;

class TReportsCenterFm : public TCenterFm
{
    Q_OBJECT
public:
    // The panes' sections, titles and files in the "Center" folder.
    static constexpr int PaneCount = 5;
    static const char16_t *const PaneTitles[PaneCount];
    static const char *const PaneFiles[PaneCount];

    explicit TReportsCenterFm(QWidget *parent = nullptr);
    ~TReportsCenterFm() override;

    void GetPageTitle(QString &title) override { title = QStringLiteral("报表中心"); }
    void ArrangePanels() override;

    // Loads each pane from its shipped file, or the fallback page when the file is missing.
    void LoadPanes();
    // The full height of a pane's document at its width, plus 20.
    static int DocumentHeight(TfqHTMLViewer *viewer, int width);

    QToolButton *sbClose;
    THeaderPanel *Mp1, *Mp2, *Mp3, *Mp4, *mp5;
    TfqHTMLViewer *fqHTMLViewer, *fqHTMLViewer1, *fqHTMLViewer2, *fqHTMLViewer3, *fqHTMLViewer4;
    QLabel *LabBut;

private:
    THeaderPanel *m_panes[PaneCount];
    TfqHTMLViewer *m_viewers[PaneCount];
};
