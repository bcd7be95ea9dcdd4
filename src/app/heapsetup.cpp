#include "heapsetup.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

void restartWithHugePageHeap(char *argv[])
{
#if defined(__linux__) && defined(__GLIBC__)
    static constexpr char kSetting[] = "glibc.malloc.hugetlb";
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    // Whatever the user set for it stands; once added, the restarted program finds it here.
    if (tunables && std::strstr(tunables, kSetting))
        return;
    std::string value = tunables && *tunables ? std::string(tunables) + ':' : std::string();
    value += kSetting;
    value += "=1";
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Still here: the restart failed, so carry on as we are.
#else
    (void)argv;
#endif
}
