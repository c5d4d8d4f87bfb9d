// SPDX-License-Identifier: MIT
#pragma once
// A folder of the fuzz target's own for the files it reads and writes, in
// memory where the system offers it, removed when the target ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace zunt::fuzz {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "zunt-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
        return std::filesystem::path(tmpl);
    }();
    return folder;
}

} // namespace zunt::fuzz
