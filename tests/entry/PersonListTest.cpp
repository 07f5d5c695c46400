// The person list and the person dialog as a user works with them: entries typed and saved with the
// dialog's three buttons, each check's warning for its bad input with nothing written, the page's
// add, rename and delete, and the refusal to delete a person that a transaction names.
#include "ListsTestSupport.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>

#include "controls/fqDatetimePicker.h"
#include "entry/lists/PersonList.h"
#include "entry/lists/PersonUDG.h"

namespace {

class PersonListTest : public ListsBook
{
protected:
    static qint64 persons() { return value(QStringLiteral("select count(*) as v from TBPerson")); }
    static int personNamed(const QString &name)
    {
        return int(value(QStringLiteral("select ID as v from TBPerson where Name=?"), {name}));
    }
};

TEST_F(PersonListTest, SaveAndNewTwiceThenCancelGivesTheSecondEntry)
{
    int result = 0;
    whenModal<TPersonDlg>([](TPersonDlg &dialog) {
        type(dialog.edName, QStringLiteral("Lily"));
        type(dialog.edConnect, QStringLiteral("13912345678"));
        click(dialog.RdFeMale);
        click(dialog.btnSaveNew);
        EXPECT_TRUE(dialog.edName->text().isEmpty()) << "the dialog is emptied for the next entry";
        EXPECT_TRUE(dialog.RdMale->isChecked());
        type(dialog.edName, QStringLiteral("Tom"));
        click(dialog.btnSaveNew);
        click(dialog.btnCancel);
    });
    result = TPersonDlg::AddPerson(0);

    const int lily = personNamed(QStringLiteral("Lily")), tom = personNamed(QStringLiteral("Tom"));
    ASSERT_GT(lily, 0);
    ASSERT_GT(tom, 0);
    EXPECT_EQ(result, tom) << "cancelling after two saves gives the last saved id";
    EXPECT_EQ(value(QStringLiteral("select Sex as v from TBPerson where ID=?"), {lily}), 1);
    EXPECT_EQ(text(QStringLiteral("select Connect as v from TBPerson where ID=?"), {lily}), QStringLiteral("13912345678"));
    EXPECT_EQ(value(QStringLiteral("select Birth is null as v from TBPerson where ID=?"), {tom}), 1)
        << "a new family member's birthday is unknown unless one is given";

    // Nothing saved: cancelled.
    whenModal<TPersonDlg>([](TPersonDlg &dialog) { click(dialog.btnCancel); });
    EXPECT_EQ(TPersonDlg::AddPerson(1), -1);
}

TEST_F(PersonListTest, EachCheckWarnsAndWritesNothing)
{
    // Names already in the book: 爸爸 (a family member) and 工商银行 (an institution).
    struct Case {
        int kind;
        QString name;
        const char *warning;
    };
    const Case cases[] = {
        {0, QStringLiteral("   "), "请输入名称！"},
        {2, QStringLiteral("爸爸"), "该名称已经存在，请重新输入!"},     // another kind's name
        {1, QStringLiteral(" 工商银行 "), "该名称已经存在，请重新输入!"}, // trimmed first
    };
    TPersonDlg dialog;
    dialog.show();
    const qint64 before = persons();
    for (const Case &c : cases) {
        dialog.Prepare(0, c.kind);
        type(dialog.edName, c.name);
        takeBoxes();
        click(dialog.btnSaveExit);
        EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf8(c.warning)}) << qPrintable(c.name);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        EXPECT_EQ(dialog.focusWidget(), dialog.edName);
        EXPECT_EQ(persons(), before);
    }

    // Names compare without regard to case.
    addPerson<TOtherPerson>(QStringLiteral("Lee"));
    dialog.Prepare(0, 1);
    type(dialog.edName, QStringLiteral("LEE"));
    click(dialog.btnSaveExit);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("该名称已经存在，请重新输入!")});

    // Forty GBK bytes at most: the twenty-first Chinese character is not taken.
    dialog.Prepare(0, 1);
    type(dialog.edName, QString(21, QChar(u'张')));
    EXPECT_EQ(dialog.edName->text(), QString(20, QChar(u'张')));
}

TEST_F(PersonListTest, TheKindDecidesWhichFieldsShow)
{
    TPersonDlg dialog;
    dialog.Prepare(0, 2);
    dialog.show();
    EXPECT_EQ(dialog.cbType->currentText(), QStringLiteral("机构"));
    EXPECT_TRUE(dialog.RzICBIcon->isVisible());
    EXPECT_FALSE(dialog.dpkDate->isVisible());
    // The user picks "家庭成员" with the keyboard.
    dialog.cbType->setFocus();
    QTest::keyClick(dialog.cbType, Qt::Key_Home);
    EXPECT_TRUE(dialog.dpkDate->isVisible());
    EXPECT_TRUE(dialog.RdMale->isVisible());
    EXPECT_FALSE(dialog.RzICBIcon->isVisible());

    // An institution keeps the mark chosen.
    dialog.Prepare(0, 2);
    type(dialog.edName, QStringLiteral("ZhaoShang"));
    dialog.RzICBIcon->setFocus();
    QTest::keyClick(dialog.RzICBIcon, Qt::Key_Down);
    QTest::keyClick(dialog.RzICBIcon, Qt::Key_Down);
    click(dialog.btnSaveExit);
    EXPECT_EQ(value(QStringLiteral("select Icon as v from TBPerson where Name='ZhaoShang'")), 2);
    EXPECT_EQ(value(QStringLiteral("select Type as v from TBPerson where Name='ZhaoShang'")), 2);
}

TEST_F(PersonListTest, ThePageAddsRenamesAndDeletes)
{
    auto page = openPage<TPersonListFm>();
    EXPECT_EQ(gridColumn(page->DBGRID, 1), QStringList({QStringLiteral("爸爸"), QStringLiteral("工商银行")}));

    // "新添" on the tab "机构" opens the dialog for an institution.
    QTest::mouseClick(page->TabControl, Qt::LeftButton, {}, page->TabControl->tabRect(3).center());
    EXPECT_EQ(page->GetPage(), 3);
    EXPECT_EQ(gridColumn(page->DBGRID, 1), QStringList{QStringLiteral("工商银行")});
    ASSERT_TRUE(pressWithDialog<TPersonDlg>(page->sbAdd, [](TPersonDlg &dialog) {
        EXPECT_EQ(dialog.cbType->currentIndex(), 2);
        EXPECT_TRUE(dialog.RzICBIcon->isVisible());
        type(dialog.edName, QStringLiteral("Citibank"));
        click(dialog.btnSaveExit);
    }));
    const int citi = personNamed(QStringLiteral("Citibank"));
    ASSERT_GT(citi, 0);
    EXPECT_EQ(value(QStringLiteral("select Type as v from TBPerson where ID=?"), {citi}), 2);
    EXPECT_GE(gridRow(page->DBGRID, QStringLiteral("ID"), citi), 0) << "the page lists the new institution";

    // "修改" renames it.
    clickGridRow(page->DBGRID, QStringLiteral("ID"), citi);
    ASSERT_TRUE(pressWithDialog<TPersonDlg>(page->sbEdit, [](TPersonDlg &dialog) {
        EXPECT_EQ(dialog.edName->text(), QStringLiteral("Citibank"));
        type(dialog.edName, QStringLiteral("Citi"));
        click(dialog.btnSaveExit);
    }));
    EXPECT_EQ(text(QStringLiteral("select Name as v from TBPerson where ID=?"), {citi}), QStringLiteral("Citi"));
    EXPECT_EQ(persons(), 3);

    // "删除" asks first; No keeps it, Yes removes it.
    clickGridRow(page->DBGRID, QStringLiteral("ID"), citi);
    takeBoxes();
    fixture.ui.boxAnswers = {IDNO};
    press(page->sbDel);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("您是否确定要删除该机构?")});
    EXPECT_EQ(persons(), 3);
    press(page->sbDel);
    EXPECT_EQ(persons(), 2);
    EXPECT_LT(gridRow(page->DBGRID, QStringLiteral("ID"), citi), 0);

    // Shown again, the page starts on "所有".
    page->hide();
    page->show();
    EXPECT_EQ(page->GetPage(), 0);
    EXPECT_EQ(gridColumn(page->DBGRID, 1).size(), 2);
}

TEST_F(PersonListTest, APersonATransactionNamesIsNotDeleted)
{
    // 爸爸 paid a meal from a cash account.
    bookExpense(int(value(QStringLiteral("select min(ID) as v from TBCategory where CType=2 and ID>=100"))), Father);

    auto page = openPage<TPersonListFm>();
    clickGridRow(page->DBGRID, QStringLiteral("ID"), Father);
    takeBoxes();
    press(page->sbDel);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("该人员机构已经被使用,不能删除")}) << "refused without a question";
    EXPECT_EQ(persons(), 2);
}

} // namespace
