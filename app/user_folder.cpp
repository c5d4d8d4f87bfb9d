// SPDX-License-Identifier: MIT
#include "app/user_folder.h"

#include <system_error>

namespace zunt {

namespace fs = std::filesystem;

fs::path UserFolderPath(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base
    // directory rules ask.
    if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute())
        return fs::path(xdgDataHome) / "zunt";
    if (home && *home)
        return fs::path(home) / ".local" / "share" / "zunt";
    return {};
}

UserFolderResult PrepareUserFolder(const fs::path& folder,
                                   const std::vector<fs::path>& defaultDirs) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        return {false, "cannot create the play folder " + folder.string() + ": " +
                           (ec ? ec.message() : std::string("not a folder"))};
    for (const std::string& name : DefaultFiles) {
        const fs::path target = folder / name;
        if (fs::exists(fs::symlink_status(target)))
            continue;
        const fs::path* source = nullptr;
        for (const fs::path& dir : defaultDirs)
            if (fs::is_regular_file(dir / name)) {
                source = &dir;
                break;
            }
        if (!source)
            return {false,
                    "cannot find the game's default " + name + " to copy into " + folder.string()};
        // Copied under a temporary name and then linked into place, so that
        // an interrupted copy never leaves half a file under the real name
        // and a file made meanwhile is not replaced.
        const fs::path temp = folder / ("." + name + ".new");
        fs::remove(temp, ec);
        fs::copy_file(*source / name, temp, ec);
        if (!ec)
            fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ec);
        if (!ec) {
            fs::create_hard_link(temp, target, ec);
            if (ec == std::errc::file_exists) {
                ec.clear();
            } else if (ec && !fs::exists(target)) {
                // A file system without hard links.
                ec.clear();
                fs::rename(temp, target, ec);
            }
        }
        std::error_code ignored;
        fs::remove(temp, ignored);
        if (ec)
            return {false, "cannot copy " + name + " into the play folder " + folder.string() +
                               ": " + ec.message()};
    }
    return {true, {}};
}

} // namespace zunt
