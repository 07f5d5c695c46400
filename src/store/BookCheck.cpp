// The book's check of a file before it is opened: its form, its tables, its password and its damage.
#include "store/Book.h"
#include "store/BookCheck.h"

#include "store/BookParts.h"
#include "store/BookUpgrade.h"
#include "store/BusiSetting.h"
#include "store/DBConnect.h"
#include "store/ErrProcess.h"
#include "store/Exception.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/PasswordDigest.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/WriteScope.h"
#include "store/platform/Folders.h"
#include "store/platform/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>
#include <chrono>
#include <exception>

namespace {

const QString WrongFormatText = QStringLiteral("不能打开账簿：文件格式不对！");

} // namespace

using namespace bookfile;

// --- The check before opening ------------------------------------------------------------------

int TBook::CanOpenBook(const QString &fileName, QString &hash)
{
    hash.clear();
    if (!Settings().AdoInstalled())
        return -6;
    const QFileInfo info(fileName);
    if (!info.exists()) {
        showError(QStringLiteral("不能打开账簿：文件 %1 不存在！").arg(fileName), "E_01308");
        return -1;
    }
    if (!MayWrite(fileName)) {
        showError(QStringLiteral("不能打开具有只读属性的账薄！"), "E_01309");
        return -2;
    }
    // The engine writes its journal beside the book, so the folder must be writable too.
    if (!MayWrite(info.absolutePath())) {
        showError(QStringLiteral("不能打开账簿：账簿所在的文件夹 %1 不能写入！").arg(QDir::toNativeSeparators(info.absolutePath())),
                  "E_01319");
        return -2;
    }
    if (info.suffix().compare(QLatin1String("tb1k"), Qt::CaseInsensitive) == 0) {
        showError(QStringLiteral("不能直接打开备份账簿，请先使用[账簿恢复]功能恢复此账簿！"), "E_01310");
        return -5;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("不能打开账簿：%1").arg(file.errorString()), "E_01318");
        return -1;
    }
    const QByteArray header = file.read(100);
    file.close();
    // The database header: the magic text and a size above one page of 1024 bytes.
    if (info.size() <= 1024 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16))) {
        showError(QStringLiteral("不能打开账簿：文件损坏或者格式不对！"), "E_01311");
        return -3;
    }
    // The file-format bytes (write and read version) are 1 or 2 in every database this engine reads.
    if (header.size() < 20 || header[18] == 0 || header[19] == 0) {
        showError(QStringLiteral("不能打开账簿：文件可能是低版本的账簿，请用相应的版本打开！"), "E_01312");
        return -4;
    }
    if (!QFileInfo::exists(Settings().GetWorkgroupFile())) {
        showError(QStringLiteral("不能打开账簿：系统文件丢失，您需要重新安装软件！"), "E_01313");
        return -3;
    }

    TDBConnect second;
    // Another program saving into the book holds it for moments: the check waits for it (and says
    // so) rather than calling a busy book damaged.
    second.SetBusyTimeout(OpenWaitMs);
    QString failure;
    try {
        second.SetDBFile(fileName);
        second.Open();
        // The engine opens lazily: reading the schema makes the opening real.
        if (!TBaseQuery(&second).OpenSQL(QStringLiteral("select count(*) from sqlite_master")))
            failure = second.ErrorMessage();
    } catch (const std::exception &e) {
        const auto *own = dynamic_cast<const Exception *>(&e);
        failure = own ? own->message() : QString::fromLocal8Bit(e.what());
    }
    second.EndWaitingNote();
    if (!failure.isNull()) {
        // The engine's words go to the log; the box says what it means in the program's own.
        TErrProcess::WriteLog(QStringLiteral("不能打开账簿 %1：%2").arg(fileName, failure));
        showError(QStringLiteral("不能打开账簿：%1").arg(failure == QString::fromUtf16(TDBConnect::BookInUse)
                                                          ? failure
                                                          : QStringLiteral("文件损坏或者格式不对！")),
                  "E_01314");
        return -1;
    }
    if (const TBookRefusal refusal = BookContentRefusal(second, fileName)) {
        showError(refusal.Text, refusal.Id);
        return refusal.Code;
    }
    TBusiSetting settings(&second);
    WarnWhenDamaged(fileName);
    return CheckPassword(fileName, settings, hash);
}

void TBook::WarnWhenDamaged(const QString &fileName)
{
    // The check reads the whole file: a large book, or one that another program holds now, is
    // checked in the background once it is open.
    if (QFileInfo(fileName).size() > QuickCheckLimit) {
        m_checkLater = fileName;
        return;
    }
    QString found;
    switch (TDBConnect::CheckFile(fileName, &found)) {
    case TDBConnect::TCheck::Passed:
        return;
    case TDBConnect::TCheck::Busy:
        m_checkLater = fileName;
        return;
    case TDBConnect::TCheck::Damaged:
        WarnDamaged(fileName, found);
    }
}

void TBook::WarnDamaged(const QString &fileName, const QString &found)
{
    TErrProcess::WriteLog(QStringLiteral("账簿 %1 检查未通过：%2").arg(fileName, found));
    ShowErrorMsg(QStringLiteral("账簿 %1 可能已经损坏。\n建议使用菜单[账簿文件]下的[账薄恢复]功能从备份恢复此账簿！")
                     .arg(QFileInfo(fileName).fileName()),
                 QStringLiteral("E_01320"), QString(), MB_OK | MB_ICONWARNING);
}

void TBook::StartBackgroundCheck()
{
    StopBackgroundCheck();
    if (m_checkLater.isEmpty() || !SamePath(m_checkLater, BookFile))
        return;
    const QString file = BookFile, snapshot = TempFile;
    m_checkLater.clear();
    m_checkRunning = true;
    m_checker = std::thread([this, file, snapshot] {
        // The check reads the whole file, under a read lock for as long as it runs: it reads the
        // opening's snapshot, the same content under a name no other program locks, so that their
        // saves never wait for it. Only without a snapshot of this program's is the book read.
        while (m_snapshot.Running() && !m_stopCheck)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const QString checked = m_snapshot.Complete() ? snapshot : file;
        QString found;
        TDBConnect::TCheck result = TDBConnect::TCheck::Busy;
        // Its own read connection; it waits while other programs hold the book, and gives way
        // when the book closes.
        for (int attempt = 0; attempt < 60 && !m_stopCheck && result == TDBConnect::TCheck::Busy; ++attempt)
            result = TDBConnect::CheckFile(checked, &found, 1000, &m_stopCheck);
        if (result == TDBConnect::TCheck::Damaged && !m_stopCheck)
            QMetaObject::invokeMethod(&m_quietMoment, [this, file, found] { WarnDamaged(file, found); },
                                      Qt::QueuedConnection);
        m_checkRunning = false;
    });
}

void TBook::StopBackgroundCheck()
{
    m_stopCheck = true;
    if (m_checker.joinable())
        m_checker.join();
    m_stopCheck = false;
}

bool TBook::BackgroundCheckRunning() const
{
    return m_checkRunning;
}

int TBook::CheckPassword(const QString &fileName, TBusiSetting &settings, QString &hash)
{
    const QString stored = settings.GetPasswordHash();
    if (stored.isEmpty())
        return 0;
    const QString bookName = QFileInfo(fileName).fileName();
    for (int attempt = 0; attempt < 3; ++attempt) {
        QString typed;
        if (UserInterface().promptPassword(bookName, typed) != 1)
            return 3;
        if (!PasswordDigest::Matches(typed, stored)) {
            if (attempt < 2)
                ShowMsgBox(QStringLiteral("密码错误，请重新输入。"), QString(), MB_OK | MB_ICONWARNING);
            continue;
        }
        hash = stored;
        // A book still holding the old unsalted digest gets the salted form now.
        if (PasswordDigest::IsLegacy(stored)) {
            const QString safe = PasswordDigest::Make(typed);
            if (!safe.isEmpty() && settings.SetPasswordHash(safe))
                hash = safe;
        }
        return 0;
    }
    ShowMsgBox(QStringLiteral("对不起，您的密码不正确，不能打开账簿 ") + fileName + QStringLiteral("！"), QString(),
               MB_OK | MB_ICONWARNING);
    return 4;
}

// --- What keeps a file from opening as a book ----------------------------------------------------

TBookRefusal BookContentRefusal(TDBConnect &connection, const QString &fileName)
{
    if (!connection.TableExists(QStringLiteral("TbSystem")) || !connection.TableExists(QStringLiteral("TBStdTransObject")))
        return {1, "E_01315", WrongFormatText};
    const QString version = TBusiSetting(&connection).ReadVersionSysValue();
    if (version.isEmpty())
        return {2, "E_01316", QStringLiteral("无法识别的版本！")};
    if (!version.startsWith(QLatin1Char('4')))
        return {2, "E_01317", QStringLiteral("您打开的账薄的版本是%1，请用相应版本的软件打开！").arg(version)};
    // A book without a table or column the program reads would open as an empty book whose every
    // save fails: it is a file of another format.
    if (const QString missing = MissingBookStructure(connection, version); !missing.isEmpty()) {
        TErrProcess::WriteLog(QStringLiteral("账簿 %1 缺少 %2").arg(fileName, missing));
        return {1, "E_01315", WrongFormatText};
    }
    return {};
}

TBookRefusal BackupRefusal(const QString &backup)
{
    const TBookRefusal damaged{-3, "E_01311", QStringLiteral("不能打开账簿：文件损坏或者格式不对！")};
    QString failure;
    if (!TDBConnect::QuickCheck(backup, &failure)) {
        TErrProcess::WriteLog(QStringLiteral("备份账簿 %1：%2").arg(backup, failure));
        return damaged;
    }
    try {
        TDBConnect second;
        second.SetDBFile(backup);
        second.Open();
        return BookContentRefusal(second, backup);
    } catch (const std::exception &) {
        return damaged;
    }
}
