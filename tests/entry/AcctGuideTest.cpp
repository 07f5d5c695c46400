// The kind chooser "新建账户" and the account details dialog, as a user works them.
#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "controls/ControlUtils.h"
#include "controls/LBCalcuEdit.h"
#include "entry/EntryScreens.h"
#include "entry/wizards/OnlineBankList.h"
#include "entry/dialogs/UAcctDetailDlg.h"
#include "entry/wizards/UGuideMainFrm.h"
#include "model/AcctDetail.h"
#include "store/GbkText.h"

namespace {

// Matches the caption exactly, over every radio button of the chooser, shown or hidden, and gives
// nullptr when none fits. The callers use the result unchecked, so a caption passed here must be
// the dialog's own text to the letter.
QRadioButton *kindButton(TGuideMainFrm &chooser, const QString &caption)
{
    for (QRadioButton *b : chooser.findChildren<QRadioButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Each case works a fresh chooser, so no choice carries over from the case before. The chooser's
// two wizard buttons both accept it; which of them is pressed decides the mode: 快速建立 gives 1, 轻松入门
// gives 0.
TEST(GuideMainFrm, TheButtonsGiveTheChosenKindAndTheMode)
{
    const struct {
        QString pick; // none: untouched
        bool quick;
        // The numbers are the same as the tags the next test reads off the buttons: 活期 2, 信用卡 3,
        // 定期 5. The case without a pick expects the 1 that SetKind put in.
        int kind;
        int mode;
    } cases[] = {
        {QStringLiteral("活期"), true, 2, 1},
        {QString(), false, 1, 0},
        {QStringLiteral("信用卡"), false, 3, 0},
        {QStringLiteral("定期"), true, 5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pick.toStdString());
        TGuideMainFrm chooser;
        chooser.SetKind(1);
        chooser.show();
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("新建账户"));
        EXPECT_EQ(chooser.RzPanelCaption->text(), QStringLiteral("选择您所要开设账户的类型"));
        EXPECT_EQ(chooser.WizardCtrl->BackButton()->text(), QStringLiteral("快速建立"));
        EXPECT_EQ(chooser.WizardCtrl->NextButton()->text(), QStringLiteral("轻松入门"));
        // The wizard's back button serves as 快速建立 here, so it must be usable at once, although the
        // chooser has no earlier step to return to.
        EXPECT_TRUE(chooser.WizardCtrl->BackButton()->isEnabled());
        EXPECT_TRUE(kindButton(chooser, QStringLiteral("现金"))->isChecked());
        if (!c.pick.isEmpty())
            QTest::mouseClick(kindButton(chooser, c.pick), Qt::LeftButton);
        QTest::mouseClick(c.quick ? chooser.WizardCtrl->BackButton() : chooser.WizardCtrl->NextButton(), Qt::LeftButton);
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_EQ(chooser.Kind(), c.kind);
        EXPECT_EQ(chooser.Mode(), c.mode);
    }
}

TEST(GuideMainFrm, ThePageCashShowsFourKindsAndHidesTheOthers)
{
    TGuideMainFrm chooser;
    chooser.show();
    QStringList shown;
    QStringList hidden;
    // Visibility is real only once the chooser is on screen, which is why show() comes first. Both
    // lists keep the order of findChildren, so the comparisons below also fix the order of the
    // buttons, not just which ones are shown.
    for (QRadioButton *b : chooser.findChildren<QRadioButton *>())
        (b->isVisible() ? shown : hidden) << b->text() + QLatin1Char(':') + QString::number(Tag(b));
    EXPECT_EQ(shown, QStringList({QStringLiteral("现金:1"), QStringLiteral("活期:2"), QStringLiteral("信用卡:3"),
                                  QStringLiteral("定期:5")}));
    EXPECT_EQ(hidden, QStringList({QStringLiteral("个人支票:4"), QStringLiteral("账户组和多户卡:-1")}));
    // No SetKind was called here: the note for cash is the page a chooser opens with.
    EXPECT_EQ(chooser.NoteEntry->currentWidget()->objectName(), QStringLiteral("Cash"));
    QTest::mouseClick(chooser.WizardCtrl->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
}

TEST(GuideMainFrm, TheEntryServicesChooserAnswersOnlyOnOk)
{
    InstallEntryScreens();
    int kind = 1;
    int mode = 0;
    // The handler must be in place before ChooseAccountKind is called, as that call returns only
    // after the handler's click has closed the dialog.
    WizardBook::whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) {
        QTest::mouseClick(kindButton(chooser, QStringLiteral("活期")), Qt::LeftButton);
        QTest::mouseClick(chooser.WizardCtrl->BackButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(EntryServices()->ChooseAccountKind(kind, mode));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(mode, 1);

    // The first call left 2 in kind. Starting from 1 again, with 活期 not chosen this time, the last
    // check shows that a cancelled chooser leaves the caller's value alone.
    kind = 1;
    WizardBook::whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) {
        QTest::mouseClick(chooser.WizardCtrl->CancelButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(EntryServices()->ChooseAccountKind(kind, mode));
    EXPECT_EQ(kind, 1);
}

// --- The details dialog ----------------------------------------------------------------------------

class AcctDetailDlgTest : public WizardBook
{
protected:
    void SetUp() override
    {
        WizardBook::SetUp();
        // The one bank on offer has the id 7. The tests below lean on that: 42 stands for a
        // plug-in that is not installed, 7 for one that is.
        SetOnlineBankSource([] { return QList<TOnlineBank>{{QStringLiteral("甲银行网银"), 7}}; });
    }
    void TearDown() override
    {
        // The source is set through a free function and not held by the fixture, so it is emptied
        // here to keep this bank out of the tests that follow.
        SetOnlineBankSource({});
        WizardBook::TearDown();
    }
};

TEST_F(AcctDetailDlgTest, AnOnlineDetailWithAPlugInThatIsNotInstalledComesBackWithNone)
{
    TAcctDetail detail;
    detail.IsOnline = true;
    // The source holds just the id 7, so the list has no entry for 42 and the box opens with index
    // −1. WriteBack turns that empty choice into BankID 0, while the online flag stays set.
    detail.BankID = 42;
    detail.InstitutionID = Bank;
    TAcctDetailDlg dialog;
    dialog.Fill(QStringLiteral("工资卡"), detail, QStringLiteral("账户"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("账户详细资料"));
    EXPECT_FALSE(dialog.edtOnlineBank->isHidden());
    EXPECT_TRUE(dialog.edtBank->isHidden());
    EXPECT_TRUE(dialog.lbBank->isHidden());
    EXPECT_TRUE(dialog.ckbIsOnline->isHidden());
    EXPECT_EQ(dialog.edtOnlineBank->currentIndex(), -1);
    dialog.WriteBack(detail);
    EXPECT_EQ(detail.BankID, 0);
    EXPECT_TRUE(detail.IsOnline);
    EXPECT_EQ(detail.InstitutionID, Bank); // the offline bank is left alone
}

// IsOnline is left at its default, so the dialog takes the offline side and shows the bank from
// InstitutionID. BankID is 7, an id the source does know, to show that the hidden online list does
// not write over it.
TEST_F(AcctDetailDlgTest, AnOfflineDetailShowsItsBankAndWritesEveryFieldBack)
{
    TAcctDetail detail;
    detail.InstitutionID = Bank;
    detail.BankID = 7;
    detail.SetContact(QStringLiteral("李经理"));
    detail.Rate = 2.25;
    ASSERT_TRUE(detail.SetPassword(QStringLiteral("old")));
    TAcctDetailDlg dialog;
    dialog.Fill(QString(), detail, QStringLiteral("账户"));
    dialog.show();
    // An empty account name is shown as 未命名, not as a blank after the colon.
    EXPECT_EQ(dialog.lbAcctName->text(), QStringLiteral("账户名称：未命名"));
    EXPECT_FALSE(dialog.edtBank->isHidden());
    EXPECT_TRUE(dialog.edtOnlineBank->isHidden());
    EXPECT_TRUE(dialog.lbOnlineBank->isHidden());
    EXPECT_EQ(dialog.edtBank->Key(), Bank);
    EXPECT_EQ(dialog.edtContact->text(), QStringLiteral("李经理"));
    // Currency counts in ten-thousandths: 2.25 × 10000 = 22500.
    EXPECT_EQ(dialog.edtRate->Value(), Currency::fromRaw(22500));
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_NE(dialog.edtPassword->displayText(), QStringLiteral("old"));

    // Thirteen Chinese characters are 26 bytes: the account number takes twelve of them.
    type(dialog.edtAcctNo, QStringLiteral("一二三四五六七八九十甲乙丙"));
    EXPECT_LE(gbk::byteLength(dialog.edtAcctNo->text()), TAcctDetail::AcctNoCap);
    type(dialog.edtClientNo, QStringLiteral("C-01"));
    type(dialog.edtTele, QStringLiteral("010-1234"));
    type(dialog.edtNote, QStringLiteral("备注文字"));
    type(dialog.edtPassword, QStringLiteral("new-pass"));
    type(dialog.edtRate, QStringLiteral("3.5"));
    dialog.WriteBack(detail);
    // The cut falls between two characters: twelve take 24 bytes, and 丙 would make it 26, so it is
    // dropped whole and no half character is stored.
    EXPECT_EQ(detail.AcctNo(), QStringLiteral("一二三四五六七八九十甲乙"));
    EXPECT_EQ(detail.ClientNo(), QStringLiteral("C-01"));
    EXPECT_EQ(detail.Tele(), QStringLiteral("010-1234"));
    EXPECT_EQ(detail.Note(), QStringLiteral("备注文字"));
    EXPECT_EQ(detail.Password(), QStringLiteral("new-pass"));
    EXPECT_DOUBLE_EQ(detail.Rate, 3.5);
    EXPECT_EQ(detail.InstitutionID, Bank);
    EXPECT_EQ(detail.BankID, 7); // the online bank is left alone
}

TEST_F(AcctDetailDlgTest, CancelLeavesTheDetailAsItWas)
{
    TAcctDetail detail;
    detail.SetAcctNo(QStringLiteral("123"));
    // ShowDetail runs the dialog modally, so the typing and the click on the cancel button,
    // RzBitBtn2, are handed over beforehand. Two kinds of field are tried: a number that had a
    // value and must keep it, and a password that was empty and must stay so.
    whenModal<TAcctDetailDlg>([](TAcctDetailDlg &dialog) {
        type(dialog.edtAcctNo, QStringLiteral("999"));
        type(dialog.edtPassword, QStringLiteral("typed"));
        QTest::mouseClick(dialog.RzBitBtn2, Qt::LeftButton);
    });
    TAcctDetailDlg::ShowDetail(QStringLiteral("户"), detail, QStringLiteral("账户"));
    EXPECT_EQ(detail.AcctNo(), QStringLiteral("123"));
    EXPECT_TRUE(detail.Password().isEmpty());
}

} // namespace
