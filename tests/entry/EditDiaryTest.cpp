// The diary editor as the user works in it: text typed and stored, blanks deleting an entry, a date
// switch storing the previous date's text, Esc and Enter belonging to the memo.
#include "CalendarTestSupport.h"

#include <QFile>
#include <QScreen>
#include <sqlite3.h>

#include "controls/fqDatetimePicker.h"
#include "entry/calendar/EditDiary.h"
#include "store/DBConnect.h"
#include "store/LBIniFile.h"
#include "store/Settings.h"
#include "store/platform/UserInterface.h"

namespace {

class EditDiaryTest : public CalendarBook
{
protected:
    // Opens the editor for the date through WriteDiary, runs the steps on it; WriteDiary's answer.
    static bool write(const QDate &date, std::function<void(TEditDiaryFm &)> steps)
    {
        bool ran = false;
        whenModal<TEditDiaryFm>([&ran, steps](TEditDiaryFm &editor) {
            ran = true;
            steps(editor);
            if (editor.isVisible())
                editor.reject();
        });
        const bool stored = TEditDiaryFm::WriteDiary(date);
        EXPECT_TRUE(ran);
        return stored;
    }
};

} // namespace

TEST_F(EditDiaryTest, TypedTextIsStoredAndBlanksDeleteWithoutAQuestion)
{
    const QDate day(2024, 6, 15);
    EXPECT_TRUE(write(day, [](TEditDiaryFm &editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("日记"));
        EXPECT_EQ(editor.RzDTEDate->date(), QDate(2024, 6, 15));
        typeInto(editor.RzMemo, QStringLiteral("买菜 86元\n交电费"));
        click(editor.RzBtnSave);
    }));
    EXPECT_EQ(diaryOn(day), QStringLiteral("买菜 86元\n交电费"));

    // The stored text comes back; the first date assignment stores nothing.
    EXPECT_FALSE(write(day, [](TEditDiaryFm &editor) {
        EXPECT_EQ(editor.RzMemo->toPlainText(), QStringLiteral("买菜 86元\n交电费"));
        click(editor.RzBtnCancel);
    }));
    EXPECT_EQ(diaries(), 1);

    // A change updates the same row, untrimmed.
    EXPECT_TRUE(write(day, [](TEditDiaryFm &editor) {
        typeInto(editor.RzMemo, QStringLiteral("  改了 "));
        click(editor.RzBtnSave);
    }));
    EXPECT_EQ(diaryOn(day), QStringLiteral("  改了 "));
    EXPECT_EQ(diaries(), 1);

    EXPECT_TRUE(write(day, [](TEditDiaryFm &editor) {
        typeInto(editor.RzMemo, QStringLiteral("   "));
        click(editor.RzBtnSave);
    }));
    EXPECT_EQ(diaries(), 0);
    EXPECT_TRUE(takeBoxes().isEmpty());

    // The memo holds 16,384 characters at most.
    EXPECT_TRUE(write(day, [](TEditDiaryFm &editor) {
        editor.RzMemo->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(QString(TEditDiaryFm::MaxLength + 16, QLatin1Char('x')));
        QApplication::sendEvent(editor.RzMemo, &commit);
        click(editor.RzBtnSave);
    }));
    EXPECT_EQ(diaryOn(day).size(), TEditDiaryFm::MaxLength);
}

// A diary the book refuses (another program holds it past the wait) is said with the cause and stays
// in the open editor; the next "确定" stores it.
TEST_F(EditDiaryTest, ADiaryTheBookRefusesStaysInTheEditorWithTheCause)
{
    const QDate day(2024, 6, 15);
    TDBConnect &connection = *SharedConnection();
    connection.SetBusyTimeout(100);
    sqlite3 *other = nullptr;
    sqlite3_open_v2(QFile::encodeName(connection.GetDBFile()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QStringList said;
    EXPECT_TRUE(write(day, [&](TEditDiaryFm &editor) {
        typeInto(editor.RzMemo, QStringLiteral("买菜 86元"));
        click(editor.RzBtnSave);
        said = takeBoxes();
        EXPECT_TRUE(editor.isVisible()) << "the editor closed on a diary that was not stored";
        EXPECT_EQ(editor.RzMemo->toPlainText(), QStringLiteral("买菜 86元"));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        click(editor.RzBtnSave);
        EXPECT_FALSE(editor.isVisible());
    }));
    sqlite3_close_v2(other);
    connection.SetBusyTimeout(TDBConnect::BusyTimeoutMs);
    EXPECT_EQ(said, QStringList{QStringLiteral("日记没有保存：") + QString::fromUtf16(TDBConnect::BookInUse)});
    EXPECT_EQ(diaryOn(day), QStringLiteral("买菜 86元"));
}

TEST_F(EditDiaryTest, ADateSwitchStoresThePreviousDateAtOnce)
{
    const QDate first(2024, 6, 15), second(2024, 6, 16);
    addDiary(second, QStringLiteral("明天的"));
    EXPECT_TRUE(write(first, [&](TEditDiaryFm &editor) {
        typeInto(editor.RzMemo, QStringLiteral("今天的"));
        editor.RzDTEDate->setFocus();
        QTest::keyClick(editor.RzDTEDate, Qt::Key_End); // the day
        QTest::keyClick(editor.RzDTEDate, Qt::Key_Up);
        EXPECT_EQ(editor.RzDTEDate->date(), second);
        EXPECT_EQ(diaryOn(first), QStringLiteral("今天的"));
        EXPECT_EQ(editor.RzMemo->toPlainText(), QStringLiteral("明天的"));

        // Enter starts a new line; Esc leaves the dialog open.
        typeInto(editor.RzMemo, QStringLiteral("a\nb"));
        QTest::keyClick(editor.RzMemo, Qt::Key_Escape);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.RzMemo->toPlainText(), QStringLiteral("a\nb"));
        click(editor.RzBtnCancel);
    }));
    EXPECT_EQ(diaryOn(second), QStringLiteral("明天的")) << "取消 stores nothing more";
    EXPECT_EQ(diaries(), 2);
}

TEST_F(EditDiaryTest, DeletingAsksFirst)
{
    const QDate day(2024, 6, 15);
    fixture.ui.boxAnswers = {IDYES};
    EXPECT_FALSE(write(day, [](TEditDiaryFm &editor) { click(editor.RzBtnDeleteNote); })) << "no entry to delete";
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("您是否确定要删除该日记？")});

    addDiary(day, QStringLiteral("要删的"));
    fixture.ui.boxAnswers = {IDNO};
    bool open = false;
    EXPECT_FALSE(write(day, [&](TEditDiaryFm &editor) {
        click(editor.RzBtnDeleteNote);
        open = editor.isVisible();
    }));
    EXPECT_TRUE(open);
    EXPECT_EQ(diariesOn(day), 1);

    fixture.ui.boxAnswers = {IDYES};
    EXPECT_TRUE(write(day, [](TEditDiaryFm &editor) { click(editor.RzBtnDeleteNote); }));
    EXPECT_EQ(diariesOn(day), 0);
}

TEST_F(EditDiaryTest, TheLayoutIsKeptInTheSettings)
{
    const QDate day(2024, 6, 15);
    write(day, [](TEditDiaryFm &editor) {
        EXPECT_EQ(editor.size(), QSize(TEditDiaryFm::DesignedWidth, TEditDiaryFm::DesignedHeight));
        editor.resize(500, 350); // the user drags its border
        click(editor.RzBtnCancel);
    });
    TLBIniFile ini(Settings().GetSettingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TEditDiaryFm"), QStringLiteral("Width"), 0), 500);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TEditDiaryFm"), QStringLiteral("Height"), 0), 350);
    EXPECT_EQ(ini.ReadString(QStringLiteral("TEditDiaryFm"), QStringLiteral("Color"), {}), QStringLiteral("#FFFFFF"));

    // A stored place off the screen is brought back onto it.
    ini.WriteInteger(QStringLiteral("TEditDiaryFm"), QStringLiteral("Left"), 50000);
    ini.WriteInteger(QStringLiteral("TEditDiaryFm"), QStringLiteral("Top"), -400);
    write(day, [](TEditDiaryFm &editor) {
        EXPECT_EQ(editor.size(), QSize(500, 350));
        const QRect screen = editor.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(editor.geometry().topLeft())) << editor.x() << "," << editor.y();
        click(editor.RzBtnCancel);
    });
}
