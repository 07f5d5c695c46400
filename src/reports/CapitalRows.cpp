#include "reports/CapitalRows.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <type_traits>
#include <unistd.h>

#include "store/platform/AtomicFile.h"
#include "store/platform/WholeTransfer.h"

static_assert(std::is_trivially_copyable_v<TCapitalRow>, "the rows are written to the file as they are in memory");

const char *const TCapitalRowFile::NamePrefix = "tallybook-rows-";

namespace {

// The scratch file's name in the temporary folder; a folder that does not exist (which Qt gives as
// no folder) keeps its own name, so that the file is not made elsewhere and the failure names it.
QString scratchTemplate()
{
    QString folder = QDir::tempPath();
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TMPDIR");
    return QDir(folder).filePath(QLatin1String(TCapitalRowFile::NamePrefix) + QLatin1String("XXXXXX"));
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
        QByteArray name = QFile::encodeName(scratchTemplate());
        m_fd = ::mkstemp(name.data());
        if (m_fd < 0)
            return Fail(scratchTemplate(), errno);
        // Out of the folder at once: the rows go with the last handle on them.
        ::unlink(name.constData());
        m_name = QFile::decodeName(name);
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
