/*
 * An HTML pane whose own navigation is switched off, so a clicked link is only signalled; page
 * files are decoded in loadResource, and both event handlers end by involving the parent widget.
 */
#include "controls/fqHTMLViewer.h"

#include <QFile>
#include <QScrollBar>
#include <QTextCodec>
#include <QWheelEvent>

TfqHTMLViewer::TfqHTMLViewer(QWidget *parent)
    : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TfqHTMLViewer::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::HtmlResource || !name.isLocalFile())
        return QTextBrowser::loadResource(type, name);
    QFile file(name.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // codecForHtml looks for a charset named in the page itself; GBK is only the fallback.
    return QTextCodec::codecForHtml(bytes, QTextCodec::codecForName("GBK"))->toUnicode(bytes);
}

void TfqHTMLViewer::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units: a delta of 240 gives 2 steps, which moves the bar back by six
    // single steps.
    const int steps = event->angleDelta().y() / 120;
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() - steps * bar->singleStep() * 3);
    event->ignore();
}

void TfqHTMLViewer::mouseReleaseEvent(QMouseEvent *event)
{
    QTextBrowser::mouseReleaseEvent(event);
    QWidget *target = parentWidget() ? parentWidget() : this;
    target->setFocus(Qt::MouseFocusReason);
}
