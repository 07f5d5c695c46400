// The online-banking screens of the gallery: the online-bank account wizard with two test plug-ins
// installed, and the register of an online current account with its online bar.
#include <QDir>
#include <QFile>

#include "Gallery.h"
#include "entry/registers/CashRegisterFm.h"
#include "entry/wizards/UNewOnlineBankAcct.h"
#include "store/BaseObject.h"
#include "store/Settings.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// The test plug-ins in the user's plug-in folder.
void InstallTestPlugins()
{
    const QString folder = Settings().GetPluginPath();
    QDir().mkpath(folder);
    QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::pair<const char *, const char *> plugins[] = {{TEST_PLUGIN1, "a_bank.so"}, {TEST_PLUGIN4, "b_bank.so"}};
    for (const auto &[built, name] : plugins) {
        const QString target = QDir(folder).filePath(QLatin1String(name));
        if (!QFile::exists(target))
            QFile::copy(QString::fromLocal8Bit(built), target);
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

Widget OnlineBankWizard(GalleryContext &)
{
    InstallTestPlugins();
    auto wizard = std::make_unique<TNewOnlineBankAcct>();
    wizard->Start(0);
    return wizard;
}

// The sample book's busiest current account, shown as an online account of the second test bank
// that was downloaded once; the book is left as it was.
Widget OnlineRegister(GalleryContext &)
{
    InstallTestPlugins();
    TLbQuery query;
    const int acct = query
                         .GetSQLValue(QStringLiteral("select a.ID as ID, count(*) as N from TBStdAcct a join TBTransaction t"
                                                     " on t.AcctNo1 = a.ID or t.AcctNo2 = a.ID where a.AcctType = 2"
                                                     " group by a.ID order by N desc, a.ID limit 1"),
                                      QStringLiteral("ID"))
                         .toInt();
    if (acct <= 0)
        return nullptr;
    const QString detail = query.GetSQLValue(QStringLiteral("select IsOnline || ',' || BankID as V from TBAcctDetail where AcctID=?"),
                                             QStringLiteral("V"), {acct});
    query.ExecSQL(QStringLiteral("update TBAcctDetail set IsOnline=1, BankID=4 where AcctID=?"), {acct});
    query.ExecSQL(QStringLiteral("insert or ignore into TBAcctState (AcctID) values (?)"), {acct});
    query.ExecSQL(QStringLiteral("update TBAcctState set LastDownloadDate='2024-05-03 08:00:00' where AcctID=?"), {acct});
    auto page = std::make_unique<TCashRegisterFm>();
    page->PageId = acct;
    page->resize(900, 560);
    page->RefreshData();
    page->ChooseDateSect(TDateSect::All);
    const QStringList old = detail.split(QLatin1Char(','));
    if (old.size() == 2)
        query.ExecSQL(QStringLiteral("update TBAcctDetail set IsOnline=?, BankID=? where AcctID=?"), {old[0].toInt(), old[1].toInt(), acct});
    query.ExecSQL(QStringLiteral("update TBAcctState set LastDownloadDate=null where AcctID=?"), {acct});
    return page;
}

const GalleryTable plugins({
    {QStringLiteral("TNewOnlineBankAcct"), OnlineBankWizard},
    {QStringLiteral("TCashRegisterFm_OnlineBar"), OnlineRegister},
});

} // namespace
