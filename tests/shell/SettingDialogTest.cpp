// The settings dialog, the event sounds, the about box and the crash report, used as a user uses them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "MainFormTestSupport.h"
#include "shell/About.h"
#include "shell/EventSounds.h"
#include "shell/ExternalException.h"
#include "shell/FileChooser.h"
#include "shell/SettingUFM.h"
#include "shell/platform/CrashReport.h"
#include "shell/platform/SoundPlayer.h"
#include "store/DBConnect.h"
#include "store/Exception.h"
#include "store/LBIniFile.h"
#include "support/BookFixture.h"
#include "support/FileLimit.h"

namespace {

class RecordingPlayer final : public ISoundPlayer
{
public:
    RecordingPlayer() { SetSoundPlayer(this); }
    ~RecordingPlayer() override { SetSoundPlayer(nullptr); }
    bool HasOutput() override { return output; }
    bool Play(const QString &fileName) override
    {
        played << QFileInfo(fileName).fileName();
        return true;
    }
    bool output = true;
    QStringList played;
};

QByteArray storedSoundItem(TSettings &settings)
{
    settings.Registry().OpenProductKey(TRootKey::HKEY_CURRENT_USER);
    return settings.Registry().ReadBinaryData(QStringLiteral("SoundItem"));
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace

TEST(EventSounds, EachEventPlaysItsChosenSoundAndAFreshUserGetsTheDefaults)
{
    BookFixture f;
    RecordingPlayer player;
    ASSERT_TRUE(storedSoundItem(f.settings).isEmpty());
    for (int event : {0, 1, 2, 3, 4, 5})
        PlayEventSound(event);
    EXPECT_EQ(player.played, (QStringList{QStringLiteral("Normal_Startup.wav"), QStringLiteral("Normal_CashReg.wav"),
                                         QStringLiteral("Cool_Reminder.wav"), QStringLiteral("Normal_ShutDown.wav")}));
    // On, choice for start-up 1/0, shut-down 1/4, entry 1/1, reminder 1/7, little-endian.
    const QByteArray expected = QByteArray::fromHex("0100000000000000" "0100000004000000" "0100000001000000" "0100000007000000");
    EXPECT_EQ(storedSoundItem(f.settings), expected);

    // An event switched off, or no audio output, plays nothing.
    TSoundItems items = DefaultSoundItems();
    items[size_t(TSoundEvent::StartUp)].On = 0;
    WriteSoundItems(items);
    player.played.clear();
    PlayEventSound(0);
    player.output = false;
    PlayEventSound(4);
    EXPECT_TRUE(player.played.isEmpty());

    // An unreadable value is replaced by the defaults.
    f.settings.Registry().WriteBinaryData(QStringLiteral("SoundItem"), QByteArray("xx"));
    player.output = true;
    PlayEventSound(0);
    EXPECT_EQ(player.played, QStringList{QStringLiteral("Normal_Startup.wav")});
    EXPECT_EQ(storedSoundItem(f.settings), expected);
}

TEST(SettingDialog, ChangesAreStoredOnlyByOk)
{
    BookFixture f;
    f.settings.SetExitKind(2);
    f.settings.SetReserveBakFileNum(3);
    f.settings.SetDelConf(true);
    f.settings.SetIMEName(QStringLiteral("不在了的输入法"));
    QTemporaryDir backups;

    {
        TSettingFm form;
        form.ShowPage(1);
        form.show();
        EXPECT_EQ(form.Pages->currentIndex(), TSettingFm::PageExit);
        EXPECT_EQ(form.cbExitKind->currentText(), QStringLiteral("弹出确认对话框"));
        EXPECT_TRUE(form.RdLimit->isChecked());
        EXPECT_EQ(form.SpnRecent->value(), 3);
        EXPECT_EQ(form.RzCBIME->currentText(), TSettingFm::NoInputMethod);
        EXPECT_EQ(form.cbList->item(3)->text(), QStringLiteral("事务提醒    啊喔!"));
        click(form.RdLimitless);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    }
    EXPECT_EQ(f.settings.ReserveBakFileNum(), 3);

    TSettingFm form;
    form.show();
    QApplication::setActiveWindow(&form);
    // 退出设置: no question at exit, a folder chosen in the browser, no limit on backups.
    form.cbExitKind->setFocus();
    QTest::keyClick(form.cbExitKind, Qt::Key_Up);
    QTest::keyClick(form.cbExitKind, Qt::Key_Up);
    SetFileChooser([&backups](QWidget *, const TFileChoice &choice) {
        EXPECT_TRUE(choice.Folder);
        return backups.path();
    });
    QTest::mouseClick(form.btnBrowser, Qt::LeftButton);
    SetFileChooser({});
    click(form.RdLimitless);
    // 声效: the entry sound off, the reminder sound changed to the sixth choice.
    form.ShowPage(2);
    QListWidgetItem *entry = form.cbList->item(int(TSoundEvent::EntrySaved));
    QTest::mouseClick(form.cbList->viewport(), Qt::LeftButton, {}, form.cbList->visualItemRect(entry).topLeft() + QPoint(8, 8));
    EXPECT_EQ(entry->checkState(), Qt::Unchecked);
    QListWidgetItem *reminder = form.cbList->item(int(TSoundEvent::Reminder));
    QTest::mouseClick(form.cbList->viewport(), Qt::LeftButton, {}, form.cbList->visualItemRect(reminder).center());
    ASSERT_TRUE(form.cbSelect->isVisible());
    EXPECT_EQ(form.cbSelect->currentIndex(), 7);
    form.cbSelect->setFocus();
    QTest::keyClick(form.cbSelect, Qt::Key_Down);
    EXPECT_EQ(reminder->text(), QStringLiteral("事务提醒    扔东西"));
    // 系统: no delete confirmation.
    form.ShowPage(3);
    click(form.RzCkDelConf);
    QTest::mouseClick(form.btnOk, Qt::LeftButton);

    EXPECT_EQ(f.settings.ExitKind(), 0);
    EXPECT_EQ(f.settings.BackupPath(), backups.path());
    EXPECT_EQ(f.settings.ReserveBakFileNum(), -1);
    EXPECT_FALSE(f.settings.DelConf());
    EXPECT_TRUE(f.settings.IMEName().isEmpty());
    TSoundItems stored;
    ASSERT_TRUE(DecodeSoundItems(storedSoundItem(f.settings), stored));
    EXPECT_EQ(stored[size_t(TSoundEvent::EntrySaved)], (TSoundPair{0, 1}));
    EXPECT_EQ(stored[size_t(TSoundEvent::Reminder)], (TSoundPair{1, 8}));
    // The ini file holds what was chosen.
    const TLBIniFile ini(f.settings.GetSettingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Ledgerbay"), QStringLiteral("ReserveBakFileNum"), 0), -1);

    // Reopened, it shows what was stored.
    TSettingFm again;
    EXPECT_TRUE(again.RdLimitless->isChecked());
    EXPECT_EQ(again.cbExitKind->currentIndex(), 0);
}

// The sound choice and its play button stand on the picked event's row, 96 pixels from the list's
// left, wholly inside the list; they follow another pick, a resize of the dialog and a scroll of the list.
TEST(SettingDialog, TheSoundChoiceSitsOnThePickedEventsRow)
{
    BookFixture f;
    TSettingFm form;
    form.ShowPage(2);
    form.show();
    QApplication::setActiveWindow(&form);
    (void)QTest::qWaitForWindowExposed(&form);
    EXPECT_FALSE(form.cbSelect->isVisible());
    QListWidget &list = *form.cbList;
    const auto expectOnRow = [&](int event) {
        SCOPED_TRACE(event);
        ASSERT_TRUE(form.cbSelect->isVisible());
        ASSERT_TRUE(form.btnSpeaker->isVisible());
        const QRect row = list.visualItemRect(list.item(event));
        // Where the user sees them, in the list's own coordinates.
        const QRect choice(form.cbSelect->mapTo(&list, QPoint(0, 0)), form.cbSelect->size());
        const QRect speaker(form.btnSpeaker->mapTo(&list, QPoint(0, 0)), form.btnSpeaker->size());
        const QRect rowInList(list.viewport()->mapTo(&list, row.topLeft()), row.size());
        EXPECT_EQ(choice.top(), rowInList.top());
        EXPECT_EQ(choice.height(), rowInList.height());
        // Left of the choice the row shows the event's name whole and nothing of the caption the
        // choice stands over.
        const QImage shown = list.viewport()->grab().toImage();
        const int choiceLeft = form.cbSelect->x();
        // The row's ground is its commonest colour (a picked row is highlighted); ink differs from it.
        std::map<QRgb, int> colours;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 0; x < choiceLeft; ++x)
                ++colours[shown.pixel(x, y)];
        const QRgb ground = std::max_element(colours.begin(), colours.end(), [](const auto &a, const auto &b) {
                                return a.second < b.second;
                            })->first;
        int inkRight = -1;
        for (int y = row.top() + 2; y <= row.bottom() - 2; ++y)
            for (int x = 0; x < choiceLeft; ++x)
                if (std::abs(qGray(shown.pixel(x, y)) - qGray(ground)) > 80)
                    inkRight = std::max(inkRight, x);
        EXPECT_LE(inkRight, choiceLeft - 3) << "a piece of the caption beside the choice";
        EXPECT_GE(inkRight, list.fontMetrics().horizontalAdvance(SoundEventName(event))) << "the name is cut";
        EXPECT_GT(speaker.left(), choice.right());
        EXPECT_LE(std::abs(speaker.top() - choice.top()), 1);
        EXPECT_LE(speaker.bottom(), rowInList.bottom());
        const QRect inside(list.viewport()->mapTo(&list, QPoint(0, 0)), list.viewport()->size());
        EXPECT_TRUE(inside.contains(choice)) << "the choice stays inside the list";
        EXPECT_TRUE(inside.contains(speaker)) << "the play button is seen whole";
        EXPECT_EQ(form.cbSelect->currentText(), SoundCaption(form.SoundItems()[size_t(event)].Choice).trimmed());
    };
    for (int event : {3, 0, 2}) {
        const QRect item = list.visualItemRect(list.item(event));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, item.topLeft() + QPoint(40, item.height() / 2));
        expectOnRow(event);
    }

    // A wider dialog: the choice stretches with the list, still on its row.
    form.resize(form.width() + 120, form.height());
    QApplication::processEvents();
    expectOnRow(2);
}

// A list lower than its four rows scrolls; the choice moves with its row and stays clipped by the list.
TEST(SettingDialog, TheSoundChoiceFollowsItsRowWhenTheListScrolls)
{
    BookFixture f;
    TSettingFm form;
    form.ShowPage(2);
    // Lower than its rows, as a crowded layout may leave it.
    form.cbList->setMinimumHeight(0);
    form.cbList->setFixedHeight(form.cbList->sizeHintForRow(0) * 2 + 2 * form.cbList->frameWidth());
    form.show();
    QApplication::setActiveWindow(&form);
    (void)QTest::qWaitForWindowExposed(&form);
    QListWidget &list = *form.cbList;
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_End);
    QApplication::processEvents();
    const int scrolled = list.verticalScrollBar()->value();
    const QRect last = list.visualItemRect(list.item(3));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, last.topLeft() + QPoint(40, last.height() / 2));
    EXPECT_EQ(form.cbSelect->geometry().top(), list.visualItemRect(list.item(3)).top());
    QTest::keyClick(&list, Qt::Key_Home);
    QApplication::processEvents();
    ASSERT_GT(scrolled, 0) << list.height() << " " << last.height();
    ASSERT_EQ(list.verticalScrollBar()->value(), 0);
    EXPECT_EQ(form.cbSelect->geometry().top(), list.visualItemRect(list.item(3)).top());
    EXPECT_EQ(form.btnSpeaker->geometry().top(), list.visualItemRect(list.item(3)).top() + 1);
}

TEST(SettingDialog, AnUnusableBackupFolderStoresNothing)
{
    BookFixture f;
    f.settings.SetExitKind(2);
    TSettingFm form;
    form.show();
    form.cbExitKind->setCurrentIndex(0);
    form.edtPath->setFocus();
    form.edtPath->selectAll();
    QTest::keyClicks(form.edtPath, QStringLiteral("/proc/no-such-folder"));
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_TRUE(f.ui.boxes[0].text.startsWith(QStringLiteral("备份目录 /proc/no-such-folder 不能使用")));
    EXPECT_EQ(f.settings.ExitKind(), 2);
}

TEST(AboutBox, ShowsTheTitleAndTheVersionOfTheBranding)
{
    BookFixture f;
    TAboutForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("关于岚澄记账本－－澜桥银行客户专用版"));
    EXPECT_EQ(form.RzLabelVersion->text(), f.settings.AboutVersionStr());
    EXPECT_FALSE(form.RzLabelVersion->text().isEmpty());
}

TEST(CrashReport, AnUnexpectedErrorIsReportedWithTheProgramAndThePage)
{
    BookFixture f;
    const TempRoot &root = f.root;
    const QString text = CrashReportText(QStringLiteral("std::bad_alloc"), QStringLiteral("内存不够"), QString());
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("应用程序..."));
    EXPECT_EQ(lines.value(1), QStringLiteral("  软件名称: 岚澄记账本－－澜桥银行客户专用版"));
    EXPECT_EQ(lines.value(2), QStringLiteral("  软件版本: 1.00"));
    EXPECT_EQ(lines.value(3), QStringLiteral("  发行日期: 2005年5月10日"));
    EXPECT_EQ(lines.value(5), QStringLiteral("异常错误..."));
    EXPECT_TRUE(lines.value(6).startsWith(QStringLiteral("  发生日期: ")));
    EXPECT_EQ(lines.value(7), QStringLiteral("  错误类型: std::bad_alloc"));
    EXPECT_EQ(lines.value(8), QStringLiteral("  发生地址: 未知")); // an error caught has no fault address
    EXPECT_EQ(lines.value(9), QStringLiteral("  错误信息: 内存不够"));
    EXPECT_EQ(lines.value(11), QStringLiteral("其它信息..."));
    EXPECT_EQ(lines.value(12), QStringLiteral("  激活窗口: ")); // no page shown
    EXPECT_TRUE(lines.value(13).startsWith(QStringLiteral("  操作系统: ")));
    EXPECT_FALSE(text.contains(QStringLiteral("信息参考")));

    ASSERT_TRUE(WriteCrashReport(root.path(), text));
    EXPECT_EQ(QFileInfo(CrashReportFile(root.path())).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    TExternalExceptionFm form(TakeCrashReport(root.path()));
    EXPECT_FALSE(QFileInfo::exists(CrashReportFile(root.path()))); // shown once
    EXPECT_EQ(form.windowTitle(), QStringLiteral("未知错误"));
    EXPECT_TRUE(form.urlSupport->text().contains(QStringLiteral("mailto:")));
    QTest::mouseClick(form.btnCopy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST(CrashReport, AFatalSignalLeavesAReportForTheNextStart)
{
    // An address in the first page, which is never mapped.
    constexpr std::uintptr_t FaultAddress = 0x10;
    QTemporaryDir root;
    InstallCrashHandler(root.path());
    NoteActivePage(QStringLiteral("TCashRegisterFm - 钱包"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A real fault at a known address: a write through a pointer to an unmapped page.
        // Read through a volatile, so that the compiler sees no constant address to warn of.
        const volatile std::uintptr_t address = FaultAddress;
        *reinterpret_cast<volatile int *>(address) = 1;
        _exit(0);
    }
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, SIG_DFL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QString report = TakeCrashReport(root.path());
    EXPECT_TRUE(report.startsWith(QStringLiteral("应用程序...\n  软件名称: 岚澄记账本")));
    EXPECT_TRUE(report.contains(QStringLiteral("  错误类型: SIGSEGV")));
    EXPECT_TRUE(report.contains(QStringLiteral("\n  发生地址: 0000000000000010\n  错误信息: "))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("  激活窗口: TCashRegisterFm - 钱包\n")));
    EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("  发生日期: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"))));
    EXPECT_TRUE(TakeCrashReport(root.path()).isEmpty());
}

// On a full disk the fatal signal's report does not fit: the report an earlier run left for the
// next start stays whole, and nothing is left beside it.
TEST(CrashReport, AFatalSignalOnAFullDiskKeepsTheEarlierReport)
{
    QTemporaryDir root;
    const QString earlier = CrashReportText(QStringLiteral("std::bad_alloc"), QStringLiteral("内存不够"), QString());
    ASSERT_TRUE(WriteCrashReport(root.path(), earlier));
    InstallCrashHandler(root.path());
    const TChildResult child = RunWithFileLimit(100, [] {
        std::raise(SIGSEGV);
        return true;
    });
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, SIG_DFL);
    EXPECT_EQ(child.exitCode, -1) << "the child ends by its signal";
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("CrashReport.txt")});
    EXPECT_EQ(TakeCrashReport(root.path()), earlier);
}

TEST(CrashReport, AnUnexpectedErrorInTheWindowIsReportedAndTheBookStaysWhole)
{
    MainFormFixture f;
    const QString path = f.OpenBook();
    QString shown;
    WhenModal([&shown](QWidget *w) {
        auto *report = qobject_cast<TExternalExceptionFm *>(w);
        ASSERT_NE(report, nullptr);
        shown = report->memoInfo->toPlainText();
        QTest::mouseClick(report->btnOk, Qt::LeftButton);
    });
    TMainForm::ExceptionHandler(std::logic_error("vector::_M_range_check"));
    EXPECT_TRUE(shown.contains(QStringLiteral("  错误信息: vector::_M_range_check")));
    EXPECT_TRUE(shown.contains(QStringLiteral("  激活窗口: TFinanceCenterFm - ")));
    EXPECT_FALSE(QFileInfo::exists(CrashReportFile(f.books.root.path()))); // shown once, then gone
    ASSERT_TRUE(f.books.book.IsOpen());
    EXPECT_TRUE(TDBConnect::QuickCheck(path));

    // The program's own errors keep their plain box.
    f.books.ui.boxes.clear();
    TMainForm::ExceptionHandler(Exception(QStringLiteral("账簿正在被其他程序使用，请稍后再试！")));
    ASSERT_EQ(f.books.ui.boxes.size(), 1u);
    EXPECT_EQ(f.books.ui.boxes[0].text, QStringLiteral("账簿正在被其他程序使用，请稍后再试！"));
}
