#pragma once
// The ground of the calculator tests: a new book on a fixed day (WizardTestSupport.h), and the keys a
// user presses to choose from a list, type a date or a grid cell, and read what a box said.

#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTableWidget>

#include "WizardTestSupport.h"

class CalcBook : public WizardBook
{
public:
    // Shows a dialog without its own event loop: the test types and clicks into it.
    static void show(QWidget &dialog)
    {
        dialog.show();
        QApplication::processEvents();
    }
    // Chooses the item of a list by the keyboard.
    static void pick(QComboBox *box, int index)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    // Tabs into a date edit (its year is then selected) and types the date, section by section.
    static void typeDate(QDateEdit *edit, const QDate &date)
    {
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, date.toString(QStringLiteral("yyyyMMdd")));
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(edit->date(), date) << "typed into the date edit";
    }
    // Clicks a grid cell, opens it with F2 and types the text over what it held; Enter ends it.
    static void typeCell(QTableWidget *grid, int row, int column, const QString &text)
    {
        grid->setFocus();
        const QRect cell = grid->visualItemRect(grid->item(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        for (const QChar ch : text)
            QTest::keyClick(editor, char(ch.unicode()));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    static double real(const QString &sql, const SqlParams &params = {})
    {
        return TLbQuery().GetSQLValue(sql, QStringLiteral("v"), params).toDouble();
    }
};
