// SPDX-License-Identifier: MIT
#include "core/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zunt {

namespace {

WriteResult Failure(const std::string& what, const std::filesystem::path& path, int err) {
    return WriteResult{false, what + " " + path.string() + ": " + std::strerror(err), err};
}

// Writes all bytes, going on after a short write or an interrupted call.
bool WriteAll(int fd, const Bytes& bytes, int& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::vector<Bytes> SplitLines(const Bytes& text) {
    std::vector<Bytes> lines;
    Bytes current;
    bool pending = false; // characters or a break seen since the last line ended
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            pending = false;
            // CR LF counts as one break, so its LF is skipped: "a\r\n\r\nb" gives "a", an empty
            // line and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            current.push_back(c);
            pending = true;
        }
    }
    // Only text after the last break is still pending here, so empty input gives no lines.
    if (pending) {
        lines.push_back(current);
    }
    return lines;
}

std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // One read of the whole size; a file that grows meanwhile is read on.
    Bytes bytes(static_cast<std::size_t>(std::filesystem::file_size(path, ec)), '\0');
    if (ec) {
        bytes.clear();
    }
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // gcount is the number of bytes really read, so a file that shrank meanwhile leaves no zero
    // padding.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        return std::nullopt;
    }
    if (!in.eof()) {
        in.clear();
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

WriteResult WriteFileAtomically(const std::filesystem::path& path, const Bytes& bytes) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The temporary file must be in the target's folder, since rename cannot cross file systems.
    // mkstemp replaces the six X in place, so tmpl then holds the real name for rename and unlink.
    std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        return Failure("Cannot create a temporary file for", path, errno);
    }
    // Keep the permissions of the file being replaced (mkstemp makes 0600).
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // The mask can only be read by setting it, so it is set to 0 and then put back. With a
        // mask of 022 a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    int err = 0;
    bool ok = WriteAll(fd, bytes, err);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return Failure("Cannot write", path, err);
    }
    if (::close(fd) != 0) {
        err = errno;
        ::unlink(tmpl.c_str());
        return Failure("Cannot write", path, err);
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmpl.c_str());
        return Failure("Cannot replace", path, err);
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // The new contents are already in place, so a folder that cannot be opened does not make the
    // result a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

WriteResult AppendToFile(const std::filesystem::path& path, const Bytes& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Failure("Cannot open", path, errno);
    }
    int err = 0;
    const bool written = WriteAll(fd, bytes, err);
    // close runs whether or not the write succeeded; its own error counts only after a complete
    // write, otherwise the earlier error in err is reported.
    if (::close(fd) != 0 && written) {
        return Failure("Cannot write", path, errno);
    }
    if (!written) {
        return Failure("Cannot write", path, err);
    }
    return {};
}

} // namespace zunt
