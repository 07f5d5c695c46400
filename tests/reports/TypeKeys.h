#pragma once
// What a user types into an edit: its text replaced by the keys; Chinese characters come from the
// input method, one committed character at a time.
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

// Gives the edit the focus as a click would, once its window is active: a window that becomes
// active only later hands the focus over then, and a date edit that gets it puts its cursor back on
// its first part in the middle of what is being typed.
inline void focusEdit(QWidget *edit)
{
    edit->setFocus();
    (void)QTest::qWaitFor([edit] { return edit->hasFocus(); });
}

inline void typeKeys(QWidget *edit, const QString &keys)
{
    focusEdit(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : keys) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(edit, char(ch.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

// A date typed over the whole date of a picker (nothing typed: the text deleted), then Tab to the
// next field.
template <typename DateEdit>
void typeDate(DateEdit *edit, const QString &text)
{
    focusEdit(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}
