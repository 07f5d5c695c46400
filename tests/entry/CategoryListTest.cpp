// The category page and editor as a user works with them, on the template's categories: what each
// kind of row lets the user do, adding, renaming, hiding and deleting, the editor's checks, moves
// among siblings (ties included) and the collapsed parents kept across a reload.
#include "ListsTestSupport.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QTabBar>

#include "entry/lists/CategoryList.h"
#include "entry/lists/EditCategory.h"
#include "model/Category.h"

namespace {

// Template categories.
constexpr int InterestIncome = 3; // system, hidden
constexpr int Salary = 100;       // top, income, with subcategories 101-104
constexpr int BaseSalary = 101;
constexpr int Bonus = 102;
constexpr int Food = 110; // top, expense, 111-114
constexpr int Breakfast = 111;
constexpr int Snacks = 113;
constexpr int Drinks = 114;
constexpr int Clothes = 115;
constexpr int Health = 145; // top, weight 30 as 工资收入

class CategoryListTest : public ListsBook
{
protected:
    void SetUp() override
    {
        ListsBook::SetUp();
        page = openPage<TCategoryListFm>();
    }
    void TearDown() override
    {
        page.reset();
        ListsBook::TearDown();
    }

    static qint64 categories() { return value(QStringLiteral("select count(*) as v from TBCategory")); }
    static int categoryNamed(const QString &name)
    {
        return int(value(QStringLiteral("select ID as v from TBCategory where CName=?"), {name}));
    }
    static qint64 column(const char *name, int id)
    {
        return value(QStringLiteral("select %1 as v from TBCategory where ID=?").arg(QLatin1String(name)), {id});
    }
    void select(int id) { clickItem(page->LBBGCategory, page->ItemOf(id)); }
    // The ids of a node's children, or of the top nodes, in the order shown.
    QList<int> shownUnder(int parent) const
    {
        QList<int> ids;
        QTreeWidget *tree = page->LBBGCategory;
        QTreeWidgetItem *node = parent ? page->ItemOf(parent) : nullptr;
        const int count = node ? node->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count; ++i)
            ids << (node ? node->child(i) : tree->topLevelItem(i))->data(TCategoryListFm::colName, Qt::UserRole).toInt();
        return ids;
    }
    // Presses the tool button; the step runs on the editor it opens.
    void edit(QToolButton *button, std::function<void(TEditCategoryFm &)> step)
    {
        ASSERT_TRUE(pressWithDialog<TEditCategoryFm>(button, std::move(step)));
    }

    std::unique_ptr<TCategoryListFm> page;
};

TEST_F(CategoryListTest, EachKindOfRowEnablesItsCommands)
{
    struct Case {
        int id;
        bool edit, remove, hide;
        const char *hideCaption;
    };
    const Case cases[] = {
        {InterestIncome, false, false, true, "取消隐藏"}, // a system category: hidden or shown only
        {Salary, true, false, true, "隐藏类目"},          // a top category with subcategories
        {BaseSalary, true, true, true, "隐藏类目"},       // a leaf
    };
    for (const Case &c : cases) {
        select(c.id);
        ASSERT_EQ(page->CurrentId(), c.id);
        EXPECT_EQ(page->sbEditCategory->isEnabled(), c.edit) << c.id;
        EXPECT_EQ(page->sbDeleteCategory->isEnabled(), c.remove) << c.id;
        EXPECT_EQ(page->sbHideCategory->isEnabled(), c.hide) << c.id;
        EXPECT_EQ(page->sbHideCategory->text(), QString::fromUtf8(c.hideCaption)) << c.id;
        EXPECT_TRUE(page->sbAddCategory->isEnabled());
    }

    // The other tabs are read-only lists without the commands and the two columns.
    for (int tab : {1, 2, 3}) {
        QTest::mouseClick(page->TabControl, Qt::LeftButton, {}, page->TabControl->tabRect(tab).center());
        EXPECT_FALSE(page->sbAddCategory->isVisible()) << tab;
        EXPECT_FALSE(page->sbEditCategory->isVisible()) << tab;
        EXPECT_FALSE(page->sbMoveUp->isVisible()) << tab;
        EXPECT_TRUE(page->LBBGCategory->isColumnHidden(TCategoryListFm::colMandatory));
        EXPECT_TRUE(page->LBBGCategory->isColumnHidden(TCategoryListFm::colHide));
        EXPECT_FALSE(page->actEditCategory->isEnabled());
        if (tab == 2) {
            EXPECT_GT(page->LBBGCategory->topLevelItemCount(), 0) << "the system kinds are listed";
        }
    }
}

TEST_F(CategoryListTest, AddRenameHideAndDeleteAsAUserWould)
{
    // A new top category of expense.
    edit(page->sbAddCategory, [](TEditCategoryFm &editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("新建收支类目"));
        EXPECT_TRUE(editor.RdIncome->isChecked());
        type(editor.RzEditName, QStringLiteral("宠物"));
        type(editor.RzEditDesc, QStringLiteral("猫粮"));
        click(editor.RdExpense);
        click(editor.BtnOk);
    });
    const int pets = categoryNamed(QStringLiteral("宠物"));
    ASSERT_GE(pets, 155);
    EXPECT_EQ(column("ID1", pets), 0);
    EXPECT_EQ(column("CType", pets), 2);
    EXPECT_EQ(column("Freq", pets), 120) << "10 above the heaviest top category (食品酒水, 110)";
    EXPECT_EQ(page->CurrentId(), pets) << "the page selects the new category";
    EXPECT_EQ(shownUnder(0).first(), pets) << "the heaviest comes first";

    // A subcategory of it: the parent is picked by its initials; its kind follows the parent, and the
    // parent's fixed flag is offered.
    TCategory parent;
    ASSERT_TRUE(parent.Load(pets));
    parent.Mandatory = true;
    ASSERT_TRUE(parent.Save());
    edit(page->sbAddCategory, [](TEditCategoryFm &editor) {
        type(editor.RzEditName, QStringLiteral("猫砂"));
        choose(editor.SelCategory, QStringLiteral("cw"));
        EXPECT_TRUE(editor.RdChild->isChecked()) << "opening the parent list chooses a subcategory";
        EXPECT_TRUE(editor.ChkMandatory->isChecked());
        click(editor.BtnOk);
    });
    const int litter = categoryNamed(QStringLiteral("猫砂"));
    ASSERT_GT(litter, pets);
    EXPECT_EQ(column("ID1", litter), pets);
    EXPECT_EQ(column("CType", litter), 2);
    EXPECT_EQ(column("Mandatory", litter), 1);
    EXPECT_EQ(shownUnder(pets), QList<int>{litter});

    // A double click on the row renames it.
    bool renamed = false;
    whenModal<TEditCategoryFm>([&renamed](TEditCategoryFm &editor) {
        renamed = true;
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("修改收支类目"));
        EXPECT_EQ(editor.RzEditName->text(), QStringLiteral("猫砂"));
        type(editor.RzEditName, QStringLiteral("猫砂盆"));
        click(editor.BtnOk);
    });
    clickItem(page->LBBGCategory, page->ItemOf(litter), true);
    EXPECT_TRUE(renamed);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBCategory where ID=? and CName='猫砂盆'"), {litter}), 1);

    // Hiding the top category hides its subcategory; showing it again shows both.
    select(pets);
    press(page->sbHideCategory);
    EXPECT_EQ(column("HideFlag", pets), 1);
    EXPECT_EQ(column("HideFlag", litter), 1);
    EXPECT_EQ(page->sbHideCategory->text(), QStringLiteral("取消隐藏"));
    EXPECT_EQ(page->ItemOf(litter)->foreground(TCategoryListFm::colName).color(), QColor(0x80, 0x80, 0x80));
    press(page->sbHideCategory);
    EXPECT_EQ(column("HideFlag", pets), 0);
    EXPECT_EQ(column("HideFlag", litter), 0);

    // A parent with a subcategory is not deleted; the leaf is, after the question.
    select(pets);
    EXPECT_FALSE(page->sbDeleteCategory->isEnabled());
    select(litter);
    const qint64 before = categories();
    takeBoxes();
    fixture.ui.boxAnswers = {IDNO};
    press(page->sbDeleteCategory);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("您是否真的要删除此收支类别？")});
    EXPECT_EQ(categories(), before);
    press(page->sbDeleteCategory);
    EXPECT_EQ(categories(), before - 1);
    EXPECT_EQ(page->ItemOf(litter), nullptr);
}

TEST_F(CategoryListTest, AUsedCategoryIsNotDeleted)
{
    bookExpense(Breakfast);
    page->RefreshData();

    select(Breakfast);
    const qint64 before = categories();
    takeBoxes();
    press(page->sbDeleteCategory);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("您不能删除已经被使用的收支类别！")}) << "refused without a question";
    EXPECT_EQ(categories(), before);
}

TEST_F(CategoryListTest, TheEditorsChecksWarnAndWriteNothing)
{
    TEditCategoryFm editor;
    editor.show();
    QApplication::setActiveWindow(&editor);
    struct Case {
        QString name;
        bool child;
        const char *warning;
    };
    const Case cases[] = {
        {QStringLiteral("  "), false, "请输入收支类目名称！"},
        {QStringLiteral("奖金"), false, "已有相同名称的收支类目存在，请重新输入收支类目名称！"}, // under 工资收入
        {QStringLiteral("新类目"), true, "请选择所从属的一级类目！"},
    };
    const qint64 before = categories();
    for (const Case &c : cases) {
        editor.Prepare(-1);
        type(editor.RzEditName, c.name);
        if (c.child)
            click(editor.RdChild);
        takeBoxes();
        click(editor.BtnOk);
        EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf8(c.warning)}) << qPrintable(c.name);
        EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
        EXPECT_EQ(categories(), before);
        EXPECT_EQ(editor.Tag(), 0);
    }

    // Names compare without regard to case.
    TCategory latin;
    latin.CName = QStringLiteral("Taxi");
    latin.CType = 2;
    ASSERT_TRUE(latin.Save());
    editor.Prepare(-1);
    type(editor.RzEditName, QStringLiteral("TAXI"));
    click(editor.BtnOk);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("已有相同名称的收支类目存在，请重新输入收支类目名称！")});

    // Twenty GBK bytes: the eleventh Chinese character is not taken, so the name that is checked
    // is the name that is stored.
    editor.Prepare(-1);
    type(editor.RzEditName, QString(11, QChar(u'餐')));
    EXPECT_EQ(editor.RzEditName->text(), QString(10, QChar(u'餐')));

    // A category with subcategories cannot become one; a system category keeps its kind.
    editor.Prepare(Salary);
    EXPECT_FALSE(editor.RdChild->isEnabled());
    EXPECT_TRUE(editor.GroupType->isEnabled());
    editor.Prepare(InterestIncome);
    EXPECT_FALSE(editor.GroupType->isEnabled());
    // The parent choices are the top user categories other than the category itself.
    editor.Prepare(Food);
    EXPECT_LT(editor.SelCategory->IndexOfKey(Food), 0);
    EXPECT_GE(editor.SelCategory->IndexOfKey(Salary), 0);
    EXPECT_LT(editor.SelCategory->IndexOfKey(InterestIncome), 0);
}

TEST_F(CategoryListTest, MovesTradePlacesWithTheNextSiblingOnly)
{
    // The first subcategory cannot move up, the last cannot move down: moves stay among siblings.
    select(Breakfast);
    EXPECT_FALSE(page->sbMoveUp->isEnabled());
    EXPECT_TRUE(page->sbMoveDown->isEnabled());
    select(Drinks);
    EXPECT_TRUE(page->sbMoveUp->isEnabled());
    EXPECT_FALSE(page->sbMoveDown->isEnabled());

    // 水果零食 (20) moves before 买菜做饭 (30): they trade weights.
    select(Snacks);
    press(page->sbMoveUp);
    EXPECT_EQ(shownUnder(Food), QList<int>({Breakfast, Snacks, 112, Drinks}));
    EXPECT_EQ(column("Freq", Snacks), 30);
    EXPECT_EQ(column("Freq", 112), 20);
    EXPECT_EQ(page->CurrentId(), Snacks) << "the moved category stays selected";

    // 医疗保健 and 工资收入 weigh 30 each (工资收入 first by its id): one move up puts 医疗保健 just
    // before 工资收入, and nothing else moves.
    const QList<int> before = shownUnder(0);
    const qsizetype at = before.indexOf(Health);
    ASSERT_EQ(before[at - 1], Salary);
    select(Health);
    press(page->sbMoveUp);
    QList<int> expected = before;
    expected.swapItemsAt(at - 1, at);
    EXPECT_EQ(shownUnder(0), expected);
    EXPECT_EQ(column("Freq", Salary), 30);
    EXPECT_EQ(column("Freq", Health), 31);
    // And back down.
    press(page->sbMoveDown);
    EXPECT_EQ(shownUnder(0), before);
}

TEST_F(CategoryListTest, AReloadKeepsTheCollapsedParents)
{
    page->ItemOf(Clothes)->setExpanded(false);
    // An edit reloads the page.
    select(Bonus);
    edit(page->sbEditCategory, [](TEditCategoryFm &editor) {
        type(editor.RzEditDesc, QStringLiteral("年终奖"));
        click(editor.BtnOk);
    });
    EXPECT_EQ(text(QStringLiteral("select Description as v from TBCategory where ID=?"), {Bonus}), QStringLiteral("年终奖"));
    EXPECT_FALSE(page->ItemOf(Clothes)->isExpanded());
    EXPECT_TRUE(page->ItemOf(Food)->isExpanded());
    EXPECT_EQ(page->CurrentId(), Bonus);
}

} // namespace
