#include "reports/CapitalRows.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <type_traits>
#include <unistd.h>

#include "store/platform/AtomicFile.h"
#include "store/platform/WholeTransfer.h"

static_assert(std::is_trivially_copyable_v<TCapitalRow>, "the rows are written to the file as they are in memory");

const char *const TCapitalRowFile::NamePrefix = "tallybook-rows-";

namespace {

// The temporary folder; one that does not exist (which Qt gives as no folder) keeps its own name,
// so that the file is not made elsewhere and the failure names it.
QString scratchFolder()
{
    const QString folder = QDir::tempPath();
    return folder.isEmpty() ? qEnvironmentVariable("TMPDIR") : folder;
}

QString scratchTemplate()
{
    return QDir(scratchFolder()).filePath(QLatin1String(TCapitalRowFile::NamePrefix) + QLatin1String("XXXXXX"));
}

// Opens a new scratch file in the temporary folder, Name then saying where. Made without a name where
// the file system can, so that not even a kill leaves it behind; elsewhere made with a name that is
// taken away at once. -1 with errno when neither can be made.
int openScratchFile(QString &name)
{
    const int unnamed = ::open(QFile::encodeName(scratchFolder()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        name = scratchFolder();
        return unnamed;
    }
    QByteArray path = QFile::encodeName(scratchTemplate());
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        name = scratchTemplate();
        errno = error;
        return -1;
    }
    ::unlink(path.constData());
    name = QFile::decodeName(path);
    return fd;
}

// Reads all the bytes from Offset: false when the file holds fewer.
bool readAt(int fd, char *bytes, size_t size, off_t offset)
{
    return TransferWhole(
        [&offset](int file, char *into, size_t count) {
            const ssize_t read = ::pread(file, into, count, offset);
            if (read > 0)
                offset += read;
            return read;
        },
        fd, bytes, size);
}

} // namespace

TCapitalRowFile::~TCapitalRowFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TCapitalRowFile::Fail(const QString &file, int errorNumber)
{
    if (m_error.isEmpty())
        m_error = FileNotWrittenText(file, errorNumber);
    return false;
}

bool TCapitalRowFile::Append(const TCapitalRow &row)
{
    if (!m_error.isEmpty())
        return false;
    if (m_pending.empty())
        m_pending.reserve(BlockRows);
    m_pending.push_back(row);
    ++m_count;
    return m_pending.size() < BlockRows || WriteBlock();
}

bool TCapitalRowFile::WriteBlock()
{
    if (m_fd < 0) {
        // The rows go with the last handle on the file.
        m_fd = openScratchFile(m_name);
        if (m_fd < 0)
            return Fail(m_name, errno);
    }
    if (!TransferWhole(::write, m_fd, reinterpret_cast<const char *>(m_pending.data()), m_pending.size() * sizeof(TCapitalRow)))
        return Fail(m_name, errno);
    m_pending.clear();
    return true;
}

bool TCapitalRowFile::Finish()
{
    if (m_error.isEmpty() && !m_pending.empty())
        WriteBlock();
    std::vector<TCapitalRow>().swap(m_pending);
    return m_error.isEmpty();
}

const TCapitalRow &TCapitalRowFile::operator[](size_t index) const
{
    const size_t blockIndex = index / BlockRows;
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [blockIndex](const Block &b) { return b.Index == blockIndex; });
    if (kept != m_kept.end())
        return kept->Rows[index % BlockRows];
    Block &block = m_kept[m_nextKept];
    m_nextKept = (m_nextKept + 1) % KeptBlocks;
    const size_t first = blockIndex * BlockRows;
    block.Index = blockIndex;
    block.Rows.assign(std::min(BlockRows, m_count - std::min(first, m_count)), TCapitalRow());
    // A file that cannot be read back shows its rows empty, never another block's.
    const size_t bytes = block.Rows.size() * sizeof(TCapitalRow);
    if (m_fd < 0 || !readAt(m_fd, reinterpret_cast<char *>(block.Rows.data()), bytes, off_t(first * sizeof(TCapitalRow))))
        block.Rows.assign(block.Rows.size(), TCapitalRow());
    return block.Rows[index % BlockRows];
}
