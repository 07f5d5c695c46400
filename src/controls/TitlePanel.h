#pragma once
// A container with a coloured title header, an optional picture in it and an optional menu button
// ("操作") at the header's right end that drops down a pop-up menu. Child controls sit below the
// header.

#include <QPixmap>
#include <QPointer>
#include <QMenu>
#include <QWidget>
#include <functional>

#include "store/Colors.h"


class TTitlePanel : public QWidget
{
    Q_OBJECT
public:
    enum TPictureAlign { paLeft, paRight };
    using TNotifyEvent = std::function<void(TTitlePanel *sender)>;

    explicit TTitlePanel(QWidget *parent = nullptr);

    bool HasRound() const { return m_hasRound; }
    TColor HeaderColor() const { return m_headerColor; }
    TColor HeaderFontColor() const { return m_headerFontColor; }
    QMenu *HeadPopupMenu() const { return m_headPopupMenu; }
    TColor MainColor() const { return m_mainColor; }
    const QPixmap &Picture() const { return m_picture; }
    TPictureAlign PictureAlign() const { return m_pictureAlign; }
    TColor PopUpBtnColor() const { return m_popUpBtnColor; }
    TColor PopUpBtnFontColor() const { return m_popUpBtnFontColor; }
    QString PopUpBtnText() const { return m_popUpBtnText; }
    QString Title() const { return m_title; }

    // The text height of "0" in the panel's font plus 8.
    virtual int GetHeaderHeight() const;
    virtual void SetHasRound(bool value);
    virtual void SetHeaderColor(TColor value);
    virtual void SetHeaderFontColor(TColor value);
    // The menu is not owned; when it is destroyed the reference is cleared.
    virtual void SetHeadPopupMenu(QMenu *menu);
    virtual void SetMainColor(TColor value);
    virtual void SetPicture(const QPixmap &picture);
    virtual void SetPictureAlign(TPictureAlign value);
    virtual void SetPopUpBtnColor(TColor value);
    virtual void SetPopUpBtnFontColor(TColor value);
    virtual void SetPopUpBtnText(const QString &value);
    virtual void SetTitle(const QString &value);

    TNotifyEvent OnImageClick;

    // The left edge of the menu button (the panel's width when there is no menu).
    int MenuButtonLeft() const;
    // Where the picture is drawn; an empty rectangle without a picture.
    QRect PictureRect() const;
    // The colour of the line left of the menu button: the button colour plus 2696489.
    static TColor SeparatorColor(TColor popUpBtnColor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Drops the header menu down with its top-right corner at a screen point.
    virtual void PopupHeadMenu(const QPoint &topRight);

private:
    bool MenuHasItems() const;
    void Changed();
    void UpdateShape();

    bool m_hasRound = true;
    TColor m_headerColor = 5930330;
    TColor m_headerFontColor = 0xFFFFFF;
    QPointer<QMenu> m_headPopupMenu;
    QMetaObject::Connection m_menuGone;
    TColor m_mainColor = 0xFFFFFF;
    QPixmap m_picture;
    TPictureAlign m_pictureAlign = paRight;
    TColor m_popUpBtnColor = 9745044;
    TColor m_popUpBtnFontColor = clSystemColor | 8; // the window-text colour
    QString m_popUpBtnText = QStringLiteral("操作");
    QString m_title = QStringLiteral("标题");
};
