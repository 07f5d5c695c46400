#pragma once
// Watches the application for the first paint of the home page "我的账务中心" once it shows its
// balances (not the note that they are still being summed): the moment a user sees the book.

#include <QObject>
#include <functional>
#include <memory>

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
