// SPDX-License-Identifier: MIT
#pragma once
// Whole-file reads and safe writes in the working directory.
#include "core/types.h"

#include <filesystem>
#include <optional>

namespace zunt {

// Splits text into lines at CR LF, LF or CR; a line break at the very end
// adds no line; an empty line in between is a line.
std::vector<Bytes> SplitLines(const Bytes& text);

// The whole file, or nothing when it does not exist or cannot be read.
std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path);

struct WriteResult {
    bool Ok = true;
    std::string Error;   // a short description for the player when !Ok
    int ErrorNumber = 0; // the system's error number when !Ok
};

// Replaces the file atomically: the bytes go to a temporary file beside it,
// which is flushed and renamed over the target. A crash or a full disk never
// leaves a truncated file behind.
WriteResult WriteFileAtomically(const std::filesystem::path& path, const Bytes& bytes);

// Appends the bytes in one write (the file is created when missing).
WriteResult AppendToFile(const std::filesystem::path& path, const Bytes& bytes);

} // namespace zunt
