// SPDX-License-Identifier: MIT
#include "toolkit/free_memory.h"

#include <malloc.h>

namespace zunt::ui {

void GiveBackFreeMemory() {
    malloc_trim(0);
}

} // namespace zunt::ui
