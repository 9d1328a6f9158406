#include "base/prefault.hh"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace korvane {

void prefault(void* data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (bytes == 0)
        return;
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // From the start of data's page; a failure (an older kernel, a page beyond the mapping)
    // leaves the pages to fault.
    const size_t into_page = reinterpret_cast<uintptr_t>(data) & (page - 1);
    (void)::madvise(static_cast<char*>(data) - into_page, into_page + bytes, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace korvane
