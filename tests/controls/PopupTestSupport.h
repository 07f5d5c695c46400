#pragma once
// Runs a step on a modal pop-up once it shows: the pop-ups run their own event loop, so the test's
// clicks and keys reach them from a timer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QDialog>
#include <QTimer>
#include <functional>

// Calls step with the first visible dialog of type T (polled every 10 ms, up to 2 s). When no such
// pop-up shows, the step is not called and the active pop-up, if any, is closed.
template <typename T>
void WhenShown(std::function<void(T &)> step)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, tries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *popup = qobject_cast<T *>(w); popup && popup->isVisible()) {
                timer->stop();
                timer->deleteLater();
                step(*popup);
                return;
            }
        if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
    });
    timer->start(10);
}

// Clicks the cell of a day of the month shown (a day from 8 to 21 appears once).
inline void ClickDay(QCalendarWidget *calendar, int day)
{
    auto *view = calendar->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toInt() == day && r >= 1) {
                const QPoint at = view->visualRect(model->index(r, c)).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                return;
            }
    ADD_FAILURE() << "no cell for day " << day;
}
