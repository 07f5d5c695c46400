#include "model/AcctPassword.h"

#include "store/BaseQuery.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "store/platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int KeyBytes = 32;
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;
const QLatin1String SealedPrefix("$gcm1$");
// Binds a sealed value to its column, so that it cannot be moved into another one unnoticed.
const QByteArray Context("TBAcctDetail.Password");

QString KeyFileName()
{
    return PathJoin({UserRoot(), QStringLiteral("Program"), QStringLiteral("AcctSecret.key")});
}

// The key file is made in one step with the user's mode only (O_EXCL: never over a file that is
// there; O_NOFOLLOW: never through a link), so it is never readable by anybody else, not even for a
// moment. A file that is there already is read, never replaced.
bool CreateKeyFile(const QString &fileName, QByteArray &key)
{
    key.resize(KeyBytes);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeyBytes) != 1)
        return false;
    if (!MakePrivatePath(QFileInfo(fileName).absolutePath()))
        return false;
    const QByteArray name = QFile::encodeName(fileName);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PrivateFileMode);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, key.constData(), KeyBytes) == KeyBytes && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(name.constData());
    return ok;
}

// Reads the key file: a regular file of the user's, not a link. One that an earlier release left
// readable by others is narrowed to the user's mode.
bool ReadKeyFile(const QString &fileName, QByteArray &key)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    key = QByteArray(KeyBytes + 1, '\0');
    const bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
                      && ((info.st_mode & 077) == 0 || ::fchmod(fd, PrivateFileMode) == 0);
    const ssize_t n = trusted ? ::read(fd, key.data(), size_t(key.size())) : -1;
    ::close(fd);
    key.resize(n < 0 ? 0 : qsizetype(n));
    return trusted;
}

// The user's key, created at its first use; kept per user root (tests switch roots).
bool UserKey(QByteArray &key, bool create)
{
    static QHash<QString, QByteArray> keys;
    const QString fileName = KeyFileName();
    if (auto found = keys.constFind(fileName); found != keys.constEnd()) {
        key = *found;
        return true;
    }
    if (!ReadKeyFile(fileName, key)) {
        // Only a key that is not there yet is made; one that cannot be trusted is not replaced.
        if (!create || QFileInfo(fileName).exists() || QFileInfo(fileName).isSymLink() || !CreateKeyFile(fileName, key))
            return false;
    }
    if (key.size() != KeyBytes)
        return false;
    keys.insert(fileName, key);
    return true;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }
unsigned char *bytes(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }

bool Encrypt(const QByteArray &key, const QByteArray &plain, QByteArray &sealed)
{
    QByteArray nonce(NonceBytes, '\0'), cipher(plain.size(), '\0'), tag(TagBytes, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0, tail = 0;
    if (!ctx || RAND_bytes(bytes(nonce), NonceBytes) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, bytes(Context), int(Context.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(cipher), &n, bytes(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + n, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, bytes(tag)) != 1)
        return false;
    sealed = nonce + cipher + tag;
    return true;
}

bool Decrypt(const QByteArray &key, const QByteArray &sealed, QByteArray &plain)
{
    if (sealed.size() < NonceBytes + TagBytes)
        return false;
    const QByteArray nonce = sealed.left(NonceBytes);
    const QByteArray cipher = sealed.mid(NonceBytes, sealed.size() - NonceBytes - TagBytes);
    QByteArray tag = sealed.right(TagBytes);
    plain = QByteArray(cipher.size(), '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0, tail = 0;
    return ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) == 1 &&
           EVP_DecryptUpdate(ctx.get(), nullptr, &n, bytes(Context), int(Context.size())) == 1 &&
           EVP_DecryptUpdate(ctx.get(), bytes(plain), &n, bytes(cipher), int(cipher.size())) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, bytes(tag)) == 1 &&
           EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + n, &tail) == 1;
}

} // namespace

QString DetailKeyColumn(TDetailOwner owner)
{
    return owner == TDetailOwner::Account ? QStringLiteral("AcctID") : QStringLiteral("GroupID");
}

bool TAcctPassword::Seal(const QString &password, QString &stored)
{
    if (password.isEmpty()) {
        stored.clear();
        return true;
    }
    QByteArray key, sealed;
    if (!UserKey(key, true) || !Encrypt(key, password.toUtf8(), sealed)) {
        TErrProcess::WriteLog(QStringLiteral("网银密码无法加密保存。"));
        return false;
    }
    stored = SealedPrefix + QString::fromLatin1(sealed.toBase64());
    return true;
}

bool TAcctPassword::Unseal(const QString &stored, QString &password)
{
    if (!stored.startsWith(SealedPrefix)) {
        password = stored; // written before passwords were sealed
        return true;
    }
    QByteArray key, plain;
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(SealedPrefix.size()).toLatin1());
    if (!UserKey(key, false) || !Decrypt(key, sealed, plain)) {
        password.clear();
        TErrProcess::WriteLog(QStringLiteral("网银密码无法读取，请重新输入。"));
        return false;
    }
    password = QString::fromUtf8(plain);
    return true;
}

bool TAcctPassword::Write(TBaseQuery &query, TDetailOwner owner, int ownerId, const QString &password)
{
    QString stored;
    return Seal(password, stored) &&
           query.ExecSQL(QStringLiteral("update TBAcctDetail set Password=? where %1=?").arg(DetailKeyColumn(owner)),
                         {stored, ownerId});
}

QString TAcctPassword::Read(TBaseQuery &query, TDetailOwner owner, int ownerId)
{
    const QString stored = query.GetSQLValue(
        QStringLiteral("select Password from TBAcctDetail where %1=?").arg(DetailKeyColumn(owner)),
        QStringLiteral("Password"), {ownerId});
    QString password;
    Unseal(stored, password);
    return password;
}

QString TAcctPassword::Mask(const QString &password)
{
    return QString(password.size(), QLatin1Char('*'));
}

bool TAcctPassword::Fits(const QString &password)
{
    return gbk::byteLength(password) <= MaxBytes;
}
