// SPDX-License-Identifier: MIT
#include "site_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace zunt::site::testing {
namespace {

// fork + exec of zunt-site (or `program`) with stdout on a pipe and stderr on a
// pipe, or appended to `errFile` (/dev/null when empty) when errPipe is null.
pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            int outPipe[2], int errPipe[2], const std::string& errFile = {},
            const std::string& program = {}) {
    // Index 0 of each pair is the read end, kept by the parent; index 1 is the write end, handed
    // to the child.
    if (pipe(outPipe) != 0 || (errPipe && pipe(errPipe) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        close(outPipe[0]);
        close(outPipe[1]);
        if (errPipe) {
            dup2(errPipe[1], STDERR_FILENO);
            close(errPipe[0]);
            close(errPipe[1]);
        } else {
            // Append mode lets several processes started with the same log file add to it without
            // erasing earlier lines.
            const int err = errFile.empty()
                                ? open("/dev/null", O_WRONLY)
                                : open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(err, STDERR_FILENO);
            close(err);
        }
        // Set after the fork, so the test program's own environment stays unchanged; a variable it
        // already has is overridden for the child.
        for (const auto& [k, v] : env) {
            setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> argv;
        static char ownProgram[] = ZUNT_SITE_PATH;
        char* path = program.empty() ? ownProgram : const_cast<char*>(program.c_str());
        argv.push_back(path);
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(path, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the unflushed stdio
        // buffers copied from the test program, which exit would run and write a second time.
        _exit(127);
    }
    // The parent must drop its write ends: while it held one, reading would never reach end of
    // file, even after the child exits.
    close(outPipe[1]);
    if (errPipe) {
        close(errPipe[1]);
    }
    return pid;
}

// A death by signal becomes 128 plus its number, as in a shell: SIGKILL (9) gives 137, SIGTERM
// (15) gives 143.
int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

RunResult runSite(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env) {
    int out[2];
    int err[2];
    const pid_t pid = spawn(args, env, out, err);
    RunResult result;
    // Drain both pipes together so neither can fill up and block the program.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int openPipes = 2;
    bool stopped = false;
    while (openPipes > 0) {
        // The ten seconds start anew with each wait, so they bound silence, not the whole run.
        if (poll(fds, 2, 10000) <= 0) {
            kill(pid, SIGKILL); // a hung program fails the test instead of blocking it
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (i == 0 ? result.out : result.err).append(buffer, n);
                    // A site that was to fail its start but listens is
                    // answer enough: it is stopped at once, not waited for.
                    if (i == 0 && !stopped && result.out.rfind("listening on http://", 0) == 0 &&
                        result.out.find('\n') != std::string::npos) {
                        kill(pid, SIGTERM);
                        stopped = true;
                    }
                } else {
                    close(fds[i].fd);
                    // poll skips a negative descriptor, so the finished pipe is no longer watched
                    // while the other is drained.
                    fds[i].fd = -1;
                    --openPipes;
                }
            }
        }
    }
    // Pipes are still open here only when the loop was left by the kill above.
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = exitCodeOf(status);
    return result;
}

SiteProcess::SiteProcess(const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env,
                         const SiteOptions& options) {
    std::vector<std::string> all = args;
    if (options.program.empty() &&
        std::find(args.begin(), args.end(), "--upload-key-file") == args.end()) {
        all.push_back("--development");
    }
    all.push_back("127.0.0.1");
    // Port 0 lets the system pick a free port; the program's first line tells which.
    all.push_back("0");
    int out[2];
    pid_ = spawn(all, env, out, nullptr, options.log.string(), options.program);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        // Short waits let the loop look at the deadline again, and single-byte reads stop exactly
        // at the newline, so the check below can expect it as the last character.
        pollfd fd{out[0], POLLIN, 0};
        if (poll(&fd, 1, 200) > 0) {
            char ch;
            if (read(out[0], &ch, 1) != 1) {
                break;
            }
            line_.push_back(ch);
        }
    }
    close(out[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    if (line_.rfind(prefix, 0) != 0 || line_.back() != '\n') {
        // A constructor that throws gets no destructor call, so the child has to be ended and
        // reaped here.
        stop();
        throw std::runtime_error("zunt-site did not start: '" + line_ + "'");
    }
    line_.pop_back();
    port_ = std::atoi(line_.c_str() + prefix.size());
}

SiteProcess::~SiteProcess() {
    stop();
}

int SiteProcess::stop(int signal) {
    // Makes a second stop harmless, such as the destructor's after a test's own, and keeps kill
    // from getting -1, which would signal every process it may reach.
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return exitCodeOf(status);
}

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the six X's in place, hence the modifiable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zunt-site-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which must not happen in
    // a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace zunt::site::testing
