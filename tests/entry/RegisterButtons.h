#pragma once
// A register's tool buttons pressed as the user presses them, and an amount typed into a dialog's
// amount field.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "WizardTestSupport.h"
#include "controls/LBCalcuEdit.h"
#include "entry/registers/DealFm.h"

// The register's visible tool button of the caption; null when there is none.
inline QToolButton *RegisterButton(TDealFm &page, const QString &caption)
{
    for (QToolButton *button : page.findChildren<QToolButton *>())
        if (button->text() == caption && button->isVisible())
            return button;
    return nullptr;
}

// Clicks the register's tool button; the action runs once the dialog of the class is up.
template <typename Dialog>
void ClickWithDialog(TDealFm &page, const QString &caption, std::function<void(Dialog &)> action)
{
    QToolButton *button = RegisterButton(page, caption);
    ASSERT_NE(button, nullptr) << qPrintable(caption);
    ASSERT_TRUE(button->isEnabled()) << qPrintable(caption);
    page.activateWindow();
    (void)QTest::qWaitForWindowActive(page.window());
    bool ran = false;
    WizardBook::whenModal<Dialog>([&ran, action](Dialog &dialog) {
        ran = true;
        action(dialog);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(ran) << qPrintable(caption) << " opened no dialog";
}

// The amount typed over what the field holds.
inline void TypeAmount(TLBCalcuEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}
