#pragma once
// A book for the transaction dialogs' tests: every transaction kind registered, a fixed clock, a few
// accounts of the kinds the dialogs list, and what a user does with a dialog: pick from a list, type
// an amount, press a button, then read what the book holds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <tuple>
#include <vector>

#include "PickByKeys.h"
#include "controls/fqDatetimePicker.h"
#include "entry/dialogs/TransDlg.h"
#include "model/AcctKinds.h"
#include "model/Balance.h"
#include "model/BusiTransUT.h"
#include "model/ModelHooks.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "support/BookFixture.h"

inline const QDate DialogToday(2024, 6, 15);

// A stored line as (AcctID, CategoryID, TransObjectID, raw Amount).
using TLineRow = std::tuple<int, int, int, qint64>;

inline qint64 Raw(double amount) { return Currency::fromDouble(amount).raw(); }

// --- What the user does ---
// Typed over the whole text key by key (nothing typed: the text deleted); Chinese text arrives as
// an input method commits it, in one piece.
inline void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    bool ascii = true;
    for (const QChar ch : text)
        ascii = ascii && ch.unicode() < 0x80;
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else if (ascii) {
        QTest::keyClicks(edit, text);
    } else {
        edit->insert(text);
        Q_EMIT edit->textEdited(edit->text());
    }
}
// A date typed over the whole date (nothing typed: the text deleted), then Tab to the next field.
inline void typeDate(TLBDatetimePicker *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}
inline void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
// Shows a prepared dialog (not modal) so that focus and clicks behave as on screen.
inline void openDialog(TTransDlgFm &dialog, TStdTransaction *transaction = nullptr)
{
    dialog.Prepare(transaction);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
}

class TransDlgBook : public ::testing::Test
{
protected:
    static constexpr int Rmb = 1;
    static constexpr int Usd = 2;
    static constexpr int Hkd = 3;

    void SetUp() override
    {
        Clock::setFixed(QDateTime(DialogToday, QTime(10, 30)));
        InstallModelHooks(fixture.book);
        fixture.openNewBook();
        ASSERT_TRUE(fixture.book.IsOpen());
        RegisterModelTransKinds();
        wallet = newAccount<TCashAcct>(QStringLiteral("钱包"), Rmb);
        salary = newAccount<TCurrentAcct>(QStringLiteral("工资卡"), Rmb);
        dollars = newAccount<TCurrentAcct>(QStringLiteral("美元存折"), Usd);
        exchange = newAccount<TExchangeAcct>(QStringLiteral("外汇宝"), Usd);
        exchange2 = newAccount<TExchangeAcct>(QStringLiteral("外汇宝二"), Hkd);
    }
    void TearDown() override
    {
        fixture.book.CloseBook();
        Clock::reset();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
    }

    template <typename Acct>
    static int newAccount(const QString &name, int currency)
    {
        Acct acct;
        acct.Name = name;
        acct.CurrType = currency;
        EXPECT_TRUE(acct.Save()) << name.toStdString();
        return acct.ID;
    }

    // --- What the book holds ---
    static qint64 value(const QString &sql, const SqlParams &params = {})
    {
        return TLbQuery().GetSQLValue(sql, QStringLiteral("v"), params).toLongLong();
    }
    static qint64 count(const char *table)
    {
        return value(QStringLiteral("select count(*) as v from %1").arg(QLatin1String(table)));
    }
    static std::vector<int> liveIds()
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select ID from TBTransaction order by ID")));
        std::vector<int> ids;
        for (; !q.Eof(); q.Next())
            ids.push_back(q.Fields(0)->AsInteger());
        return ids;
    }
    static std::vector<TLineRow> lines(int transId, const char *table = "TBStatement")
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select AcctID, CategoryID, TransObjectID, Amount from %1"
                                             " where TransID=? order by ID")
                                  .arg(QLatin1String(table)),
                              {transId}));
        std::vector<TLineRow> rows;
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger(), q.Fields(2)->AsInteger(),
                              q.Fields(3)->AsInt64());
        return rows;
    }
    static int kindOf(int transId)
    {
        return int(value(QStringLiteral("select TransType as v from TBTransaction where ID=?"), {transId}));
    }
    // The balance cache's total of an account in a currency (raw).
    static qint64 cached(int acct, int currency)
    {
        TAcctObjBalanceItem *item = AcctObjBalance() ? AcctObjBalance()->FindItem(acct, currency) : nullptr;
        return item ? item->Total.raw() : 0;
    }
    // The warnings shown so far, in order.
    QStringList warnings() const
    {
        QStringList texts;
        for (const RecordingUserInterface::Box &box : fixture.ui.boxes)
            texts << box.text;
        return texts;
    }

    // A save refused by a check: the dialog stays open, one warning with the message, the focus on
    // the control of that name. The boxes are cleared for the next case.
    void expectRefused(const TTransDlgFm &dialog, const char16_t *message, const char *focus, const char *name)
    {
        EXPECT_TRUE(dialog.isVisible()) << name;
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf16(message)}) << name;
        const QWidget *focused = dialog.focusWidget();
        EXPECT_EQ(focused ? focused->objectName() : QString(), QLatin1String(focus)) << name;
        fixture.ui.boxes.clear();
    }

    BookFixture fixture;
    int wallet = 0;
    int salary = 0;
    int dollars = 0;
    int exchange = 0;
    int exchange2 = 0;
};
