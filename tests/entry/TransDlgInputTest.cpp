// How the transaction dialogs are typed into: Enter (as Tab) walks the rows from the top, the date
// first and the description last, then the buttons; and the sound of a saved entry plays for a save
// only.
#include <QRadioButton>
#include <functional>
#include <memory>

#include "TransDlgBook.h"
#include "entry/dialogs/CashAdjustDlg.h"
#include "entry/dialogs/CashXferDlg.h"
#include "entry/dialogs/IncExpDlg.h"
#include "entry/dialogs/ReconcileDlg.h"
#include "controls/LBCalcuEdit.h"
#include "controls/fqDatetimePicker.h"
#include "shell/ShellServices.h"

namespace {

// The names of the controls that Enter reaches from the date, up to the first button.
QStringList enterWalk(TTransDlgFm &dialog)
{
    dialog.edTransDate->setFocus();
    QStringList names;
    for (int step = 0; step < 16; ++step) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            break;
        names << focused->objectName();
        if (focused == dialog.btnSaveNew)
            break;
        QTest::keyClick(focused, Qt::Key_Return);
    }
    return names;
}

class SoundRecorder : public TDefaultShellServices
{
public:
    SoundRecorder() { SetShellServices(this); }
    ~SoundRecorder() override { SetShellServices(nullptr); }
    void PlayEventSound(int index) override { sounds << index; }
    QList<int> sounds;
};

constexpr int Rent = 122; // an expense category of the template

} // namespace

class TransDlgInputTest : public TransDlgBook
{
};

TEST_F(TransDlgInputTest, EnterWalksTheRowsFromTheTop)
{
    struct Case {
        const char *name;
        std::function<std::unique_ptr<TTransDlgFm>()> make;
        QStringList walk;
    };
    const Case cases[] = {
        {"income and expense", [] { return std::make_unique<TIncExpDlgFm>(); },
         {"edTransDate", "SelCategory", "edAmount", "SelAcct", "SelPerson", "edDescription", "btnSaveNew"}},
        {"adjustment", [] { return std::make_unique<TCashAdjustDlgFm>(); },
         // The currency of a cash account is locked, so Enter passes it by.
         {"edTransDate", "RdAdd", "selAcct", "edAmount", "selPerson", "edDescription", "btnSaveNew"}},
        {"transfer", [] { return std::make_unique<TCashXferDlgFm>(); },
         {"edTransDate", "selAcctOut", "selAcctIn", "edAmount", "selPerson", "edDescription", "btnSaveNew"}},
        {"reconciliation", [] { return std::make_unique<TReconcileDlgFm>(); },
         {"edTransDate", "RdBala", "selPerson", "selAcct", "edNewBalance", "edDescription", "btnSaveNew"}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TTransDlgFm> dialog = c.make();
        dialog->PresetAcct = wallet;
        openDialog(*dialog);
        EXPECT_EQ(enterWalk(*dialog), c.walk) << c.name;
    }
}

// The last Enter of an entry, on the focused "保存并新添", saves it and starts the next one.
TEST_F(TransDlgInputTest, EnterOnTheSaveButtonSaves)
{
    TIncExpDlgFm dialog;
    dialog.PresetAcct = wallet;
    openDialog(dialog);
    pick(dialog.SelCategory, Rent);
    type(dialog.edAmount, QStringLiteral("12"));
    dialog.edDescription->setFocus();
    QTest::keyClick(dialog.edDescription, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), dialog.btnSaveNew);
    EXPECT_EQ(count("TBTransaction"), 0);
    QTest::keyClick(dialog.btnSaveNew, Qt::Key_Return);
    EXPECT_EQ(count("TBTransaction"), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.SelCategory->Key(), 0);
}

TEST_F(TransDlgInputTest, TheSavedEntrySoundPlaysOnlyForASave)
{
    SoundRecorder recorder;
    TIncExpDlgFm dialog;
    dialog.PresetAcct = wallet;
    openDialog(dialog);
    type(dialog.edAmount, QStringLiteral("30"));
    click(dialog.btnSaveNew); // refused: no category
    EXPECT_TRUE(recorder.sounds.isEmpty());

    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("create trigger NoFreq before update of Freq on TBCategory "
                                                  "begin select raise(abort, 'refused'); end")));
    pick(dialog.SelCategory, Rent);
    click(dialog.btnSaveNew); // the write fails
    EXPECT_TRUE(recorder.sounds.isEmpty());
    EXPECT_EQ(count("TBTransaction"), 0);

    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("drop trigger NoFreq")));
    click(dialog.btnSaveNew);
    EXPECT_EQ(recorder.sounds, QList<int>{1});
    EXPECT_EQ(count("TBTransaction"), 1);
}

// After "保存并新添" the next entry starts at the date, as the dialog does when it opens, whichever
// control had the focus.
TEST_F(TransDlgInputTest, TheNextEntryStartsAtTheDate)
{
    TIncExpDlgFm dialog;
    dialog.PresetAcct = wallet;
    openDialog(dialog);
    EXPECT_EQ(QApplication::focusWidget(), dialog.edTransDate);
    pick(dialog.SelCategory, Rent);
    type(dialog.edAmount, QStringLiteral("12"));
    dialog.btnSaveNew->setFocus();
    click(dialog.btnSaveNew);
    EXPECT_EQ(count("TBTransaction"), 1);
    EXPECT_EQ(QApplication::focusWidget(), dialog.edTransDate);
}
