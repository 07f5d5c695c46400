#pragma once
// A bordered pane with a title header and two small flat buttons in it, "operate" and "close". The
// centre pages arrange their panes in such panels and size them from their contents.

#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <functional>

#include "store/Colors.h"

class QToolButton;

class THeaderPanel : public QWidget
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *sender)>;
    // The screen point below the operate button, where a menu may drop down.
    using TPopupNotifyEvent = std::function<void(QObject *sender, const QPoint &buttonPoint)>;

    explicit THeaderPanel(QWidget *parent = nullptr);

    TColor HeaderColor() const { return m_headerColor; }
    const QFont &HeaderFont() const { return m_headerFont; }
    TColor HeaderFontColor() const { return m_headerFontColor; }
    int HeaderHeight() const { return m_headerHeight; }
    TColor HeaderLineColor() const { return m_headerLineColor; }
    int HeaderLineWidth() const { return m_headerLineWidth; }
    bool HideOperateBtn() const { return m_hideOperateBtn; }
    bool HideCloseBtn() const { return m_hideCloseBtn; }
    TColor MainColor() const { return m_mainColor; }
    TColor InnerBorderColor() const { return m_innerBorderColor; }
    TColor OuterBorderColor() const { return m_outerBorderColor; }
    int InnerBorderWidth() const { return m_innerBorderWidth; }
    int OuterBorderWidth() const { return m_outerBorderWidth; }
    const QPixmap &HeaderPicture() const { return m_headerPicture; }
    QString Title() const { return m_title; }
    QToolButton *CloseButton() const { return m_closeBtn; }
    QToolButton *OperateButton() const { return m_operateBtn; }

    void SetHeaderColor(TColor value);
    void SetHeaderFont(const QFont &font);
    void SetHeaderFontColor(TColor value);
    void SetHeaderHeight(int value);
    void SetHeaderLineColor(TColor value);
    void SetHeaderLineWidth(int value);
    void SetHideOperateBtn(bool value);
    void SetHideCloseBtn(bool value);
    void SetMainColor(TColor value);
    void SetInnerBorderColor(TColor value);
    void SetOuterBorderColor(TColor value);
    void SetInnerBorderWidth(int value);
    void SetOuterBorderWidth(int value);
    // Stored; not drawn.
    void SetHeaderPicture(const QPixmap &picture);
    void SetTitle(const QString &value);

    // The panel's height for an inner (client) height h: h + 2 x (outer + inner border) + header
    // height + header line width.
    void SetInnerHeight(int h);
    // The panel's width for an inner width w: w + 2 x (outer + inner border).
    void SetInnerWidth(int w);

    TNotifyEvent OnCloseClick;
    TPopupNotifyEvent OnOperateClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int Borders() const { return m_outerBorderWidth + m_innerBorderWidth; }
    void Changed();
    void PlaceButtons();
    QToolButton *MakeButton(const QString &picture);

    TColor m_headerColor = 13560547;
    QFont m_headerFont;
    TColor m_headerFontColor = 0xFFFFFF;
    int m_headerHeight = 20;
    TColor m_headerLineColor = 5930330;
    int m_headerLineWidth = 1;
    bool m_hideOperateBtn = false;
    bool m_hideCloseBtn = false;
    TColor m_mainColor = 0xFFFFFF;
    TColor m_innerBorderColor = 0xFFFFFF;
    TColor m_outerBorderColor = 0x808080;
    int m_innerBorderWidth = 0;
    int m_outerBorderWidth = 1;
    QPixmap m_headerPicture;
    QString m_title = QStringLiteral("标题");
    QToolButton *m_closeBtn;
    QToolButton *m_operateBtn;
};
