/*
 * Fetches one page at a time and makes an asynchronous request look like a plain call. Download
 * clears the last result, starts m_fetch and waits in a local event loop until Finished ends it;
 * the bytes then go through DecodePage to OnAccept, whose verdict is the answer. OnAccept must
 * therefore be set first. Other events are handled during the wait, so Abort, ProgressChange or a
 * second Download can arrive meanwhile; m_aborted and m_busy provide for that.
 */
#include "online/WebDownload.h"

#include "store/platform/AtomicFile.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTextCodec>
#include <QUrl>

std::function<void()> TWebDownloader::AfterFetch;

namespace {

constexpr qint64 ProgressMinimum = 10000;

QByteArray charsetOf(const QByteArray &contentType)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// Looks at the first 200 bytes only; Latin-1 maps each byte to one character, so the search works
// before the encoding is known.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9_.:-]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.left(200)));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

} // namespace

QString DecodePage(const QByteArray &bytes, const QByteArray &contentType)
{
    QByteArray name = charsetOf(contentType);
    if (name.isEmpty())
        name = declaredEncoding(bytes);
    if (name.compare("gb2312", Qt::CaseInsensitive) == 0 || name.compare("gbk", Qt::CaseInsensitive) == 0)
        name = "GB18030"; // the superset: a GBK-only character in a "gb2312" page still reads
    // A charset name without a codec is treated like no name at all.
    if (QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name))
        return codec->toUnicode(bytes);
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), int(bytes.size()), &state);
    // A single invalid sequence is enough to choose GB18030 instead.
    if (state.invalidChars == 0)
        return utf8;
    return QTextCodec::codecForName("GB18030")->toUnicode(bytes);
}

// m_fetch is given m_manager, which must stay declared before it: built first, destroyed last.
TWebDownloader::TWebDownloader(const QString &base, const THttpLimits &limits)
    : m_base(base), m_limits(limits), m_fetch(&m_manager)
{
    m_manager.setProxy(QNetworkProxy::NoProxy);
    m_manager.setCache(nullptr);
    if (m_limits.redirectBase.isEmpty())
        m_limits.redirectBase = base;
    QObject::connect(&m_fetch, &THttpFetch::Progress, &m_fetch,
                     [this](qint64 received, qint64 total) { ProgressChange(received, total); });
}

TWebDownloader::~TWebDownloader()
{
    // The progress handler uses this object's members, so no signal may reach it while they are
    // being destroyed.
    m_fetch.disconnect();
}

THttpLimits TWebDownloader::DefaultLimits()
{
    THttpLimits limits;
    limits.transferTimeoutMs = 30000;
    limits.deadlineMs = 120000;
    limits.maxBytes = 8 * 1024 * 1024;
    return limits;
}

bool TWebDownloader::Download(const QString &url)
{
    if (m_busy)
        return false; // one fetch at a time: a nested call never steals the running one's reply
    // The state is reset before the request, so no answer can be lost to a later clear.
    m_aborted = false;
    m_bytes.clear();
    m_text.clear();
    m_errorText.clear();
    if (!OnAccept || !IsServiceUrl(url, m_base)) {
        m_errorText = !OnAccept ? QStringLiteral("没有检验下载内容的方法")
                                : QStringLiteral("地址不在服务地址之下：%1").arg(url);
        return false;
    }
    m_busy = true;
    bool ok = false;
    QEventLoop loop;
    const QMetaObject::Connection done =
        QObject::connect(&m_fetch, &THttpFetch::Finished, &loop, [&](bool fetched, const QByteArray &body) {
            ok = fetched;
            m_bytes = body;
            loop.quit();
        });
    // Waits only for a request that Get accepted; otherwise nothing would end the loop.
    if (m_fetch.Get(url, m_limits))
        loop.exec();
    QObject::disconnect(done);
    m_busy = false;
    bool validated = false;
    // An abort wins over a body that arrived whole. A page the validator refuses keeps its bytes
    // and text, so callers must go by the answer.
    if (ok && !m_aborted) {
        m_text = DecodePage(m_bytes, m_fetch.ContentType());
        const QString finalUrl = m_fetch.FinalUrl().toString();
        validated = OnAccept(finalUrl, m_text);
        if (!validated)
            m_errorText = RefusalCause ? RefusalCause(finalUrl, m_text) : GeneralRefusalCause(m_text);
    } else {
        m_bytes.clear();
        m_errorText = m_aborted ? QStringLiteral("操作被取消") : m_fetch.ErrorText();
    }
    // Not reached by calls turned away before the request.
    if (AfterFetch)
        AfterFetch();
    return validated;
}

QString GeneralRefusalCause(const QString &page)
{
    return page.trimmed().isEmpty() ? QStringLiteral("服务器的回答是空的") : QStringLiteral("服务器的回答不是所要的数据");
}

QString TWebDownloader::NoDataText() const
{
    const QString text = QStringLiteral("服务器没有返回数据！");
    return m_errorText.isEmpty() ? text : text + QStringLiteral("(%1)").arg(m_errorText);
}

void TWebDownloader::Abort()
{
    // Set even when no fetch runs; the next Download clears it.
    m_aborted = true;
    if (m_busy)
        m_fetch.Abort();
}

bool TWebDownloader::SaveDocument(const QString &fileName) const
{
    return !m_bytes.isEmpty() && WriteFileAtomically(fileName, m_bytes);
}

void TWebDownloader::ProgressChange(qint64 received, qint64 total)
{
    // Pages of up to 10000 bytes, or of unknown size (a negative total), report nothing. 15000 of
    // 60000 bytes reports 25.
    if (OnProgress && received >= 0 && total >= received && total > ProgressMinimum)
        OnProgress(int(received * 100 / total), 100);
}
