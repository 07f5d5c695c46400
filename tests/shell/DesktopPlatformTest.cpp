/*
 * Checks the layer between the program and the desktop: opening documents, posting keys, playing
 * sounds, replacing fonts and starting programs. The tests share no fixture; those that need files
 * create them under a TempRoot of their own. RecordingOpener notes what OpenDocument lets through,
 * so the decision can be checked without starting a browser. Results that depend on the machine,
 * such as a sound output, are compared with what the machine reports.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>

#include "shell/platform/DocumentOpener.h"
#include "shell/platform/FontSubstitution.h"
#include "shell/platform/ProgramStarter.h"
#include "shell/platform/QtDesktopServices.h"
#include "shell/platform/SoundPlayer.h"
#include "shell/platform/VirtualKeys.h"
#include "store/platform/Folders.h"
#include "support/TempRoot.h"

#include "RecordingOpener.h"

namespace {

// Keeps the key presses it receives in order of arrival. It is a plain QObject, so the events
// reach it without a window or focus.
class KeyRecorder : public QObject
{
public:
    QList<std::pair<int, QString>> keys;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            keys.push_back({key->key(), key->text()});
            // True marks the press as handled. Other events, key releases among them, go to the
            // base and aren't recorded.
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

TEST(DocumentOpenerTest, OnlyWebMailAndTheProgramsOwnFilesAreOpened)
{
    TempRoot root;
    TempRoot::writeBytes(root.file(QStringLiteral("Help/advice.htm")), "<html></html>");
    QTemporaryDir outside;
    // The file really exists, so a refusal is due to where it lies and not to its absence.
    TempRoot::writeBytes(outside.filePath(QStringLiteral("evil.sh")), "#!/bin/sh\n");
    // The link itself lies in the Help folder but its target doesn't; the place that counts is the
    // one the path finally leads to.
    QFile::link(outside.filePath(QStringLiteral("evil.sh")), root.file(QStringLiteral("Help/link.sh")));

    RecordingOpener opener;
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("https://www.example.com/forum"), true},
        {QStringLiteral("http://www.example.com/"), true},
        {QStringLiteral("mailto:support@example.com"), true},
        {root.file(QStringLiteral("Help/advice.htm")), true},
        {QUrl::fromLocalFile(root.file(QStringLiteral("Help/advice.htm"))).toString(), true},
        {root.file(QStringLiteral("Help/../Help/advice.htm")), true},
        {root.file(QStringLiteral("Help/missing.htm")), false},
        {root.file(QStringLiteral("Help")), false},                  // a folder
        {root.file(QStringLiteral("Help/link.sh")), false},          // leads outside
        {outside.filePath(QStringLiteral("evil.sh")), false},
        {root.file(QStringLiteral("../")) + QDir(outside.path()).dirName() + QStringLiteral("/evil.sh"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("ftp://example.com/file"), false},
        {QStringLiteral("http:///nohost"), false},
        {QStringLiteral("Help/advice.htm"), false},                  // relative
        {QStringLiteral(""), false},
    };
    for (const auto &[target, allowed] : cases) {
        const qsizetype before = opener.opened.size();
        EXPECT_EQ(OpenDocument(target), allowed) << target.toStdString();
        // The size is compared for each case, so a refused target must also have opened nothing.
        EXPECT_EQ(opener.opened.size(), before + (allowed ? 1 : 0)) << target.toStdString();
    }
    // The first five cases are allowed, so index 3 is the plain path to advice.htm. It is opened
    // in its canonical form, as a file URL.
    EXPECT_EQ(opener.opened[3], QUrl::fromLocalFile(QFileInfo(root.file(QStringLiteral("Help/advice.htm"))).canonicalFilePath()));
}

TEST(DesktopServicesTest, KeyDownsArePostedAsQtKeys)
{
    TQtDesktopServices services;
    KeyRecorder window;
    services.postKeyDown(&window, VK_TAB);
    services.postKeyDown(&window, 'A');
    services.postKeyDown(&window, 0xFF); // no Qt key: nothing
    // A null receiver is accepted and ignored; together with the unknown key, that leaves two
    // presses out of four calls.
    services.postKeyDown(nullptr, VK_TAB);
    // Posting only queues the keys; they arrive when the posted events are sent.
    EXPECT_TRUE(window.keys.isEmpty());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(window.keys.size(), 2);
    EXPECT_EQ(window.keys[0], std::make_pair(int(Qt::Key_Tab), QStringLiteral("\t")));
    EXPECT_EQ(window.keys[1].first, int(Qt::Key_A));
    EXPECT_EQ(services.hasSoundDevice(), AudioOutputPresent());
}

TEST(SoundPlayerTest, NothingPlaysWithoutAFileOrAnOutput)
{
    TempRoot root;
    EXPECT_FALSE(SoundPlayer().Play(root.file(QStringLiteral("Sound/x.wav")))); // silent stand-in
    TQtSoundPlayer player;
    EXPECT_FALSE(player.Play(root.file(QStringLiteral("Sound/missing.wav"))));
    TempRoot::writeBytes(root.file(QStringLiteral("Sound/empty.wav")), "RIFF");
    // The file exists but holds just four bytes. Play doesn't judge the contents here; its answer
    // depends on whether there is an output.
    EXPECT_EQ(player.Play(root.file(QStringLiteral("Sound/empty.wav"))), player.HasOutput());
    SetSoundPlayer(&player);
    EXPECT_EQ(&SoundPlayer(), &player);
    // The registered player is a local object, so it is taken out again before it is destroyed.
    SetSoundPlayer(nullptr);
}

TEST(FontSubstitutionTest, TheProgramsFontsUseAnInstalledChineseFont)
{
    const QString family = ChineseFontFamily();
    ASSERT_FALSE(family.isEmpty()) << "no Chinese font installed";
    // The substitutes are installed before the fonts below are created and resolved.
    InstallFontSubstitutes();
    for (const char16_t *name : {u"宋体", u"MS Sans Serif"}) {
        QFont font(QString::fromUtf16(name));
        // QFontInfo gives the family really used, while QFont would only repeat the name that was
        // asked for.
        EXPECT_EQ(QFontInfo(font).family(), family) << QString::fromUtf16(name).toStdString();
    }
}

TEST(ProgramStarterTest, ProgramsStartFromAnArgumentListOnly)
{
    TempRoot root;
    // A shell would split this name at the spaces and the semicolon. Passed as one argument, it
    // becomes the name of one file.
    const QString marker = root.file(QStringLiteral("started; rm -rf x"));
    EXPECT_FALSE(StartProgram(QString()));
    EXPECT_FALSE(StartProgram(root.file(QStringLiteral("no-such-program"))));
    ASSERT_TRUE(StartProgram(QStringLiteral("touch"), {marker}));
    // The program runs on its own, so the test waits for the file, at most 200 * 10 ms = 2
    // seconds.
    for (int i = 0; i < 200 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(marker)); // the argument reached the program as one word
}
