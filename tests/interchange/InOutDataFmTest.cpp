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
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "controls/fqDatetimePicker.h"
#include "interchange/Export.h"
#include "interchange/ExportDataUFM.h"
#include "interchange/ImportDataUFM.h"
#include "interchange/Import.h"
#include "interchange/XmlDoc.h"
#include "model/AcctKinds.h"
#include "model/Category.h"
#include "model/IncExp.h"
#include "model/ModelHooks.h"
#include "model/PersonOrg.h"
#include "store/GbkText.h"
#include "store/BaseQuery.h"
#include "store/Clock.h"
#include "store/LBIniFile.h"
#include "support/BookFixture.h"
#include "support/ClickButton.h"
#include "support/Utf16Text.h"

namespace {

// Hashes the whole file, so comparing a hash taken before a dialog run with one taken after shows
// whether a single byte of the book file changed. This is stricter than comparing rows: a change
// that was written and then undone would show too if it left the file different.
QByteArray Checksum(const QString &path)
{
    return QCryptographicHash::hash(TempRoot::readBytes(path), QCryptographicHash::Sha256);
}

// The rows of a fixed select, each row's columns joined by "|".
QStringList Rows(const QString &sql)
{
    TLbQuery q;
    QStringList rows;
    // A select that cannot run comes back as one row starting with "failed: " and holding the SQL.
    // A comparison then fails with the statement in its message, where an empty list could pass
    // for a table without rows.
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
    // The balance is the sum of an account's statement lines, keyed by names so that books which
    // number their accounts differently can be compared. Amounts are whole numbers of
    // ten-thousandths: a wallet holding 250 yuan gives the key "钱包|人民币" with the value 2500000.
    std::map<QString, qint64> balances;
    // The currency is joined from the left, and the coalesce falls back to the object's ID, so
    // statement lines whose object is not a currency keep their place in the map instead of
    // dropping out of the sum.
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
    // The account is the part of the key before the first "|", so one listed name keeps that
    // account's balances in all its currencies. A listed name with no balance adds no entry, so
    // two filtered maps are equal only when both lack it or both hold it with the same amounts.
    std::map<QString, qint64> kept;
    for (const auto &[key, amount] : balances)
        if (accounts.contains(key.section(u'|', 0, 0)))
            kept[key] = amount;
    return kept;
}

// Shared ground of the dialog tests: a fixed day, the model registered, a set of books with
// scripted message boxes, and helpers that work the dialogs through keys and clicks. The test
// framework makes a new object for each test, so books, settings and queued answers do not pass
// from one test to the next.
class InOutDataFmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The day decides what the dialogs propose. With 15 June 2024 fixed, the file name is
        // 2024年6月15日.xml and the export period runs from 2024-01-01 to 2024-06-15, which the tests
        // compare literally.
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        // The transaction kinds and the hooks are in place before the test body opens its first
        // book.
        RegisterModelTransKinds();
        InstallModelHooks(books.book);
    }
    // The clock is set through static functions and so outlives this object. Without the reset,
    // the fixed day would reach whatever test runs next in the same program.
    void TearDown() override { Clock::reset(); }

    // A copy of the shipped sample book, open.
    bool openSampleBook()
    {
        // The tests add persons and categories to the sample, so they work on a copy and the
        // shipped file keeps its content. QFile::copy does not overwrite, so a copy already there
        // makes this return false.
        const QString file = books.dataFile(QStringLiteral("例子副本.tb1"));
        if (!QFile::copy(books.dataFile(QStringLiteral("例子账簿.tb1")), file))
            return false;
        QString hash;
        // The hash goes from CanOpenBook to OpenBook. The && fixes that order and skips the
        // opening when the check gives anything but 0.
        return books.book.CanOpenBook(file, hash) == 0 && books.book.OpenBook(file, hash) == 0;
    }

    // The dialog is shown without exec(), so control returns to the test while the dialog is open.
    // Activating the window and handling the pending events come first because the focus checks
    // and key clicks that follow depend on the dialog having the focus.
    static void show(QDialog &dialog)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
    }
    // Ctrl+A selects the proposed text, so the first key typed replaces it. An empty text has no
    // such key, hence the Delete; without it the old text would stay in the edit.
    static void typeText(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Works as typeText does but has no Delete for an empty text, so callers pass at least one
    // character. The text may be an unreadable date: the keys are sent as they are, and judging
    // them is left to the dialog.
    static void typeDate(TLBDatetimePicker *picker, const QString &text)
    {
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(picker, text);
    }
    // Down from the first entry of a drop-down list, as many times as given.
    static void pickEntry(QComboBox *box, int downs)
    {
        // Home puts the list on its first entry whatever was selected before, so downs is the
        // index of the entry picked: 0 is the first, 2 the third.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    // Pending events are handled after the click, so callers can read the boxes, the file and the
    // book as soon as this returns.
    static void click(QAbstractButton *button)
    {
        ClickButton(button);
        QApplication::processEvents();
    }
    // Tab 1 holds the option boxes of the export dialog. The page has to be in front before a box
    // on it is clicked. The import tests click their option boxes without such a step.
    static void showOptionsPage(TExportDataFm &dialog)
    {
        QTabBar *tabs = dialog.RzPageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QApplication::processEvents();
    }
    // Clicks every shown option box that is checked, leaving them all clear.
    static void clearOptions(TInOutDataFm &dialog)
    {
        // The exchange-rate box is hidden and cannot be clicked by a user, so it is passed over
        // and keeps its state. The isChecked test matters because a click toggles: clicking a
        // clear box would turn it on.
        for (const auto &spec : TInOutDataFm::OptionBoxes)
            if (QCheckBox *box = dialog.OptionBox(spec.Bit); box != dialog.chkExchangePrice && box->isChecked())
                click(box);
    }
    // Returns the texts of the boxes shown since the last call and forgets them, so each
    // expectation covers only the steps since the one before it.
    QStringList takeBoxes() { return books.ui.takeBoxTexts(); }
    // Reads the options through a new TInOut with the given section name, so the answer is what
    // the settings hold and not what an open dialog shows. With nothing stored for the section,
    // the result is all options set.
    uint16_t storedOptions(const QString &section)
    {
        TInOut options;
        options.OptionSection = section;
        options.LoadOptions();
        return options.Options;
    }

    // Holds the temporary folder, the open book, the settings and the message boxes with their
    // queued answers. Opening another book through it replaces the one the queries read.
    BookFixture books;
};

// All option bits set, which is also what an unused section loads. Expectations are written as All
// with the cleared bits taken out.
constexpr uint16_t All = TInOut::AllOptions;

// Each case starts from a dialog whose other inputs are good and spoils one of them. The expected
// text and focus then show which check stopped the export, and the missing target file shows that
// it stopped before any writing.
TEST_F(InOutDataFmTest, ExportChecksStopAtTheFirstBadInputWithItsTextAndFocus)
{
    books.openNewBook();
    // The entry and the expected focus are functions and not values, because the dialog they refer
    // to is made anew inside the loop for each case.
    struct Case {
        const char *what;
        std::function<void(TExportDataFm &)> enter;
        QString text;
        std::function<QWidget *(TExportDataFm &)> focus;
    };
    // The casts give the lambdas the QWidget pointer that the function type returns. For a begin
    // after the end both dates are readable, and the focus goes to the end date, the one the
    // message speaks of.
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
             // The hidden exchange-rate box is left out of the clearing, and the export is still
             // refused as having no section. A hidden choice therefore does not count as one the
             // user made.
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
        // The good name is typed before the case's own entry, so the first case overwrites it with
        // blanks while the others keep it and fail on their own input alone.
        typeText(dialog.edName, target);
        c.enter(dialog);
        click(dialog.BtnOk);
        EXPECT_EQ(takeBoxes(), QStringList{c.text});
        // takeBoxes has emptied the list, so nothing is left over that the next case could mistake
        // for its own box.
        EXPECT_EQ(books.ui.boxes.size(), 0u);
        EXPECT_EQ(dialog.focusWidget(), c.focus(dialog));
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        EXPECT_FALSE(QFileInfo::exists(target)) << "nothing is written";
    }
}

// The import's counterpart of the export checks. The book's hash is taken once before the loop and
// compared after it, so it covers all three cases together.
TEST_F(InOutDataFmTest, ImportChecksStopAtTheFirstBadInputWithItsTextAndFocus)
{
    const QString book = books.openNewBook();
    const QString file = books.root.file("persons.xml");
    // A readable document with one person lets the last case get past the checks of the name and
    // of the file, so that the lack of a chosen section is what stops it.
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
        // The cast is needed because an edit and a check box have no common pointer type by
        // themselves, and the conditional operator needs one.
        EXPECT_EQ(dialog.focusWidget(), c.focusName ? static_cast<QWidget *>(dialog.edName) : dialog.chkAcctInfo);
        // After a bad name the whole text is selected, so the next key typed replaces it. This
        // does not apply when the focus went to an option box.
        if (c.focusName) {
            EXPECT_EQ(dialog.edName->selectedText(), dialog.edName->text());
        }
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(Checksum(book), before);
}

// One dialog goes through both answers to the overwrite question. No must leave the file, the
// settings and the open dialog alone; Yes must write the file and only then store the options.
// Both runs use the same choices, so the difference lies in the answer.
TEST_F(InOutDataFmTest, TheExportWritesTheChosenModeAndSectionsAndAsksBeforeItOverwrites)
{
    books.openNewBook();
    TLbQuery q;
    ASSERT_TRUE(q.ExecSQL("insert into TBPerson (Name, Type, Icon) values ('Li', 1, -1)"));
    // The last export left the hidden exchange-rate box clear.
    books.settings.IniFile().WriteBool(QStringLiteral("TExportDataFm"), QStringLiteral("ExchangePrice"), false);
    const QString target = books.root.file("out.xml");
    // The file exists beforehand, so OK has to ask. Its known text shows later whether No really
    // left it untouched.
    TempRoot::writeBytes(target, "the file before");

    TExportDataFm dialog;
    show(dialog);
    // Month and day appear without leading zeros, as the fixed day gives them.
    EXPECT_EQ(dialog.edName->text(), books.dataFile(QStringLiteral("2024年6月15日.xml")));
    EXPECT_EQ(dialog.cbAccount->currentText(), QStringLiteral("<所有账户>"));
    EXPECT_EQ(dialog.dpkBeginDate->date(), QDate(2024, 1, 1));
    EXPECT_EQ(dialog.dpkEndDate->date(), QDate(2024, 6, 15));
    EXPECT_TRUE(dialog.chkUpdateAcctBala->isChecked());
    EXPECT_FALSE(dialog.chkExchangePrice->isChecked());
    EXPECT_FALSE(dialog.chkExchangePrice->isVisible());
    // Blanks are typed around the name, yet the results below are read from the plain path: the
    // dialog trims the name before it looks for the file and writes it.
    typeText(dialog.edName, QStringLiteral("  ") + target + QStringLiteral(" "));
    // One step down from the first entry picks the second mode, which the written document carries
    // as ADDTRANSTYPE "2".
    pickEntry(dialog.cbAddTransType, 1);
    showOptionsPage(dialog);
    // The box starts checked, so this click clears it. The effect is checked twice below: the
    // document has no SECURITIES element, and the Security bit is missing from the stored options.
    click(dialog.OptionBox(TInOut::Security));

    // No to the overwrite: the file and the stored choices stay, the dialog stays open.
    books.ui.boxAnswers = {IDNO};
    // IDNO is queued for the next question. In the second run nothing is queued and the question
    // counts as answered with Yes.
    click(dialog.BtnOk);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("文件已经存在，是否覆盖？")});
    EXPECT_EQ(TempRoot::readBytes(target), QByteArray("the file before"));
    EXPECT_TRUE(dialog.isVisible());
    // The Security box is already clear in the dialog, but its bit is still stored: declining the
    // overwrite stores no choice.
    EXPECT_EQ(storedOptions(QStringLiteral("TExportDataFm")), All & ~TInOut::ExchangePrice);

    // Yes: written, with the progress bar moving and the run controls locked meanwhile.
    int steps = 0;
    // The flag starts true and can only fall, so it would also hold if the bar never moved. The
    // check that steps is above 0 rules that out. Only positive values are counted, so setting the
    // bar back to 0 does not pass for progress.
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
    // After the run the bar is hidden and OK is enabled again, so the lock covers only the time of
    // the writing.
    EXPECT_FALSE(dialog.P->isVisible());
    EXPECT_TRUE(dialog.BtnOk->isEnabled());

    const XmlDoc written = XmlDoc::Parse(TempRoot::readBytes(target));
    ASSERT_FALSE(written.IsNull());
    EXPECT_EQ(written.Root().Attr("ADDTRANSTYPE"), QStringLiteral("2"));
    // The box for updating the balances is checked, and the attribute says the reverse of it:
    // keeping the balances is "False".
    EXPECT_EQ(written.Root().Attr("KEEPACCTONLINEBALA"), QStringLiteral("False"));
    EXPECT_TRUE(written.Root().FirstChild("PERSONS"));
    EXPECT_FALSE(written.Root().FirstChild("SECURITIES"));
    // Kept only now, and for the export dialog alone; the hidden bit went through unchanged.
    EXPECT_EQ(storedOptions(QStringLiteral("TExportDataFm")), All & ~TInOut::ExchangePrice & ~TInOut::Security);
    EXPECT_EQ(storedOptions(QStringLiteral("TImportDataFm")), All);
    // A new import dialog has all its boxes set, because each dialog loads the options from the
    // section of its own name.
    TImportDataFm import;
    EXPECT_TRUE(import.OptionBox(TInOut::Security)->isChecked());
    EXPECT_TRUE(import.chkExchangePrice->isChecked());
}

// The import proposes the file the export of the same day wrote under its own proposed name.
TEST_F(InOutDataFmTest, TheImportsProposedFileIsTheOneTheExportWroteToday)
{
    books.openNewBook(QStringLiteral("源"));
    TLbQuery q;
    ASSERT_TRUE(q.ExecSQL("insert into TBPerson (Name, Type, Icon) values ('Li', 1, -1)"));
    QString written;
    {
        // The proposed name is taken from the edit and left as it is. The inner block closes the
        // export dialog before another book is opened.
        TExportDataFm dialog;
        show(dialog);
        written = dialog.edName->text();
        click(dialog.BtnOk);
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("导出成功")});
    }
    ASSERT_TRUE(QFileInfo::exists(written)) << written.toStdString();

    books.openNewBook(QStringLiteral("目标"));
    TImportDataFm dialog;
    show(dialog);
    EXPECT_EQ(dialog.edName->text(), written);
    click(dialog.BtnOk);
    // The success text is looked for among the boxes and not as the only one, because the importer
    // may ask a question before it.
    EXPECT_TRUE(takeBoxes().contains(QStringLiteral("导入成功")));
    EXPECT_EQ(Rows(QStringLiteral("select Name from TBPerson where Name = 'Li'")), QStringList{QStringLiteral("Li")});
}

// PrepareExport hands the dialog's inputs to an exporter without running it, so the fields can be
// read directly: once with the proposals untouched, once after keys and a click.
TEST_F(InOutDataFmTest, TheExporterGetsTheAccountAndPeriodPickedWithTheKeys)
{
    ASSERT_TRUE(openSampleBook());
    const QStringList accounts = Rows(QStringLiteral("select ID, Name from TBStdAcct"));
    TExportDataFm dialog;
    show(dialog);
    // The list has one entry more than the book has accounts, the leading one for all accounts.
    // Index 0 therefore means no filter and gives FilterAcctID 0.
    ASSERT_EQ(dialog.cbAccount->count(), accounts.size() + 1);
    TExport everything;
    dialog.PrepareExport(everything);
    EXPECT_EQ(everything.FilterAcctID, 0);
    EXPECT_EQ(everything.FilterBeginDate, QDate(2024, 1, 1));
    EXPECT_EQ(everything.FilterEndDate, QDate(2024, 6, 15));
    EXPECT_EQ(everything.AddTransType, 1);
    EXPECT_FALSE(everything.KeepAcctOnlineBala);
    EXPECT_EQ(everything.OptionSection, QStringLiteral("TExportDataFm"));

    // Two steps down pass the entry for all accounts and the first account, and stop on the second
    // account in the list.
    pickEntry(dialog.cbAccount, 2);
    typeDate(dialog.dpkBeginDate, QStringLiteral("2023-12-01"));
    typeDate(dialog.dpkEndDate, QStringLiteral("2024-02-29"));
    // The box starts checked; clearing it turns KeepAcctOnlineBala from false to true.
    click(dialog.chkUpdateAcctBala);
    ASSERT_TRUE(dialog.CheckExportInput());
    TExport one;
    dialog.PrepareExport(one);
    const QString picked = dialog.cbAccount->currentText();
    // ID and name are looked up as one pair, for example "7|name". This fails if the list shows
    // one account and passes the ID of another, which checking the two separately would not
    // notice.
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
    // The folder does not exist, so the file cannot be created there. The message must carry its
    // number and the request for another name, and the dialog must be ready for that name.
    typeText(dialog.edName, books.root.file("no-such-folder/out.xml"));
    click(dialog.BtnOk);
    const QStringList boxes = takeBoxes();
    // An assertion and not an expectation, because the next lines index into the list.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("00901")));
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("创建导出文件出现错误，请重新输入导出文件名！")));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.BtnOk->isEnabled());
    EXPECT_EQ(storedOptions(QStringLiteral("TExportDataFm")), All);
}

// A round trip through both dialogs: the sample book's rows are noted, the book is exported, the
// file is imported into a new book, and the same selects are run there. Sections switched off on
// either side must be missing from the file or from the stored options.
TEST_F(InOutDataFmTest, TheSampleBookExportedAndImportedIntoANewBookKeepsTheChosenSections)
{
    ASSERT_TRUE(openSampleBook());
    // Items the template of a new book does not have.
    TLbQuery q;
    // Two persons of different types and with different fields filled in. The check for exactly
    // two persons below relies on the sample having none of its own.
    ASSERT_TRUE(q.ExecSQL("insert into TBPerson (Name, Type, Birth, Sex, Icon) values ('Xiaoming', 0, '2010-03-04', 0, -1), "
                          "('Bank of Tests', 2, '', 0, 3)"));
    // The new category goes under the first top-level category of type 2 with an ID of at least
    // 100, so the test also covers a child that must find its parent again in another book.
    ASSERT_TRUE(q.ExecSQL("insert into TBCategory (ID1, CName, CType) select ID, 'Piano lessons', CType from TBCategory "
                          "where ID >= 100 and ID1 = 0 and CType = 2 order by ID limit 1"));
    const QString file = books.root.file("sample.xml");
    const QString samplePersons = QStringLiteral("select Name, Type, Address, Connect from TBPerson order by Name");
    const QString sampleCurrencies = QStringLiteral("select ChineseName, EnglishAbbr, CashOrBill, RMBPrice from TBCurrency order by ChineseName, CashOrBill");
    // The selects name no IDs, since a new book gives its own. A category's place is compared
    // through the name of its parent, with an empty text for one at the top.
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
        // Both boxes start checked, so the two clicks leave funds and debts out. The missing
        // OPENFUNDS and DEBTOBJECTS elements below follow from this.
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
    // The names of the accounts the file really carries. The balances are compared for these
    // alone, because an account that was not exported cannot hold the same balance in the new
    // book.
    for (const XmlElem &item : written.Root().FirstChild("ACCTLIST").Children())
        if (item.Name() == u"ACCOUNT")
            accounts << item.Attr("NAME");

    books.openNewBook(QStringLiteral("新账簿"));
    {
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, file);
        // Clears securities on the import side only. The two stored option sets at the end differ
        // for this reason: the import lacks Security, the export lacks Fund and Debt.
        click(dialog.OptionBox(TInOut::Security));
        click(dialog.BtnOk);
        // The file updates the balances: the importer asks first.
        EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("您导入的数据将会更新账户余额!\r您是否确定导入？"),
                                            QStringLiteral("导入成功")}));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The new book has rows of its own from its template, so each sample row is looked for among
    // them. Comparing the lists for equality would fail on the template's rows.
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

// A source book of one account, one income category, one person and one salary of 12,000, exported
// whole: the document the cases below edit, and the row its transaction is.
struct SalaryDocument {
    // The file as exported, in the encoding its declaration names. Edits must therefore be encoded
    // the same way before they are put in.
    QByteArray bytes;
    // The stored transaction as TransactionRows gives it in the source book, the standard a
    // correct import has to meet.
    QString row;
};

// Each transaction as date|account|kind|amount|text|person|category, and |item for household goods.
QString TransactionRows()
{
    // The person and the item are joined from the left, so a transaction without them still gives
    // a row. The item is joined only for kinds 39 to 41. Elsewhere the name is null, "|" joined to
    // null is null, and the coalesce leaves nothing behind the category. Rows come in order of ID,
    // the order of storing.
    return Rows(QStringLiteral("select t.TDate, a.Name, t.TransType, t.Sum1, t.Description, coalesce(p.Name, ''), "
                               "c.CName || coalesce('|' || r.PracName, '') "
                               "from TBTransaction t join TBStdAcct a on a.ID = t.AcctNo1 left join TBPerson p on p.ID = t.PersonID "
                               "left join TBCategory c on c.ID = t.CategoryID "
                               "left join TBPracObj r on r.TransObjID = t.AssetID1 and t.TransType between 39 and 41 order by t.ID"))
        .join(u'\n');
}

// Uses EXPECT throughout because the ASSERT macros return without a value and so do not fit a
// function that returns a document.
SalaryDocument ExportSalary(BookFixture &books, const QString &file)
{
    books.openNewBook(QStringLiteral("源"));
    TCurrentAcct card;
    card.Name = QStringLiteral("工资卡");
    card.CurrType = 1;
    // The account, the category and the person are saved before the salary, since the salary
    // refers to them by the IDs that saving gives them.
    EXPECT_TRUE(card.Save());
    TCategory pay;
    pay.CName = QStringLiteral("试用期薪金");
    pay.CType = 1;
    EXPECT_TRUE(pay.Save());
    TOtherPerson boss;
    boss.Name = QStringLiteral("王五");
    boss.Address = QStringLiteral("北京");
    EXPECT_TRUE(boss.Save());
    TIncExp salary;
    salary.SetAcct(card.ID);
    salary.SetCategory(pay.ID);
    salary.SetAmount(Currency::fromInt(12000));
    salary.TransDate = DateToDateTime(QDate(2026, 2, 5));
    salary.PersonID = boss.ID;
    salary.Description = QStringLiteral("二月工资");
    EXPECT_TRUE(salary.Save());
    TExport exporter;
    exporter.SelectAll();
    // The salary is dated 2026, after the fixed clock's day, so the period is set to cover that
    // year and does not rest on any day taken from the clock.
    exporter.FilterBeginDate = QDate(2026, 1, 1);
    exporter.FilterEndDate = QDate(2026, 12, 31);
    EXPECT_EQ(exporter.ExportFile(file), 0);
    // The row has to be read here, while the source book is still open; the caller opens other
    // books afterwards.
    return {TempRoot::readBytes(file), TransactionRows()};
}

// Every document ends one of two ways: what it says is stored exactly, or it is refused with its
// reason and the book stays byte for byte as it was. Each case is the exported salary edited.
TEST_F(InOutDataFmTest, AnImportStoresWhatTheDocumentSaysOrRefusesItWithItsReason)
{
    const QString source = books.root.file("salary.xml");
    const SalaryDocument exported = ExportSalary(books, source);
    // Checks the parts of the row that later cases replace. If the export or the select changed
    // its form, the test would stop here and not in dozens of cases.
    ASSERT_TRUE(exported.row.startsWith(QStringLiteral("2026-02-05|工资卡|"))) << exported.row.toStdString();
    ASSERT_TRUE(exported.row.endsWith(QStringLiteral("|二月工资|王五|试用期薪金"))) << exported.row.toStdString();
    const QByteArray original = exported.bytes;
    // Replaces every occurrence, which the cases rely on: renaming an account changes both its own
    // element and the transaction's reference to it. The check for the old text matters because
    // replacing a missing text does nothing, and the case would then test the unedited document.
    const auto edited = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = original;
        EXPECT_TRUE(bytes.contains(from)) << from.constData();
        return bytes.replace(from, to);
    };
    const QByteArray date = "TRANSDATE=\"2026-02-05\"";
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
    // The same document as UTF-8 with its declaration removed, so the reader has to find the
    // encoding from the bytes.
    const QByteArray utf8 = gbk::decode(original).toUtf8().replace(declaration, "");
    // The export's own section of that name (its element written whole, with its children), replaced.
    const auto withSection = [&](const QString &name, const QString &replacement, const QByteArray &from = {}) {
        QString text = gbk::decode(from.isEmpty() ? original : from);
        // The first alternative takes an element closed in itself, the second one with children.
        // The inverted greediness makes ".*" stop at the first closing tag, and the dot option
        // lets it run over line ends.
        const QRegularExpression section(QStringLiteral("<%1(?: [^>]*)?/>|<%1(?: [^>]*)?>.*</%1>").arg(name),
                                         QRegularExpression::DotMatchesEverythingOption | QRegularExpression::InvertedGreedinessOption);
        EXPECT_TRUE(text.contains(section)) << name.toStdString();
        text.replace(section, replacement);
        return gbk::encode(text);
    };
    // The export's own reminder section, replaced by one of a limit.
    const auto withLimit = [&](const char *limit) {
        // The stored limits are ten-thousandths: "1e3" is 1000 and becomes 10000000, and the fixed
        // upper limit of 20 becomes 200000.
        return withSection(QStringLiteral("REMINDSET"),
                           QStringLiteral("<REMINDSET><REMINDITEM REMINDTYPE=\"1\" ITEMNAME=\"工资卡\" MINVALUE=\"%1\" "
                                          "MAXVALUE=\"20\"/></REMINDSET>").arg(QLatin1String(limit)));
    };
    // The decoded document with a regular expression's matches replaced.
    const auto editedText = [&](const QString &pattern, const QString &replacement) {
        // The replacement may refer to captured groups. "\\1火星币" keeps all that stood before the
        // currency's name, and "\\1\\1" writes a matched element twice.
        QString text = gbk::decode(original);
        const QRegularExpression expression(pattern);
        EXPECT_TRUE(text.contains(expression)) << pattern.toStdString();
        return gbk::encode(text.replace(expression, replacement));
    };
    QByteArray attributes;
    // The names run from A0 to A199999, all different, so the element is well formed and its
    // number of attributes is the one thing the reader can object to.
    for (int i = 0; i < 200000; ++i)
        attributes += " A" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + '"';
    const QByteArray bomb = edited("<PERSONS>", "<PERSONS" + attributes + '>');
    QByteArray unclosed = original;
    unclosed.replace("</PERSONS>", "</PERSON>");
    const int unclosedLine = int(unclosed.left(unclosed.indexOf("</PERSON>")).count('\n')) + 1;
    // Turns a UTF-8 literal into the bytes of the exported document. Chinese text put in without
    // it would not match, or would mix two encodings.
    const auto g = [](const char *text) { return gbk::encode(QString::fromUtf8(text)); };
    // Several edits at once.
    const auto editedAll = [&](std::initializer_list<std::pair<QByteArray, QByteArray>> edits) {
        // The edits are applied in turn, each to the result of those before it, and each old text
        // must be present at that moment.
        QByteArray bytes = original;
        for (const auto &[from, to] : edits) {
            EXPECT_TRUE(bytes.contains(from)) << from.constData();
            bytes.replace(from, to);
        }
        return bytes;
    };
    // Has to equal the exporter's own element byte for byte, since it is the text that other cases
    // replace.
    const QByteArray salary = g("<INCEXP ACCTNAME=\"工资卡\" CATEGORY=\"试用期薪金\" AMOUNT=\"12000\"/>");
    const QByteArray income = " TRANSTYPE=\"1\""; // not the root's ADDTRANSTYPE
    // The salary as another transaction, with accounts the document adds to its own.
    const auto asTransaction = [&](const char *kind, const char *element, const QByteArray &accounts = {}) {
        // The kind, the element and the account list change together. Without extra accounts the
        // closing tag is replaced by itself and the list stays as exported. Text is passed as
        // UTF-8 and encoded here.
        return editedAll({{income, QByteArray(" TRANSTYPE=\"") + kind + '"'}, {salary, g(element)}, {"</ACCTLIST>", g(accounts) + "</ACCTLIST>"}});
    };
    // These three stay UTF-8 because they are encoded where they are used; passing them through g
    // here as well would encode them twice.
    const QByteArray usdCard = "<ACCOUNT NAME=\"美元卡\" TYPE=\"2\" CURRNAME=\"美元\" CURRTYPE=\"0\"/>";
    const QByteArray wallet = "<ACCOUNT NAME=\"钱包\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>";
    const QByteArray deposit = "<ACCOUNT NAME=\"定期存款\" TYPE=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>";
    // The document with its transaction twice, the second of another month: one of two is in a book
    // that imported the document before.
    const QByteArray twoMonths = [&] {
        QString text = gbk::decode(original);
        const QRegularExpression transaction(QStringLiteral("<TRANS .*</TRANS>"), QRegularExpression::DotMatchesEverythingOption);
        // The pattern is greedy and reaches the last closing tag, which is right because the
        // document has a single transaction. The copy differs in its description only, and the
        // date stays, so the description alone makes it a new transaction.
        const QString once = transaction.match(text).captured();
        EXPECT_FALSE(once.isEmpty());
        text.replace(once, once + QString(once).replace(QStringLiteral("二月工资"), QStringLiteral("三月工资")));
        return gbk::encode(text);
    }();
    const auto importedBefore = [&] {
        // Runs without a dialog, so it adds no message box to those the case counts.
        TImport importer;
        importer.SelectAll();
        EXPECT_EQ(importer.ImportText(original), 0) << importer.LastError.toStdString();
    };
    // A Chinese character takes two bytes, so 25 of them fill 50 bytes and 50 of them fill 100.
    // The cases with 30 and 150 characters lie over these limits.
    const QString longest[] = {QString(25, QChar(u'账')), QString(50, QChar(u'述'))}; // 50 and 100 bytes: what the book keeps
    // The message quotes at most 40 characters of the text: a name of 30 appears whole, while a
    // description of 150 is cut. The limit is given in bytes.
    const auto tooLong = [](const char *where, const QString &text, int cap) {
        return QStringLiteral("导入文件中的文字超出账簿能保存的长度：%1=\"%2\"（最多%3字节，一个汉字占2字节）")
            .arg(QString::fromUtf8(where), text.left(40)).arg(cap);
    };
    const QString nothingKept = QStringLiteral("导入完成，以下各项本程序不能记录，没有导入：\n");
    // The document as UTF-16 text declared so, with what comes after the declaration.
    const QString body = gbk::decode(original).remove(QString::fromLatin1(declaration));
    // By default the bytes are little-endian with a mark. With the flag they are big-endian
    // without one, so the reader has to tell the byte order from the text itself.
    const auto utf16 = [&](const QString &after, bool bigEndianUnmarked = false) {
        return Utf16Bytes(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + after, bigEndianUnmarked);
    };
    const int personsLine = int(original.left(original.indexOf("<PERSONS>")).count('\n')) + 1;
    const QByteArray deep = QByteArray("<X>").repeated(300) + QByteArray("</X>").repeated(300);
    // Works on a copy of the source's row, so a case states only what differs and the original row
    // stays as the standard for the others.
    const auto sourceWith = [&](const QString &from, const QString &to) { return QString(exported.row).replace(from, to); };
    const QString nothing = QStringLiteral("没有导入任何数据。");
    const QString passedOver = QStringLiteral("导入完成，以下各项本程序不能记录，没有导入：\n第1笔交易（2026-02-05 二月工资）：");
    const QString earlyDate = QStringLiteral("导入文件中的日期账簿不能保存：TRANS 的 TRANSDATE=\"%1\"（早于1899-12-31的日期账簿不能保存）");
    // The salary as goods bought into a goods account the document brings, of an item it may list.
    const QByteArray goods = g("<PRACASSETBUY QUANTITY=\"2\" PRICE=\"1500\" PRACOBJNAME=\"洗衣机\" PRACACCTNAME=\"我的物品\" "
                               "CASHSUM=\"3000\" CASHACCTNAME=\"工资卡\"/>");
    // The string ends with the list's closing tag because it is put in the place of that tag;
    // without it the document would not be well formed.
    const QByteArray goodsAccount = g("<ACCOUNT NAME=\"我的物品\" TYPE=\"11\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></ACCTLIST>");
    const QByteArray washer = g("<PRACS><PRAC NAME=\"洗衣机\" TYPE=\"电器\" DESCRIPTION=\"\" CURRNAME=\"人民币\" CURRTYPE=\"0\" "
                                "PRICE=\"1500\"/></PRACS>");
    // Character data in the persons' section, which holds "&amp;" as five characters of text.
    const auto withCData = [&](const QByteArray &text) { return edited("<PERSONS>", "<PERSONS><![CDATA[" + text + "]]>"); };
    // A byte no character has, in the person's address of the document declared UTF-8.
    const QByteArray badUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               + QByteArray(utf8).replace("北京", "北\xFF京");
    // The declaration put before the bad text has no line end after it, so the line is the same
    // with and without it. Both cases with a damaged address use this number.
    const int addressLine = int(utf8.left(utf8.indexOf("北京")).count('\n')) + 1;
    // The book refuses to store the person 赵六 (as a full disk or a locked file would).
    const auto refusingZhao = [] {
        // A trigger makes the storing of this one person fail and leaves all else working. It
        // shows that a failure in the middle of an import undoes what was stored before it.
        EXPECT_TRUE(TLbQuery().ExecSQL(QStringLiteral("create trigger NoZhao before insert on TBPerson when new.Name = '赵六' "
                                                      "begin select raise(abort, 'refused'); end")));
    };

    // The fields after refusal have defaults, so a case lists only what it needs. Rows is optional
    // because an empty text has its own meaning: no value means the source's row is expected,
    // while an empty QString means that no transaction may be stored.
    struct Case {
        const char *what;
        QByteArray document;
        QString refusal; // "" when the document is imported
        QStringList limits = {}; // the reminder's limits stored
        std::optional<QString> rows = {}; // the transactions stored when not the source's
        QString box = {};                 // the last box when not "导入成功"
        std::deque<int> answers = {};     // to the importer's questions
        std::function<void()> prepare = {}; // on the book before the import
        QString asked = {};                 // the importer's first question, when it asks
    };
    // Several values sit just past a limit. 999999999999.99995 rounds at four decimals to
    // 1000000000000, a 13th digit. MaxValueChars / 5 + 1 copies of the five characters "&amp;"
    // pass the limit only if counted as they stand, since read as references they would be a fifth
    // as long. Goods of quantity 2 are stored as 20000.
    const Case cases[] = {
        {"the document as exported", original, {}},
        {"one-digit month and day", edited(date, "TRANSDATE=\"2026-2-5\""), {}},
        {"slashes", edited(date, "TRANSDATE=\"2026/02/05\""), {}},
        {"a time after a T", edited(date, "TRANSDATE=\"2026-02-05T00:00:00\""), {}},
        {"a time after a blank", edited(date, "TRANSDATE=\"2026-02-05 10:30:00\""), {}},
        {"UTF-8 without declaration", utf8, {}},
        {"a reminder limit in a float's form", withLimit("1e3"), {}, {QStringLiteral("10000000|200000")}},
        {"an element with 200,000 attributes", bomb, QStringLiteral("的元素带有太多属性")},
        {"a day that does not exist", edited(date, "TRANSDATE=\"2026-02-30\""),
         QStringLiteral("导入文件中的日期无法识别：TRANS 的 TRANSDATE=\"2026-02-30\"")},
        {"no date at all", edited(date, gbk::encode(QStringLiteral("TRANSDATE=\"二月五日\""))),
         QStringLiteral("导入文件中的日期无法识别：TRANS 的 TRANSDATE=\"二月五日\"")},
        {"an encoding the reader does not take", edited("encoding=\"GB2312\"", "encoding=\"UTF-7\""),
         QStringLiteral("导入文件编码不受支持：UTF-7")},
        {"bytes that are neither UTF-8 nor GBK", utf8 + QByteArray("<!-- \xFF\xFF -->"),
         QStringLiteral("行格式错误：文字的编码无效")},
        {"a closing tag that does not match", unclosed,
         QStringLiteral("导入文件第%1行格式错误：结束标记与开始标记不一致").arg(unclosedLine)},
        {"a category neither the book nor the document holds",
         edited(gbk::encode(QStringLiteral("<CATEGORY NAME=\"试用期薪金\"")), gbk::encode(QStringLiteral("<CATEGORY NAME=\"转正后薪金\""))),
         QStringLiteral("导入文件中的交易所用的分类在账簿和文件中都没有：试用期薪金")},
        {"an amount of 13 digits", edited("AMOUNT=\"12000\"", "AMOUNT=\"1000000000000\""),
         QStringLiteral("导入文件中的金额不是数字或超出范围：AMOUNT=\"1000000000000\"")},
        {"a limit of 1e308", withLimit("1e308"), QStringLiteral("导入文件中的金额不是数字或超出范围：MINVALUE=\"1e308\"")},
        {"a limit that is no number", withLimit("nan"), QStringLiteral("导入文件中的金额不是数字或超出范围：MINVALUE=\"nan\"")},
        {"a limit of minus infinity", withLimit("-inf"), QStringLiteral("导入文件中的金额不是数字或超出范围：MINVALUE=\"-inf\"")},
        {"a limit of 9.3e14", withLimit("9.3e14"), QStringLiteral("导入文件中的金额不是数字或超出范围：MINVALUE=\"9.3e14\"")},
        // An account, a currency or a kind that nothing resolves.
        {"an account neither the book nor the document holds", edited(g("ACCTNAME=\"工资卡\""), g("ACCTNAME=\"无此账户\"")),
         QStringLiteral("导入文件中的交易所用的账户在账簿和文件中都没有：无此账户")},
        {"an empty account", edited(g("ACCTNAME=\"工资卡\""), "ACCTNAME=\"\""),
         QStringLiteral("导入文件中的第1笔交易（2026-02-05 二月工资）缺少必需的数据：INCEXP 的 ACCTNAME")},
        {"a balance adjustment in a currency neither holds",
         editedAll({{income, " TRANSTYPE=\"0\""},
                    {salary, g("<CASHADJUST ACCTNAME=\"工资卡\" QUANTITY=\"5\" INCDEC=\"1\" CURRNAME=\"火星币\" CURRTYPE=\"0\"/>")}}),
         QStringLiteral("导入文件中的交易所用的币种在账簿和文件中都没有：火星币")},
        {"a transfer between accounts neither holds",
         editedAll({{income, " TRANSTYPE=\"4\""},
                    {salary, g("<CASHXFER OUTACCT=\"无此账户\" INACCT=\"也无此账户\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"5\"/>")}}),
         QStringLiteral("导入文件中的交易所用的账户在账簿和文件中都没有：无此账户、也无此账户")},
        {"a kind outside 0-52", edited(income, " TRANSTYPE=\"99\""), {}, {}, QString(), passedOver + QStringLiteral("交易类型99本程序不能记录")},
        {"no kind", edited(income, ""), {}, {}, QString(), passedOver + QStringLiteral("没有交易类型（TRANSTYPE）")},
        {"an element of a kind the reader does not know", edited("<INCEXP ", "<INCOME "), {}, {}, QString(),
         passedOver + QStringLiteral("没有交易类型1的元素INCEXP")},
        // A person nobody holds is made, as another person.
        {"a person neither the book nor the document holds", edited(g("PERSON=\"王五\" DESCRIPTION"), g("PERSON=\"赵六\" DESCRIPTION")),
         {}, {}, sourceWith(QStringLiteral("|王五|"), QStringLiteral("|赵六|"))},
        {"a person the book cannot store", edited(g("PERSON=\"王五\" DESCRIPTION"), g("PERSON=\"赵六\" DESCRIPTION")),
         QStringLiteral("导入文件中的人员“赵六”不能保存：账簿拒绝了这次修改，修改没有保存：refused"), {}, {}, {}, {}, refusingZhao},
        // Household goods of an item the document lists, made with it; of one neither holds, kept as goods of no item.
        {"goods of an item the document lists",
         editedAll({{income, " TRANSTYPE=\"39\""}, {salary, goods}, {"</ACCTLIST>", goodsAccount}, {"<PRACS/>", washer}}), {}, {},
         QStringLiteral("2026-02-05|我的物品|39|20000|二月工资|王五|购置家居物品|洗衣机")},
        {"goods of an item neither the book nor the document holds",
         editedAll({{income, " TRANSTYPE=\"39\""}, {salary, goods}, {"</ACCTLIST>", goodsAccount}}), {}, {},
         QStringLiteral("2026-02-05|我的物品|39|20000|二月工资|王五|购置家居物品"),
         QStringLiteral("导入完成，以下各项与文件所写不同：\n第1笔交易（2026-02-05 二月工资）：物品“洗衣机”在账簿和文件中都没有，记录为没有物品")},
        // Character data counts as it stands, up to the limit of a text.
        {"character data at the limit", withCData(g("款").repeated(XmlDoc::MaxValueChars)), {}},
        {"character data of reference-like text over the limit", withCData(QByteArray("&amp;").repeated(XmlDoc::MaxValueChars / 5 + 1)),
         QStringLiteral("导入文件第%1行的文字太长").arg(personsLine)},
        {"a byte no character has in a document declared UTF-8", badUtf8,
         QStringLiteral("导入文件第%1行格式错误：文字的编码无效").arg(addressLine)},
        // Dates the book cannot write back.
        {"the first day the book writes", edited(date, "TRANSDATE=\"1899-12-31\""), {}, {},
         sourceWith(QStringLiteral("2026-02-05|"), QStringLiteral("1899-12-31|"))},
        {"the book's empty date", edited(date, "TRANSDATE=\"1899-12-30\""), earlyDate.arg(QStringLiteral("1899-12-30"))},
        {"the day before it", edited(date, "TRANSDATE=\"1899-12-29\""), earlyDate.arg(QStringLiteral("1899-12-29"))},
        {"the first day of the calendar", edited(date, "TRANSDATE=\"0001-01-01\""), earlyDate.arg(QStringLiteral("0001-01-01"))},
        // An attribute in a namespace is not the attribute of that name.
        {"a namespaced amount before the amount", edited("AMOUNT=\"12000\"", "xmlns:q=\"urn:q\" q:AMOUNT=\"1\" AMOUNT=\"12000\""), {}},
        // UTF-16 as its UTF-8 twin, with the same limits.
        {"UTF-16, little-endian and marked", utf16(body), {}},
        {"UTF-16, big-endian and unmarked", utf16(body, true), {}},
        // Control characters no XML text may hold are dropped, in whatever encoding they come.
        {"control characters in a GBK text", edited(g("北京"), g("北") + "\x01\x1F" + g("京")), {}},
        {"control characters in a UTF-16 text", utf16(QString(body).replace(QStringLiteral("北京"), QStringLiteral("北\u0001\u001F京"))), {}},
        {"control characters in a big-endian UTF-16 text",
         utf16(QString(body).replace(QStringLiteral("北京"), QStringLiteral("北\u0001\u001F京")), true), {}},
        {"UTF-16 with an element of 200,000 attributes", utf16(gbk::decode(bomb).remove(QString::fromLatin1(declaration))),
         QStringLiteral("导入文件第%1行的元素带有太多属性").arg(personsLine)},
        // No to the importer's question.
        {"No to the deletion's question", edited("ADDTRANSTYPE=\"1\"", "ADDTRANSTYPE=\"2\""), {}, {}, {}, nothing, {IDNO}},
        // Encodings that contradict themselves, nesting and a document type.
        {"a UTF-8 mark on a GBK declaration", edited("encoding=\"GB2312\"", "encoding=\"GBK\"").prepend("\xEF\xBB\xBF"),
         QStringLiteral("导入文件以UTF-8标记开头，却声明为GBK编码")},
        {"elements nested 300 deep", edited("<PERSONS>", "<PERSONS>" + deep),
         QStringLiteral("导入文件第%1行的元素嵌套太深").arg(personsLine)},
        {"a UTF-16 document type", utf16(QStringLiteral("\n<!DOCTYPE INOUTDATA>") + body), QStringLiteral("导入文件第2行含有文档类型声明")},
        // A transfer from an account to itself, as its dialog refuses it.
        {"a transfer from an account to itself",
         editedAll({{income, " TRANSTYPE=\"4\""},
                    {salary, g("<CASHXFER OUTACCT=\"工资卡\" INACCT=\"工资卡\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"5\"/>")}}),
         QStringLiteral("导入文件中的第1笔交易（2026-02-05 二月工资）：转出转入账户不能相同")},
        // A new export of a book imported before: some of its transactions are in the book already.
        {"a document of old and new transactions", twoMonths, {}, {}, {}, nothing, {IDNO}, importedBefore,
         QStringLiteral("此文件的2笔交易中有1笔似乎已经导入过本账簿，再次导入将重复记录。是否继续?")},
        // What the other sections name resolves, or the document is refused naming it.
        {"an account in a currency neither holds",
         editedText(QStringLiteral("(<ACCOUNT NAME=\"工资卡\"[^>]*CURRNAME=\")人民币"), QStringLiteral("\\1火星币")),
         QStringLiteral("导入文件中的账户“工资卡”所用的币种在账簿和文件中都没有：火星币")},
        {"an account of a kind the program does not know", edited("</ACCTLIST>", g("<ACCOUNT NAME=\"火星账户\" TYPE=\"99\" "
                                                                                     "CURRNAME=\"人民币\" CURRTYPE=\"0\"/></ACCTLIST>")),
         {}, {}, {}, nothingKept + QStringLiteral("账户“火星账户”：账户类型99本程序不能记录")},
        {"a budget in a currency neither holds",
         withSection(QStringLiteral("BUDGETS"), QStringLiteral("<BUDGETS><BUDGET NAME=\"家用\" CURRNAME=\"火星币\" CURRTYPE=\"0\" WAY=\"1\"/></BUDGETS>")),
         QStringLiteral("导入文件中的预算“家用”所用的币种在账簿和文件中都没有：火星币")},
        {"a budget line of a category neither holds",
         withSection(QStringLiteral("BUDGETS"), QStringLiteral("<BUDGETS><BUDGET NAME=\"家用\" CURRNAME=\"人民币\" CURRTYPE=\"0\" WAY=\"1\">"
                                                               "<BUDGETITEM CATEGORYNAME=\"无此分类\" SUM1=\"100\"/></BUDGET></BUDGETS>")),
         QStringLiteral("导入文件中的预算“家用”所用的分类在账簿和文件中都没有：无此分类")},
        {"a reminder of an account neither holds",
         withSection(QStringLiteral("REMINDSET"), QStringLiteral("<REMINDSET><REMINDITEM REMINDTYPE=\"1\" ITEMNAME=\"无此账户\" "
                                                                 "MINVALUE=\"1\" MAXVALUE=\"20\"/></REMINDSET>")),
         QStringLiteral("导入文件中的提醒设置所用的账户在账簿和文件中都没有：无此账户")},
        {"a planned transaction of an account neither holds",
         withSection(QStringLiteral("PLANS"), QStringLiteral("<PLANS><PLAN NAME=\"房租\" PlanType=\"3\" TransType=\"2\" ACCTNAME=\"无此账户\" "
                                                             "CategoryName=\"试用期薪金\" Amount=\"100\" BEGINDATE=\"2026-03-01\"/></PLANS>")),
         QStringLiteral("导入文件中的计划交易“房租”所用的账户在账簿和文件中都没有：无此账户")},
        {"a planned transaction of a category neither holds",
         withSection(QStringLiteral("PLANS"), QStringLiteral("<PLANS><PLAN NAME=\"房租\" PlanType=\"3\" TransType=\"2\" ACCTNAME=\"工资卡\" "
                                                             "CategoryName=\"无此分类\" Amount=\"100\" BEGINDATE=\"2026-03-01\"/></PLANS>")),
         QStringLiteral("导入文件中的计划交易“房租”所用的分类在账簿和文件中都没有：无此分类")},
        {"a schedule of an account neither holds",
         withSection(QStringLiteral("PLANS"), QStringLiteral("<PLANS><PLAN NAME=\"体检\" PlanType=\"2\" ACCTNAME=\"无此账户\" "
                                                             "BEGINDATE=\"2026-03-01\"/></PLANS>")),
         QStringLiteral("导入文件中的日程“体检”所用的账户在账簿和文件中都没有：无此账户")},
        {"a diary entry of a day that does not exist",
         withSection(QStringLiteral("DIARYS"), QStringLiteral("<DIARYS><DIARY DATE=\"2026-02-30\" CONTENT=\"发工资\"/></DIARYS>")),
         QStringLiteral("导入文件中的日期无法识别：DIARY 的 DATE=\"2026-02-30\"")},
        {"two persons of one name", edited("</PERSONS>", g("<PERSON NAME=\"王五\" TYPE=\"1\"/></PERSONS>")),
         QStringLiteral("导入文件中的人员“王五”出现了两次")},
        {"two currencies of one name",
         editedText(QStringLiteral("(<CURRENCY [^>]*CNNAME=\"人民币\"[^>]*/>)"), QStringLiteral("\\1\\1")),
         QStringLiteral("导入文件中的币种“人民币”出现了两次")},
        // Every line of a split is stored, or the document refused.
        {"a split line without a category",
         asTransaction("3", "<SPLIT ACCT=\"工资卡\"><INCEXP CATEGORY=\"试用期薪金\" AMOUNT=\"-30\"/><INCEXP CATEGORY=\"\" AMOUNT=\"-50\"/></SPLIT>"),
         QStringLiteral("导入文件中的第1笔交易（2026-02-05 二月工资）：拆分中有一项没有收支类别")},
        // Texts longer than their columns keep are refused; the longest they keep are stored whole.
        {"an account name of 30 characters", edited(g("工资卡"), g(QString(30, QChar(u'账')).toUtf8().constData())),
         tooLong("ACCOUNT 的 NAME", QString(30, QChar(u'账')), 50)},
        {"a person of 25 characters", edited(g("王五"), g(QString(25, QChar(u'人')).toUtf8().constData())),
         tooLong("PERSON 的 NAME", QString(25, QChar(u'人')), 40)},
        {"a description of 150 characters", edited(g("二月工资"), g(QString(150, QChar(u'述')).toUtf8().constData())),
         tooLong("TRANS 的 DESCRIPTION", QString(150, QChar(u'述')), 100)},
        {"the longest account name", edited(g("工资卡"), g(longest[0].toUtf8().constData())), {}, {},
         sourceWith(QStringLiteral("|工资卡|"), QLatin1Char('|') + longest[0] + QLatin1Char('|'))},
        {"the longest description", edited(g("二月工资"), g(longest[1].toUtf8().constData())), {}, {},
         sourceWith(QStringLiteral("|二月工资|"), QLatin1Char('|') + longest[1] + QLatin1Char('|'))},
        // Accounts of the kinds and currencies the transaction's entry takes, as its dialog has them.
        {"a transfer from a yuan account into a dollar account",
         asTransaction("4", "<CASHXFER OUTACCT=\"工资卡\" INACCT=\"美元卡\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"5\"/>", usdCard),
         QStringLiteral("导入文件中的第1笔交易（2026-02-05 二月工资）：转出转入账户货币不相同，不能转账")},
        {"a transfer in dollars between yuan accounts",
         asTransaction("4", "<CASHXFER OUTACCT=\"工资卡\" INACCT=\"钱包\" CURRNAME=\"美元\" CURRTYPE=\"0\" AMOUNT=\"5\"/>", wallet),
         QStringLiteral("导入文件中的第1笔交易（2026-02-05 二月工资）：账户“工资卡”的币种不是交易的币种")},
        {"an income on a fixed deposit",
         editedAll({{g("ACCTNAME=\"工资卡\""), g("ACCTNAME=\"定期存款\"")}, {"</ACCTLIST>", g(deposit) + "</ACCTLIST>"}}),
         QStringLiteral("导入文件中的第1笔交易（2026-02-05 二月工资）：定期账户“定期存款”不能用于这种交易（INCEXP 的 ACCTNAME）")},
        {"a deposit into a current account",
         asTransaction("8", "<LZCASHDEP INACCTNAME=\"工资卡\" AMOUNT=\"5\" OUTACCTNAME=\"钱包\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>", wallet),
         QStringLiteral("导入文件中的第1笔交易（2026-02-05 二月工资）：活期账户“工资卡”不能用于这种交易（LZCASHDEP 的 INACCTNAME）")},
        {"a debt on a current account", asTransaction("33", "<DEBTLEND DEBTACCT=\"工资卡\" FUNDACCT=\"钱包\" AMOUNT=\"5\"/>", wallet),
         QStringLiteral("导入文件中的第1笔交易（2026-02-05 二月工资）：活期账户“工资卡”不能用于这种交易（DEBTLEND 的 DEBTACCT）")},
        // GB2312 is read as code page 936, in the check and in the parser alike.
        {"GBK-only characters under a GB2312 declaration",
         edited(g("二月工资"), g("二月工资镕堃喆赟") + "\x80\xA1\xA4\xA1\xAA"), {}, {},
         sourceWith(QStringLiteral("|二月工资|"), QStringLiteral("|二月工资镕堃喆赟\u20AC\u00B7\u2014|"))},
        // An undeclared document: UTF-8 when it holds UTF-8, GBK when it holds none; one of both is refused.
        {"GBK without declaration", QByteArray(original).replace(declaration, ""), {}},
        {"UTF-8 without declaration with one GBK pair", QByteArray(utf8).replace("北京", g("北京")),
         QStringLiteral("导入文件第%1行格式错误：文字的编码无效").arg(addressLine)},
        // An amount that rounds up to a 13th digit.
        {"an amount rounding to 13 digits", edited("AMOUNT=\"12000\"", "AMOUNT=\"999999999999.99995\""),
         QStringLiteral("导入文件中的金额不是数字或超出范围：AMOUNT=\"999999999999.99995\"")},
    };
    const QString file = books.root.file("edited.xml");
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new book for each case, so persons, transactions or a trigger from one case cannot
        // affect the next.
        const QString book = books.openNewBook(QStringLiteral("目标%1").arg(++made));
        // Comes before the hash is taken, so what the preparation itself changes in the book is
        // not counted against the import.
        if (c.prepare)
            c.prepare();
        const QByteArray before = Checksum(book);
        TempRoot::writeBytes(file, c.document);
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, file);
        books.ui.boxAnswers = c.answers;
        click(dialog.BtnOk);
        const QStringList boxes = takeBoxes();
        // One box for the outcome and one for each queued answer. A question the case does not
        // expect fails here, and so does an answer nobody asked for. The assertion also guards the
        // calls of first and last below.
        ASSERT_EQ(boxes.size(), 1 + c.answers.size()) << boxes.join(u'\n').toStdString();
        if (!c.asked.isEmpty()) {
            EXPECT_EQ(boxes.first(), c.asked);
        }
        // Three outcomes: refused, declined at a question, and imported. A document with parts
        // that were passed over belongs to the last one, where its box lists them. The first two
        // must leave the file's bytes as they were.
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(boxes.last().contains(c.refusal)) << boxes.last().toStdString();
            EXPECT_TRUE(boxes.last().endsWith(QStringLiteral("导入失败！")));
            EXPECT_EQ(Checksum(book), before);
        } else if (c.box == nothing) {
            EXPECT_EQ(boxes.last(), nothing);
            EXPECT_EQ(Checksum(book), before);
        } else {
            EXPECT_EQ(boxes.last(), c.box.isEmpty() ? QStringLiteral("导入成功") : c.box) << boxes.last().toStdString();
            // With no rows given, the source's own row is expected, so a document that says the
            // same in another encoding or date form must give the same row.
            EXPECT_EQ(TransactionRows(), c.rows.value_or(exported.row)) << TransactionRows().toStdString();
            // The person and the address are checked for every imported document, also when the
            // transaction names someone else. This is where text damaged by decoding would show,
            // and where dropped control characters must leave 北京 whole.
            EXPECT_EQ(Rows(QStringLiteral("select Name, Address from TBPerson where Name = '王五'")), QStringList{QStringLiteral("王五|北京")});
            // A case without limits expects an empty list, so an import that stores a reminder
            // nobody wrote fails here.
            EXPECT_EQ(Rows(QStringLiteral("select MinValue, MaxValue from TBRemindSetting")), c.limits);
        }
    }
}

// The sample book's export as UTF-8 and as UTF-16 in either byte order imports into a new book to
// the same rows and balances.
TEST_F(InOutDataFmTest, TheSamplesUtf16TwinImportsToTheRowsOfItsUtf8Form)
{
    ASSERT_TRUE(openSampleBook());
    const QString exported = books.root.file("sample.xml");
    TExport exporter;
    exporter.SelectAll();
    exporter.FilterBeginDate = QDate(2000, 1, 1);
    exporter.FilterEndDate = QDate(2099, 12, 31);
    ASSERT_EQ(exporter.ExportFile(exported), 0);
    const QString text = gbk::decode(TempRoot::readBytes(exported));
    // Cuts the declaration off after its first "?>", the 2 being the length of that mark. Each
    // twin then gets a declaration that fits its own bytes; the old one would contradict them.
    const QString body = text.mid(text.indexOf(QStringLiteral("?>")) + 2);
    const QString utf16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + body;
    // UTF-8 stands first because the first pass supplies the rows and balances that the other two
    // are compared with.
    const std::pair<const char *, QByteArray> twins[] = {
        {"UTF-8", (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + body).toUtf8()},
        {"UTF-16, little-endian and marked", Utf16Bytes(utf16)},
        {"UTF-16, big-endian and unmarked", Utf16Bytes(utf16, true)},
    };
    const QString file = books.root.file("twin.xml");
    QString utf8Rows;
    std::map<QString, qint64> utf8Balances;
    int made = 0;
    for (const auto &[what, bytes] : twins) {
        SCOPED_TRACE(what);
        books.openNewBook(QStringLiteral("孪生%1").arg(++made));
        TempRoot::writeBytes(file, bytes);
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, file);
        click(dialog.BtnOk);
        // The success is expected as the first box, so the importer asked nothing. For an empty
        // list value(0) gives an empty text, and the check fails without reading past the end.
        EXPECT_EQ(takeBoxes().value(0), QStringLiteral("导入成功"));
        // Empty rows mark the first pass. The check for more than 300 line ends makes sure that
        // the standard is a full book, since two empty books would also be equal.
        if (utf8Rows.isEmpty()) {
            utf8Rows = TransactionRows();
            utf8Balances = Balances();
            EXPECT_GT(utf8Rows.count(u'\n'), 300);
        } else {
            EXPECT_EQ(TransactionRows(), utf8Rows);
            EXPECT_EQ(Balances(), utf8Balances);
        }
    }
}

// The project's document of every transaction kind carries no accounts: imported into a new book it
// is refused, naming every account its transactions use, and the book stays as it was.
TEST_F(InOutDataFmTest, ADocumentWithoutTheAccountsItsTransactionsUseIsRefusedNamingThem)
{
    const QString book = books.openNewBook(QStringLiteral("新账簿"));
    const QByteArray before = Checksum(book);
    TImportDataFm dialog;
    show(dialog);
    // The folder comes from a macro set by the build and is joined to the literal when compiled,
    // so the macro must itself be a string literal.
    typeText(dialog.edName, QStringLiteral(TALLYBOOK_TEST_DATA_DIR "/interchange/alltrans.xml"));
    click(dialog.BtnOk);
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    // The names are expected in one piece, each once and in this order, joined by "、". A change in
    // the order in which the importer gathers them fails this test as well.
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("导入文件中的交易所用的账户在账簿和文件中都没有：现金、工资卡、外汇账户、美元卡、定期存款、"
                                                 "股票账户、债券账户、基金账户、借出款、房贷、家居物品、房产、人寿保险、意外保险")))
        << boxes[0].toStdString();
    EXPECT_EQ(Checksum(book), before);
}

// A second "增加" import of the same transactions asks first (No is the default); No leaves the
// book as it was. The dialog opens on its default name each time, never on the file last imported.
TEST_F(InOutDataFmTest, ASecondImportOfTheSameTransactionsAsksFirst)
{
    const QString source = books.root.file("salary.xml");
    const SalaryDocument exported = ExportSalary(books, source);
    const QString book = books.openNewBook(QStringLiteral("目标"));
    {
        TImportDataFm dialog;
        show(dialog);
        EXPECT_NE(dialog.edName->text(), source);
        typeText(dialog.edName, source);
        click(dialog.BtnOk);
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("导入成功")}) << "a first import asks nothing";
    }
    // Taken after the first import, so the comparison below covers only the declined second one.
    const QByteArray once = Checksum(book);
    {
        TImportDataFm dialog;
        show(dialog);
        EXPECT_NE(dialog.edName->text(), source) << "the last file is not kept";
        typeText(dialog.edName, source);
        books.ui.boxAnswers = {IDNO};
        click(dialog.BtnOk);
        // The boxes are read directly here because their flags are needed, and takeBoxes returns
        // only texts. It is called at the end just to clear them for the next block.
        ASSERT_EQ(books.ui.boxes.size(), 2u);
        EXPECT_EQ(books.ui.boxes[0].text, QStringLiteral("此文件的1笔交易中有1笔似乎已经导入过本账簿，再次导入将重复记录。是否继续?"));
        // The mask leaves other flags, such as an icon, out of the comparison. MB_DEFBUTTON2 makes
        // the second button of a Yes/No box the default, which is No.
        EXPECT_EQ(books.ui.boxes[0].flags & (MB_YESNO | MB_DEFBUTTON2), unsigned(MB_YESNO | MB_DEFBUTTON2)) << "No is the default";
        // No to the importer's own question: nothing failed, nothing was imported.
        EXPECT_EQ(books.ui.boxes[1].text, QStringLiteral("没有导入任何数据。"));
        EXPECT_EQ(books.ui.boxes[1].flags & MB_ICONINFORMATION, unsigned(MB_ICONINFORMATION));
        takeBoxes();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Checksum(book), once);
    {
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, source);
        click(dialog.BtnOk); // Yes
        // Box 0 is the question and box 1 the outcome.
        EXPECT_EQ(takeBoxes().value(1), QStringLiteral("导入成功"));
    }
    // Answering Yes stores the transaction a second time: the importer warns of duplicates but
    // does not drop them.
    EXPECT_EQ(TransactionRows(), exported.row + u'\n' + exported.row);
}

// The balance adjustments an import books from the document's balances carry no description.
TEST_F(InOutDataFmTest, TheBalanceAdjustmentsOfAnImportBringTheBalances)
{
    books.openNewBook();
    const QString file = books.root.file("balance.xml");
    // The document has an account with balances and no transactions, so whatever is stored
    // afterwards was made by the import itself to reach those balances.
    TempRoot::writeBytes(file, gbk::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA KEEPACCTONLINEBALA=\"False\"><ACCTLIST>"
        "<ACCOUNT NAME=\"钱包\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><TRANS BEGINDATE=\"2024-01-01\" ENDDATE=\"2024-06-30\" "
        "BEGINBALA=\"100\" ENDBALA=\"250\"/></ACCOUNT></ACCTLIST></INOUTDATA>")));
    TImportDataFm dialog;
    show(dialog);
    typeText(dialog.edName, file);
    click(dialog.BtnOk);
    // The importer asks before it updates balances, so the success is the second box.
    EXPECT_EQ(takeBoxes().value(1), QStringLiteral("导入成功"));
    // The first adjustment brings the account from 0 to 100 on the begin date and is stored as
    // 1000000. The second adds the difference, 250 - 100 = 150, on the end date and is stored as
    // 1500000. The empty text between the two bars is the description.
    EXPECT_EQ(Rows(QStringLiteral("select t.TDate, t.Description, s.Amount from TBTransaction t join TBStatement s on s.TransID = t.ID "
                                  "order by t.TDate")),
              (QStringList{QStringLiteral("2024-01-01||1000000"), QStringLiteral("2024-06-30||1500000")}));
}

TEST_F(InOutDataFmTest, ADeclinedOrCancelledOrRefusedImportLeavesTheBookByteForByte)
{
    const QString book = books.openNewBook();
    const QString file = books.root.file("replace.xml");
    // The mode "2" makes the importer ask before it deletes anything, which gives this test a
    // question to decline.
    TempRoot::writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA ADDTRANSTYPE=\"2\">"
                               "<PERSONS><PERSON NAME=\"Wang\" TYPE=\"1\"/></PERSONS></INOUTDATA>");
    const QString other = books.root.file("other.xml");
    // Well-formed XML with persons in it but another root element, while the next file is no XML
    // at all. Both must be refused with the same number, so being readable as XML is not enough.
    TempRoot::writeBytes(other, "<?xml version=\"1.0\"?><BOOK><PERSONS><PERSON NAME=\"Wang\"/></PERSONS></BOOK>");
    const QString text = books.root.file("notes.xml");
    TempRoot::writeBytes(text, "Wang, 100.00");
    // One hash covers all the runs below. Each of them leaves the book as it was, so none needs a
    // book of its own.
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
        EXPECT_EQ(boxes[1], QStringLiteral("没有导入任何数据。"));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        TImportDataFm dialog;
        show(dialog);
        typeText(dialog.edName, file);
        // Cancel is clicked with a good file already typed in, so the missing boxes show that the
        // import was not even begun.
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
    // The person occurs in both XML files. A count of 0 shows that neither run stored it, and it
    // names the fault more plainly than the hash would if this test failed.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from TBPerson where Name = 'Wang'")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Checksum(book), before);
    EXPECT_EQ(storedOptions(QStringLiteral("TImportDataFm")), All) << "nothing kept after a failed import";
}

} // namespace
