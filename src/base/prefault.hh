#pragma once

#include <cstddef>

namespace korvane {

// Maps every page under [data, data + bytes) at once, ready for writing, ahead of first use:
// one call where each page would otherwise fault on its own, which costs several times as
// much (in a virtual machine most of all). Only a hint: where the kernel cannot, the pages
// fault as before. Contents are left as they are.
void prefault(void* data, size_t bytes);

}  // namespace korvane
