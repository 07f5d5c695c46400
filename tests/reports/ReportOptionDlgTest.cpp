// The report options dialog: scope trees (every account kind of the page), reading them back,
// Cancel, the year panel, the date controls, the capability flags and the styles.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "controls/fqDatetimePicker.h"
#include "reports/ReportForm.h"
#include "reports/ReportOptionDlg.h"
#include "reports/TypeKeys.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "support/BookFixture.h"

namespace {

// Packs account kinds into a bit set, with bit k standing for kind k, so {1, 2} gives 2 + 4 = 6. A
// kind has to stay below the bit width of unsigned.
unsigned kinds(std::initializer_list<int> list)
{
    unsigned set = 0;
    for (int kind : list)
        set |= 1u << kind;
    return set;
}

// Every test gets its own book, accounts and options. The dialogs of one test share the options
// member, so what OK writes in one dialog is what the next one opens with.
class ReportOptionDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected dates count from this day: the year 2024, November as the current month,
        // and July to September as the previous quarter.
        Clock::setFixed(QDateTime(QDate(2024, 11, 20), QTime(9, 0)));
        fixture.openNewBook();
        TLbQuery q;
        // One account for each of five kinds. Kind 5 is left out of AcctTypeSet below, so 定期戊 must
        // not show up in the account tree.
        for (const auto &[name, kind] : {std::pair{"现金甲", 1}, {"活期乙", 2}, {"证券丙", 8}, {"外汇丁", 12}, {"定期戊", 5}}) {
            ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStdAcct (Name, AcctType, CurrType) values (?, ?, 1)"),
                                  {QString::fromUtf8(name), kind}));
            // The highest ID belongs to the row just inserted, because nothing else adds accounts
            // between the two statements.
            const int id = q.GetSQLValue(QStringLiteral("select max(ID) as v from TBStdAcct"), QStringLiteral("v")).toInt();
            ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) "
                                                 "values (1, ?, 1, 10000, '2024-11-01')"), {id}));
            ids[QString::fromUtf8(name)] = id;
        }
        for (const auto &[name, type] : {std::pair{"张三", 0}, {"李四", 1}, {"某银行", 2}})
            ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBPerson (Name, Type) values (?, ?)"), {QString::fromUtf8(name), type}));
        // Sets bits 1, 2, 3, 4, 8, 9, 10 and 12, which makes 5918. Kinds 3, 4, 9 and 10 are
        // allowed but have no account in this book.
        options.AcctTypeSet = kinds({1, 2, 3, 4, 8, 9, 10, 12});
        options.ShowCategoryRange = true;
    }
    void TearDown() override { Clock::reset(); }

    // Opens the dialog with show(), which returns at once, so the test itself can send the clicks
    // and keys. The caller owns the dialog, and options has to outlive it because OK writes there.
    std::unique_ptr<TReportOptionDlgFm> open()
    {
        auto dialog = std::make_unique<TReportOptionDlgFm>(options);
        dialog->show();
        return dialog;
    }
    // Switches pages by a real click on the tab. A failed ASSERT here leaves only this helper, not
    // the calling test.
    static void showPage(TReportOptionDlgFm &dialog, QWidget *page)
    {
        QTabBar *bar = dialog.PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(dialog.PageControl1->indexOf(page)).center());
        ASSERT_EQ(dialog.PageControl1->currentWidget(), page);
    }
    // Finds a row at any depth by part of its text, or returns null. The text must be specific: 现金
    // alone would fit both 现金账户 and 现金甲.
    static QTreeWidgetItem *row(QTreeWidget *tree, const QString &text)
    {
        const auto found = tree->findItems(text, Qt::MatchContains | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    static void clickRow(QTreeWidget *tree, const QString &text)
    {
        QTreeWidgetItem *item = row(tree, text);
        ASSERT_TRUE(item) << text.toStdString();
        // The rectangle is in viewport coordinates, so the click goes to the viewport. It lands in
        // the middle of the row rather than on the check mark, and the row has to be laid out,
        // with its parents expanded.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    static QStringList topRows(QTreeWidget *tree)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(0);
        return texts;
    }
    // Joins the IDs in the order of the names given. The result is compared as text, so callers
    // list the names in tree order. An unknown name would add a 0, the default value of the hash.
    QString idList(std::initializer_list<const char *> names)
    {
        QStringList list;
        for (const char *name : names)
            list << QString::number(ids[QString::fromUtf8(name)]);
        return list.join(QLatin1Char(','));
    }

    BookFixture fixture;
    TReportSet options;
    // Account name to database ID, filled in SetUp and read by idList.
    QHash<QString, int> ids;
};

// A tree of one securities branch: 上市证券 (3) > 股票 (1) > 101, 102; 基金 (2) > 201.
void fillSecurities(QTreeWidget &tree)
{
    // Adds an unchecked row, at top level when parent is null. The ID sits in Qt::UserRole of
    // column 0, and the tree or the parent row owns the item.
    const auto add = [&](QTreeWidgetItem *parent, const QString &text, int id) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        item->setText(0, text);
        item->setData(0, Qt::UserRole, id);
        item->setCheckState(0, Qt::Unchecked);
        return item;
    };
    QTreeWidgetItem *top = add(nullptr, QStringLiteral("上市证券"), 3);
    QTreeWidgetItem *shares = add(top, QStringLiteral("股票"), 1);
    add(shares, QStringLiteral("甲股"), 101);
    add(shares, QStringLiteral("乙股"), 102);
    // The inner call makes the group 基金 and the outer one hangs 丙基 below it. Group IDs 3, 1 and 2
    // never turn up in the texts read back, which hold leaf IDs only.
    add(add(top, QStringLiteral("基金"), 2), QStringLiteral("丙基"), 201);
}

} // namespace

TEST_F(ReportOptionDlgTest, AccountTreeListsEveryKindOfThePageAndReadsBack)
{
    {
        auto dialog = open();
        showPage(*dialog, dialog->TabAcct);
        // Only kinds that are both allowed and present get a top row, hence four rows: 1, 2, 8 and
        // 12.
        EXPECT_EQ(topRows(dialog->AcctCHtree),
                  (QStringList{QStringLiteral("现金账户"), QStringLiteral("活期账户"), QStringLiteral("上市证券账户"), QStringLiteral("外汇交易账户")}));
        // The options start with an empty account text, which checks every row, so this click
        // takes 现金甲 out.
        clickRow(dialog->AcctCHtree, QStringLiteral("现金甲"));
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    }
    // The securities and forex accounts stay in the report.
    EXPECT_EQ(options.AcctSetString, idList({"活期乙", "证券丙", "外汇丁"}));
    EXPECT_EQ(options.AcctTypeSetStr, QString());
    {
        auto dialog = open();
        showPage(*dialog, dialog->TabAcct);
        EXPECT_EQ(row(dialog->AcctCHtree, QStringLiteral("现金甲"))->checkState(0), Qt::Unchecked);
        // The group's only account is unchecked, so the group is unchecked as well.
        EXPECT_EQ(row(dialog->AcctCHtree, QStringLiteral("现金账户"))->checkState(0), Qt::Unchecked);
        EXPECT_EQ(row(dialog->AcctCHtree, QStringLiteral("外汇交易账户"))->checkState(0), Qt::Checked);
        QTest::mouseClick(dialog->TabAcct->findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    }
    // "0" stands for no account at all. It has to differ from the empty text, which stands for all
    // of them.
    EXPECT_EQ(options.AcctSetString, QStringLiteral("0"));
    {
        auto dialog = open();
        showPage(*dialog, dialog->TabAcct);
        QTest::mouseClick(dialog->TabAcct->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    }
    EXPECT_EQ(options.AcctSetString, QString());
}

TEST_F(ReportOptionDlgTest, CancelLeavesTheOptionsAsTheyWere)
{
    // Both an ID text and a kind text are set, so the test can tell Cancel, which keeps the two,
    // from OK, which keeps only the IDs.
    options.AcctSetString = idList({"现金甲"});
    options.AcctTypeSetStr = QStringLiteral("1,2");
    options.ReportTitle = QStringLiteral("原标题");
    {
        auto dialog = open();
        showPage(*dialog, dialog->TabAcct);
        clickRow(dialog->AcctCHtree, QStringLiteral("活期乙"));
        typeKeys(dialog->EdTitle, QStringLiteral("新标题"));
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        // The result is read inside the block, while the dialog still exists.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    EXPECT_EQ(options.AcctSetString, idList({"现金甲"}));
    EXPECT_EQ(options.AcctTypeSetStr, QStringLiteral("1,2"));
    EXPECT_EQ(options.ReportTitle, QStringLiteral("原标题"));
    // Confirmed, the ids replace the kinds.
    {
        auto dialog = open();
        showPage(*dialog, dialog->TabAcct);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    }
    EXPECT_EQ(options.AcctSetString, idList({"现金甲"}));
    // OK clears the kind text even though nothing was changed in the dialog.
    EXPECT_EQ(options.AcctTypeSetStr, QString());
}

TEST_F(ReportOptionDlgTest, ScopeTreesCheckAndReadBackByIds)
{
    QTreeWidget tree;
    fillSecurities(tree);
    // Empty text checks all leaves, and a fully checked tree reads back as empty, so the round
    // trip is stable.
    TReportOptionDlgFm::CheckTreeByIds(&tree, QString());
    EXPECT_EQ(TReportOptionDlgFm::ReadTreeIds(&tree), QString());
    TReportOptionDlgFm::CheckTreeByIds(&tree, QStringLiteral("0"));
    EXPECT_EQ(TReportOptionDlgFm::ReadTreeIds(&tree), QStringLiteral("0"));
    // A text with something that is no number is read for its numbers.
    TReportOptionDlgFm::CheckTreeByIds(&tree, QStringLiteral("201, x ,102"));
    // The IDs come back in tree order, not in the order of the text: x is dropped and 201, 102
    // becomes 102,201.
    EXPECT_EQ(TReportOptionDlgFm::ReadTreeIds(&tree), QStringLiteral("102,201"));
    QTreeWidgetItem *top = tree.topLevelItem(0);
    // One checked child is enough to check the group; 甲股 beside it stays unchecked.
    EXPECT_EQ(top->child(0)->checkState(0), Qt::Checked); // 股票, with 乙股
    EXPECT_EQ(top->child(0)->child(0)->checkState(0), Qt::Unchecked);
    // A toggled first-level row passes its state two levels down.
    TReportOptionDlgFm::ToggleRow(top);
    // All three leaves are checked now, so the text is empty again.
    EXPECT_EQ(TReportOptionDlgFm::ReadTreeIds(&tree), QString());

    // The account kinds: tokens, not substrings.
    QTreeWidget accounts;
    for (int kind : {1, 10, 12}) {
        auto *item = new QTreeWidgetItem(&accounts);
        item->setData(0, Qt::UserRole, kind);
        item->setCheckState(0, kind == 12 ? Qt::Unchecked : Qt::Checked);
    }
    // The kinds already in the text keep their place, even 12, whose row is unchecked. Kind 10 is
    // not repeated, and 1 is appended although the character 1 occurs in 10 and 12.
    EXPECT_EQ(TReportOptionDlgFm::MergeKinds(QStringLiteral("10,12"), &accounts), QStringLiteral("10,12,1"));
    // An empty text stays empty, although rows 1 and 10 are checked.
    EXPECT_EQ(TReportOptionDlgFm::MergeKinds(QString(), &accounts), QString());
    TReportOptionDlgFm::CheckTreeByKinds(&accounts, QStringLiteral("12"));
    // Row 0 is kind 1 and row 2 is kind 12. Both flip from their starting state, and the 1 inside
    // "12" does not check kind 1.
    EXPECT_EQ(accounts.topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(accounts.topLevelItem(2)->checkState(0), Qt::Checked);
}

TEST_F(ReportOptionDlgTest, PersonTreeNamesTheThreeKinds)
{
    // Starts with nobody checked, so a single click leaves exactly one ID in the result.
    options.PersonSetStr = QStringLiteral("0");
    auto dialog = open();
    showPage(*dialog, dialog->PreTab);
    EXPECT_EQ(topRows(dialog->PersonCHTree), (QStringList{QStringLiteral("家庭成员"), QStringLiteral("往来人员"), QStringLiteral("机构")}));
    clickRow(dialog->PersonCHTree, QStringLiteral("某银行"));
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    const int bank = TLbQuery().GetSQLValue(QStringLiteral("select ID as v from TBPerson where Name='某银行'"), QStringLiteral("v")).toInt();
    EXPECT_EQ(options.PersonSetStr, QString::number(bank));
}

TEST_F(ReportOptionDlgTest, YearPanelAndDateControls)
{
    // With the year panel shown, opening replaces the 2020 dates set below by the whole current
    // year.
    options.ShowStatYear = true;
    options.DateSectIndex = 11;
    options.BeginDate = QDate(2020, 5, 1);
    options.EndDate = QDate(2020, 5, 31);
    auto dialog = open();
    // Opening puts this year into the pickers and selects "自定义日期".
    EXPECT_TRUE(dialog->Datep->isVisible());
    EXPECT_EQ(dialog->edBeginDate->date(), QDate(2024, 1, 1));
    EXPECT_EQ(dialog->edEndDate->date(), QDate(2024, 12, 31));
    EXPECT_EQ(dialog->CbDateSect->currentText(), QStringLiteral("自定义日期"));
    typeKeys(dialog->SpinEdit1, QStringLiteral("2023"));
    EXPECT_EQ(dialog->edBeginDate->date(), QDate(2023, 1, 1));
    EXPECT_EQ(dialog->edEndDate->date(), QDate(2023, 12, 31));
    // A section fills the pickers and stays selected.
    dialog->CbDateSect->setFocus();
    QTest::keyClick(dialog->CbDateSect, Qt::Key_Up);
    QTest::keyClick(dialog->CbDateSect, Qt::Key_Up);
    // Two steps up from index 11 reach index 9.
    EXPECT_EQ(dialog->CbDateSect->currentText(), QStringLiteral("上年"));
    EXPECT_EQ(dialog->edBeginDate->date(), QDate(2023, 1, 1));
    QTest::keyClick(dialog->CbDateSect, Qt::Key_Up);
    EXPECT_EQ(dialog->CbDateSect->currentText(), QStringLiteral("上季度"));
    // 20 November lies in the fourth quarter, so the previous one runs from 1 July to 30
    // September.
    EXPECT_EQ(dialog->edBeginDate->date(), QDate(2024, 7, 1));
    EXPECT_EQ(dialog->edEndDate->date(), QDate(2024, 9, 30));
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    // One more step up gives 11 - 3 = 8. Filling the pickers from a section must not switch the
    // selection back to 11, the custom entry.
    EXPECT_EQ(options.DateSectIndex, 8);
    EXPECT_EQ(options.BeginDate, QDate(2024, 7, 1));
}

TEST_F(ReportOptionDlgTest, HandEditOfADateSelectsCustom)
{
    options.DateSectIndex = 1;
    auto dialog = open();
    EXPECT_EQ(dialog->edBeginDate->date(), QDate(2024, 11, 1));
    // The arrow key steps the day of the end date (the 30th is the last of November: down).
    dialog->edEndDate->setFocus();
    QTest::keyClick(dialog->edEndDate, Qt::Key_Down);
    // Unlike dates filled in by a section, a date changed by the user moves the selection to the
    // custom entry.
    EXPECT_EQ(dialog->CbDateSect->currentIndex(), 11);
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    EXPECT_EQ(options.DateSectIndex, 11);
    EXPECT_NE(options.EndDate, QDate(2024, 11, 30));
}

TEST_F(ReportOptionDlgTest, CapabilityFlagsDecideTheControls)
{
    options.ShowCategoryRange = false;
    options.EnableGroupByAcct = false;
    options.EnableGroupByCategory = true;
    options.EnableListDetail = false;
    // A value other than 255, so that the last check can show OK overwriting it while the date
    // group box is hidden.
    options.GroupDateSect = 1;
    auto dialog = open();
    EXPECT_FALSE(dialog->PageControl1->isTabVisible(dialog->PageControl1->indexOf(dialog->TabCategory)));
    EXPECT_FALSE(dialog->CkAcct->isEnabled());
    EXPECT_TRUE(dialog->CkCategory->isEnabled());
    EXPECT_FALSE(dialog->chkListDetail->isEnabled());
    EXPECT_FALSE(dialog->RadBoxDateGroupKind->isVisible());
    // Clicks near the left edge, on the box itself, because the middle of a wide check box can lie
    // outside its clickable area.
    QTest::mouseClick(dialog->CkCategory, Qt::LeftButton, {}, QPoint(6, dialog->CkCategory->height() / 2));
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    EXPECT_TRUE(options.GroupByCategory);
    EXPECT_EQ(options.GroupDateSect, 255);
}

TEST_F(ReportOptionDlgTest, StylesChangeOnOkAndComeBackToTheDefaults)
{
    // The styles are shared state outside the options and outlast a dialog, so the test starts
    // from known values. Its last block brings Detail back to not bold.
    ReportStyles().SetDefaults();
    {
        auto dialog = open();
        showPage(*dialog, dialog->TabSheet1);
        QCheckBox *bold = dialog->Styles[3].Bold; // 明细
        QTest::mouseClick(bold, Qt::LeftButton, {}, QPoint(6, bold->height() / 2));
        // The sample label follows the check box at once, before OK stores anything.
        EXPECT_TRUE(dialog->TabSheet1->findChild<QLabel *>(QStringLiteral("Rpdatas"))->font().bold());
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    }
    EXPECT_TRUE(ReportStyles().Detail.Bolded);
    {
        auto dialog = open();
        showPage(*dialog, dialog->TabSheet1);
        QTest::mouseClick(dialog->RzBitBtn1, Qt::LeftButton);
        // The defaults button resets the controls only; the stored style stays bold until OK.
        EXPECT_FALSE(dialog->Styles[3].Bold->isChecked());
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    }
    EXPECT_TRUE(ReportStyles().Detail.Bolded); // Cancel keeps the styles
    {
        auto dialog = open();
        showPage(*dialog, dialog->TabSheet1);
        QTest::mouseClick(dialog->RzBitBtn1, Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    }
    EXPECT_FALSE(ReportStyles().Detail.Bolded);
}
