// SPDX-License-Identifier: MIT
#pragma once
// Starts the real zunt-site program for a test and stops it afterwards.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <csignal>
#include <sys/types.h>

namespace zunt::site::testing {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs zunt-site to its end with `args` and the extra environment variables.
// One that starts serving (prints its "listening on" line) is stopped with
// SIGTERM at once; one that stays silent for 10 s is killed.
RunResult runSite(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {});

struct SiteOptions {
    // The request log (stderr) goes here; nowhere when empty.
    std::filesystem::path log;
    // Another build of the program (a benchmark's yardstick), started with
    // exactly the arguments given.
    std::string program;
};

class SiteProcess {
public:
    // Starts `zunt-site ARGS... 127.0.0.1 0` and waits for its "listening on" line.
    // Without --upload-key-file among the arguments it is a development run
    // (--development: the build's upload key). Throws std::runtime_error when
    // the line does not come.
    explicit SiteProcess(const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {},
                         const SiteOptions& options = {});
    ~SiteProcess();
    SiteProcess(const SiteProcess&) = delete;
    SiteProcess& operator=(const SiteProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& listeningLine() const { return line_; }
    // Stops the program with SIGTERM (or another signal); its exit code.
    int stop(int signal = SIGTERM);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string line_;
};

// A fresh, empty folder under the system's temp folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace zunt::site::testing
