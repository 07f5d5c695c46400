#pragma once
// An HTML pane without border, scroll bars or text selection. Links go to its anchor handler (the
// hot-spot event); the wheel scrolls the pane and also reaches its parent; after a click the focus
// goes back to the parent, so that the pane never keeps the keyboard. Pages without a charset are
// read as GB2312 (GBK).

#include <QTextBrowser>

class TfqHTMLViewer : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TfqHTMLViewer(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
