#include "heapsetup.h"

#include "store/box.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Measured on a 2-core machine: the restart costs about 100 ms, huge pages save 3 to 5 ms for
// each megabyte of boxes.
constexpr qint64 kWorthFrom = 32 * 1024 * 1024;

qint64 storeBytes(const QString &folder)
{
    qint64 sum = 0;
    const QFileInfoList boxes = QDir(folder).entryInfoList({QLatin1Char('*') + Box::dataExtension()}, QDir::Files);
    for (const QFileInfo &box : boxes)
        sum += box.size();
    return sum;
}

} // namespace

std::optional<std::string> tunablesWithHugePageHeap(const char *current)
{
    static constexpr char kSetting[] = "glibc.malloc.hugetlb";
    // Whatever the user set for it stands; once added, the restarted program finds it here.
    if (current && std::strstr(current, kSetting))
        return std::nullopt;
    std::string value = current && *current ? std::string(current) + ':' : std::string();
    value += kSetting;
    value += "=1";
    return value;
}

void restartWithHugePageHeap(char *argv[], const QStringList &storeFolders)
{
#if defined(__linux__) && defined(__GLIBC__)
    const std::optional<std::string> value = tunablesWithHugePageHeap(std::getenv("GLIBC_TUNABLES"));
    qint64 bytes = 0;
    for (const QString &folder : storeFolders)
        bytes += storeBytes(folder);
    if (!value || bytes < kWorthFrom)
        return;
    if (setenv("GLIBC_TUNABLES", value->c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Still here: the restart failed, so carry on as we are.
#else
    (void)argv;
    (void)storeFolders;
#endif
}
