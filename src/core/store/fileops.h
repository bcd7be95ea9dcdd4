#pragma once

#include <QByteArray>
#include <QString>

class StoreFiles;

// The few file-system steps of the store that take more than one call.
namespace fileops {

// "what: reason" for an errno value.
QString sysError(const QString &what, int err);

// pwrite of all n bytes at offset; false with *err set when the system refuses.
bool writeAll(StoreFiles &files, int fd, const char *data, qint64 n, qint64 offset, int *err);

// Creates the folder and any missing parents, syncing the folder above each one it creates so
// the new names survive a power cut. Fails with an AppError.
void makePath(StoreFiles &files, const QString &dir);

// Writes `bytes` to a new file "<dir>/<stem>-<date>-<time>.salvage" (with "-2", "-3" ... when
// that name is taken: an earlier file is never overwritten), syncs it and its folder, and
// returns its path. Fails with an AppError, leaving no file behind.
QString saveAside(StoreFiles &files, const QString &dir, const QString &stem, const QByteArray &bytes);

// Writes `bytes` as the file `path`, whole or not at all: to a hidden file beside it, synced,
// then renamed over it (and the folder synced). Fails with "Could not write <path>: <the
// system's reason>", leaving no part of a file behind.
void writeFileDurably(StoreFiles &files, const QString &path, const QByteArray &bytes);

} // namespace fileops
