// SPDX-License-Identifier: MIT
#pragma once
// Folders that fail as real disks do, for tests that run in a mount namespace
// of their own: a tmpfs of a few pages that can be filled up, and a folder
// mounted read-only. Everything is mounted under a fresh temporary folder and
// taken down again by the destructor; the namespace itself ends with the test
// process, so nothing is left mounted even after a crash.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace zunt::testing {

// Moves this process into a mount namespace of its own. Returns an empty
// text on success, otherwise why the folders below cannot be had.
inline std::string EnterOwnMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("no mount namespace of its own (unshare: ") + std::strerror(errno) +
               "); run as root or with CAP_SYS_ADMIN";
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    return {};
}

class MountedFolder {
public:
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;
    ~MountedFolder() {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    bool ok() const { return mounted_; }
    const std::string& error() const { return error_; }

protected:
    MountedFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zunt-disk-XXXXXX").string();
        if (::mkdtemp(tmpl.data()))
            path_ = tmpl;
    }
    void Mounted(int rc, const char* what) {
        mounted_ = rc == 0;
        if (!mounted_)
            error_ = std::string(what) + ": " + std::strerror(errno);
    }
    std::filesystem::path path_;
    bool mounted_ = false;
    std::string error_;
};

// A tmpfs of pages * 4 KiB.
class SmallDisk : public MountedFolder {
public:
    explicit SmallDisk(int pages = 4) {
        const std::string size = "size=" + std::to_string(pages * 4) + "k,mode=0777";
        Mounted(::mount("zunt-test", path_.c_str(), "tmpfs", 0, size.c_str()), "mount tmpfs");
    }
    // Takes every free block with a filler file.
    void Fill() {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return;
        const std::string chunk(512, 'x');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
    }
    // Gives the filler's blocks back.
    void Free() { ::unlink(filler().c_str()); }

private:
    std::filesystem::path filler() const { return path_ / ".filler"; }
};

// A folder whose files can be read but not written or created, even by root.
// Fill it through path() before calling MakeReadOnly().
class ReadOnlyFolder : public MountedFolder {
public:
    ReadOnlyFolder() {
        Mounted(::mount("zunt-test", path_.c_str(), "tmpfs", 0, "size=64k,mode=0777"),
                "mount tmpfs");
    }
    bool MakeReadOnly() {
        return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
};

} // namespace zunt::testing
