/*
 * Exercises the start-up checks one after another: locale, Qt's own texts, splash, writable user
 * root and single-instance lock. RecordingUserInterface collects the message boxes, so a test can
 * judge both a check's answer and the box it raised. A full disk is imitated in a forked child
 * whose file size limit is zero. What the child found comes back as text through a pipe, and the
 * limit never touches the test process.
 */
#include <gtest/gtest.h>

#include "shell/SplashForm.h"
#include "shell/StartUp.h"
#include "shell/platform/SingleInstance.h"
#include "support/RecordingUserInterface.h"
#include "support/TempRoot.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QFile>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(StartUp, OnlyAChineseChinaLocalePasses)
{
    RecordingUserInterface ui;
    EXPECT_TRUE(CheckLocale(QLocale(QStringLiteral("zh_CN"))));
    EXPECT_TRUE(ui.boxes.empty());
    // zh_TW shares the language but not the country, so it shows that the language alone is not
    // enough.
    for (const char *name : {"en_US", "zh_TW", "de_DE"}) {
        ui.boxes.clear();
        EXPECT_FALSE(CheckLocale(QLocale(QLatin1String(name)))) << name;
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("\"中文(中国)\"")));
        EXPECT_EQ(ui.boxes[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
    }
}

TEST(StartUp, QtsOwnDialogsSpeakChinese)
{
    // The file chooser of an export, as Qt builds it.
    const auto cancelText = [] {
        QFileDialog chooser(nullptr, QStringLiteral("导出"), QDir::tempPath());
        // A native chooser would hold no Qt widgets, and findChild below would find no button box.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        QDialogButtonBox *buttons = chooser.findChild<QDialogButtonBox *>();
        // A missing box or button gives an empty text, which passes the first check below but
        // fails the final comparison.
        return buttons && buttons->button(QDialogButtonBox::Cancel) ? buttons->button(QDialogButtonBox::Cancel)->text()
                                                                   : QString();
    };
    // Has to run before the translator is installed: it proves that the Chinese text comes from
    // there.
    ASSERT_FALSE(cancelText().contains(QStringLiteral("取消")));
    // The pointer owns the translator. Qt drops a translator when it is destroyed, so it must
    // outlive the second chooser.
    const std::unique_ptr<QTranslator> texts = InstallQtTranslations();
    ASSERT_NE(texts, nullptr) << "the Debian package qt6-translations-l10n holds them";
    EXPECT_EQ(cancelText(), QStringLiteral("取消"));
}

TEST(StartUp, SplashHasItsSizeAndPaints)
{
    TSplashForm splash;
    EXPECT_EQ(splash.size(), QSize(454, 285));
    // grab() renders the widget without showing it, so the paint code really runs here.
    EXPECT_FALSE(splash.grab().isNull());
}

namespace {

// Runs Work in a child whose files cannot grow at all (a full disk); answers the text it gave,
// through a pipe.
QString inChildOnFullDisk(const std::function<QString()> &work)
{
    int pipes[2];
    if (::pipe(pipes) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipes[0]);
        // Writing past the limit raises SIGXFSZ, which ends a process by default. Ignored, it lets
        // the write fail with an error that the code under test can notice.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        const QByteArray text = work().toUtf8();
        // The size limit holds for files, not for pipes, so the answer still gets out. _exit then
        // skips the exit handlers and static destructors copied from the test process.
        const bool sent = ::write(pipes[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipes[1]);
    QByteArray text;
    char buffer[4096];
    // Ends when read answers 0, which needs every write end closed: the parent's own just above,
    // the child's by its exit. Bytes are decoded after the loop because a Chinese character takes
    // three in UTF-8 and may be split between two reads.
    for (ssize_t n; (n = ::read(pipes[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(pipes[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(text);
}

// The text of the last box a check showed in such a child.
QString boxOfChildOnFullDisk(const std::function<void()> &check)
{
    return inChildOnFullDisk([&] {
        // Made inside the child, since boxes recorded in its memory are not visible to the parent.
        // No box gives an empty text.
        RecordingUserInterface ui;
        check();
        return ui.boxes.empty() ? QString() : ui.boxes.back().text;
    });
}

} // namespace

TEST(StartUp, AReadOnlyUserRootStopsTheStartWithABoxNamingTheFolder)
{
    TempRoot root;
    RecordingUserInterface ui;
    EXPECT_TRUE(CheckUserRoot(root.path()));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the probe was left behind";

    // Read and execute rights stay, so the folder can still be entered and listed but takes no new
    // file.
    QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(CheckUserRoot(root.path()));
    // Given back before the ASSERT below, which would leave the test at once with the folder still
    // read-only.
    QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith(QStringLiteral("错误编号：01203")));
    EXPECT_TRUE(ui.boxes[0].text.contains(root.path()));
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("没有写入权限")));
    EXPECT_FALSE(ui.boxes[0].text.contains(QStringLiteral("您没有正确安装本软件")));
}

TEST(StartUp, AFullDiskStopsTheStartWithABoxNamingTheFolder)
{
    TempRoot root;
    // The check's own answer is dropped in the child; the box text alone crosses the pipe. It has
    // the same number 01203 as the read-only case, so the stated cause is what tells them apart.
    const QString text = boxOfChildOnFullDisk([&] { CheckUserRoot(root.path()); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("错误编号：01203"))) << text.toStdString();
    EXPECT_TRUE(text.contains(root.path()));
    EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间已满")));
}

TEST(StartUp, ALockFileThatCannotBeMadeIsNoRunningInstance)
{
    TempRoot root;
    // Three words keep the outcomes apart, and an empty text would mean that the child delivered
    // nothing.
    const QString answer = inChildOnFullDisk([] {
        TSingleInstance instance;
        if (instance.TryBecomePrimary())
            return QStringLiteral("primary");
        return instance.LockNotMade() ? QStringLiteral("not made") : QStringLiteral("held");
    });
    EXPECT_EQ(answer, QStringLiteral("not made"));
}
