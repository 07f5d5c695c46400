#pragma once
// The splash picture shown while the program starts: a borderless window on top, centred, with a
// client area of 454 × 285 filled by one picture. It has no logic; the main window's start-up timer
// closes it.

#include <QWidget>

class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    TSplashForm();

protected:
    void paintEvent(QPaintEvent *event) override;
};
