/*
 * Keeps a book's settings as numbered rows of TBsystem, each holding two texts. The getters and
 * setters build on ReadRow and WriteRow, which find the row by its number and leave the meaning of
 * the texts to their callers. Only the base currency and its name are held in memory, so
 * LoadBaseCurrency has to run for each book before they are asked for. The process-wide object is
 * made on first demand, and FreeBusiSetting invalidates every pointer or reference to it handed
 * out before.
 */
#include "store/BusiSetting.h"

#include "store/WriteScope.h"

#include <memory>

namespace {

std::unique_ptr<TBusiSetting> processSettings;

const QString SelectRow = QStringLiteral("select * from TBsystem where ID=?");

int toInt(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

TBusiSetting *BusiSetting()
{
    return processSettings.get();
}

TBusiSetting &EnsureBusiSetting()
{
    if (!processSettings)
        processSettings = std::make_unique<TBusiSetting>();
    return *processSettings;
}

void FreeBusiSetting()
{
    processSettings.reset();
}

TBusiSetting::TBusiSetting(TDBConnect *connect)
{
    if (connect)
        Query().SetConnect(connect);
}

bool TBusiSetting::Load(int)
{
    return false;
}

bool TBusiSetting::ReadRow(int row, QString &nameValue, QString &sysValue)
{
    if (!Query().OpenSQL(SelectRow, {row}) || Query().RecordCount() < 1) {
        Query().Close();
        return false;
    }
    nameValue = Query().FieldByName(QStringLiteral("NameValue"))->AsString();
    sysValue = Query().FieldByName(QStringLiteral("SysValue"))->AsString();
    Query().Close();
    return true;
}

bool TBusiSetting::WriteRow(int row, const QString &nameValue, const QString &sysValue)
{
    WriteScope scope(Query().GetConnect());
    const bool exists = Query().RecordExists(SelectRow, {row});
    const bool ok = exists
        ? Query().ExecSQL(QStringLiteral("Update TBsystem Set Namevalue=?,SysValue=? where Id=?"),
                          {nameValue, sysValue, row})
        : Query().ExecSQL(QStringLiteral("Insert into TBsystem (ID,Namevalue,SysValue) values(?,?,?)"),
                          {row, nameValue.isEmpty() ? QStringLiteral(" ") : nameValue,
                           sysValue.isEmpty() ? QStringLiteral(" ") : sysValue});
    if (!ok)
        return false;
    // Inside a scope of the shared connection this move is held back until the outermost commit,
    // so calling it before commit() counts nothing that is rolled back.
    IncChangeCount();
    return scope.commit();
}

QString TBusiSetting::GetVersion()
{
    QString name, sys;
    if (!ReadRow(0, name, sys))
        return {};
    return name.contains(QLatin1String("4.")) ? name.trimmed() : sys.trimmed();
}

QString TBusiSetting::ReadVersionSysValue()
{
    QString name, sys;
    return ReadRow(0, name, sys) ? sys.trimmed() : QString();
}

bool TBusiSetting::SetVersion(const QString &newVersion)
{
    // GetVersion reads the row before it is overwritten. With a blank NameValue and SysValue
    // "4.05", SetVersion("4.1") leaves "4.05" and "4.1"; a NameValue already holding "4." is
    // written back trimmed.
    return WriteRow(0, GetVersion(), newVersion);
}

void TBusiSetting::LoadBaseCurrency()
{
    QString name, sys;
    m_baseCurrency = ReadRow(1, name, sys) ? toInt(name, 1) : 1;
    m_baseCurrencyName = Query().GetSQLValue(QStringLiteral("Select ChineseName from TBCurrency where TransObjID=?"),
                                             QStringLiteral("ChineseName"), {m_baseCurrency});
}

bool TBusiSetting::SetBaseCurrency(int id)
{
    // Compares with the value in memory, not with the row, so LoadBaseCurrency must have run for
    // this book first.
    if (id == m_baseCurrency)
        return true;
    if (!WriteRow(1, QString::number(id), QString()))
        return false;
    LoadBaseCurrency();
    return true;
}

QString TBusiSetting::GetPasswordHash()
{
    QString name, sys;
    return ReadRow(2, name, sys) ? sys.trimmed() : QString();
}

bool TBusiSetting::SetPasswordHash(const QString &hash)
{
    return WriteRow(2, QString(), hash);
}

int TBusiSetting::GetCurBudgetID()
{
    QString name, sys;
    return ReadRow(3, name, sys) ? toInt(sys, 0) : 0;
}

bool TBusiSetting::SetCurBudgetID(int id)
{
    return WriteRow(3, QString(), QString::number(id));
}

bool TBusiSetting::GetDefaultPage(QString &name, int &id, bool &isRegister)
{
    QString n, s;
    if (!ReadRow(4, n, s))
        return false;
    // The sign carries the register flag: "-12" gives id 12 and isRegister true, "12" the same id
    // and false. An id of 0 has no sign and reads back as no register.
    const int stored = toInt(s, 0);
    name = n.trimmed();
    id = stored < 0 ? -stored : stored;
    isRegister = stored < 0;
    return true;
}

bool TBusiSetting::SetDefaultPage(const QString &name, int id, bool isRegister)
{
    return WriteRow(4, name, QString::number(isRegister ? -id : id));
}
