#pragma once
// A click on a button as a user makes it: in the middle of a push button, on the box of a check box.

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>

inline void ClickButton(QAbstractButton *button)
{
    const bool box = qobject_cast<QCheckBox *>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(6, button->height() / 2) : QPoint());
}
