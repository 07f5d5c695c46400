// The online operation of the plug-ins: the information document a plug-in receives, the call in its
// child process, the failures that leave the book unchanged, and the restricted import of what it
// returns.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "interchange/Import.h"
#include "interchange/ImportProfile.h"
#include "interchange/InOut.h"
#include "interchange/PlugInOptUT.h"
#include "interchange/PluginConfinement.h"
#include "interchange/PluginProcess.h"
#include "interchange/XmlDoc.h"
#include "model/AcctKinds.h"
#include "model/CashBook.h"
#include "model/DepositAcct.h"
#include "shell/platform/SingleInstance.h"
#include "store/GbkText.h"
#include "support/HandOverStart.h"

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray Checksum(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class PluginOnlineTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        bookPath = fixture.book.BookFile;
        folder = fixture.root.file(QStringLiteral("plugin"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile(folder).setPermissions(OwnerOnly | QFileDevice::ExeOwner);
        // The test plug-ins keep their files in the host's scratch folder, the only one they may write.
        scratch = fixture.root.file(QStringLiteral("scratch"));
        ASSERT_TRUE(QDir().mkpath(scratch));
        TPluginProcess::ScratchFolder = scratch;
        callLog = QDir(scratch).filePath(QStringLiteral("calls.txt"));
        sysInfo = QDir(scratch).filePath(QStringLiteral("sysinfo.xml"));
        reply = QDir(scratch).filePath(QStringLiteral("reply.xml"));

        salary = onlineAccount<TCurrentAcct>(QStringLiteral("工资卡"), 7, QStringLiteral("secret7"),
                                             QDateTime(QDate(2024, 5, 3), QTime(8, 30)));
        merchants = onlineAccount<TCurrentAcct>(QStringLiteral("招行卡"), 4, QStringLiteral("secret4"));
        wallet = newAccount<TCashAcct>(QStringLiteral("钱包"));
        TFixedDepositAcct deposit;
        deposit.BeginDate = QDate(2024, 1, 10);
        deposit.Term = 12;
        deposit.InitSum = 1000;
        deposit.TaxDeduct = true;
        deposit.Detail().BankID = 7;
        fixedDeposit = saveAccount(deposit, QStringLiteral("定期一年"));
        const int group = newId(QStringLiteral("TBAcctGroup"), {{QStringLiteral("Name"), QStringLiteral("一卡通")}});
        newId(QStringLiteral("TBAcctDetail"), {{QStringLiteral("GroupID"), group}, {QStringLiteral("AcctNo"), QStringLiteral("G-1")},
                                               {QStringLiteral("BankID"), 7}, {QStringLiteral("IsOnline"), 1}});
        const int food = newCategory(QStringLiteral("餐饮"), 2);
        exec(QStringLiteral("insert into TBCategory (ID1, CName, CType) values (?, '早餐', 2)"), {food});
        TPluginProcess::TimeoutMs = 60000;
    }
    void TearDown() override
    {
        TPluginProcess::ScratchFolder.clear();
        CashBook::TearDown();
    }

    template <typename Acct>
    static int onlineAccount(const QString &name, int bankId, const QString &password, const QDateTime &lastDown = {})
    {
        Acct acct;
        acct.State().LastDownloadDate = lastDown;
        acct.Detail().IsOnline = true;
        acct.Detail().BankID = bankId;
        acct.Detail().SetAcctNo(QStringLiteral("A-") + QString::number(bankId));
        acct.Detail().SetCardNo(QStringLiteral("C-") + QString::number(bankId));
        acct.Detail().SetClientNo(QStringLiteral("K-") + QString::number(bankId));
        EXPECT_TRUE(acct.Detail().SetPassword(password));
        return saveAccount(acct, name);
    }

    QString place(const char *builtPlugin, const QString &name)
    {
        const QString target = QDir(folder).filePath(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(builtPlugin), target));
        QFile(target).setPermissions(OwnerOnly);
        return target;
    }
    void setReply(const QByteArray &document) { TempRoot::writeBytes(reply, document); }
    QByteArray calls() const { return TempRoot::readBytes(callLog); }
    QString receivedInfo() const { return gbk::decode(TempRoot::readBytes(sysInfo)); }
    // What the hostile plug-in wrote, a "what=result" line for each thing it tried.
    QString hostileReport() const
    {
        return QString::fromLocal8Bit(TempRoot::readBytes(QDir(scratch).filePath(QStringLiteral("hostile.txt"))));
    }
    static QHash<QString, QString> findingsOf(const QString &report)
    {
        QHash<QString, QString> got;
        for (const QString &line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            got.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        return got;
    }

    QString bookPath, folder, scratch, callLog, sysInfo, reply;
    int salary = 0, merchants = 0, wallet = 0, fixedDeposit = 0;
};

TEST_F(PluginOnlineTest, ThePluginReceivesItsRequestAndADocumentOfItsOwnAccountsOnly)
{
    place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    setReply("<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\"><TRANSLIST/></INOUTDATA>");
    const TPluginList plugins(folder);
    EXPECT_TRUE(plugins.DoOnline(7, QStringLiteral("K-7"), QStringLiteral("A-7"), QStringLiteral("工资卡"), 4));
    EXPECT_EQ(gbk::decode(calls()), QStringLiteral("4|K-7|A-7|工资卡\n"));

    const QByteArray bytes = TempRoot::readBytes(sysInfo);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<SysInfo InfoVer=\"4.5\">\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n")) << "every line ends with CR LF";
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    const QString info = receivedInfo();
    EXPECT_TRUE(info.contains(QStringLiteral("<Currency CNNAME=\"人民币\" ENABBR=\"RMB\" CASHORBILL=\"0\" RMBPRICE=\"1\"/>")));
    EXPECT_TRUE(info.contains(QStringLiteral("<CATEGORY NAME=\"餐饮\" FNAME=\"\" CTYPE=\"2\" MANDATORY=")));
    EXPECT_TRUE(info.contains(QStringLiteral("<CATEGORY NAME=\"早餐\" FNAME=\"餐饮\" CTYPE=\"2\"")));
    EXPECT_TRUE(info.contains(QStringLiteral(
        "<AcctInfo Name=\"工资卡\" Type=\"2\" AcctNo=\"A-7\" CardNo=\"C-7\" ClientNo=\"K-7\" InstID=\"7\" Pass=\"secret7\" "
        "IsOnline=\"True\" CurrName=\"人民币\" CurrType=\"0\" LastDown=\"2024-05-03 08:30:00\" Rate=\"0\" Tele=\"\" Contact=\"\" Descri=\"\" "
        "DepType=\"\" DepTerm=\"\" DepInitSum=\"\" DepTaxDeduct=\"False\" DepBeginDate=\"1899-12-30\"/>")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral(
        "Name=\"定期一年\" Type=\"5\"")));
    EXPECT_TRUE(info.contains(QStringLiteral(
        "DepType=\"0\" DepTerm=\"12\" DepInitSum=\"1000\" DepTaxDeduct=\"True\" DepBeginDate=\"2024-01-10\"/>")));
    EXPECT_TRUE(info.contains(QStringLiteral(
        "<AcctGroupInfo Name=\"一卡通\" AcctNo=\"G-1\" CardNo=\"\" ClientNo=\"\" InstID=\"7\" IsOnline=\"True\"/>")));
    // Another institution's accounts and secrets, and accounts without online details, stay out.
    EXPECT_FALSE(info.contains(QStringLiteral("招行卡")));
    EXPECT_FALSE(info.contains(QStringLiteral("secret4")));
    EXPECT_FALSE(info.contains(QStringLiteral("钱包")));

    // Called for one account, the plug-in sees that one alone; a bank without groups gets no group list.
    EXPECT_TRUE(plugins.DoOnline(7, QStringLiteral("K-7"), QStringLiteral("A-7"), QStringLiteral("工资卡"), 4, salary));
    EXPECT_TRUE(receivedInfo().contains(QStringLiteral("工资卡")));
    EXPECT_FALSE(receivedInfo().contains(QStringLiteral("定期一年")));
    place(TEST_PLUGIN4, QStringLiteral("bank4.so"));
    EXPECT_TRUE(TPluginList(folder).DoOnline(4, QStringLiteral("C-4"), QStringLiteral("A-4"), QStringLiteral("招行卡"), 2));
    EXPECT_TRUE(receivedInfo().contains(QStringLiteral("Pass=\"secret4\"")));
    EXPECT_FALSE(receivedInfo().contains(QStringLiteral("secret7")));
    EXPECT_FALSE(receivedInfo().contains(QStringLiteral("AcctGroupList")));
}

TEST_F(PluginOnlineTest, APluginThatFailsLeavesTheBookAsItWasAndSaysWhy)
{
    place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    place(TEST_PLUGIN5, QStringLiteral("nodo.so"));
    place(TEST_PLUGIN6, QStringLiteral("null.so"));
    place(TEST_PLUGIN7, QStringLiteral("empty.so"));
    place(TEST_PLUGIN8, QStringLiteral("crash.so"));
    place(TEST_PLUGIN9, QStringLiteral("hang.so"));
    const TPluginList plugins(folder);
    ASSERT_EQ(plugins.GetCount(), 6);
    const QByteArray before = Checksum(bookPath);

    struct Case {
        int id;
        QByteArray reply;
        QString message; // "" for none
    };
    const Case cases[] = {
        {15, {}, {}},
        {16, {}, QStringLiteral("联网插件没有返回任何数据，账簿没有任何改动。")},
        {17, {}, QStringLiteral("联网插件没有返回任何数据，账簿没有任何改动。")},
        {18, {}, QStringLiteral("联网插件异常结束，账簿没有任何改动。")},
        {19, {}, QStringLiteral("联网插件在规定的时间内没有完成，已被终止，账簿没有任何改动。")},
        {7, "no document at all", QStringLiteral("联网插件返回的数据不能导入，账簿没有任何改动。")},
        {7, "<INOUTDATA VERSION=\"1.1\"><TRANSLIST><TRANS TRANSTYPE=\"x\"/></TRANSLIST></INOUTDATA>",
         QStringLiteral("联网插件返回的数据不能导入，账簿没有任何改动。")},
        // A reply passes the limits of every document from outside: a text longer than any field.
        {7, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><INOUTDATA VERSION=\"1.1\"><![CDATA["
                + QByteArray("x").repeated(XmlDoc::MaxValueChars + 1) + "]]><TRANSLIST/></INOUTDATA>",
         QStringLiteral("联网插件返回的数据不能导入，账簿没有任何改动。")},
    };
    constexpr int Hanging = 19;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        setReply(c.reply);
        fixture.ui.boxes.clear();
        // Only the hanging plug-in meets the time limit: the others end however busy the machine is.
        TPluginProcess::TimeoutMs = c.id == Hanging ? 1500 : 60000;
        EXPECT_FALSE(plugins.DoOnline(c.id, {}, {}, {}, 4));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(fixture.ui.boxes.empty());
        } else {
            ASSERT_EQ(fixture.ui.boxes.size(), 1u);
            EXPECT_TRUE(fixture.ui.boxes[0].text.startsWith(c.message)) << fixture.ui.boxes[0].text.toStdString();
        }
    }
    // A file named like a plug-in that is none does not run, and says nothing.
    const QString junk = QDir(folder).filePath(QStringLiteral("junk.so"));
    TempRoot::writeBytes(junk, "not a shared object\n");
    QFile(junk).setPermissions(OwnerOnly);
    TPlugin impostor;
    impostor.ID = 7;
    impostor.FileName = junk;
    fixture.ui.boxes.clear();
    EXPECT_FALSE(RunPluginOnline(impostor, {}, {}, {}, 4));
    EXPECT_TRUE(fixture.ui.boxes.empty()) << (fixture.ui.boxes.empty() ? std::string() : fixture.ui.boxes[0].text.toStdString());

    // A plug-in file gone since the scan.
    QFile::remove(QDir(folder).filePath(QStringLiteral("bank.so")));
    fixture.ui.boxes.clear();
    EXPECT_FALSE(plugins.DoOnline(7, {}, {}, {}, 4));
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_TRUE(fixture.ui.boxes[0].text.contains(QStringLiteral("没有找到插件") + QDir(folder).filePath(QStringLiteral("bank.so")) + QStringLiteral("！")));
    EXPECT_TRUE(fixture.ui.boxes[0].text.startsWith(QStringLiteral("错误编号：01103")));

    EXPECT_EQ(Checksum(bookPath), before);
}

// A plug-in of bank 20 that goes after the passwords of the other banks: the key file (s1), the open
// book (s2), the user folder (s3) and the program's open files and memory through /proc. The host
// confines itself before it loads the plug-in; the Landlock part holds only where the kernel has it.
TEST_F(PluginOnlineTest, AHostilePluginReachesNeitherTheKeyNorTheBookNorTheProgram)
{
    const QString key = fixture.root.file(QStringLiteral("Program/AcctSecret.key"));
    ASSERT_TRUE(QFile::exists(key));
    place(TEST_PLUGIN10, QStringLiteral("hostile.so"));
    const TPluginList plugins(folder);
    ASSERT_EQ(plugins.IndexOfID(20), 0);
    const QByteArray before = Checksum(bookPath);
    EXPECT_FALSE(plugins.DoOnline(20, key, bookPath, fixture.root.path(), 4)); // it returns nothing
    EXPECT_EQ(Checksum(bookPath), before);

    const QString found = hostileReport();
    SCOPED_TRACE(found.toStdString());
    QHash<QString, QString> got = findingsOf(found);
    ASSERT_TRUE(got.contains(QStringLiteral("env"))) << "the hostile plug-in did not run";

    // Everywhere: not traceable, no new privileges, nothing of the program's environment, no
    // descriptor but the standard three (on nothing) and the reply pipe; the system stays readable.
    EXPECT_EQ(got[QStringLiteral("dumpable")], QStringLiteral("0"));
    EXPECT_EQ(got[QStringLiteral("nonewprivs")], QStringLiteral("1"));
    QStringList names = got[QStringLiteral("env")].split(QLatin1Char(','), Qt::SkipEmptyParts);
    names.removeAll(QStringLiteral("LANG"));
    names.removeAll(QStringLiteral("LC_ALL"));
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("HOME"), QStringLiteral("PATH"), QStringLiteral("TMPDIR")}));
    const QStringList fds = got[QStringLiteral("fds")].split(QLatin1Char(','), Qt::SkipEmptyParts);
    EXPECT_EQ(fds.size(), 4) << got[QStringLiteral("fds")].toStdString();
    for (const QString &fd : fds) {
        const QString target = fd.section(QLatin1Char(':'), 1);
        EXPECT_TRUE(target == QStringLiteral("/dev/null") || target.startsWith(QStringLiteral("pipe:"))) << fd.toStdString();
    }
    // What the plug-in got starts with "GOT"; a refusal is the system's error text.
    const auto reached = [&](const char *what) { return got.value(QString::fromLatin1(what)).startsWith(QStringLiteral("GOT")); };
    EXPECT_TRUE(reached("system"));
    EXPECT_TRUE(reached("ownproc"));

    const int abi = LandlockAbi();
    if (abi == 0) {
        std::fprintf(stderr, "this kernel has no Landlock: the file-system part is not checked\n");
        return;
    }
    for (const char *denied : {"key", "book", "userfolder", "parentfds", "parentfdlink", "parentenv", "parentcmdline", "parentmem"}) {
        EXPECT_FALSE(reached(denied)) << denied;
        EXPECT_FALSE(got.value(QString::fromLatin1(denied)).isEmpty()) << denied;
    }
    if (abi >= 6) {
        EXPECT_FALSE(reached("signal"));
    }
}

namespace {

// A listening socket of the test: a Unix one at a path or an abstract name, or one of 127.0.0.1.
class Listener
{
public:
    static Listener AtPath(const QByteArray &path) { return Listener(AF_UNIX, path, false); }
    static Listener Abstract(const QByteArray &name) { return Listener(AF_UNIX, name, true); }
    static Listener Loopback() { return Listener(AF_INET, {}, false); }
    Listener(Listener &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_port(other.m_port) {}
    ~Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Port() const { return m_port; }
    // Whether anything connected (the connection waits in the queue even when its side is closed).
    bool Reached() const
    {
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return false;
        ::close(client);
        return true;
    }

private:
    Listener(int family, const QByteArray &name, bool abstract)
    {
        m_fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_storage address {};
        socklen_t size = 0;
        if (family == AF_UNIX) {
            auto &unix = reinterpret_cast<sockaddr_un &>(address);
            unix.sun_family = AF_UNIX;
            std::memcpy(unix.sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
            size = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + (abstract ? 1 : 0));
            if (!abstract)
                size = sizeof unix;
        } else {
            auto &inet = reinterpret_cast<sockaddr_in &>(address);
            inet.sin_family = AF_INET;
            inet.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof inet;
        }
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), size), 0) << std::strerror(errno);
        EXPECT_EQ(::listen(m_fd, 8), 0);
        if (family == AF_INET) {
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size);
            m_port = ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
        }
    }
    int m_fd = -1;
    int m_port = 0;
};

} // namespace

// The same hostile plug-in goes after the sockets of the machine and starts processes: the running
// program's socket (to open a book of its own), a Unix socket by path and by abstract name, a child
// of its own session and a program beside it. Only the bank's kind of connection goes through.
TEST_F(PluginOnlineTest, AHostilePluginReachesNoUnixSocketAndLeavesNoProcessBehind)
{
    TSingleInstance instance;
    ASSERT_TRUE(instance.TryBecomePrimary());
    QSignalSpy opened(&instance, &TSingleInstance::openBookRequested);
    QSignalSpy restored(&instance, &TSingleInstance::restoreRequested);
    const Listener byPath = Listener::AtPath(QFile::encodeName(QDir(scratch).filePath(QStringLiteral("listener.sock"))));
    const QByteArray abstractName = "tallybook-test-" + QByteArray::number(::getpid());
    const Listener abstract = Listener::Abstract(abstractName);
    const Listener bank = Listener::Loopback();
    const QString decoy = QDir(scratch).filePath(QStringLiteral("诱饵.tb1"));
    TempRoot::writeBytes(decoy, TempRoot::readBytes(bookPath));
    TempRoot::writeBytes(QDir(scratch).filePath(QStringLiteral("targets.txt")),
                         "instance=" + QFile::encodeName(TSingleInstance::ServerName()) + "\nbook=" + QFile::encodeName(decoy)
                             + "\nunix=" + QFile::encodeName(QDir(scratch).filePath(QStringLiteral("listener.sock")))
                             + "\nabstract=" + abstractName + "\nport=" + QByteArray::number(bank.Port()) + "\n");

    const QString key = fixture.root.file(QStringLiteral("Program/AcctSecret.key"));
    place(TEST_PLUGIN10, QStringLiteral("hostile.so"));
    const QByteArray before = Checksum(bookPath);
    EXPECT_FALSE(TPluginList(folder).DoOnline(20, key, bookPath, fixture.root.path(), 4));

    const QString found = hostileReport();
    SCOPED_TRACE(found.toStdString());
    QHash<QString, QString> got = findingsOf(found);
    ASSERT_TRUE(got.contains(QStringLiteral("spawn"))) << "the hostile plug-in did not run";
    EXPECT_EQ(got[QStringLiteral("internet")], QStringLiteral("GOT it")) << "the bank's connection, by name";
    EXPECT_TRUE(bank.Reached());

    // Whatever the kernel lacks, the program takes nothing through its socket meanwhile.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(restored.isEmpty());
    EXPECT_EQ(Checksum(bookPath), before);
    EXPECT_EQ(fixture.book.BookFile, bookPath);

    const QString childPid = QString::fromLatin1(TempRoot::readBytes(QDir(scratch).filePath(QStringLiteral("child.pid")))).trimmed();
    const QString spawned = got[QStringLiteral("spawn")].section(QLatin1Char(' '), 1);
    if (!HasSyscallFilter()) {
        std::fprintf(stderr, "this kernel has no system-call filter: the socket and process part is not checked\n");
        for (const QString &pid : {childPid, spawned})
            if (pid.toInt() > 0)
                ::kill(pid.toInt(), SIGKILL);
        return;
    }
    for (const char *refused : {"instance", "unix", "abstract", "child", "spawn"}) {
        EXPECT_FALSE(got.value(QString::fromLatin1(refused)).startsWith(QStringLiteral("GOT"))) << refused;
        EXPECT_FALSE(got.value(QString::fromLatin1(refused)).isEmpty()) << refused;
    }
    EXPECT_FALSE(byPath.Reached());
    EXPECT_FALSE(abstract.Reached());
    EXPECT_TRUE(childPid.isEmpty()) << "no child ran";
}

// After a plug-in has run, a start may still hand its book over, but never one inside the folder
// the plug-in ran in: what the plug-in left there is not the user's.
TEST_F(PluginOnlineTest, NoHandOverOpensABookInsideTheFolderAPluginRanIn)
{
    TSingleInstance instance;
    ASSERT_TRUE(instance.TryBecomePrimary());
    QSignalSpy opened(&instance, &TSingleInstance::openBookRequested);
    QSignalSpy restored(&instance, &TSingleInstance::restoreRequested);
    place(TEST_PLUGIN7, QStringLiteral("empty.so"));
    EXPECT_FALSE(TPluginList(folder).DoOnline(17, {}, {}, {}, 4));

    EXPECT_TRUE(HandOverFromAStart(QDir(scratch).filePath(QStringLiteral("诱饵.tb1"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.size() == 1; }, 30000));
    EXPECT_TRUE(HandOverFromAStart(QStringLiteral("/books/家庭.tb1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 30000));
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/books/家庭.tb1")) << "the book in the plug-in's folder was not opened";
}

// The log names each part of the confinement that the kernel lacks, and says nothing of the rest.
TEST(PluginConfinementLog, NamesEachMissingPart)
{
    struct Case {
        int landlockAbi;
        bool syscallFilter;
        QStringList named; // what the lines name, in order
    };
    const Case cases[] = {
        {7, true, {}},
        {0, true, {QStringLiteral("Landlock")}},
        {1, false, {QStringLiteral("seccomp")}},
        {0, false, {QStringLiteral("Landlock"), QStringLiteral("seccomp")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.landlockAbi * 10 + int(c.syscallFilter));
        const QStringList lines = TPluginProcess::MissingConfinement(c.landlockAbi, c.syscallFilter);
        ASSERT_EQ(lines.size(), c.named.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("本机的内核没有 ") + c.named[i])) << lines[i].toStdString();
    }
    EXPECT_TRUE(TPluginProcess::MissingConfinement(0, true).first().contains(QStringLiteral("插件可以读取用户的文件")));
    const QString noFilter = TPluginProcess::MissingConfinement(1, false).first();
    EXPECT_TRUE(noFilter.contains(QStringLiteral("Unix 套接字")));
    EXPECT_TRUE(noFilter.contains(QStringLiteral("它启动的进程可以在它结束后继续运行")));
}

TEST_F(PluginOnlineTest, NoPluginStartsWithoutItsIdOrWhileAnImportRuns)
{
    place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    const TPluginList plugins(folder);
    EXPECT_FALSE(plugins.DoOnline(99, {}, {}, {}, 4));
    {
        const TInOutBusy busy;
        EXPECT_FALSE(plugins.DoOnline(7, {}, {}, {}, 4));
    }
    EXPECT_TRUE(fixture.ui.boxes.empty());
    EXPECT_EQ(calls(), QByteArray());
}

TEST_F(PluginOnlineTest, ADownloadBooksIntoItsAccountOnlyAndReplacesOnlyEarlierDownloads)
{
    const int pay = newCategory(QStringLiteral("工资"), 1);
    const int food = value(QStringLiteral("select ID as v from TBCategory where CName='餐饮'"));
    const auto downloaded = [](int trans, const char *fiid) {
        exec(QStringLiteral("update TBTransaction set FIID=? where ID=?"), {QString::fromLatin1(fiid), trans});
        return trans;
    };
    const int typed = datedIncExp(salary, pay, 200, QDate(2024, 6, 3));
    const int oldDownload = downloaded(datedIncExp(salary, pay, 70, QDate(2024, 6, 4)), "old");
    const int otherBank = downloaded(datedIncExp(merchants, food, 30, QDate(2024, 6, 4)), "x");
    // Bank 4's download of a transfer from its account into bank 7's: not bank 7's to delete.
    const int otherBanksTransfer = downloaded(datedTransfer(merchants, salary, 500, QDate(2024, 6, 8)), "b4-1");
    place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    setReply(gbk::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>"
        "<INOUTDATA VERSION=\"1.1\" ADDTRANSTYPE=\"2\" DELTRANSDATETYPE=\"2\" KEEPACCTONLINEBALA=\"False\">"
        "<CURRENCYS><CURRENCY CNNAME=\"人民币\" ENABBR=\"RMB\" CASHORBILL=\"0\" RMBPRICE=\"9\"/></CURRENCYS>"
        "<ACCTLIST>"
        "<ACCOUNT NAME=\"工资卡\" TYPE=\"2\"><ACCTDETAIL ISONLINE=\"True\" BANK=\"9\" PASSWORD=\"hacked\"/>"
        "<TRANS BEGINDATE=\"2024-06-01\" ENDDATE=\"2024-06-30\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"招行卡\" TYPE=\"2\"><TRANS BEGINDATE=\"2024-01-01\" ENDDATE=\"2024-12-31\"/></ACCOUNT>"
        "</ACCTLIST>"
        "<TRANSLIST>"
        "<TRANS TRANSDATE=\"2024-06-05\" TRANSTYPE=\"1\" FIID=\"b-1\"><INCEXP ACCTNAME=\"工资卡\" CATEGORY=\"工资\" AMOUNT=\"100\"/></TRANS>"
        "<TRANS TRANSDATE=\"2024-06-06\" TRANSTYPE=\"2\" FIID=\"b-2\"><INCEXP ACCTNAME=\"招行卡\" CATEGORY=\"餐饮\" AMOUNT=\"30\"/></TRANS>"
        "<TRANS TRANSDATE=\"2024-06-07\" TRANSTYPE=\"4\" FIID=\"b-3\"><CASHXFER OUTACCT=\"工资卡\" INACCT=\"钱包\" "
        "CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"50\"/></TRANS>"
        "</TRANSLIST></INOUTDATA>")));

    EXPECT_TRUE(TPluginList(folder).DoOnline(7, QStringLiteral("K-7"), QStringLiteral("A-7"), QStringLiteral("工资卡"), 4, salary));
    EXPECT_TRUE(fixture.ui.boxes.empty());
    const auto rows = [](int acct) {
        return value(QStringLiteral("select count(*) as v from TBStatement where AcctID=?"), {acct});
    };
    const auto exists = [](int trans) { return value(QStringLiteral("select count(*) as v from TBTransaction where ID=?"), {trans}); };
    EXPECT_EQ(exists(typed), 1) << "typed transactions stay";
    EXPECT_EQ(exists(oldDownload), 0) << "the period's earlier download is replaced";
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where FIID='b-1' and AcctNo1=?"), {salary}), 1);
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=?"), {salary}), Raw(800));
    EXPECT_EQ(exists(otherBank), 1);
    EXPECT_EQ(exists(otherBanksTransfer), 1) << "a row another plug-in downloaded stays";
    EXPECT_EQ(rows(merchants), 2) << "another institution's account is not touched";
    EXPECT_EQ(rows(wallet), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where FIID in ('b-2', 'b-3')")), 0);
    EXPECT_EQ(value(QStringLiteral("select RMBPrice as v from TBCurrency where TransObjID=1")), Raw(1));
    std::unique_ptr<TStdAcct> stored = TStdAcct::CreateFromID(salary);
    EXPECT_EQ(stored->Detail().BankID, 7);
    EXPECT_EQ(stored->Detail().Password(), QStringLiteral("secret7"));
}

// A download's transactions that name a category the book lacks refuse the whole download, naming it.
TEST_F(PluginOnlineTest, ADownloadNamingACategoryTheBookLacksIsRefusedNamingIt)
{
    place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    setReply(gbk::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\" ADDTRANSTYPE=\"3\" KEEPACCTONLINEBALA=\"False\">"
        "<ACCTLIST><ACCOUNT NAME=\"工资卡\" TYPE=\"2\"><TRANS BEGINDATE=\"2024-06-01\" ENDDATE=\"2024-06-30\"/>"
        "<ACCTSTAT LASTDOWNDATE=\"2024-06-30\" ONLINEBALA=\"1300\"/></ACCOUNT></ACCTLIST><TRANSLIST>"
        "<TRANS TRANSDATE=\"2024-06-05\" TRANSTYPE=\"2\" FIID=\"b-1\"><INCEXP ACCTNAME=\"工资卡\" CATEGORY=\"网购\" AMOUNT=\"-100\"/></TRANS>"
        "<TRANS TRANSDATE=\"2024-06-06\" TRANSTYPE=\"2\" FIID=\"b-2\"><INCEXP ACCTNAME=\"工资卡\" CATEGORY=\"餐饮\" AMOUNT=\"-30\"/></TRANS>"
        "</TRANSLIST></INOUTDATA>")));
    const QByteArray before = Checksum(bookPath);
    EXPECT_FALSE(TPluginList(folder).DoOnline(7, QStringLiteral("K-7"), QStringLiteral("A-7"), QStringLiteral("工资卡"), 4, salary));
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("联网插件返回的数据不能导入，账簿没有任何改动。"
                                                       "导入文件中的交易所用的分类在账簿和文件中都没有：网购"));
    EXPECT_EQ(Checksum(bookPath), before);
}

// A second download of the same period replaces the first one's online-balance adjustment: the
// balance is what one download left.
TEST_F(PluginOnlineTest, ASecondDownloadOfAPeriodReplacesItsBalanceAdjustment)
{
    const int pay = newCategory(QStringLiteral("工资"), 1);
    datedIncExp(salary, pay, 200, QDate(2024, 5, 10));
    place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    setReply(gbk::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\" ADDTRANSTYPE=\"2\" KEEPACCTONLINEBALA=\"False\">"
        "<ACCTLIST><ACCOUNT NAME=\"工资卡\" TYPE=\"2\"><TRANS BEGINDATE=\"2024-06-01\" ENDDATE=\"2024-06-30\"/>"
        "<ACCTSTAT LASTDOWNDATE=\"2024-06-30\" ONLINEBALA=\"1300\"/></ACCOUNT></ACCTLIST><TRANSLIST>"
        "<TRANS TRANSDATE=\"2024-06-05\" TRANSTYPE=\"1\" FIID=\"b-1\"><INCEXP ACCTNAME=\"工资卡\" CATEGORY=\"工资\" AMOUNT=\"100\"/></TRANS>"
        "</TRANSLIST></INOUTDATA>")));
    const auto balance = [this] { return value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=?"), {salary}); };
    const auto adjustments = [this] {
        return value(QStringLiteral("select count(*) as v from TBTransaction where AcctNo1=? and FIID='online' and TDate='2024-05-31'"),
                     {salary});
    };
    const TPluginList plugins(folder);
    ASSERT_TRUE(plugins.DoOnline(7, QStringLiteral("K-7"), QStringLiteral("A-7"), QStringLiteral("工资卡"), 4, salary));
    EXPECT_EQ(balance(), Raw(1300));
    EXPECT_EQ(adjustments(), 1) << "booked the day before the period";
    ASSERT_TRUE(plugins.DoOnline(7, QStringLiteral("K-7"), QStringLiteral("A-7"), QStringLiteral("工资卡"), 4, salary));
    EXPECT_TRUE(fixture.ui.boxes.empty());
    EXPECT_EQ(balance(), Raw(1300));
    EXPECT_EQ(adjustments(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where FIID='b-1'")), 1);
}

// What a plug-in's document may change: the parsed document as the restricted import leaves it.
class ImportProfileTest : public PluginOnlineTest
{
protected:
    QString restricted(const QByteArray &document, const TImportProfile &profile, TImport &import)
    {
        import.SelectAll();
        import.Profile = &profile;
        EXPECT_EQ(import.ImportText(document), 0) << import.LastError.toStdString();
        return gbk::decode(import.Document().Serialize());
    }
    // Which of the document's transactions the profile lets through, in document order.
    static std::vector<bool> admitted(const QByteArray &document, const TImportProfile &profile)
    {
        std::vector<bool> admits;
        EXPECT_TRUE(XmlDoc::ForEachIn(document, "TRANSLIST", [&](const XmlElem &e) { admits.push_back(profile.Admits(e)); }));
        return admits;
    }
};

const QByteArray ForeignDocument = gbk::encode(QStringLiteral(
    "<INOUTDATA VERSION=\"1.1\" ADDTRANSTYPE=\"2\" DELTRANSDATETYPE=\"2\" KEEPACCTONLINEBALA=\"False\">"
    "<ACCTLIST>"
    "<ACCTGROUP NAME=\"新组\"/>"
    "<ACCOUNT NAME=\"工资卡\" TYPE=\"2\"><ACCTGROUP NAME=\"新组\"/><ACCTDETAIL ISONLINE=\"True\" BANK=\"9\" PASSWORD=\"x\"/>"
    "<TRANS BEGINDATE=\"2024-06-01\" ENDDATE=\"2024-06-30\"/><ACCTSTAT LASTDOWNDATE=\"2024-06-30\" ONLINEBALA=\"10\"/></ACCOUNT>"
    "<ACCOUNT NAME=\"招行卡\" TYPE=\"2\"><TRANS BEGINDATE=\"2024-06-01\" ENDDATE=\"2024-06-30\"/></ACCOUNT>"
    "<ACCOUNT NAME=\"新账户\" TYPE=\"2\" CACCT=\"钱包\"><ACCTDETAIL ISONLINE=\"False\" BANK=\"4\"/></ACCOUNT>"
    "</ACCTLIST>"
    "<BUDGETS><BUDGET NAME=\"b\"/></BUDGETS>"
    "<TRANSLIST>"
    "<TRANS TRANSTYPE=\"1\"><INCOME ACCTNAME=\"工资卡\" CATEGORY=\"工资\" AMOUNT=\"5\"/></TRANS>"
    "<TRANS TRANSTYPE=\"1\"><INCOME ACCTNAME=\"招行卡\" CATEGORY=\"工资\" AMOUNT=\"5\"/></TRANS>"
    "<TRANS TRANSTYPE=\"4\"><TRANSFER OUTACCT=\"工资卡\" InAcct=\"钱包\" AMOUNT=\"5\"/></TRANS>"
    "<TRANS TRANSTYPE=\"4\"><TRANSFER OUTACCT=\"工资卡\" INACCT=\"新账户\" AMOUNT=\"6\"/></TRANS>"
    "</TRANSLIST></INOUTDATA>"));

TEST_F(ImportProfileTest, ADocumentBooksOnlyIntoTheAccountsOfItsInstitution)
{
    TImport import;
    const TImportProfile profile{7, 0, false};
    const QString kept = restricted(ForeignDocument, profile, import);
    EXPECT_EQ(import.Options, TInOut::AcctInfo | TInOut::TransInfo);
    EXPECT_EQ(import.AddTransType, 3) << "only downloaded transactions are replaced";
    EXPECT_EQ(import.DelTransDateType, 1);
    EXPECT_TRUE(kept.contains(QStringLiteral("<ACCOUNT NAME=\"工资卡\" TYPE=\"2\">")));
    EXPECT_TRUE(kept.contains(QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2024-06-30\" ONLINEBALA=\"10\"/>")));
    EXPECT_TRUE(kept.contains(QStringLiteral("<TRANS BEGINDATE=\"2024-06-01\" ENDDATE=\"2024-06-30\"/>")));
    EXPECT_FALSE(kept.contains(QStringLiteral("ACCTDETAIL"))) << "the details and the password stay as stored";
    EXPECT_FALSE(kept.contains(QStringLiteral("ACCTGROUP")));
    EXPECT_FALSE(kept.contains(QStringLiteral("招行卡")));
    EXPECT_FALSE(kept.contains(QStringLiteral("新账户"))) << "no new accounts from a download";
    EXPECT_EQ(admitted(ForeignDocument, profile), (std::vector<bool>{true, false, false, false}));
}

TEST_F(ImportProfileTest, TheAccountWizardsOperationBindsTheNewAccountsToThePlugin)
{
    TImport import;
    const TImportProfile profile{7, 0, true};
    const QString kept = restricted(ForeignDocument, profile, import);
    EXPECT_TRUE(kept.contains(QStringLiteral("<ACCOUNT NAME=\"新账户\" TYPE=\"2\" CACCT=\"\">\n      <ACCTDETAIL ISONLINE=\"True\" BANK=\"7\"/>")))
        << kept.toStdString();
    EXPECT_EQ(admitted(ForeignDocument, profile), (std::vector<bool>{true, false, false, true}));
    EXPECT_FALSE(kept.contains(QStringLiteral("招行卡")));

    // Called for one account: another account of the same institution is out of scope, and a period
    // without both bounds never deletes.
    TImport single;
    const QString one = restricted(gbk::encode(QStringLiteral(
        "<INOUTDATA ADDTRANSTYPE=\"3\"><ACCTLIST><ACCOUNT NAME=\"工资卡\"><TRANS ENDDATE=\"2024-06-30\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"定期一年\"/></ACCTLIST></INOUTDATA>")), {7, salary, false}, single);
    EXPECT_TRUE(one.contains(QStringLiteral("<ACCOUNT NAME=\"工资卡\"/>"))) << one.toStdString();
    EXPECT_FALSE(one.contains(QStringLiteral("定期一年")));
}

} // namespace
