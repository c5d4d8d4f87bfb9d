// SPDX-License-Identifier: MIT
#pragma once
// The player's own play folder for an installed game: settings, word lists
// and high scores live in $XDG_DATA_HOME/zunt (by default
// ~/.local/share/zunt), filled from the installed defaults on the first start.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zunt {

// The files an installed game copies into a new play folder.
inline const std::vector<std::string> DefaultFiles = {"Options.ini", "Words1.zunt", "Words2.zunt"};

// $XDG_DATA_HOME/zunt, or $HOME/.local/share/zunt when XDG_DATA_HOME is unset,
// empty or not absolute. Empty when neither gives a folder.
std::filesystem::path UserFolderPath(const char* xdgDataHome, const char* home);

struct UserFolderResult {
    bool ok = false;
    std::string error; // a sentence for the player when !ok
};

// Creates folder (and its parents) when missing and copies in every default
// file it lacks from the first of defaultDirs that holds the file. A file the
// player already has is never touched.
UserFolderResult PrepareUserFolder(const std::filesystem::path& folder,
                                   const std::vector<std::filesystem::path>& defaultDirs);

} // namespace zunt
