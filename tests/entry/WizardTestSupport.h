#pragma once
// The ground of the account-wizard tests: a book from the template opened with the model's hooks on a
// fixed day, a family member and a bank in it, a user interface that records the boxes, and small
// helpers that act as the user does (type, pick, press the wizard's buttons) and read the book.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "controls/LBDropDownList.h"
#include "support/ClickButton.h"
#include "controls/WizardCtrl.h"
#include "entry/wizards/UAcctGuideMain.h"
#include "model/ModelHooks.h"
#include "model/PersonOrg.h"
#include "store/BaseQuery.h"
#include "store/Clock.h"
#include "support/BookFixture.h"

inline const QDate WizardToday(2024, 6, 15);

class WizardBook : public ::testing::Test
{
public:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(WizardToday, QTime(10, 30)));
        InstallModelHooks(fixture.book);
        fixture.openNewBook();
        ASSERT_TRUE(fixture.book.IsOpen());
        Father = addPerson<TFamilies>(QStringLiteral("爸爸"));
        Bank = addPerson<TInstitution>(QStringLiteral("工商银行"));
    }
    void TearDown() override
    {
        fixture.book.CloseBook();
        Clock::reset();
    }

    template <typename Person>
    static int addPerson(const QString &name)
    {
        Person person;
        person.Name = name;
        EXPECT_TRUE(person.Save());
        return person.ID;
    }

    static qint64 value(const QString &sql, const SqlParams &params = {})
    {
        return TLbQuery().GetSQLValue(sql, QStringLiteral("v"), params).toLongLong();
    }
    static QString text(const QString &sql, const SqlParams &params = {})
    {
        return TLbQuery().GetSQLValue(sql, QStringLiteral("v"), params);
    }
    static qint64 accounts() { return value(QStringLiteral("select count(*) as v from TBStdAcct")); }
    static qint64 transactions() { return value(QStringLiteral("select count(*) as v from TBTransaction")); }
    static qint64 lines() { return value(QStringLiteral("select count(*) as v from TBStatement")); }

    // What the user types into an edit: its text replaced by the keys. Chinese characters come
    // from the input method, one committed character at a time.
    static void type(QLineEdit *edit, const QString &keys)
    {
        edit->setFocus();
        edit->selectAll();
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
    // A press in the middle of a button; a check box is clicked on its box.
    static void click(QAbstractButton *button) { ClickButton(button); }
    static void next(TAcctGuideMain &wizard) { click(wizard.WizardCtrl->NextButton()); }
    static void back(TAcctGuideMain &wizard) { click(wizard.WizardCtrl->BackButton()); }
    static void cancel(TAcctGuideMain &wizard) { click(wizard.WizardCtrl->CancelButton()); }
    static QString page(const TAcctGuideMain &wizard) { return wizard.WizardCtrl->PageName(); }

    // The texts of the boxes shown since the last call.
    QStringList takeBoxes() { return fixture.ui.takeBoxTexts(); }

    // Runs the action once the next modal dialog of the class is up, shown and active (on a busy machine
    // the window system may be slow to activate it: after a second it is taken as it is). A dialog the
    // action leaves open is closed three seconds later, so that a failing test fails instead of hanging.
    template <typename Dialog>
    static void whenModal(std::function<void(Dialog &)> action)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, action, ticks = 0]() mutable {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || (!dialog->isActiveWindow() && ++ticks < 100))
                return;
            timer->stop();
            timer->deleteLater();
            QPointer<Dialog> open(dialog);
            action(*dialog);
            QTimer::singleShot(3000, [open] {
                if (open && open->isVisible())
                    open->close();
            });
        });
        timer->start();
    }

    BookFixture fixture;
    int Father = 0;
    int Bank = 0;
};
