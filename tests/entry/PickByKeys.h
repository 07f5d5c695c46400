#pragma once
// Choosing from the program's pick lists with the keys, as a user does: the list drops, Home goes
// to its first row, Down to the item, Enter takes it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "controls/DropFM.h"
#include "controls/LBDropDownList.h"
#include "controls/PopupTestSupport.h"

// In the next pick list that drops down: the row of the key chosen with Home, Down and Enter.
inline void ChooseKeyInNextList(int key)
{
    WhenShown<TDropFM>([key](TDropFM &popup) {
        QTest::keyClick(popup.SearchEdit(), Qt::Key_Down);
        QTest::keyClick(popup.Tree(), Qt::Key_Home);
        for (int i = 0; i < 500 && popup.Key != key; ++i)
            QTest::keyClick(popup.Tree(), Qt::Key_Down);
        QTest::keyClick(popup.Tree(), Qt::Key_Return);
    });
}

// Picks an item of a pick-list edit: F4 drops the list, then the keys above.
inline void pick(TLBDropDownList *list, int key)
{
    ASSERT_GE(list->IndexOfKey(key), 0) << "not offered: " << key;
    list->setFocus();
    ChooseKeyInNextList(key);
    QTest::keyClick(list, Qt::Key_F4);
    QApplication::processEvents();
    ASSERT_EQ(list->Key(), key) << "not picked: " << key;
}
