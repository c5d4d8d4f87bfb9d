// SPDX-License-Identifier: MIT
#include "raw_client.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zunt::site::testing {

// Gives tests a blocking IPv4 socket on the loopback interface whose bytes they control exactly,
// with helpers to read an answer's status, measure a process and encode values. The constructor
// binds to a chosen source address if one is given, then connects; a failure at either step leaves
// fd_ at -1 instead of throwing, so ok() is checked before send() or receive().
RawConnection::RawConnection(int port, const std::string& from) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ >= 0 && !from.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
            bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd_);
        fd_ = -1;
    }
    if (fd_ >= 0) {
        int yes = 1;
        // Without this the kernel may hold small writes back and merge them, and bytes sent one by
        // one would not leave as such.
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
        // end the whole test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string RawConnection::receive(std::chrono::milliseconds timeout) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The remaining time is worked out anew each round, so a peer that trickles bytes cannot
        // stretch the total wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return out;
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return out;
        }
        char buffer[8192];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return out;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        const std::size_t end = out.find("\r\n\r\n");
        const std::size_t cl = out.find("Content-Length: ");
        if (end != std::string::npos && cl != std::string::npos && cl < end) {
            const std::size_t length = std::stoul(out.substr(cl + 16));
            // With the blank line found at 40 and a length of 5, the answer is whole at 40 + 4 + 5
            // = 49 bytes.
            if (out.size() >= end + 4 + length) {
                return out;
            }
        }
    }
}

int statusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) {
        return 0;
    }
    // "HTTP/1.1 " is 9 characters, and 3 digits make the minimum of 12.
    return std::atoi(answer.c_str() + 9);
}

long long residentBytes(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The kernel reports kB: "VmRSS: 2048 kB" gives 2097152.
            return std::stoll(line.substr(6)) * 1024;
        }
    }
    return -1;
}

std::string percentEncode(const std::string& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        // Unsigned, so that a byte such as 0xC3 indexes digits with 12 and 3, giving %C3, and not
        // with a negative number.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '_' || b == '~') {
            out.push_back(ch);
        } else {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

} // namespace zunt::site::testing
