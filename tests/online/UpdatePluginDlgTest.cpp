// The plug-in update against a fake download host: the offers as the installed plug-ins decide
// them, hostile entries never offered, and the dialog placing only what its signature proves, with
// the folder as it was for everything else.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QTest>
#include <QTimer>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "interchange/PlugInOptUT.h"
#include "interchange/PluginProcess.h"
#include "online/SignatureVerifier.h"
#include "online/UpdatePluginDlg.h"
#include "online/WebDownload.h"
#include "support/FakeHttpServer.h"
#include "support/RecordingUserInterface.h"
#include "support/TempRoot.h"
#include "support/WhenTrue.h"

namespace {

// An Ed25519 key pair made for the test: the public key as PEM, and signing.
class TestKey
{
public:
    // Each object generates a new pair, so two TestKey objects never stand for the same signer.
    // m_key has to be null beforehand, since EVP_PKEY_keygen then allocates the key itself.
    TestKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key);
        char *data = nullptr;
        // The pointer leads into the BIO's own buffer, so the bytes must be copied into m_pem
        // before BIO_free.
        const long size = BIO_get_mem_data(bio, &data);
        m_pem = QByteArray(data, int(size));
        BIO_free(bio);
    }
    // The object owns m_key. Hand it on by reference, as serveSigned does, because a copy would
    // hold the same pointer.
    ~TestKey() { EVP_PKEY_free(m_key); }
    const QByteArray &PublicPem() const { return m_pem; }
    QByteArray Sign(const QByteArray &data) const
    {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // The digest stays null because Ed25519 does its own hashing. For the same reason the data
        // goes through one EVP_DigestSign call and not through updates piece by piece.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        // Going in, size is the room in the buffer; coming out, it is the length written. An
        // Ed25519 signature is always 64 bytes, so the buffer fits exactly.
        size_t size = 64;
        QByteArray signature(64, '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }

private:
    EVP_PKEY *m_key = nullptr;
    QByteArray m_pem;
};

// The cause of a whole plug-in whose signature is not the maker's for its entry.
const QString NotTheMakers = QStringLiteral("签名不符(签名不是本软件发布者为这一插件和版本所签)");

// Files get no execute bit from this. SetUp adds it for the folder alone, since a directory needs
// it to be entered.
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A list entry; its name is the section's unless given.
QByteArray entry(const char *section, int id, const char *ver, const QString &url, const char *name = nullptr)
{
    QByteArray text = "[" + QByteArray(section) + "]\r\nname=" + QByteArray(name ? name : section) + "\r\nid=" + QByteArray::number(id)
                      + "\r\ntype=3\r\nurl=" + url.toUtf8() + "\r\ndescription=说明" + QByteArray(section)
                      + "\r\npubdate=2026-11-05\r\n";
    // A null ver leaves the line out altogether, which is how a test gets an entry without a
    // version.
    if (ver)
        text += "ver=" + QByteArray(ver) + "\r\n";
    return text;
}

// Each test has its own plug-in folder, download host and signing key. A test puts files into the
// folder with place, publishes others with serveSigned, publishes the list under PluginListPath,
// and then runs the dialog or DownloadPlugin against both.
class UpdatePluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = root.file(QStringLiteral("plugin"));
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that is not there.
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile(folder).setPermissions(OwnerOnly | QFileDevice::ExeOwner);
    }
    QString place(const char *builtPlugin, const QString &name)
    {
        const QString target = QDir(folder).filePath(name);
        // QFile::copy does not overwrite, so the name must not yet exist in the folder.
        EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(builtPlugin), target));
        QFile(target).setPermissions(OwnerOnly);
        return target;
    }
    // A file served with the signature by a key of its statement as that list entry.
    void serveSigned(const QString &path, const QByteArray &bytes, const TestKey &signer, const char *section, int id, double ver)
    {
        server.set(path, bytes);
        // The signature is served beside the file, at its path with .sig added. It covers the
        // section, id, version and digest of the bytes, so these arguments must equal the list
        // entry's for the file to be accepted. Setting the file's path again later leaves this
        // signature in place, which the truncated download relies on.
        server.set(path + QStringLiteral(".sig"), signer.Sign(PluginStatement(QLatin1String(section), id, ver, bytes)));
    }
    QString url(const QString &path) const { return server.url(path); }
    // Hidden and system files are listed too, so a leftover temporary file with a leading dot
    // would make the comparison fail.
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    static QByteArray builtBytes(const char *builtPlugin) { return TempRoot::readBytes(QString::fromLocal8Bit(builtPlugin)); }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : ui.boxes)
            texts << box.text;
        return texts;
    }
    // Shows the dialog and waits for its offers.
    void open(TUpdatePluginDlgFm &dialog)
    {
        dialog.show();
        // There are three ways for the wait to end: offers to choose from, the text that there are
        // none, or a dialog that closed itself because the list could not be fetched. Callers
        // therefore have to check which one they got.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.lbInfo->text().startsWith(QStringLiteral("请选择"))
                                                 || dialog.lbInfo->text().startsWith(QStringLiteral("当前没有"))
                                                 || !dialog.isVisible(); },
                                    5000));
    }

    TempRoot root;
    RecordingUserInterface ui;
    FakeHttpServer server;
    TestKey key;
    QString folder;
};

} // namespace

TEST_F(UpdatePluginTest, TheOffersFollowTheInstalledVersionsAndLeaveOutUnsafeEntries)
{
    // The plug-in's id and version come from the file's own answer, not from its name: bank.so
    // matches list entries called same.so and newer.so because they share id 7.
    const QString installed = place(TEST_PLUGIN1, QStringLiteral("bank.so")); // id 7, version 1.5
    const QString base = server.baseUrl();
    // The first three entries are acceptable. Each of the nine after them breaks one rule: a path
    // in the name, an extension other than .so, a leading dot, or an address that is not on the
    // download host.
    const QByteArray list = entry("same.so", 7, "1.5", url("/p/same.so")) + entry("newer.so", 7, "2.0", url("/p/newer.so"))
                            + entry("other.so", 9, nullptr, url("/p/other.so"))
                            // Names that are no bare plug-in file name, and addresses off the host.
                            + entry("../up.so", 10, "5", url("/p/up.so")) + entry("/etc/abs.so", 10, "5", url("/p/a.so"))
                            + entry("a/b.so", 10, "5", url("/p/b.so")) + entry("a\\b.so", 10, "5", url("/p/b.so"))
                            + entry("lib.dll", 10, "5", url("/p/lib.dll")) + entry(".hidden.so", 10, "5", url("/p/h.so"))
                            + entry("file.so", 10, "5", QStringLiteral("file:///etc/passwd"))
                            + entry("away.so", 10, "5", QStringLiteral("https://elsewhere.example/away.so"))
                            + entry("ftp.so", 10, "5", QStringLiteral("ftp://127.0.0.1/ftp.so"));
    const QList<RUpdatePlugInfo> entries = ReadPluginList(QString::fromUtf8(list));
    // Reading keeps all twelve entries; leaving some out is the work of BuildOffers.
    ASSERT_EQ(entries.size(), 12);
    EXPECT_EQ(entries[2].Ver, 4.0) << "a missing version counts as 4.0";
    EXPECT_EQ(entries[2].PubDate, QDate(2026, 11, 5));
    EXPECT_EQ(entries[2].Description, QStringLiteral("说明other.so"));

    // For id 7 the installed version is 1.5, so 1.5 is left out as not newer and 2.0 is offered.
    // Id 9 is not installed, so it is offered at any version.
    const QList<RUpdatePlugInfo> offers = BuildOffers(entries, TPluginList(folder), folder, base);
    ASSERT_EQ(offers.size(), 2);
    EXPECT_EQ(offers[0].Name, QStringLiteral("newer.so"));
    EXPECT_EQ(offers[0].FileName, installed) << "a newer version goes over the installed plug-in's file";
    EXPECT_EQ(offers[1].FileName, QDir(folder).filePath(QStringLiteral("other.so")));

    // Nothing installed: every safe entry is offered under its own name.
    const QString empty = root.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    // Both entries with id 7 appear here, since each is compared with what is installed and not
    // with the other.
    const QList<RUpdatePlugInfo> all = BuildOffers(entries, TPluginList(empty), empty, base);
    QStringList names;
    for (const RUpdatePlugInfo &offer : all)
        names << QFileInfo(offer.FileName).fileName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("same.so"), QStringLiteral("newer.so"), QStringLiteral("other.so")}));
}

TEST_F(UpdatePluginTest, OnlyASignedPluginIsPlacedAndTheRestLeaveTheFolderAsItWas)
{
    const QString installed = place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    const QByteArray before = TempRoot::readBytes(installed);
    const QByteArray newer = builtBytes(TEST_PLUGIN2); // id 7, version 2.0
    serveSigned(QStringLiteral("/p/newer.so"), newer, key, "newer.so", 7, 2.0);
    // A second key signs correctly formed statements, so the forged file differs from a good one
    // in nothing but its signer.
    TestKey other;
    serveSigned(QStringLiteral("/p/forged.so"), newer, other, "forged.so", 11, 1);
    serveSigned(QStringLiteral("/p/cut.so"), newer, key, "cut.so", 12, 1);
    // This replaces the file's reply only, and the good signature stays at its .sig path. The
    // failure therefore has to come from the broken transfer and not from the signature.
    server.set(QStringLiteral("/p/cut.so"), FakeHttpServer::Reply{200, newer, FakeHttpServer::Mode::Truncate});
    // The order here fixes the item indexes and the order of the result lines used below. The
    // newer file is listed as 另一银行 because a plug-in must give the same name as its entry.
    server.set(QLatin1String(PluginListPath),
               entry("forged.so", 11, "1", url("/p/forged.so")) + entry("newer.so", 7, "2.0", url("/p/newer.so"), "另一银行")
                   + entry("cut.so", 12, "1", url("/p/cut.so")));

    // First the forged and the cut files alone: nothing is placed.
    {
        TUpdatePluginDlgFm dialog(server.baseUrl(), folder, key.PublicPem());
        open(dialog);
        ASSERT_EQ(dialog.CheckListPlug->count(), 3);
        QListWidgetItem *newerItem = dialog.CheckListPlug->item(1);
        const QRect rect = dialog.CheckListPlug->visualItemRect(newerItem);
        // The click lands 20 pixels right of the centre, away from the check box, so it chooses
        // the entry without changing its mark.
        QTest::mouseClick(dialog.CheckListPlug->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(20, 0));
        EXPECT_EQ(dialog.lbPlugInfo->toPlainText(), QStringLiteral("说明newer.so\n发布日期：2026年11月5日"));
        // The chosen entry unchecked with Space.
        QTest::keyClick(dialog.CheckListPlug, Qt::Key_Space);
        ASSERT_EQ(newerItem->checkState(), Qt::Unchecked);
        // The click returns only when every checked plug-in has been dealt with, so the results
        // can be checked straight away.
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        // Each chosen plug-in's result stands in the dialog until the user closes it.
        EXPECT_TRUE(dialog.isVisible());
        // The unchecked entry counts neither as a failure nor as installed, and gets no result
        // line.
        EXPECT_EQ(dialog.Failures(), 2);
        EXPECT_EQ(dialog.Installed(), 0);
        EXPECT_EQ(dialog.lbInfo->text(), QStringLiteral("插件[forged.so]%1，未安装\n插件[cut.so]下载失败(下载的内容不完整)，未安装").arg(NotTheMakers));
        // Neither a rejected nor a half-received file may leave anything behind in the folder.
        EXPECT_EQ(files(), QStringList{QStringLiteral("bank.so")});
        EXPECT_EQ(TempRoot::readBytes(installed), before);
        // After a run the same button closes the dialog, so a second click does not start another
        // download.
        EXPECT_EQ(dialog.BtnOk->text(), QStringLiteral("关闭"));
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    // Then all three: the signed one replaces the installed plug-in and is listed.
    TUpdatePluginDlgFm dialog(server.baseUrl(), folder, key.PublicPem());
    open(dialog);
    ASSERT_EQ(dialog.CheckListPlug->count(), 3);
    // Entries start out checked, so clicking at once takes all three.
    QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    EXPECT_EQ(dialog.Failures(), 2);
    EXPECT_EQ(dialog.Installed(), 1);
    // The lines follow the list order, and the success between two failures shows that one failed
    // plug-in does not stop those after it.
    EXPECT_EQ(dialog.lbInfo->text().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("插件[forged.so]%1，未安装").arg(NotTheMakers), QStringLiteral("插件[另一银行]安装成功"),
                           QStringLiteral("插件[cut.so]下载失败(下载的内容不完整)，未安装")}));
    // The new version took over the file name of the installed one; the listed name newer.so never
    // reaches the disk.
    EXPECT_EQ(files(), QStringList{QStringLiteral("bank.so")});
    EXPECT_EQ(TempRoot::readBytes(installed), newer);
    // A new list reads the folder again, so the name and version below are what the placed file
    // itself reports.
    TPluginList list(folder);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0)->Ver, 2.0);
    EXPECT_EQ(list.GetItem(0)->Name, QStringLiteral("另一银行"));
    EXPECT_TRUE(boxTexts().isEmpty());

    // The user closes the window; the dialog's caller then reads the plug-ins again.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());

    // A signed file is still never written outside the plug-in folder.
    TWebDownloader downloader(server.baseUrl());
    // This entry is filled in by hand and does not pass through BuildOffers, so DownloadPlugin has
    // to refuse the place on its own.
    RUpdatePlugInfo outside;
    outside.Url = url(QStringLiteral("/p/other.so"));
    outside.Section = QStringLiteral("other.so");
    const QByteArray fourth = builtBytes(TEST_PLUGIN4); // "测试银行A", id 4, version 1.0
    outside.Name = QStringLiteral("测试银行A");
    outside.ID = 4;
    outside.Ver = 1;
    // Section, id and version match the entry, which makes the signature valid for both calls
    // below. Only FileName differs between them, so it alone decides between NotWritten and
    // Installed.
    serveSigned(QStringLiteral("/p/other.so"), fourth, key, "other.so", 4, 1);
    outside.FileName = root.file(QStringLiteral("elsewhere.so"));
    EXPECT_EQ(DownloadPlugin(downloader, outside, folder, key.PublicPem()), TPluginPlacement::NotWritten);
    EXPECT_FALSE(QFile::exists(outside.FileName));
    outside.FileName = QDir(folder).filePath(QStringLiteral("placed.so"));
    EXPECT_EQ(DownloadPlugin(downloader, outside, folder, key.PublicPem()), TPluginPlacement::Installed);
    EXPECT_EQ(TempRoot::readBytes(outside.FileName), fourth);
}

TEST_F(UpdatePluginTest, ASwappedOrAnOlderSignedPluginIsRefused)
{
    const QString installed = place(TEST_PLUGIN2, QStringLiteral("bank.so")); // id 7, version 2.0
    const QByteArray current = TempRoot::readBytes(installed);
    const QByteArray older = builtBytes(TEST_PLUGIN1);                           // id 7, version 1.5
    TWebDownloader downloader(server.baseUrl());
    // Every offer points at the installed file, so a wrongly accepted download would show up as
    // changed bytes in bank.so.
    const auto offer = [&](const char *section, int id, double ver, const char *path) {
        RUpdatePlugInfo o;
        o.Section = QLatin1String(section);
        o.ID = id;
        o.Ver = ver;
        o.Url = url(QLatin1String(path));
        o.FileName = installed;
        return o;
    };
    // The older file validly signed as what it is, listed as a newer version.
    serveSigned(QStringLiteral("/p/old.so"), older, key, "bank.so", 7, 1.5);
    // The statement is rebuilt from the offer and not from what the signer meant: ver=3 is checked
    // against a signature made over ver=1.5, and the two texts differ.
    EXPECT_EQ(DownloadPlugin(downloader, offer("bank.so", 7, 3.0, "/p/old.so"), folder, key.PublicPem()), TPluginPlacement::BadSignature);
    // A file validly signed for another plug-in, listed under this one's name and institution.
    serveSigned(QStringLiteral("/p/swap.so"), older, key, "card.so", 9, 3.0);
    // Here both the file name and the id differ from the signed statement. The next call gives the
    // signed name, card.so, but still id 7 where 9 was signed, which shows that the id is bound as
    // well.
    EXPECT_EQ(DownloadPlugin(downloader, offer("bank.so", 7, 3.0, "/p/swap.so"), folder, key.PublicPem()), TPluginPlacement::BadSignature);
    EXPECT_EQ(DownloadPlugin(downloader, offer("card.so", 7, 3.0, "/p/swap.so"), folder, key.PublicPem()), TPluginPlacement::BadSignature);
    // Signed honestly as the older version: never placed over the newer one installed.
    EXPECT_EQ(DownloadPlugin(downloader, offer("bank.so", 7, 1.5, "/p/old.so"), folder, key.PublicPem()), TPluginPlacement::NotNewer);
    EXPECT_EQ(TempRoot::readBytes(installed), current);
    EXPECT_EQ(files(), QStringList{QStringLiteral("bank.so")});
    EXPECT_EQ(PlacementText(QStringLiteral("某银行"), TPluginPlacement::NotNewer), QStringLiteral("插件[某银行]的版本不高于已安装的版本，未安装"));

    // Through the dialog: the result is said and nothing was installed.
    server.set(QLatin1String(PluginListPath), entry("bank.so", 7, "3.0", url("/p/old.so")));
    TUpdatePluginDlgFm dialog(server.baseUrl(), folder, key.PublicPem());
    open(dialog);
    ASSERT_EQ(dialog.CheckListPlug->count(), 1);
    QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    // Listed as 3.0, the entry is newer than the installed 2.0 and so is offered; it is the
    // signature check after the download that turns it down.
    EXPECT_EQ(dialog.lbInfo->text(), QStringLiteral("插件[bank.so]%1，未安装").arg(NotTheMakers));
    EXPECT_EQ(dialog.Installed(), 0);
    EXPECT_EQ(TempRoot::readBytes(installed), current);
}

TEST_F(UpdatePluginTest, ASignedFileThatIsNoWorkingPluginLeavesTheInstalledOneWorking)
{
    const QString installed = place(TEST_PLUGIN1, QStringLiteral("testbank.so")); // "测试银行", id 7, version 1.5
    const QByteArray before = TempRoot::readBytes(installed);
    const QByteArray itself = builtBytes(TEST_PLUGIN1);
    const QByteArray another = builtBytes(TEST_PLUGIN2); // "另一银行", id 7, version 2.0
    // Each listed as version 2.0 of "测试银行", id 7.
    const struct {
        QByteArray bytes;
        QString cause;
    } rows[] = {
        {"<!DOCTYPE html><html><body>404 Not Found</body></html>\n", QStringLiteral("下载的是网页，不是插件")},
        {another.left(another.size() * 3 / 4), QStringLiteral("下载的插件文件不完整")},
        {another, QStringLiteral("插件自称[另一银行]编号7版本2，与列表中的[测试银行]编号7版本2不符")},
        {itself, QStringLiteral("插件自称[测试银行]编号7版本1.5，与列表中的[测试银行]编号7版本2不符")},
    };
    for (const auto &row : rows) {
        // Signed correctly for the entry's name, id and version.
        serveSigned(QStringLiteral("/p/testbank.so"), row.bytes, key, "testbank.so", 7, 2.0);
        server.set(QLatin1String(PluginListPath), entry("testbank.so", 7, "2.0", url("/p/testbank.so"), "测试银行"));
        TUpdatePluginDlgFm dialog(server.baseUrl(), folder, key.PublicPem());
        open(dialog);
        ASSERT_EQ(dialog.CheckListPlug->count(), 1);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        EXPECT_EQ(dialog.lbInfo->text(), QStringLiteral("插件[测试银行]不是可用的插件(%1)，未安装").arg(row.cause));
        EXPECT_EQ(dialog.Installed(), 0);
        EXPECT_EQ(files(), QStringList{QStringLiteral("testbank.so")});
        // The bytes are compared after each row, since a new file may replace the old one only
        // after it has passed its checks.
        EXPECT_EQ(TempRoot::readBytes(installed), before);
        // The installed plug-in still answers as itself and runs.
        TPlugin plugin;
        // ProbePlugin asks the file who it is, and Run then calls it once, so the installed
        // plug-in is shown to work and not just to be unchanged.
        ASSERT_TRUE(TPluginList::ProbePlugin(installed, plugin));
        EXPECT_EQ(plugin.Name, QStringLiteral("测试银行"));
        EXPECT_EQ(plugin.Ver, 1.5);
        QByteArray reply;
        EXPECT_EQ(TPluginProcess::Run(installed, {}, reply), TPluginCall::Returned);
    }
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(UpdatePluginTest, AListThatCannotBeFetchedSaysSoAndCancels)
{
    server.set(QLatin1String(PluginListPath), FakeHttpServer::Reply{404, {}});
    TUpdatePluginDlgFm dialog(server.baseUrl(), folder, key.PublicPem());
    open(dialog);
    // The dialog rejects itself when the fetch fails, and open stops waiting because the window is
    // no longer visible.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("获取插件更新信息失败！(服务器回答 HTTP 404)\r\r请检查您的网络连接或者稍后再试！")))
        << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("01601")));
    EXPECT_TRUE(files().isEmpty());
    // Another page than the list says so.
    ui.boxes.clear();
    // The status is 200 this time, so the content has to show that this is no plug-in list.
    server.set(QLatin1String(PluginListPath), FakeHttpServer::Reply{200, "<html>busy</html>"});
    TUpdatePluginDlgFm other(server.baseUrl(), folder, key.PublicPem());
    open(other);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("获取插件更新信息失败！(服务器的回答不是所要的数据)"))) << ui.boxes[0].text.toStdString();

    // A list whose entries are all unsafe offers nothing.
    server.set(QLatin1String(PluginListPath), entry("../x.so", 1, "1", url("/p/x.so")));
    TUpdatePluginDlgFm none(server.baseUrl(), folder, key.PublicPem());
    open(none);
    // A list that was read but leaves nothing to offer is not an error: the dialog stays open and
    // says so.
    EXPECT_EQ(none.lbInfo->text(), QStringLiteral("当前没有可更新的插件"));
    EXPECT_EQ(none.CheckListPlug->count(), 0);
}

TEST_F(UpdatePluginTest, CancelStopsARunningDownloadAndTheDialogStaysOpen)
{
    server.set(QLatin1String(PluginListPath), entry("slow.so", 3, "1", url("/p/slow.so")));
    // The stalled reply sends no content, which keeps the download running until Cancel is
    // pressed.
    server.set(QStringLiteral("/p/slow.so"), FakeHttpServer::Reply{200, {}, FakeHttpServer::Mode::Stall});
    TUpdatePluginDlgFm dialog(server.baseUrl(), folder, key.PublicPem());
    open(dialog);
    ASSERT_EQ(dialog.CheckListPlug->count(), 1);
    bool closeRefused = false;
    // This has to be set up before the click on BtnOk, because that click does not return while
    // the download runs. The action is run from the event loop in the meantime, once the host has
    // seen the request.
    WhenTrue(&dialog, [&] { return server.requests.contains(QStringLiteral("/p/slow.so")); }, [&] {
        // A failed ASSERT_TRUE here leaves the lambda only, not the test.
        ASSERT_TRUE(dialog.Busy());
        EXPECT_FALSE(dialog.close());
        // The flag starts as false, so the check after the click also proves that this action ran
        // at all.
        closeRefused = dialog.isVisible();
        // During a download Cancel ends the download only; the second click further down, with
        // nothing running, rejects the dialog.
        QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    EXPECT_TRUE(closeRefused);
    EXPECT_FALSE(dialog.Busy());
    EXPECT_TRUE(dialog.isVisible());
    // The user can start again after cancelling, so the button must not stay disabled.
    EXPECT_TRUE(dialog.BtnOk->isEnabled());
    EXPECT_TRUE(files().isEmpty());
    QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(UpdatePluginTest, EveryFailedPluginGivesItsCauseAndAllResultsCanBeRead)
{
    // The installed plug-in has id 7 and the listed ones have ids from 30 on, so none of them may
    // touch its file.
    const QString installed = place(TEST_PLUGIN1, QStringLiteral("bank.so")); // id 7, version 1.5
    const QByteArray before = TempRoot::readBytes(installed);
    const QByteArray whole = builtBytes(TEST_PLUGIN2);
    const QByteArray html = "<!DOCTYPE html><html><body>503 Service Unavailable</body></html>";
    // Each file comes with a signature the maker made for the whole plug-in.
    const QByteArray signature = key.Sign(PluginStatement(QStringLiteral("x.so"), 30, 1, whole));
    // The port is the fake host's own, but the host name is written as localhost, and that alone
    // puts the redirect outside the service address.
    const QString elsewhere = QStringLiteral("http://localhost:%1/p/moved.so").arg(QUrl(server.baseUrl()).port());
    // The first four rows fail while downloading and never reach the signature; the last three
    // arrive in full and fail there. The large file is 10 * 1024 * 1024 = 10485760 bytes, above
    // the limit of 8388608. The 500 reply carries a whole plug-in, so the status alone must reject
    // it.
    const struct {
        const char *section;
        FakeHttpServer::Reply reply;
        QString result;
    } rows[] = {
        {"big.so", {200, QByteArray(10 * 1024 * 1024, 'x')}, QStringLiteral("下载失败(下载的内容超过了 8388608 字节的上限)")},
        {"stall.so", {200, {}, FakeHttpServer::Mode::Stall}, QStringLiteral("下载失败(连接超时)")},
        {"moved.so", {302, {}, FakeHttpServer::Mode::Normal, elsewhere.toLatin1()},
         QStringLiteral("下载失败(下载地址转向了服务地址以外的 %1)").arg(elsewhere)},
        {"error.so", {500, whole}, QStringLiteral("下载失败(服务器回答 HTTP 500)")},
        {"empty.so", {200, {}}, QStringLiteral("签名不符(下载的文件是空的)")},
        {"page.so", {200, html}, QStringLiteral("签名不符(下载的是网页，不是插件)")},
        {"half.so", {200, whole.left(whole.size() / 2)}, QStringLiteral("签名不符(下载的插件文件不完整)")},
    };
    QByteArray list;
    int id = 30;
    for (const auto &row : rows) {
        const QString path = QStringLiteral("/p/") + QLatin1String(row.section);
        // The ids run from 30 to 36 and none is installed, so all seven entries are offered.
        list += entry(row.section, id++, "1", url(path));
        server.set(path, row.reply);
        server.set(path + QStringLiteral(".sig"), signature);
    }
    server.set(QLatin1String(PluginListPath), list);
    // A stalled download ends after 3 s without data here, where the program waits 30 s.
    THttpLimits limits = TWebDownloader::DefaultLimits();
    limits.transferTimeoutMs = 3000;
    TUpdatePluginDlgFm dialog(server.baseUrl(), folder, key.PublicPem(), nullptr, limits);
    open(dialog);
    ASSERT_EQ(dialog.CheckListPlug->count(), 7);
    QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    QStringList expected;
    for (const auto &row : rows)
        expected << QStringLiteral("插件[%1]%2，未安装").arg(QLatin1String(row.section), row.result);
    // One line for each entry in list order: neither the timeout nor any other failure ends the
    // run early.
    EXPECT_EQ(dialog.lbInfo->text().split(QLatin1Char('\n')), expected);
    EXPECT_EQ(dialog.Failures(), 7);
    EXPECT_EQ(files(), QStringList{QStringLiteral("bank.so")});
    EXPECT_EQ(TempRoot::readBytes(installed), before);

    // Seven lines: the results scroll within the dialog, and the last one stands in view.
    QScrollBar *scroll = dialog.InfoArea->verticalScrollBar();
    // Waiting for a maximum above 0 matters: before the label is laid out, value and maximum can
    // both be 0 and would count as scrolled to the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > 0 && scroll->value() == scroll->maximum(); }, 5000));
    const QRect area(dialog.InfoArea->mapTo(&dialog, QPoint(0, 0)), dialog.InfoArea->size());
    // The area may scroll but must not grow past the dialog, or the lower results would lie
    // outside the window.
    EXPECT_TRUE(dialog.rect().contains(area)) << area.bottom() << " in " << dialog.height();
    // The scroll position plus the visible height is the lowest visible pixel of the label, so it
    // has to reach the label's full height.
    EXPECT_GE(scroll->value() + dialog.InfoArea->viewport()->height(), dialog.lbInfo->height()) << "the last line is in view";
}

TEST(SignatureVerifier, TheStatementBindsNameIdVersionAndDigest)
{
    const QByteArray code("plug-in bytes");
    // Each value stands on a line of its own and the text ends in a line break. Signatures cover
    // these exact bytes, so changing the layout would make existing signatures fail.
    EXPECT_EQ(PluginStatement(QStringLiteral("bank.so"), 7, 2.5, code),
              QByteArray("tallybook-plugin\nfile=bank.so\nid=7\nver=2.5\nsha256=")
                  + QCryptographicHash::hash(code, QCryptographicHash::Sha256).toHex() + "\n");
    // The version is written as a number without trailing zeros. Signer and program thus get the
    // same text for 2.0 and 2, while 2.5 keeps its decimal.
    EXPECT_EQ(PluginStatement(QStringLiteral("bank.so"), 7, 2.0, code), PluginStatement(QStringLiteral("bank.so"), 7, 2, code));
    EXPECT_TRUE(PluginStatement(QStringLiteral("bank.so"), 7, 2.0, code).contains("\nver=2\n"));
}

TEST(SignatureVerifier, AcceptsOnlyTheSignatureOfTheKeyOverTheSameBytes)
{
    TestKey key, other;
    const QByteArray data("plug-in bytes");
    const QByteArray signature = key.Sign(data);
    // The accepted case comes first; each refusal after it changes one thing only: the key, the
    // data, the signature's length, or the key text.
    EXPECT_TRUE(VerifySignature(key.PublicPem(), data, signature));
    EXPECT_FALSE(VerifySignature(other.PublicPem(), data, signature));
    EXPECT_FALSE(VerifySignature(key.PublicPem(), data + "x", signature));
    // One byte short of the 64 an Ed25519 signature has.
    EXPECT_FALSE(VerifySignature(key.PublicPem(), data, signature.left(63)));
    // A key that cannot be read as PEM must give false like any other mismatch.
    EXPECT_FALSE(VerifySignature(QByteArray("not a key"), data, signature));
    // The shipped key is an Ed25519 public key (and not the test's).
    const QByteArray shipped = ShippedPluginKey();
    EXPECT_TRUE(shipped.startsWith("-----BEGIN PUBLIC KEY-----"));
    // The PEM heading alone does not tell which key it is; this shows that a signature by the
    // test's key does not pass under the shipped one.
    EXPECT_FALSE(VerifySignature(shipped, data, signature));
}
