// SPDX-License-Identifier: MIT
#pragma once
// Plain sockets for the tests that must misbehave as a client: trickle bytes,
// send endless header lines, or hold many connections open.
#include <chrono>
#include <string>

namespace zunt::site::testing {

// A connected TCP socket to 127.0.0.1:port, closed on destruction; -1 inside
// when the connection failed.
class RawConnection {
public:
    // From `from` (another loopback address, 127.0.0.2 and on) when given.
    explicit RawConnection(int port, const std::string& from = {});
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool ok() const { return fd_ >= 0; }
    // False once the peer has closed or refused more.
    bool send(const std::string& bytes);
    // Reads until the peer closes, `timeout` passes, or a whole answer with a
    // Content-Length has arrived.
    std::string receive(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
};

// The status of an HTTP answer ("HTTP/1.1 431 ..." -> 431), 0 when there is none.
int statusOf(const std::string& answer);

// Bytes as a form or query value: every byte but the unreserved letters,
// digits and -._~ as %XX.
std::string percentEncode(const std::string& bytes);

// The resident memory of a process, in bytes.
long long residentBytes(int pid);

} // namespace zunt::site::testing
