#pragma once
// What the start looks like to the user: the first paint of the home page, and the window's blocks.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

// Watches the application for the first paint of the home page "我的账务中心" once it shows its
// balances (not the note that they are still being summed): the moment a user sees the book.
class THomePageWatch : public QObject
{
public:
    // Painted runs once, at that first paint; the watch stays installed on the application for as long
    // as it lives.
    explicit THomePageWatch(std::function<void()> painted);
    ~THomePageWatch() override;

    bool Painted() const { return m_painted; }

    // TALLYBOOK_REPORT_HOME_PAINTED set: a watch that writes one line on the standard error output at
    // that paint ("home page painted"), for a program that times the start from outside; else none.
    static std::unique_ptr<THomePageWatch> ReportToStderrWhenAsked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onPainted;
    bool m_painted = false;
};

// Watches the window's event loop for blocks: a beat every few milliseconds, and the longest time
// between two beats since Start (the longest the window did not answer).
class TBlockWatch
{
public:
    static constexpr int IntervalMs = 5;
    // Grown runs whenever the longest block grows.
    explicit TBlockWatch(std::function<void(double seconds)> grown = {});

    void Start();
    double Longest() const { return m_longest; }

    // TALLYBOOK_REPORT_BLOCKS set: a watch, started at once, that writes one line on the standard
    // error output whenever the longest block grows ("longest block 12 ms"), for a program that
    // times the start from outside; else none.
    static std::unique_ptr<TBlockWatch> ReportToStderrWhenAsked();

private:
    using Clock = std::chrono::steady_clock;
    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0;
    std::function<void(double)> m_grown;
};
