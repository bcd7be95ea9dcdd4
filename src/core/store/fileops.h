#pragma once

#include <QString>

// The few file-system steps of the store, on plain descriptors.
namespace fileops {

// "what: reason" for an errno value.
QString sysError(const QString &what, int err);

// pwrite of all n bytes at offset; false with *err set when the system refuses.
bool writeAll(int fd, const char *data, qint64 n, qint64 offset, int *err);

// fsync of a folder, so renames and new files in it survive a power cut.
void syncDirectory(const QString &dir);

// Opens (creating) the lock file and takes an exclusive lock on it without waiting; returns
// the descriptor that holds it. Fails with "Box <name> is locked by another process." when
// another process holds it.
int lockExclusively(const QString &lockPath, const QString &boxName);

} // namespace fileops
