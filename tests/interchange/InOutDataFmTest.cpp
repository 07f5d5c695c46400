// The export and import dialogs driven as a user does: keys typed into the file edit and the date
// pickers, the account and the import mode picked with the keys, option boxes clicked on the options
// page, OK clicked; then the file, the settings ini and the book are read back.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

#include "controls/fqDatetimePicker.h"
#include "interchange/Export.h"
#include "interchange/ExportDataUFM.h"
#include "interchange/ImportDataUFM.h"
#include "model/ModelHooks.h"
#include "store/BaseQuery.h"
#include "store/Clock.h"
#include "store/LBIniFile.h"
#include "support/BookFixture.h"
#include "support/ClickButton.h"

namespace {

QByteArray Checksum(const QString &path)
{
    return QCryptographicHash::hash(TempRoot::readBytes(path), QCryptographicHash::Sha256);
}

// The rows of a fixed select, each row's columns joined by "|".
QStringList Rows(const QString &sql)
{
    TLbQuery q;
    QStringList rows;
    if (!q.OpenSQL(sql))
        return {QStringLiteral("failed: ") + sql};
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList columns;
        for (int i = 0; i < q.FieldCount(); ++i)
            columns << q.Fields(i)->AsString();
        rows << columns.join(u'|');
    }
    return rows;
}

// The balance of every (account, currency) pair by name, from the statement lines.
std::map<QString, qint64> Balances()
{
    std::map<QString, qint64> balances;
    for (const QString &row : Rows(QStringLiteral(
             "select a.Name, coalesce(c.ChineseName, s.TransObjectID), sum(s.Amount) from TBStatement s "
             "join TBStdAcct a on a.ID = s.AcctID left join TBCurrency c on c.TransObjID = s.TransObjectID "
             "group by a.Name, s.TransObjectID"))) {
        const QStringList parts = row.split(u'|');
        balances[parts[0] + u'|' + parts[1]] = parts[2].toLongLong();
    }
    return balances;
}

// The pairs whose account is one of the names.
std::map<QString, qint64> Only(const std::map<QString, qint64> &balances, const QStringList &accounts)
{
    std::map<QString, qint64> kept;
    for (const auto &[key, amount] : balances)
        if (accounts.contains(key.section(u'|', 0, 0)))
            kept[key] = amount;
    return kept;
}

class InOutDataFmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        RegisterModelTransKinds();
        InstallModelHooks(books.book);
    }
    void TearDown() override { Clock::reset(); }

    // A copy of the shipped sample book, open.
    bool openSampleBook()
    {
        const QString file = books.dataFile(QStringLiteral("例子副本.tb1"));
        if (!QFile::copy(books.dataFile(QStringLiteral("例子账簿.tb1")), file))
            return false;
        QString hash;
        return books.book.CanOpenBook(file, hash) == 0 && books.book.OpenBook(file, hash) == 0;
    }

    static void show(QDialog &dialog)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
    }
    static void typeText(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void typeDate(TLBDatetimePicker *picker, const QString &text)
    {
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(picker, text);
    }
    // Down from the first entry of a drop-down list, as many times as given.
    static void pickEntry(QComboBox *box, int downs)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    static void click(QAbstractButton *button)
    {
        ClickButton(button);
        QApplication::processEvents();
    }
    static void showOptionsPage(TExportDataFm &dialog)
    {
        QTabBar *tabs = dialog.RzPageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QApplication::processEvents();
    }
    // Clicks every shown option box that is checked, leaving them all clear.
    static void clearOptions(TInOutDataFm &dialog)
    {
        for (const auto &spec : TInOutDataFm::OptionBoxes)
            if (QCheckBox *box = dialog.OptionBox(spec.Bit); box != dialog.chkExchangePrice && box->isChecked())
                click(box);
    }
    QStringList takeBoxes() { return books.ui.takeBoxTexts(); }
    uint16_t storedOptions(const QString &section)
    {
        TInOut options;
        options.OptionSection = section;
        options.LoadOptions();
        return options.Options;
    }

    BookFixture books;
};

constexpr uint16_t All = TInOut::AllOptions;

TEST_F(InOutDataFmTest, ExportChecksStopAtTheFirstBadInputWithItsTextAndFocus)
{
    books.openNewBook();
    struct Case {
        const char *what;
        std::function<void(TExportDataFm &)> enter;
        QString text;
        std::function<QWidget *(TExportDataFm &)> focus;
    };
    const std::vector<Case> cases = {
        {"a name of spaces", [](TExportDataFm &d) { typeText(d.edName, QStringLiteral("   ")); },
         QStringLiteral("请输入导出文件名！"), [](TExportDataFm &d) { return static_cast<QWidget *>(d.edName); }},
        {"an unreadable begin date", [](TExportDataFm &d) { typeDate(d.dpkBeginDate, QStringLiteral("2024-13-45")); },
         QStringLiteral("请输入正确的日期格式！"), [](TExportDataFm &d) { return static_cast<QWidget *>(d.dpkBeginDate); }},
        {"an unreadable end date", [](TExportDataFm &d) { typeDate(d.dpkEndDate, QStringLiteral("abc")); },
         QStringLiteral("请输入正确的日期格式！"), [](TExportDataFm &d) { return static_cast<QWidget *>(d.dpkEndDate); }},
        {"a begin after the end",
         [](TExportDataFm &d) {
             typeDate(d.dpkBeginDate, QStringLiteral("2024-06-10"));
             typeDate(d.dpkEndDate, QStringLiteral("2024-06-01"));
         },
         QStringLiteral("请输入正确的时间段，结束日期不能小于开始日期！"),
         [](TExportDataFm &d) { return static_cast<QWidget *>(d.dpkEndDate); }},
        {"no section",
         [](TExportDataFm &d) {
             showOptionsPage(d);
             clearOptions(d);
         },
         QStringLiteral("请至少选择一种导出数据！"), [](TExportDataFm &d) { return static_cast<QWidget *>(d.chkAcctInfo); }},
    };
    const QString target = books.root.file("checked.xml");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TExportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, target);
        c.enter(dialog);
        click(dialog.BtnOk);
        EXPECT_EQ(takeBoxes(), QStringList{c.text});
        EXPECT_EQ(books.ui.boxes.size(), 0u);
        EXPECT_EQ(dialog.focusWidget(), c.focus(dialog));
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        EXPECT_FALSE(QFileInfo::exists(target)) << "nothing is written";
    }
}

TEST_F(InOutDataFmTest, ImportChecksStopAtTheFirstBadInputWithItsTextAndFocus)
{
    const QString book = books.openNewBook();
    const QString file = books.root.file("persons.xml");
    TempRoot::writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA><PERSONS>"
                               "<PERSON NAME=\"Wang\" TYPE=\"1\"/></PERSONS></INOUTDATA>");
    const QByteArray before = Checksum(book);
    struct Case {
        const char *what;
        QString name;
        bool clearAll;
        QString text;
        bool focusName;
    };
    const std::vector<Case> cases = {
        {"a name of spaces", QStringLiteral("  "), false, QStringLiteral("请输入导入文件路径和文件名！"), true},
        {"a missing file", books.root.file("gone.xml"), false, QStringLiteral("您输入的数据文件不存在！"), true},
        {"no section", file, true, QStringLiteral("请至少选择一种导入数据！"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, c.name);
        if (c.clearAll)
            clearOptions(dialog);
        click(dialog.BtnOk);
        EXPECT_EQ(takeBoxes(), QStringList{c.text});
        EXPECT_EQ(dialog.focusWidget(), c.focusName ? static_cast<QWidget *>(dialog.edName) : dialog.chkAcctInfo);
        if (c.focusName) {
            EXPECT_EQ(dialog.edName->selectedText(), dialog.edName->text());
        }
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(Checksum(book), before);
}

TEST_F(InOutDataFmTest, TheExportWritesTheChosenModeAndSectionsAndAsksBeforeItOverwrites)
{
    books.openNewBook();
    TLbQuery q;
    ASSERT_TRUE(q.ExecSQL("insert into TBPerson (Name, Type, Icon) values ('Li', 1, -1)"));
    // The last export left the hidden exchange-rate box clear.
    books.settings.IniFile().WriteBool(QStringLiteral("TExportDataFm"), QStringLiteral("ExchangePrice"), false);
    const QString target = books.root.file("out.xml");
    TempRoot::writeBytes(target, "the file before");

    TExportDataFm dialog;
    show(dialog);
    EXPECT_EQ(dialog.edName->text(), books.dataFile(QStringLiteral("2024年6月15日.xml")));
    EXPECT_EQ(dialog.cbAccount->currentText(), QStringLiteral("<所有账户>"));
    EXPECT_EQ(dialog.dpkBeginDate->date(), QDate(2024, 1, 1));
    EXPECT_EQ(dialog.dpkEndDate->date(), QDate(2024, 6, 15));
    EXPECT_TRUE(dialog.chkUpdateAcctBala->isChecked());
    EXPECT_FALSE(dialog.chkExchangePrice->isChecked());
    EXPECT_FALSE(dialog.chkExchangePrice->isVisible());
    typeText(dialog.edName, QStringLiteral("  ") + target + QStringLiteral(" "));
    pickEntry(dialog.cbAddTransType, 1);
    showOptionsPage(dialog);
    click(dialog.OptionBox(TInOut::Security));

    // No to the overwrite: the file and the stored choices stay, the dialog stays open.
    books.ui.boxAnswers = {IDNO};
    click(dialog.BtnOk);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("文件已经存在，是否覆盖？")});
    EXPECT_EQ(TempRoot::readBytes(target), QByteArray("the file before"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(storedOptions(QStringLiteral("TExportDataFm")), All & ~TInOut::ExchangePrice);

    // Yes: written, with the progress bar moving and the run controls locked meanwhile.
    int steps = 0;
    bool lockedWhileRunning = true;
    QObject::connect(dialog.P, &QProgressBar::valueChanged, [&](int value) {
        steps += value > 0;
        lockedWhileRunning = lockedWhileRunning && dialog.P->isVisible() && !dialog.BtnOk->isEnabled()
            && !dialog.BtnCancel->isEnabled() && !dialog.chkAcctInfo->isEnabled();
    });
    click(dialog.BtnOk);
    EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("文件已经存在，是否覆盖？"), QStringLiteral("导出成功")}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_GT(steps, 0);
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_FALSE(dialog.P->isVisible());
    EXPECT_TRUE(dialog.BtnOk->isEnabled());

    const XmlDoc written = XmlDoc::Parse(TempRoot::readBytes(target));
    ASSERT_FALSE(written.IsNull());
    EXPECT_EQ(written.Root().Attr("ADDTRANSTYPE"), QStringLiteral("2"));
    EXPECT_EQ(written.Root().Attr("KEEPACCTONLINEBALA"), QStringLiteral("False"));
    EXPECT_TRUE(written.Root().FirstChild("PERSONS"));
    EXPECT_FALSE(written.Root().FirstChild("SECURITIES"));
    // Kept only now, and for the export dialog alone; the hidden bit went through unchanged.
    EXPECT_EQ(storedOptions(QStringLiteral("TExportDataFm")), All & ~TInOut::ExchangePrice & ~TInOut::Security);
    EXPECT_EQ(storedOptions(QStringLiteral("TImportDataFm")), All);
    TImportDataFm import;
    EXPECT_TRUE(import.OptionBox(TInOut::Security)->isChecked());
    EXPECT_TRUE(import.chkExchangePrice->isChecked());
}

TEST_F(InOutDataFmTest, TheExporterGetsTheAccountAndPeriodPickedWithTheKeys)
{
    ASSERT_TRUE(openSampleBook());
    const QStringList accounts = Rows(QStringLiteral("select ID, Name from TBStdAcct"));
    TExportDataFm dialog;
    show(dialog);
    ASSERT_EQ(dialog.cbAccount->count(), accounts.size() + 1);
    TExport everything;
    dialog.PrepareExport(everything);
    EXPECT_EQ(everything.FilterAcctID, 0);
    EXPECT_EQ(everything.FilterBeginDate, QDate(2024, 1, 1));
    EXPECT_EQ(everything.FilterEndDate, QDate(2024, 6, 15));
    EXPECT_EQ(everything.AddTransType, 1);
    EXPECT_FALSE(everything.KeepAcctOnlineBala);
    EXPECT_EQ(everything.OptionSection, QStringLiteral("TExportDataFm"));

    pickEntry(dialog.cbAccount, 2);
    typeDate(dialog.dpkBeginDate, QStringLiteral("2023-12-01"));
    typeDate(dialog.dpkEndDate, QStringLiteral("2024-02-29"));
    click(dialog.chkUpdateAcctBala);
    ASSERT_TRUE(dialog.CheckExportInput());
    TExport one;
    dialog.PrepareExport(one);
    const QString picked = dialog.cbAccount->currentText();
    EXPECT_TRUE(accounts.contains(QString::number(one.FilterAcctID) + u'|' + picked)) << picked.toStdString();
    EXPECT_EQ(one.FilterBeginDate, QDate(2023, 12, 1));
    EXPECT_EQ(one.FilterEndDate, QDate(2024, 2, 29));
    EXPECT_TRUE(one.KeepAcctOnlineBala);
}

TEST_F(InOutDataFmTest, AnExportFileThatCannotBeMadeKeepsTheDialogOpen)
{
    books.openNewBook();
    TExportDataFm dialog;
    show(dialog);
    typeText(dialog.edName, books.root.file("no-such-folder/out.xml"));
    click(dialog.BtnOk);
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("00901")));
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("创建导出文件出现错误，请重新输入导出文件名！")));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.BtnOk->isEnabled());
    EXPECT_EQ(storedOptions(QStringLiteral("TExportDataFm")), All);
}

TEST_F(InOutDataFmTest, TheSampleBookExportedAndImportedIntoANewBookKeepsTheChosenSections)
{
    ASSERT_TRUE(openSampleBook());
    // Items the template of a new book does not have.
    TLbQuery q;
    ASSERT_TRUE(q.ExecSQL("insert into TBPerson (Name, Type, Birth, Sex, Icon) values ('Xiaoming', 0, '2010-03-04', 0, -1), "
                          "('Bank of Tests', 2, '', 0, 3)"));
    ASSERT_TRUE(q.ExecSQL("insert into TBCategory (ID1, CName, CType) select ID, 'Piano lessons', CType from TBCategory "
                          "where ID >= 100 and ID1 = 0 and CType = 2 order by ID limit 1"));
    const QString file = books.root.file("sample.xml");
    const QString samplePersons = QStringLiteral("select Name, Type, Address, Connect from TBPerson order by Name");
    const QString sampleCurrencies = QStringLiteral("select ChineseName, EnglishAbbr, CashOrBill, RMBPrice from TBCurrency order by ChineseName, CashOrBill");
    const QString sampleCategories = QStringLiteral(
        "select c.CName, c.CType, coalesce(p.CName, '') from TBCategory c left join TBCategory p on p.ID = c.ID1 "
        "where c.CName <> '' order by c.CName");
    const QStringList persons = Rows(samplePersons);
    const QStringList currencies = Rows(sampleCurrencies);
    const QStringList categories = Rows(sampleCategories);
    const std::map<QString, qint64> balances = Balances();
    ASSERT_EQ(persons.size(), 2);
    ASSERT_TRUE(categories.join(u',').contains(QStringLiteral("Piano lessons|2|")));
    ASSERT_FALSE(balances.empty());

    {
        TExportDataFm dialog;
        show(dialog);
        ASSERT_GT(dialog.cbAccount->count(), 1) << "the sample book's accounts are offered";
        typeText(dialog.edName, file);
        // The sample book is made around the day it is built, later than the tests' today.
        typeDate(dialog.dpkBeginDate, QStringLiteral("2000-01-01"));
        typeDate(dialog.dpkEndDate, QStringLiteral("2099-12-31"));
        showOptionsPage(dialog);
        click(dialog.OptionBox(TInOut::Fund));
        click(dialog.OptionBox(TInOut::Debt));
        click(dialog.BtnOk);
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("导出成功")});
    }
    const XmlDoc written = XmlDoc::Parse(TempRoot::readBytes(file));
    ASSERT_FALSE(written.IsNull());
    EXPECT_FALSE(written.Root().FirstChild("OPENFUNDS"));
    EXPECT_FALSE(written.Root().FirstChild("DEBTOBJECTS"));
    QStringList accounts;
    for (const XmlElem &item : written.Root().FirstChild("ACCTLIST").Children())
        if (item.Name() == u"ACCOUNT")
            accounts << item.Attr("NAME");

    books.openNewBook(QStringLiteral("新账簿"));
    {
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, file);
        click(dialog.OptionBox(TInOut::Security));
        click(dialog.BtnOk);
        // The file updates the balances: the importer asks first.
        EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("您导入的数据将会更新账户余额!\r您是否确定导入？"),
                                            QStringLiteral("导入成功")}));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const QStringList newPersons = Rows(samplePersons);
    for (const QString &person : persons)
        EXPECT_TRUE(newPersons.contains(person)) << person.toStdString();
    const QStringList newCurrencies = Rows(sampleCurrencies);
    for (const QString &currency : currencies)
        EXPECT_TRUE(newCurrencies.contains(currency)) << currency.toStdString();
    const QStringList newCategories = Rows(sampleCategories);
    for (const QString &category : categories)
        EXPECT_TRUE(newCategories.contains(category)) << category.toStdString();
    // Every account the document carries holds the sample book's balances.
    EXPECT_EQ(Only(Balances(), accounts), Only(balances, accounts));
    EXPECT_EQ(storedOptions(QStringLiteral("TImportDataFm")), All & ~TInOut::Security);
    EXPECT_EQ(storedOptions(QStringLiteral("TExportDataFm")), All & ~TInOut::Fund & ~TInOut::Debt);
}

TEST_F(InOutDataFmTest, ADeclinedOrCancelledOrRefusedImportLeavesTheBookByteForByte)
{
    const QString book = books.openNewBook();
    const QString file = books.root.file("replace.xml");
    TempRoot::writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA ADDTRANSTYPE=\"2\">"
                               "<PERSONS><PERSON NAME=\"Wang\" TYPE=\"1\"/></PERSONS></INOUTDATA>");
    const QString other = books.root.file("other.xml");
    TempRoot::writeBytes(other, "<?xml version=\"1.0\"?><BOOK><PERSONS><PERSON NAME=\"Wang\"/></PERSONS></BOOK>");
    const QString text = books.root.file("notes.xml");
    TempRoot::writeBytes(text, "Wang, 100.00");
    const QByteArray before = Checksum(book);

    {
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, file);
        books.ui.boxAnswers = {IDNO};
        click(dialog.BtnOk);
        const QStringList boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0], QStringLiteral("您导入的数据将会删除指定时间段内的交易数据!\r您是否确定导入？"));
        EXPECT_TRUE(boxes[1].contains(QStringLiteral("01001")) && boxes[1].endsWith(QStringLiteral("导入失败！")));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, file);
        click(dialog.BtnCancel);
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    for (const QString &notADocument : {other, text}) {
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, notADocument);
        click(dialog.BtnOk);
        const QStringList boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1) << notADocument.toStdString();
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("01001")) && boxes[0].endsWith(QStringLiteral("导入失败！")));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from TBPerson where Name = 'Wang'")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Checksum(book), before);
    EXPECT_EQ(storedOptions(QStringLiteral("TImportDataFm")), All) << "nothing kept after a failed import";
}

} // namespace
