#include "store/BookCheck.h"

#include "store/BookUpgrade.h"
#include "store/BusiSetting.h"
#include "store/DBConnect.h"
#include "store/ErrProcess.h"

#include <exception>

namespace {

const QString WrongFormatText = QStringLiteral("不能打开账簿：文件格式不对！");

} // namespace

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
