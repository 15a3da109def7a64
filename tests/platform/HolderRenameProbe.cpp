// renameat as the system's, except that a rename onto the folder's holder entry first calls the
// holder probe, as the step "renaming": linked into the platform tests in place of the C
// library's, so that a test can pause a taker at the rename itself, with nothing of the taker's
// between the pause and the change of the name.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/linux/HolderEntry.h"

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    if (Plat::Internal::gHolderProbe != nullptr &&
        std::strcmp(to, Plat::Internal::kHolderEntryName) == 0) {
        Plat::Internal::gHolderProbe("renaming");
    }
    return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0));
}
