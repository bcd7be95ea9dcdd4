// Writing a box's file anew: compaction and replacing every entry at once. Both write a new
// file beside the data file, sync it, rename it over the data file and sync the folder, so a
// failure or a power cut at any point leaves the old file or the new one, whole.

#include "store/box.h"

#include "common/log.h"
#include "store/bytes.h"
#include "store/fileops.h"
#include "store/storefiles.h"

#include <QFile>
#include <map>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr int kCompactionBuffer = 64000;

using fileops::sysError;

} // namespace

void Box::maybeCompact()
{
    const qint64 live = qint64(m_entries.size());
    if (m_obsolete > m_options.compactionMinObsolete
        && (live == 0 || double(m_obsolete) / double(live) > m_options.compactionRatio)) {
        try {
            compact();
        } catch (const std::exception &e) {
            // The write itself succeeded; a failed compaction leaves the data file as it was.
            blog(QStringLiteral("Compaction of box %1 failed: %2").arg(m_name, errorText(e)));
        }
    }
}

int Box::createCompactionFile(const QString &failure)
{
    // Opened for reading too: after the rename this descriptor becomes the box's own, so no
    // reopen can fail once the data file has been replaced.
    const int out = m_files.open(QFile::encodeName(m_compactPath), O_RDWR | O_CREAT | O_TRUNC);
    if (out < 0)
        throw AppError(sysError(failure, errno));
    return out;
}

void Box::swapInCompactionFile(int out, const QString &failure)
{
    const QByteArray compactPath = QFile::encodeName(m_compactPath);
    int err = 0;
    if (m_files.syncData(out) != 0)
        err = errno;
    // The swap: after the rename the new file is the data file; syncing the folder makes the
    // rename itself survive a power cut.
    else if (m_files.rename(compactPath, QFile::encodeName(m_dataPath)) != 0)
        err = errno;
    if (err) {
        m_files.close(out);
        m_files.unlink(compactPath);
        throw AppError(sysError(failure, err));
    }
    m_files.syncDirectory(QFile::encodeName(m_dir));
    m_files.close(m_fd);
    m_fd = out;
}

void Box::compact()
{
    checkOpen();
    if (m_compacting)
        return;
    m_compacting = true;
    struct Guard
    {
        bool &flag;
        ~Guard() { flag = false; }
    } guard{m_compacting};

    const qint64 fileSize = m_files.size(m_fd);
    if (fileSize < 0)
        throw AppError(sysError(QStringLiteral("Could not compact box"), errno));
    std::unique_ptr<StoreFiles::View> view = m_files.view(m_fd, fileSize);
    if (!view)
        throw AppError(sysError(QStringLiteral("Could not compact box"), errno));
    const QString failure = QStringLiteral("Could not compact box");
    const int out = createCompactionFile(failure);
    auto fail = [&](const QString &message) {
        m_files.close(out);
        m_files.unlink(QFile::encodeName(m_compactPath));
        throw AppError(message);
    };

    // Frames are appended in file order, so walking them in order copies the live ones in
    // the order of their offsets without sorting.
    std::vector<Frame> kept;
    kept.reserve(m_entries.size());
    std::vector<char> buffer(kCompactionBuffer);
    size_t used = 0;
    qint64 written = 0;
    int err = 0;
    for (const Frame &f : m_frames) {
        if (!f.node)
            continue;
        if (f.offset + qint64(f.length) > fileSize)
            fail(QStringLiteral("Could not compact box: Unexpected EOF."));
        const char *src = view->data() + f.offset;
        quint32 left = f.length;
        while (left > 0) {
            const size_t n = std::min<size_t>(left, buffer.size() - used);
            std::memcpy(buffer.data() + used, src, n);
            used += n;
            src += n;
            left -= quint32(n);
            if (used == buffer.size()) {
                if (!fileops::writeAll(m_files, out, buffer.data(), qint64(used), written, &err))
                    fail(sysError(QStringLiteral("Could not compact box"), err));
                written += qint64(used);
                used = 0;
            }
        }
        kept.push_back(Frame{0, f.length, f.node});
    }
    if (used > 0) {
        if (!fileops::writeAll(m_files, out, buffer.data(), qint64(used), written, &err))
            fail(sysError(QStringLiteral("Could not compact box"), err));
        written += qint64(used);
    }
    view.reset();
    swapInCompactionFile(out, failure);

    qint64 offset = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        kept[i].offset = offset;
        offset += kept[i].length;
        kept[i].node->second.frame = i;
    }
    m_frames = std::move(kept);
    m_end = offset;
    m_obsolete = 0;
}

std::vector<quint32> Box::replaceAll(std::vector<Value> values)
{
    checkOpen();
    if (values.size() > size_t(BoxKey::kMaxIntKey) + 1)
        throw AppError(QStringLiteral("Box %1 has run out of auto-increment keys.").arg(m_name));

    // Encode everything first: a value that cannot be written fails before any file is touched.
    ByteWriter w(m_registry, 4096);
    std::vector<quint32> lengths;
    lengths.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const qsizetype start = w.size();
        encodeChecked(w, BoxKey(quint32(i)), &values[i]);
        lengths.push_back(quint32(w.size() - start));
    }

    const QString failure = QStringLiteral("Cannot write to box %1").arg(m_name);
    const int out = createCompactionFile(failure);
    int err = 0;
    if (!fileops::writeAll(m_files, out, w.buffer().constData(), w.size(), 0, &err)) {
        m_files.close(out);
        m_files.unlink(QFile::encodeName(m_compactPath));
        throw AppError(sysError(failure, err));
    }
    swapInCompactionFile(out, failure);

    QList<BoxKey> changedKeys = keys();
    std::map<BoxKey, Entry> old;
    old.swap(m_entries);
    m_frames.clear();
    m_frames.reserve(values.size());
    std::vector<quint32> added;
    added.reserve(values.size());
    qint64 offset = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const quint32 key = quint32(i);
        auto it = m_entries.emplace_hint(m_entries.end(), BoxKey(key), Entry{std::move(values[i]), i});
        m_frames.push_back(Frame{offset, lengths[i], &*it});
        offset += lengths[i];
        added.push_back(key);
        if (!old.count(BoxKey(key)))
            changedKeys.append(BoxKey(key));
    }
    m_end = offset;
    m_obsolete = 0;
    m_nextKey = qint64(values.size());
    emit changed(changedKeys);
    return added;
}
