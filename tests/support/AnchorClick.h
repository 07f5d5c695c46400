#pragma once
// Clicking a link of a rich-text pane as a user does: the link's text is found in the laid-out
// document and the mouse is clicked in the middle of its first character.

#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

// The viewport point of the first link whose address is href (an empty point when none).
inline QPoint AnchorPoint(QTextBrowser &pane, const QString &href)
{
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(pane.document());
            cursor.setPosition(fragment.position());
            const QRect left = pane.cursorRect(cursor);
            cursor.setPosition(fragment.position() + 1);
            const QRect right = pane.cursorRect(cursor);
            return QPoint((left.x() + right.x()) / 2, left.center().y());
        }
    return {};
}

// Scrolls the link into view and clicks it; false when the pane shows no such link.
inline bool ClickAnchor(QTextBrowser &pane, const QString &href)
{
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == href) {
                QTextCursor cursor(pane.document());
                cursor.setPosition(it.fragment().position());
                pane.setTextCursor(cursor);
                pane.ensureCursorVisible();
            }
    const QPoint at = AnchorPoint(pane, href);
    if (at.isNull())
        return false;
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}
