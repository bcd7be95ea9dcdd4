#pragma once

#include <QStringList>
#include <optional>
#include <string>

class QString;

// The GLIBC_TUNABLES value to restart with, given the one the program was started with (null
// when unset): the huge-page heap setting added after the user's own. None when the user
// already chose a value for that setting.
std::optional<std::string> tunablesWithHugePageHeap(const char *current);

// The terminal's heap in huge pages, for a large store. Opening a year of sales puts a few
// hundred bytes of index and figures per sale on the heap, and on small machines every 4 KiB
// page of it costs a fault; the C library lays its heap out in huge pages only when told so
// before the program starts. So the program starts itself once more with that setting added to
// GLIBC_TUNABLES (same process, same arguments). The restart costs a second loading of the
// libraries, so it is only made when the boxes in `storeFolders` are large enough to gain more (summed over `storeFolders`).
// Nothing happens when the setting is already there or the restart is refused: the program
// then runs on an ordinary heap.
void restartWithHugePageHeap(char *argv[], const QStringList &storeFolders);
