#pragma once
// Stand-ins for the shell tests: a page host that tests steer, a page and a dialog that record what
// reaches them, and a helper that deals with a modal window from inside its event loop.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "shell/ChildFormUnt.h"
#include "shell/DialogFormUnt.h"
#include "shell/PageHost.h"
#include "store/platform/WindowMessage.h"

class FakePageHost final : public IPageHost
{
public:
    FakePageHost() { SetPageHost(this); }
    ~FakePageHost() override { SetPageHost(nullptr); }

    TChildForm *CurrentPage() override { return current; }
    void ShowHelp(const QString &className) override { helpTopics << className; }
    QString ImeName() override { return QStringLiteral("智能ABC"); }

    QPointer<TChildForm> current;
    QStringList helpTopics;
};

class TestPage : public TChildForm
{
    Q_OBJECT
public:
    using TChildForm::TChildForm;

    void GetPageTitle(QString &title) override { title = QStringLiteral("测试页"); }
    void RefreshData() override
    {
        TChildForm::RefreshData();
        ++refreshes;
    }

    int refreshes = 0;
    int askCloseAnswer = 0; // what the page answers to CM_ASKCLOSE; 0: it does not handle it
    QList<int> messages;    // every message that reached the page

protected:
    bool HandleMessage(TMessageEvent &message) override
    {
        messages << message.Msg;
        if (message.Msg == CM_ASKCLOSE && askCloseAnswer != 0) {
            message.Result = askCloseAnswer;
            return true;
        }
        return TChildForm::HandleMessage(message);
    }
};

// Records the messages sent to it and answers them with a fixed result.
class MessageSink : public QObject
{
public:
    struct Received {
        int msg;
        qintptr wParam, lParam;
    };
    QList<Received> received;
    qintptr answer = 0;

protected:
    bool event(QEvent *event) override
    {
        if (TMessageEvent *m = TMessageEvent::Of(event)) {
            received.push_back({m->Msg, m->WParam, m->LParam});
            m->Result = answer;
            return true;
        }
        return QObject::event(event);
    }
};

class TestDialog : public TDialogForm
{
    Q_OBJECT
public:
    using TDialogForm::TDialogForm;
};

// Runs action on the modal window once it is up and active (from inside its event loop). A window
// that the action leaves open is closed a second later, so that no test blocks.
inline void WhenModal(std::function<void(QWidget *)> action)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, action, ticks = 0]() mutable {
        ++ticks;
        QWidget *modal = QApplication::activeModalWidget();
        const bool ready = modal && modal->isVisible() && (modal->isActiveWindow() || ticks > 300);
        if (!ready && ticks < 1000)
            return;
        poll->stop();
        poll->deleteLater();
        if (!ready)
            return;
        QPointer<QWidget> window(modal);
        action(modal);
        QTimer::singleShot(1000, [window] {
            if (window && window->isVisible())
                window->close();
        });
    });
    poll->start();
}

// Delivers the posted events (posted messages among them).
inline void DeliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
