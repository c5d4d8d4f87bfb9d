// zunt-site: the game's reference web site.
#include "database.h"
#include "server.h"

#include <BuildSettings.h>
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr const char* kUsage =
    "Usage: zunt-site [--db FILE] [--upload-key-file FILE] ADDRESS PORT\n"
    "       zunt-site --dump-scores [--db FILE]\n"
    "\n"
    "Serves the ZUNT web site on ADDRESS:PORT (PORT 0 picks a free port) and prints\n"
    "\"listening on http://ADDRESS:PORT\" once it is bound.\n"
    "\n"
    "  --db FILE               SQLite database (default: zunt-site.sqlite here)\n"
    "  --upload-key-file FILE  file holding the score upload key; without it the\n"
    "                          key comes from ZUNT_UPLOAD_KEY or the build default\n"
    "  --dump-scores           print every stored score as points<TAB>words<TAB>name\n"
    "  --help                  show this text\n";

struct Options {
    std::string db = "zunt-site.sqlite";
    std::optional<std::string> keyFile;
    bool dumpScores = false;
    std::string address;
    std::string port;
};

int usageError(const std::string& message) {
    std::cerr << "zunt-site: " << message << "\n" << kUsage;
    return 2;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The upload key: the key file when one is named, else the environment, else the
// build's default. std::nullopt (with a message) when the named file is unusable.
std::optional<std::string> uploadKey(const Options& options) {
    if (options.keyFile) {
        std::ifstream in(*options.keyFile, std::ios::binary);
        if (!in) {
            std::cerr << "zunt-site: cannot read the upload key file " << *options.keyFile << "\n";
            return std::nullopt;
        }
        std::ostringstream content;
        content << in.rdbuf();
        std::string key = trimmed(content.str());
        if (key.empty()) {
            std::cerr << "zunt-site: the upload key file " << *options.keyFile << " is empty\n";
            return std::nullopt;
        }
        return key;
    }
    if (const char* env = std::getenv("ZUNT_UPLOAD_KEY"); env && *env) {
        return std::string(env);
    }
    return std::string(zunt::build::UploadKey);
}

int dumpScores(const Options& options) {
    // A mistyped file name is reported, not answered with a new empty database.
    zunt::site::Database db(options.db, zunt::site::Database::Open::ExistingOnly);
    for (const auto& s : db.allScores()) {
        std::string line = std::to_string(s.points) + "\t" + std::to_string(s.words) + "\t";
        line += s.name;
        line += "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int serve(const Options& options) {
    char* end = nullptr;
    const long port = std::strtol(options.port.c_str(), &end, 10);
    if (options.port.empty() || *end != '\0' || port < 0 || port > 65535) {
        return usageError("PORT must be a number from 0 to 65535");
    }
    const auto key = uploadKey(options);
    if (!key) {
        return 1;
    }
    zunt::site::Database db(options.db);
    zunt::site::SiteConfig config;
    config.uploadKey = *key;

    // SIGINT and SIGTERM are taken by one thread that stops the server, so the
    // database is closed in order.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::Server server;
    // SO_REUSEADDR only: a restart may bind at once, but a port another program
    // holds is refused (the library's default SO_REUSEPORT would share it).
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    zunt::site::installRoutes(server, db, config);
    int boundPort = static_cast<int>(port);
    if (port == 0) {
        boundPort = server.bind_to_any_port(options.address);
        if (boundPort < 0) {
            boundPort = 0;
        }
    } else if (!server.bind_to_port(options.address, boundPort)) {
        boundPort = 0;
    }
    if (boundPort == 0) {
        std::cerr << "zunt-site: cannot listen on " << options.address << " port " << options.port
                  << "\n";
        return 1;
    }
    const bool ipv6 = options.address.find(':') != std::string::npos;
    std::printf("listening on http://%s%s%s:%d\n", ipv6 ? "[" : "", options.address.c_str(),
                ipv6 ? "]" : "", boundPort);
    std::fflush(stdout);

    std::thread stopper([&server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    const bool ok = server.listen_after_bind();
    // When the server ended by itself, wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--db") {
            const auto v = value();
            if (!v || v->empty()) {
                return usageError("--db needs a file name");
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
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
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
    try {
        if (options.dumpScores) {
            if (positional != 0) {
                return usageError("--dump-scores takes no ADDRESS or PORT");
            }
            return dumpScores(options);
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
