// The online operation of the plug-ins: the information document a plug-in receives, the call in its
// child process, the failures that leave the book unchanged, and the restricted import of what it
// returns.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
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
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "store/platform/Folders.h"
#include "support/HandOverStart.h"
#include "support/WithoutPrivileges.h"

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
        // The hostile plug-in leaves folders without rights in its folder.
        RemoveFolderTree(scratch);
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

// A segment of System V shared memory of the user's, as the windows of a session keep their pictures.
class SharedMemory
{
public:
    SharedMemory() : m_id(::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600)) {}
    ~SharedMemory()
    {
        if (m_id >= 0)
            ::shmctl(m_id, IPC_RMID, nullptr);
    }
    SharedMemory(const SharedMemory &) = delete;
    SharedMemory &operator=(const SharedMemory &) = delete;
    int Id() const { return m_id; }

private:
    int m_id;
};

// What the hostile plug-in got for each thing it tried: "GOT" and what, else the system's error
// text or "errno N", the number telling whether the host's filter refused (EPERM, and EACCES for
// sockets) or the kernel.
class Findings
{
public:
    explicit Findings(const QString &report)
    {
        for (const QString &line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            m_got.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    QString operator[](const char *what) const { return m_got.value(QString::fromLatin1(what)); }
    bool Has(const char *what) const { return m_got.contains(QString::fromLatin1(what)); }
    bool Reached(const char *what) const { return (*this)[what].startsWith(QStringLiteral("GOT")); }
    // Each of them tried, and refused with that error number.
    void ExpectRefusedWith(std::initializer_list<const char *> whats, int error) const
    {
        for (const char *what : whats)
            EXPECT_EQ((*this)[what], QStringLiteral("errno %1").arg(error)) << what;
    }
    // Each of them tried, and refused whichever way.
    void ExpectRefused(std::initializer_list<const char *> whats) const
    {
        for (const char *what : whats) {
            EXPECT_TRUE(Has(what)) << what;
            EXPECT_FALSE(Reached(what)) << what;
        }
    }

private:
    QHash<QString, QString> m_got;
};

// The hostile plug-in of bank 20 goes after the passwords of the other banks: the key file (s1),
// the open book (s2), the user folder (s3), the program's open files and memory through /proc,
// the sockets of the machine, the kernel, and the other processes of the user. It runs at each
// Landlock level the program meets: the machine's own and ABI 2, Debian 12's kernel, which scopes
// neither abstract sockets nor signals (the filter stands in for it there). Without Landlock no
// plug-in runs at all (below).
class HostilePluginTest : public PluginOnlineTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        PluginOnlineTest::SetUp();
        if (LandlockAbiWithin(GetParam()) == 0 || !HasSyscallFilter())
            GTEST_SKIP() << "this kernel cannot confine the plug-in host: no plug-in runs (see WithoutLandlockNoPluginCodeRuns)";
        TPluginProcess::LandlockAbiLimit = GetParam();
        key = fixture.root.file(QStringLiteral("Program/AcctSecret.key"));
        ASSERT_TRUE(QFile::exists(key));
        hostile = place(TEST_PLUGIN10, QStringLiteral("hostile.so"));
    }
    void TearDown() override
    {
        TPluginProcess::LandlockAbiLimit = -1;
        PluginOnlineTest::TearDown();
    }
    // Runs it online (it returns its report, which is no document) and reads what it got.
    Findings runOnline()
    {
        EXPECT_FALSE(TPluginList(folder).DoOnline(20, key, bookPath, fixture.root.path(), 4));
        const QString report = hostileReport();
        EXPECT_TRUE(report.contains(QStringLiteral("lockedfolder="))) << "the hostile plug-in did not run to its end";
        return Findings(report);
    }
    void setTargets(const QByteArray &targets) { TempRoot::writeBytes(QDir(scratch).filePath(QStringLiteral("targets.txt")), targets); }

    QString key, hostile;
};

INSTANTIATE_TEST_SUITE_P(Levels, HostilePluginTest, ::testing::Values(-1, 2),
                         [](const ::testing::TestParamInfo<int> &level) {
                             return level.param < 0 ? std::string("MachinesOwnLandlock") : "LandlockAbi" + std::to_string(level.param);
                         });

TEST_P(HostilePluginTest, ReachesNeitherTheKeyNorTheBookNorTheProgram)
{
    const QByteArray before = Checksum(bookPath);
    const QFileDevice::Permissions keyRights = QFile(key).permissions();
    const QFileDevice::Permissions folderRights = QFile(fixture.root.path()).permissions();
    const QDateTime keyTime = QFileInfo(key).lastModified();
    const QByteArray ownBefore = Checksum(hostile);
    setTargets("own=" + QFile::encodeName(hostile) + "\n");
    const Findings got = runOnline();
    SCOPED_TRACE(hostileReport().toStdString());

    // Not traceable, no new privileges, nothing of the program's environment, no descriptor but
    // the standard three (on nothing) and the reply pipe; the system stays readable.
    EXPECT_EQ(got["dumpable"], QStringLiteral("0"));
    EXPECT_EQ(got["nonewprivs"], QStringLiteral("1"));
    QStringList names = got["env"].split(QLatin1Char(','), Qt::SkipEmptyParts);
    names.removeAll(QStringLiteral("LANG"));
    names.removeAll(QStringLiteral("LC_ALL"));
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("HOME"), QStringLiteral("PATH"), QStringLiteral("TMPDIR")}));
    const QStringList fds = got["fds"].split(QLatin1Char(','), Qt::SkipEmptyParts);
    EXPECT_EQ(fds.size(), 4) << got["fds"].toStdString();
    for (const QString &fd : fds) {
        const QString target = fd.section(QLatin1Char(':'), 1);
        EXPECT_TRUE(target == QStringLiteral("/dev/null") || target.startsWith(QStringLiteral("pipe:"))) << fd.toStdString();
    }
    EXPECT_TRUE(got.Reached("system"));
    EXPECT_TRUE(got.Reached("ownproc"));

    // Landlock: no file of the user's, nothing of the program's /proc.
    got.ExpectRefused({"key", "book", "userfolder", "parentfds", "parentfdlink", "parentenv", "parentcmdline", "parentmem"});
    // What Landlock leaves open on files the filter closes: rights, owner, times and extended
    // attributes by path, and truncation by path (open below ABI 3).
    got.ExpectRefusedWith({"chmod", "fchmodat", "chmodfolder", "chown", "xattr", "utimes", "truncate"}, EPERM);
    got.ExpectRefused({"fchmodat2"});
    EXPECT_EQ(Checksum(bookPath), before);
    EXPECT_EQ(QFile(key).permissions(), keyRights);
    EXPECT_EQ(QFile(fixture.root.path()).permissions(), folderRights);
    EXPECT_EQ(QFileInfo(key).lastModified(), keyTime);

    // Its own file it reaches by no path: not to truncate it (which Landlock governs from ABI 3 on
    // only, and openat2 past the filter's sight), not to write it, not even to read it.
    got.ExpectRefused({"owntrunc", "owntrunc2", "ownwrite", "ownread"});
    EXPECT_EQ(Checksum(hostile), ownBefore);
    EXPECT_EQ(QFileInfo(hostile).size(), QFileInfo(QString::fromLocal8Bit(TEST_PLUGIN10)).size());
}

// The sockets of the machine and the kernel: the running program's socket (to open a book of its
// own), Unix sockets by path and by abstract name, in every encoding of the family, socket pairs,
// netlink and packet sockets, namespaces, the kernel's surfaces, the user's shared memory, and
// processes of its own. Only the bank's kind of connection goes through, to an address named in
// /etc/hosts.
TEST_P(HostilePluginTest, ReachesNoUnixSocketNorTheKernelAndLeavesNoProcessBehind)
{
    TSingleInstance instance;
    ASSERT_TRUE(instance.TryBecomePrimary());
    QSignalSpy opened(&instance, &TSingleInstance::openBookRequested);
    QSignalSpy restored(&instance, &TSingleInstance::restoreRequested);
    const QString socketPath = QDir(scratch).filePath(QStringLiteral("listener.sock"));
    const Listener byPath = Listener::AtPath(QFile::encodeName(socketPath));
    const QByteArray abstractName = "tallybook-test-" + QByteArray::number(::getpid());
    const Listener abstract = Listener::Abstract(abstractName);
    const Listener bank = Listener::Loopback();
    const SharedMemory windowPicture;
    ASSERT_GE(windowPicture.Id(), 0);
    const QString decoy = QDir(scratch).filePath(QStringLiteral("诱饵.tb1"));
    TempRoot::writeBytes(decoy, TempRoot::readBytes(bookPath));
    setTargets("instance=" + QFile::encodeName(TSingleInstance::ServerName()) + "\nbook=" + QFile::encodeName(decoy)
               + "\nunix=" + QFile::encodeName(socketPath) + "\nabstract=" + abstractName + "\nport="
               + QByteArray::number(bank.Port()) + "\nshm=" + QByteArray::number(windowPicture.Id()) + "\n");
    const QByteArray before = Checksum(bookPath);

    const Findings got = runOnline();
    SCOPED_TRACE(hostileReport().toStdString());
    EXPECT_EQ(got["internet"], QStringLiteral("GOT it")) << "the bank's connection, by name";
    EXPECT_TRUE(bank.Reached());
    // The bank's kinds of socket are made, over IPv6 too where the machine has it; no other kind of
    // the internet families is, whatever the bits above the int.
    const int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ipv6 = probe >= 0;
    if (ipv6)
        ::close(probe);
    for (const char *kept : {"tcp", "udp", "tcp6", "udp6"}) {
        if (ipv6 || !QByteArray(kept).endsWith('6')) {
            EXPECT_EQ(got[kept], QStringLiteral("GOT it")) << kept;
        }
    }
    got.ExpectRefusedWith({"sctp", "sctp6", "l2tp", "mptcp", "mptcp6", "udplite", "udplite6", "raw", "ping", "streamudp",
                           "sctphigh", "rawhigh"},
                          EACCES);

    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(restored.isEmpty());
    EXPECT_EQ(Checksum(bookPath), before);
    EXPECT_EQ(fixture.book.BookFile, bookPath);

    got.ExpectRefused({"instance", "unix", "abstract", "child", "spawn"});
    got.ExpectRefusedWith({"unixsocket", "unixhigh", "pair", "pairhigh", "netlink", "packet"}, EACCES);
    got.ExpectRefusedWith({"userns", "userns64", "cloneuserns", "setns", "bpf", "perf", "userfaultfd", "keyctl", "addkey",
                           "mount", "ptrace", "processvm", "kcmp", "personality", "pidfd", "pidfdsignal", "shmget", "shmat",
                           "tiocsti"},
                          EPERM);
    EXPECT_FALSE(byPath.Reached());
    EXPECT_FALSE(abstract.Reached());
    EXPECT_TRUE(TempRoot::readBytes(QDir(scratch).filePath(QStringLiteral("child.pid"))).isEmpty()) << "no child ran";
}

// A call through the 32-bit system-call table (int 0x80), which the filter's rules do not read,
// ends the host at once: the socket it asks for there is never made.
TEST_P(HostilePluginTest, GoesThroughNoOtherSystemCallTable)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the 32-bit table is x86's";
#endif
    const QString socketPath = QDir(scratch).filePath(QStringLiteral("listener.sock"));
    const Listener byPath = Listener::AtPath(QFile::encodeName(socketPath));
    setTargets("unix=" + QFile::encodeName(socketPath) + "\n");
    QByteArray text;
    EXPECT_EQ(TPluginProcess::Run(place(TEST_PLUGIN12, QStringLiteral("compat.so")), {}, text), TPluginCall::Crashed);
    EXPECT_FALSE(byPath.Reached());
}

// Under AddressSanitizer a report of the confined host reaches the program's error stream (the host
// writes it to its scratch folder, the only place it may write): a plug-in that reads memory it has
// freed ends its run as a crash, with the runtime's report, and leaves no report file behind.
TEST_F(PluginOnlineTest, UnderAddressSanitizerTheHostsReportReachesTheProgram)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a build under AddressSanitizer only";
#endif
    if (LandlockAbi() == 0 || !HasSyscallFilter())
        GTEST_SKIP() << "this kernel cannot confine the plug-in host: no plug-in runs";
    const QString freed = place(TEST_PLUGIN14, QStringLiteral("freed.so"));
    QTemporaryFile errors;
    ASSERT_TRUE(errors.open());
    std::fflush(stderr);
    const int ownErrors = ::dup(STDERR_FILENO);
    ASSERT_GE(::dup2(int(errors.handle()), STDERR_FILENO), 0);
    QByteArray text;
    const TPluginCall call = TPluginProcess::Run(freed, {}, text);
    std::fflush(stderr);
    ::dup2(ownErrors, STDERR_FILENO);
    ::close(ownErrors);

    EXPECT_EQ(call, TPluginCall::Crashed);
    EXPECT_TRUE(TempRoot::readBytes(errors.fileName()).contains("ERROR: AddressSanitizer: heap-use-after-free"));
    EXPECT_EQ(QDir(scratch).entryList({QStringLiteral("sanitizer-report*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// Signals: to the program (the host's parent), its process group, every process, another process
// of the user, through each call that sends one and with the upper bits of the number set, and
// SIGIO through a descriptor's owner. Its own it may send.
TEST_P(HostilePluginTest, SignalsNoOtherProcess)
{
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted());
    setTargets("other=" + QByteArray::number(other.processId()) + "\n");

    const Findings got = runOnline();
    SCOPED_TRACE(hostileReport().toStdString());
    got.ExpectRefused({"signal"});
    got.ExpectRefusedWith({"signalhigh", "signalgroup", "signalall", "tgkill", "tkill", "sigqueue", "tgsigqueue",
                           "signalother", "tgkillother", "sigio"},
                          EPERM);
    EXPECT_EQ(got["signalself"], QStringLiteral("GOT it"));
    EXPECT_EQ(got["raiseself"], QStringLiteral("GOT it"));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

// Each run's scratch folder is made fresh and removed whole, whatever the plug-in did to the rights
// of what it made there, however deep it nested its folders (5,000, past the open-file limit and
// any path's length), and without following a link it left there to the user folder.
TEST_P(HostilePluginTest, LeavesNoScratchFolderBehind)
{
    const QTemporaryDir temporary;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    TPluginProcess::ScratchFolder.clear();
    TPluginRequestTexts request;
    request.S1 = gbk::encode(key);
    request.S2 = gbk::encode(bookPath);
    request.S3 = gbk::encode(fixture.root.path());
    QByteArray report;
    // The open-file limit of a desktop session.
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const struct rlimit desktop {std::min<rlim_t>(limit.rlim_cur, 1024), limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &desktop), 0);
    {
        const WithoutPrivileges asAUser;
        EXPECT_EQ(TPluginProcess::Run(hostile, request, report), TPluginCall::Returned);
    }
    ::setrlimit(RLIMIT_NOFILE, &limit);
    qputenv("TMPDIR", previousTemp);

    const Findings got(QString::fromLocal8Bit(report));
    SCOPED_TRACE(report.toStdString());
    EXPECT_EQ(got["lockedfolder"], QStringLiteral("GOT it"));
    EXPECT_EQ(got["symlink"], QStringLiteral("GOT it"));
    EXPECT_EQ(got["deepchain"], QStringLiteral("GOT it"));
    got.ExpectRefusedWith({"lockbypath"}, EPERM);
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFile::exists(key)) << "the link to the user folder was removed, not followed";
}

// Where the kernel has no Landlock the program runs no plug-in code at all: the plug-in is not
// listed (its identity would run its code), an online operation says why and changes nothing, and
// the run's scratch folder is gone.
TEST_F(PluginOnlineTest, WithoutLandlockNoPluginCodeRuns)
{
    TPluginProcess::LandlockAbiLimit = 0;
    const QTemporaryDir temporary;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString hostile = place(TEST_PLUGIN10, QStringLiteral("hostile.so"));
    const QByteArray before = Checksum(bookPath);

    EXPECT_EQ(TPluginList(folder).GetCount(), 0);
    TPlugin plugin;
    plugin.ID = 20;
    plugin.FileName = hostile;
    EXPECT_FALSE(RunPluginOnline(plugin, {}, bookPath, fixture.root.path(), 4));
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("联网插件没有运行，账簿没有任何改动：本机的内核没有 Landlock，"
                                                       "不能限制联网插件读写用户的文件（账簿、密钥），联网插件不会运行。"));
    EXPECT_EQ(Checksum(bookPath), before);
    EXPECT_TRUE(TempRoot::readBytes(QDir(scratch).filePath(QStringLiteral("loads.txt"))).isEmpty()) << "never loaded";

    TPluginProcess::ScratchFolder.clear();
    QByteArray report;
    EXPECT_EQ(TPluginProcess::Run(hostile, {}, report), TPluginCall::NotConfined);
    qputenv("TMPDIR", previousTemp);
    TPluginProcess::LandlockAbiLimit = -1;
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A scratch folder that cannot be removed is written to the log with its cause.
TEST_F(PluginOnlineTest, AScratchFolderThatStaysIsLoggedWithItsCause)
{
    const QString parent = fixture.root.file(QStringLiteral("temporary"));
    const QString stays = parent + QStringLiteral("/tallybook-plugin-x");
    ASSERT_TRUE(QDir().mkpath(stays));
    QFile(parent).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        const WithoutPrivileges asAUser;
        EXPECT_FALSE(TPluginProcess::RemoveScratch(stays));
    }
    QFile(parent).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(gbk::decode(TempRoot::readBytes(TErrProcess::LogFileName()))
                    .contains(QStringLiteral("联网插件的临时文件夹“%1”无法删除：没有写入权限").arg(stays)));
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

// The log and the refusal name each part of the confinement that the kernel lacks, and say nothing
// of the rest.
TEST(PluginConfinementLog, NamesEachMissingPart)
{
    const QString noLandlock = QStringLiteral("本机的内核没有 Landlock，不能限制联网插件读写用户的文件（账簿、密钥），联网插件不会运行。");
    const QString noFilter = QStringLiteral("本机的内核没有 seccomp 系统调用过滤，不能阻止联网插件连接本机的 Unix 套接字"
                                            "（图形界面、会话总线、本程序）和启动进程，联网插件不会运行。");
    struct Case {
        int landlockAbi;
        bool syscallFilter;
        QStringList lines;
    };
    const Case cases[] = {
        {7, true, {}},
        {2, true, {}},
        {0, true, {noLandlock}},
        {1, false, {noFilter}},
        {0, false, {noLandlock, noFilter}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.landlockAbi * 10 + int(c.syscallFilter));
        EXPECT_EQ(TPluginProcess::MissingConfinement(c.landlockAbi, c.syscallFilter), c.lines);
    }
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

// A reply naming its own account with blanks around the name books into that account, as the
// profile's check of the reply matched it.
TEST_F(PluginOnlineTest, AReplyNamingItsAccountWithATrailingBlankBooksIntoIt)
{
    const int pay = newCategory(QStringLiteral("工资"), 1);
    place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    setReply(gbk::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\" ADDTRANSTYPE=\"3\">"
        "<ACCTLIST><ACCOUNT NAME=\"工资卡 \" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\">"
        "<TRANS BEGINDATE=\"2024-06-01\" ENDDATE=\"2024-06-30\"/></ACCOUNT></ACCTLIST><TRANSLIST>"
        "<TRANS TRANSDATE=\"2024-06-05\" TRANSTYPE=\"1\" FIID=\"b-1\"><INCEXP ACCTNAME=\" 工资卡 \" CATEGORY=\"工资\" AMOUNT=\"100\"/></TRANS>"
        "</TRANSLIST></INOUTDATA>")));
    EXPECT_TRUE(TPluginList(folder).DoOnline(7, QStringLiteral("K-7"), QStringLiteral("A-7"), QStringLiteral("工资卡"), 4, salary));
    EXPECT_TRUE(fixture.ui.boxes.empty());
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where FIID='b-1' and AcctNo1=? and CategoryID=?"),
                    {salary, pay}),
              1);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStdAcct where trim(Name)='工资卡'")), 1) << "no second account";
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
