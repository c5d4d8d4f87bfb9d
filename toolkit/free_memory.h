// SPDX-License-Identifier: MIT
#pragma once
// The memory that the program has let go within its own heap, handed back
// to the system: the pictures and temporaries of a start are freed in the
// middle of the heap, where the allocator would otherwise keep them for good.
namespace zunt::ui {

void GiveBackFreeMemory();

} // namespace zunt::ui
