// SPDX-License-Identifier: MIT
// zunt-site: the game's reference web site.
#include "crypto.h"
#include "http.h"
#include "server.h"
#include "store.h"

#include <BuildSettings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Goes to stdout for --help and to stderr after a usage error. The defaults and ranges in it are
// plain text, so a change to the numbers in serve() or main() has to be repeated here by hand.
constexpr const char* kUsage =
    "Usage: zunt-site [OPTIONS] ADDRESS PORT\n"
    "       zunt-site --dump-scores [--db DB]\n"
    "       zunt-site --check [--db DB]\n"
    "\n"
    "Serves the ZUNT web site on ADDRESS:PORT (PORT 0 picks a free port) and prints\n"
    "\"listening on http://ADDRESS:PORT\" once it is bound.\n"
    "\n"
    "  --db DB                 an SQLite file (default: zunt-site.sqlite here) or a\n"
    "                          PostgreSQL URI, postgresql://USER@HOST:PORT/NAME\n"
    "  --upload-key-file FILE  file holding the score upload key (needed, but for\n"
    "                          --development)\n"
    "  --development           a run on a developer's machine: without a key file\n"
    "                          the key comes from ZUNT_UPLOAD_KEY or the build default\n"
    "  --behind-proxy          take the client address from X-Real-IP and the\n"
    "                          scheme from X-Forwarded-Proto (only behind nginx)\n"
    "  --workers N             I/O threads, and as many for uploads and posted\n"
    "                          forms (default: one per core it may run on, 2 to\n"
    "                          16), and a quarter as many (2 at least) for pages\n"
    "                          that only read; each may hold one database connection\n"
    "  --max-connections N     open connections at most (default 8192); more\n"
    "                          are closed as soon as they are accepted\n"
    "  --hash-workers N        threads for password hashing (default 2 to 4 by the\n"
    "                          cores), and one more for browsers that signed in\n"
    "                          as the name before; 64 more requests wait (8 of\n"
    "                          one address), then 503\n"
    "  --db-connect-timeout S  seconds to connect to the database (default 3)\n"
    "  --db-statement-timeout S  seconds for one statement (default 3)\n"
    "  --db-lock-timeout S     seconds to wait for a lock (default 2); past any of\n"
    "                          them the request is answered 503 with Retry-After\n"
    "  --refusal-hold S        seconds a try refused within its wait is held back\n"
    "                          before its answer (default 1, at most half the\n"
    "                          wait; 0: at once)\n"
    "  --quiet                 no request log on stderr\n"
    "  --dump-scores           print every stored score as points<TAB>words<TAB>name\n"
    "  --check                 check the database; prints \"ok\" or the problems\n"
    "  --help                  show this text\n"
    "  --version               show the version\n";

// Filled by main() from the command line and read-only afterwards. A 0 in workers, hashWorkers or
// maxConnections means "not given": main() accepts those options from 1 up, so a user cannot enter
// the 0 that serve() replaces or leaves to the server's default.
struct Options {
    std::string db = "zunt-site.sqlite";
    std::optional<std::string> keyFile;
    bool dumpScores = false;
    bool check = false;
    bool behindProxy = false;
    bool quiet = false;
    bool development = false;
    int workers = 0;
    int hashWorkers = 0;
    zunt::site::StoreTimeouts timeouts;
    long maxConnections = 0;
    std::chrono::milliseconds refusalHold{1000};
    std::string address;
    // Kept as text until serve() parses it, so a wrong port is reported there and not while the
    // arguments are read.
    std::string port;
};

// Returns 2, the exit status for a wrong command line, so that callers can write "return
// usageError(...)". Failures at run time give 1 instead.
int usageError(const std::string& message) {
    std::cerr << "zunt-site: " << message << "\n" << kUsage;
    return 2;
}

// Strips blanks, tabs and line ends from both ends and keeps those inside: for " ab c\r\n", first
// is 1 and last is 4, so four characters from index 1 remain, "ab c".
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Empty or all-blank text has no first character to start at, and substr() would throw for a
    // start of npos.
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A whole number written as nothing else (no sign, blank or unit), from `min`
// to `max`; std::nullopt otherwise.
std::optional<long long> wholeIn(const std::string& text, long long min, long long max) {
    long long n = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, n);
    // On overflow from_chars leaves n at 0, which would pass as a valid port, so ec has to be
    // checked as well as the range. The test against end refuses a tail: "80x" parses as 80 but
    // stops at the x.
    if (text.empty() || ec != std::errc() || at != end || n < min || n > max) {
        return std::nullopt;
    }
    return n;
}

// A number of seconds written as nothing else ("0.5", "2", "1e1"; not "5s",
// "2min", "nan" or "inf"), from `min` to `max`, in milliseconds.
std::optional<std::chrono::milliseconds> secondsIn(const std::string& text, double min,
                                                   double max) {
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, seconds);
    // from_chars reads "nan" as a number, and a NaN compares false with both bounds, so the range
    // test alone would let it through; isfinite() stops it.
    if (text.empty() || ec != std::errc() || at != end || !std::isfinite(seconds) ||
        seconds < min || seconds > max) {
        return std::nullopt;
    }
    // Rounded to the nearest millisecond: "0.25" gives 250 and "0.2504" gives 250 too.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// What was given, for an error message: the value, or that none came.
std::string given(const std::optional<std::string>& value) {
    // Starts with a blank so that it can be appended straight to a message: "--workers 300" ends
    // in "from 1 to 256 (not "300")".
    return value ? " (not \"" + *value + "\")" : " (none given)";
}

// The upload key: the key file when one is named; in a development run without
// one, the environment, else the build's default. std::nullopt (with a
// message) when the named file is unusable or none is named outside a
// development run: the key compiled into every game is no secret.
std::optional<std::string> uploadKey(const Options& options) {
    // A named file decides alone, even in a development run: if it cannot be read or is empty, the
    // start fails and does not fall back to the environment or the build's key.
    if (options.keyFile) {
        std::ifstream in(*options.keyFile, std::ios::binary);
        if (!in) {
            std::cerr << "zunt-site: cannot read the upload key file " << *options.keyFile << "\n";
            return std::nullopt;
        }
        std::ostringstream content;
        content << in.rdbuf();
        // Trimmed because an editor usually ends the file with a line break, which would otherwise
        // become part of the key.
        std::string key = trimmed(content.str());
        if (key.empty()) {
            std::cerr << "zunt-site: the upload key file " << *options.keyFile << " is empty\n";
            return std::nullopt;
        }
        return key;
    }
    if (!options.development) {
        std::cerr << "zunt-site: --upload-key-file is needed (or --development on a "
                     "developer's machine)\n";
        return std::nullopt;
    }
    // A variable that is set but empty counts as unset and leads to the build's default.
    if (const char* env = std::getenv("ZUNT_UPLOAD_KEY"); env && *env) {
        return std::string(env);
    }
    return std::string(zunt::build::UploadKey);
}

int dumpScores(const Options& options) {
    // A mistyped file name is reported, not answered with a new empty database.
    const auto store =
        zunt::site::openStore(options.db, 1, zunt::site::OpenMode::ExistingOnly, options.timeouts);
    for (const auto& s : store->allScores()) {
        // The name comes last, so a tab inside it cannot shift the two numbers. It is written byte
        // for byte as stored, without conversion to the terminal's encoding.
        std::string line = std::to_string(s.points) + "\t" + std::to_string(s.words) + "\t";
        line += s.name;
        line += "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    // Output to a file or pipe is buffered, so a full disk may show only at this flush; it then
    // becomes exit status 1 instead of a silently short dump.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int check(const Options& options) {
    const auto store = zunt::site::openStore(options.db, 1, zunt::site::OpenMode::ExistingOnly);
    const std::string problems = store->integrityProblems();
    // An empty string means that no problem was found. The problems are printed as they come, with
    // no line end added.
    std::cout << (problems.empty() ? std::string("ok\n") : problems);
    return problems.empty() ? 0 : 1;
}

// The port and the key are checked before the database is opened, so a wrong call leaves no new
// database file behind. The locals are destroyed in reverse order, which the server relies on: its
// callbacks refer to site, logMutex and, through site, the store, so those must be declared before
// it.
int serve(const Options& options) {
    const auto port = wholeIn(options.port, 0, 65535);
    if (!port) {
        return usageError("PORT must be a whole number from 0 to 65535" + given(options.port));
    }
    const auto key = uploadKey(options);
    // uploadKey() has already printed the reason.
    if (!key) {
        return 1;
    }
    zunt::site::initCrypto();
    zunt::site::http::Limits limits;
    // The cores this process may run on (taskset, systemd's CPUAffinity), not
    // every core of the machine: more threads than that only take turns.
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    // If the affinity cannot be read, the count from above stays in use.
    if (cpu_set_t allowed; sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        cores = CPU_COUNT(&allowed);
    }
    // The clamp applies only to the automatic choice; a --workers value is taken as given, even 1.
    // With 4 cores and no options this gives 4 I/O threads, 4 workers, 2 readers (4 / 4 is 1,
    // raised to 2) and 2 hash threads, so the store is opened for 4 + 4 + 2 + 2 + 1 = 13
    // connections.
    limits.ioThreads = options.workers > 0 ? options.workers : std::clamp(cores, 2, 16);
    limits.workers = limits.ioThreads;
    // Pages that only read have threads of their own: a write that waits for
    // a lock holds up no reader.
    limits.readWorkers = std::max(2, limits.ioThreads / 4);
    // Each Argon2id hash holds 64 MiB and a core: a few at once, never all cores.
    limits.hashWorkers =
        options.hashWorkers > 0 ? options.hashWorkers : std::clamp(cores / 4, 2, 4);
    // Derived from the two database limits, so raising either option lengthens it too: a 3 s
    // statement and a 2 s lock limit give 5 s.
    limits.queueWait = options.timeouts.statement + options.timeouts.lock;
    // Without the option, the default of http::Limits stands.
    if (options.maxConnections > 0) {
        limits.maxConnections = static_cast<std::size_t>(options.maxConnections);
    }
    // Every thread that answers requests may hold one connection (the hashing
    // lane has one thread more, for its reserved share).
    const auto store = zunt::site::openStore(
        options.db, limits.ioThreads + limits.workers + limits.readWorkers + limits.hashWorkers + 1,
        zunt::site::OpenMode::CreateIfMissing, options.timeouts);
    zunt::site::SiteConfig config;
    config.uploadKey = *key;
    config.behindProxy = options.behindProxy;
    config.refusalHold = options.refusalHold;
    zunt::site::Site site(*store, config);

    std::mutex logMutex;
    zunt::site::http::Logger logger;
    // With --quiet the logger stays as constructed, without a function, and is handed to the
    // server like that.
    if (!options.quiet) {
        logger = [&logMutex, &site](const zunt::site::http::Request& req,
                                    const zunt::site::http::Response& res) {
            // The line is built before the lock is taken, so threads wait for one another only
            // while writing. The address comes from site, which was told about the proxy, and not
            // from the request directly.
            const std::string line =
                zunt::site::logLine(site.clientAddress(req), req.method, req.path, res.status);
            std::lock_guard lock(logMutex);
            std::fwrite(line.data(), 1, line.size(), stderr);
        };
    }
    zunt::site::http::Server server(
        [&site](const zunt::site::http::Request& req) { return site.handle(req); }, limits, logger,
        [&site](const zunt::site::http::Request& req) { return site.lane(req); },
        zunt::site::Site::commonHeaders());
    int boundPort = 0;
    try {
        // Returns the port really bound, which differs from the one asked for when PORT is 0; the
        // line printed below must therefore use boundPort.
        boundPort = server.listen(options.address, static_cast<int>(*port));
    } catch (const std::exception& e) {
        std::cerr << "zunt-site: " << e.what() << "\n";
        return 1;
    }
    const bool ipv6 = options.address.find(':') != std::string::npos;
    std::printf("listening on http://%s%s%s:%d\n", ipv6 ? "[" : "", options.address.c_str(),
                ipv6 ? "]" : "", boundPort);
    // Into a pipe stdout is fully buffered, and run() blocks next: without the flush a program
    // waiting for this line would not see it.
    std::fflush(stdout);
    // SIGINT and SIGTERM stop the server; the store is closed after the last answer.
    server.run(true);
    return 0;
}

} // namespace

// Reads all arguments before acting, except that --help and --version end the run where they
// stand, so a mistake before them is reported first. When an option is repeated, the last value
// wins.
int main(int argc, char** argv) {
    Options options;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument whatever it looks like and moves i past it, so "--db --check"
        // names a database "--check". Call it once per option, since each call consumes an
        // argument.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "zunt-site " << ZUNT_VERSION << "\n";
            return 0;
        } else if (arg == "--db") {
            const auto v = value();
            if (!v || v->empty()) {
                return usageError("--db needs a file name or a PostgreSQL URI");
            }
            options.db = *v;
        } else if (arg == "--upload-key-file") {
            const auto v = value();
            if (!v || v->empty()) {
                return usageError("--upload-key-file needs a file name");
            }
            options.keyFile = *v;
        } else if (arg == "--dump-scores") {
            options.dumpScores = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--behind-proxy") {
            options.behindProxy = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--development") {
            options.development = true;
        } else if (arg == "--db-connect-timeout" || arg == "--db-statement-timeout" ||
                   arg == "--db-lock-timeout") {
            const auto v = value();
            // A missing value and a bad one both end as nullopt; given(v) then tells them apart in
            // the message.
            const auto seconds = v ? secondsIn(*v, 0.1, 600) : std::nullopt;
            if (!seconds) {
                return usageError(arg + " needs a number of seconds from 0.1 to 600" + given(v));
            }
            (arg == "--db-connect-timeout"     ? options.timeouts.connect
             : arg == "--db-statement-timeout" ? options.timeouts.statement
                                               : options.timeouts.lock) = *seconds;
        } else if (arg == "--refusal-hold") {
            const auto v = value();
            // Unlike the database limits, 0 is allowed here and means no hold.
            const auto seconds = v ? secondsIn(*v, 0, 60) : std::nullopt;
            if (!seconds) {
                return usageError("--refusal-hold needs a number of seconds from 0 to 60" +
                                  given(v));
            }
            options.refusalHold = *seconds;
        } else if (arg == "--hash-workers") {
            const auto v = value();
            const auto n = v ? wholeIn(*v, 1, 64) : std::nullopt;
            if (!n) {
                return usageError("--hash-workers needs a whole number from 1 to 64" + given(v));
            }
            options.hashWorkers = static_cast<int>(*n);
        } else if (arg == "--max-connections") {
            const auto v = value();
            const auto n = v ? wholeIn(*v, 1, 1000000) : std::nullopt;
            if (!n) {
                return usageError("--max-connections needs a whole number from 1 to 1000000" +
                                  given(v));
            }
            options.maxConnections = static_cast<long>(*n);
        } else if (arg == "--workers") {
            const auto v = value();
            const auto n = v ? wholeIn(*v, 1, 256) : std::nullopt;
            if (!n) {
                return usageError("--workers needs a whole number from 1 to 256" + given(v));
            }
            options.workers = static_cast<int>(*n);
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            // A lone "-" and an empty argument do not come here but count as positional. A
            // negative port such as "-1" does, and is reported as an unknown option.
            return usageError("unknown option " + arg);
        } else if (positional == 0) {
            options.address = arg;
            ++positional;
        } else if (positional == 1) {
            options.port = arg;
            ++positional;
        } else {
            return usageError("too many arguments");
        }
    }
    // Failures thrown while opening the store, reading it or serving end here as one line on
    // stderr and status 1.
    try {
        // Comes before --check, so with both options only the scores are printed.
        if (options.dumpScores) {
            if (positional != 0) {
                return usageError("--dump-scores takes no ADDRESS or PORT");
            }
            return dumpScores(options);
        }
        if (options.check) {
            if (positional != 0) {
                return usageError("--check takes no ADDRESS or PORT");
            }
            return check(options);
        }
        if (positional != 2) {
            return usageError("ADDRESS and PORT are needed");
        }
        return serve(options);
    } catch (const std::exception& e) {
        std::cerr << "zunt-site: " << e.what() << "\n";
        return 1;
    }
}
