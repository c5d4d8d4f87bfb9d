// Whole-process start to the first painted frame: the game (started in a
// ready folder, ending right after its main menu's first frame) beside a bare
// Qt program that shows the same JPEG in a frameless window.
//
// With SITE (the zunt-site program) it also looks at the running game from
// outside, online (a site on this machine) and offline (nothing listens):
// - the first stable frame: launch to the main window's showing, where a
//   window that is made anew (the same title under a new X window id) within
//   the next two seconds counts from its new showing; beside the bare window
//   watched the same way;
// - windows made anew within that time, counted over all starts;
// - the proportional set size (PSS) of the whole process tree 8 s after the
//   start, beside the bare window and Debian's khangman (installed here with
//   apt-get when it is missing and the benchmark runs as root);
// - wake-ups of the web engine's helper processes with no page on screen
//   (offline: the account check has ended), as context switches per second.
// Run it once more under `taskset -c 0` for the one-core figures.
// Usage: startup_bench ZUNT BARE JPEG [RUNS [SITE]]   (needs an X display)
//        startup_bench --compare ZUNT ZUNT [RUNS]: two builds of the game side
//        by side, turn about (the first frame only).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

double RunOnce(const std::vector<std::string>& argv, const std::string& dir) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

pid_t Launch(const std::vector<std::string>& argv, const std::string& dir, bool quiet = true) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(127);
        if (quiet) {
            std::FILE* null = std::fopen("/dev/null", "w");
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// The display, asked directly: a look costs a few round trips instead of
// starting a program, so the watch sees a window as soon as it shows and
// costs every watched program the same.
xcb_connection_t* Display() {
    static xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    return c;
}

// The ids of the viewable windows of that title. Every question about one
// level of the window tree is sent before the first answer is read: a look
// waits for the display once per level, not twice per window, however busy
// the display is with the watched program.
std::vector<std::string> VisibleWindows(const std::string& title) {
    std::vector<std::string> ids;
    xcb_connection_t* c = Display();
    if (!c || xcb_connection_has_error(c))
        return ids;
    std::vector<xcb_window_t> level{xcb_setup_roots_iterator(xcb_get_setup(c)).data->root};
    for (int depth = 0; depth < 5 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (const xcb_window_t w : level)
            trees.push_back(xcb_query_tree(c, w));
        std::vector<xcb_window_t> children;
        for (const xcb_query_tree_cookie_t& t : trees) {
            if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, t, nullptr)) {
                const xcb_window_t* first = xcb_query_tree_children(tree);
                children.insert(children.end(), first,
                                first + xcb_query_tree_children_length(tree));
                std::free(tree);
            }
        }
        std::vector<xcb_get_property_cookie_t> names;
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        for (const xcb_window_t w : children) {
            names.push_back(xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64));
            attributes.push_back(xcb_get_window_attributes(c, w));
        }
        level.clear();
        for (size_t i = 0; i < children.size(); ++i) {
            xcb_get_property_reply_t* name = xcb_get_property_reply(c, names[i], nullptr);
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(c, attributes[i], nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            if (name && viewable &&
                std::string(static_cast<const char*>(xcb_get_property_value(name)),
                            static_cast<size_t>(xcb_get_property_value_length(name))) == title)
                ids.push_back(std::to_string(children[i]));
            if (viewable)
                level.push_back(children[i]);
            std::free(name);
            std::free(a);
        }
    }
    return ids;
}

// Every process below root, root included.
std::vector<pid_t> Tree(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream f(e.path() / "stat");
        std::string line;
        std::getline(f, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t ppid;
        rest >> state >> ppid;
        children[ppid].push_back(std::stoi(name));
    }
    std::vector<pid_t> all{root};
    for (size_t i = 0; i < all.size(); ++i)
        for (pid_t c : children[all[i]])
            all.push_back(c);
    return all;
}

double TreePssMiB(pid_t root) {
    long kb = 0;
    for (pid_t p : Tree(root)) {
        std::ifstream f("/proc/" + std::to_string(p) + "/smaps_rollup");
        for (std::string line; std::getline(f, line);)
            if (line.rfind("Pss:", 0) == 0)
                kb += std::stol(line.substr(4));
    }
    return kb / 1024.0;
}

std::string Command(pid_t p) {
    std::ifstream f("/proc/" + std::to_string(p) + "/comm");
    std::string c;
    std::getline(f, c);
    return c;
}

// Context switches of the web engine's helper processes (all their threads).
long HelperSwitches(pid_t root) {
    long n = 0;
    for (pid_t p : Tree(root)) {
        if (Command(p).rfind("QtWebEngine", 0) != 0)
            continue;
        const std::string tasks = "/proc/" + std::to_string(p) + "/task";
        std::error_code ec;
        for (const auto& t : std::filesystem::directory_iterator(tasks, ec)) {
            std::ifstream f(t.path() / "status");
            for (std::string line; std::getline(f, line);)
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    n += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return n;
}

int Helpers(pid_t root) {
    int n = 0;
    for (pid_t p : Tree(root))
        n += Command(p).rfind("QtWebEngine", 0) == 0;
    return n;
}

void Stop(pid_t pid) {
    for (pid_t p : Tree(pid))
        kill(p, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Watch {
    double stableMs = -1; // launch to the showing of the main window that stays
    int remade = 0;       // windows shown anew under a new id
    std::set<std::string> remadeTitles;
};

// Watches the windows of those titles from the launch until two seconds
// after the main window (the first title) has shown.
Watch WatchStart(pid_t pid, Clock::time_point launched, const std::vector<std::string>& titles) {
    Watch w;
    std::map<std::string, std::string> shown; // title -> id
    double lastChange = -1;
    while (MsSince(launched) < 20000) {
        for (const std::string& title : titles) {
            const auto ids = VisibleWindows(title);
            if (ids.empty())
                continue;
            auto it = shown.find(title);
            if (it == shown.end()) {
                shown[title] = ids.front();
                if (title == titles.front())
                    w.stableMs = lastChange = MsSince(launched);
            } else if (std::find(ids.begin(), ids.end(), it->second) == ids.end()) {
                it->second = ids.front();
                ++w.remade;
                w.remadeTitles.insert(title);
                if (title == titles.front())
                    w.stableMs = MsSince(launched);
                lastChange = MsSince(launched);
            }
            if (title == titles.front() && shown.count(title) == 0)
                break;
        }
        if (lastChange >= 0 && MsSince(launched) > lastChange + 2000)
            break;
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            break;
        // A short rest between looks, so that the watch takes little of the
        // time of a machine with few cores.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return w;
}

struct Site {
    pid_t pid = -1;
    std::string url;
};

Site StartSite(const std::string& program, const std::string& dir) {
    Site s;
    int fds[2];
    if (pipe(fds) != 0)
        return s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        if (std::FILE* null = std::fopen("/dev/null", "w"))
            dup2(fileno(null), 2);
        execl(program.c_str(), program.c_str(), "--db", (dir + "/site.sqlite").c_str(), "127.0.0.1",
              "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char c;
    while (out.find('\n') == std::string::npos && read(fds[0], &c, 1) == 1)
        out += c;
    // The site's later lines are read and dropped, so that it never waits on a full pipe.
    std::thread([fd = fds[0]] {
        char buf[4096];
        while (read(fd, buf, sizeof buf) > 0) {
        }
    }).detach();
    const auto at = out.find("http://");
    if (at != std::string::npos)
        s.url = out.substr(at, out.find_first_of(" \r\n", at) - at);
    return s;
}

bool HaveKhangman() {
    if (std::system("command -v khangman >/dev/null 2>&1") == 0)
        return true;
    if (geteuid() == 0)
        std::system("apt-get install -y khangman >/dev/null 2>&1");
    return std::system("command -v khangman >/dev/null 2>&1") == 0;
}

void WriteOptions(const std::string& dir) {
    std::ofstream f(dir + "/Options.ini", std::ios::binary | std::ios::trunc);
    f << "Language :\r\n1\r\n\r\nLetters :\r\n1\r\n\r\nPassword Char :\r\n*\r\n\r\n"
         "// Do not change anything in this file unless you know exactly what you are doing!!\r\n";
}

struct Stats {
    double median, min;
};

Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front()};
}

void RunningFigures(const std::string& zunt, const std::string& bare, const std::string& jpeg,
                    const std::string& siteProgram, const std::string& dir, int runs) {
    unsetenv("ZUNT_EXIT_AFTER_FIRST_FRAME");
    setenv("BARE_FRAME_STAY", "1", 1);
    const Site site = StartSite(siteProgram, dir);
    const std::string offline = "http://127.0.0.1:9";
    struct Mode {
        const char* name;
        std::string url;
    };
    const Mode modes[] = {{"online", site.url}, {"offline", offline}};

    std::printf("\nrunning game, watched from outside over %d starts each, turn about:\n", runs);
    std::vector<double> bareStable, stable[2];
    int remade[2] = {0, 0}, startsWithRemake[2] = {0, 0};
    std::set<std::string> titles[2];
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        const pid_t pid = Launch({bare, jpeg}, "");
        bareStable.push_back(WatchStart(pid, t, {"Bare"}).stableMs);
        Stop(pid);
        for (int k = 0; k < 2; ++k) {
            setenv("ZUNT_SITE_BASE_URL", modes[k].url.c_str(), 1);
            WriteOptions(dir);
            const auto tz = Clock::now();
            const pid_t z = Launch({zunt}, dir);
            const Watch w = WatchStart(z, tz, {"Form1", "Form7"});
            Stop(z);
            stable[k].push_back(w.stableMs);
            remade[k] += w.remade;
            startsWithRemake[k] += w.remade > 0;
            titles[k].insert(w.remadeTitles.begin(), w.remadeTitles.end());
        }
    }
    const double bareMedian = Summarise(bareStable).median;
    std::printf("  bare Qt          first stable frame %7.1f ms (median)\n", bareMedian);
    for (int k = 0; k < 2; ++k) {
        std::string which;
        for (const std::string& t : titles[k])
            which += " " + t;
        const double median = Summarise(stable[k]).median;
        std::printf("  zunt %-8s      first stable frame %7.1f ms (median), %.2f times the bare "
                    "window; windows made anew: %d in %d of %d starts%s%s\n",
                    modes[k].name, median, median / bareMedian, remade[k], startsWithRemake[k],
                    runs, which.empty() ? "" : ":", which.c_str());
    }
    std::fflush(stdout);

    std::printf("\nprocess-tree PSS 8 s after the start, side by side:\n");
    auto pssAfter8s = [](const std::vector<std::string>& argv, const std::string& cwd,
                         long* switchesPerTenSeconds, int* helpers) {
        const pid_t pid = Launch(argv, cwd);
        std::this_thread::sleep_for(std::chrono::seconds(8));
        const double pss = TreePssMiB(pid);
        if (switchesPerTenSeconds) {
            const long before = HelperSwitches(pid);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            *switchesPerTenSeconds = HelperSwitches(pid) - before;
            *helpers = Helpers(pid);
        }
        Stop(pid);
        return pss;
    };
    // Rounds of the four, one after the other, and the median of each: the
    // PSS of shared libraries depends on what else runs on the machine.
    const bool peer = HaveKhangman();
    const std::string home = dir + "/peer-home";
    std::filesystem::create_directories(home);
    const int rounds = 3;
    std::vector<double> barePss, peerPss, zuntPss[2], wakes[2];
    int helpers[2] = {0, 0};
    for (int r = 0; r < rounds; ++r) {
        barePss.push_back(pssAfter8s({bare, jpeg}, "", nullptr, nullptr));
        if (peer) {
            const std::string realHome = std::getenv("HOME") ? std::getenv("HOME") : "";
            setenv("HOME", home.c_str(), 1);
            peerPss.push_back(pssAfter8s({"khangman"}, home, nullptr, nullptr));
            setenv("HOME", realHome.c_str(), 1);
        }
        for (int k = 0; k < 2; ++k) {
            setenv("ZUNT_SITE_BASE_URL", modes[k].url.c_str(), 1);
            WriteOptions(dir);
            long switches = 0;
            zuntPss[k].push_back(pssAfter8s({zunt}, dir, &switches, &helpers[k]));
            wakes[k].push_back(switches / 10.0);
        }
    }
    const double b = Summarise(barePss).median;
    const double pe = peer ? Summarise(peerPss).median : 0;
    std::printf("  (median of %d rounds)\n  bare Qt       %7.1f MiB\n", rounds, b);
    if (peer)
        std::printf("  khangman      %7.1f MiB\n", pe);
    else
        std::printf("  khangman      not installed\n");
    for (int k = 0; k < 2; ++k) {
        const double z = Summarise(zuntPss[k]).median;
        std::printf("  zunt %-8s %7.1f MiB (%.2f times the bare window, %.2f times khangman); "
                    "web engine helpers: %d, waking %.1f times a second (8-18 s)%s\n",
                    modes[k].name, z, z / b, peer ? z / pe : 0.0, helpers[k],
                    Summarise(wakes[k]).median,
                    k == 0 ? ", the login page on screen" : ", no page on screen");
    }
    std::fflush(stdout);
    if (site.pid > 0)
        Stop(site.pid);
}

} // namespace

// Two builds of the game, turn about, each from process start to its first
// frame in the same ready folder.
int CompareBuilds(const std::string& first, const std::string& second, int runs) {
    char tmpl[] = "/tmp/zunt-startup-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    setenv("ZUNT_EXIT_AFTER_FIRST_FRAME", "1", 1);
    setenv("ZUNT_SITE_BASE_URL", "http://127.0.0.1:9", 1);
    std::vector<double> a, b;
    for (int i = -1; i < runs; ++i) { // run -1 warms the file cache for both
        WriteOptions(dir);
        const double ta = RunOnce({first}, dir);
        WriteOptions(dir);
        const double tb = RunOnce({second}, dir);
        if (i >= 0) {
            a.push_back(ta);
            b.push_back(tb);
        }
    }
    const Stats sa = Summarise(a), sb = Summarise(b);
    std::printf("start to first frame over %d runs, turn about (median / best):\n", runs);
    std::printf("  %s\n            %7.1f ms / %7.1f ms\n", first.c_str(), sa.median, sa.min);
    std::printf("  %s\n            %7.1f ms / %7.1f ms\n", second.c_str(), sb.median, sb.min);
    std::printf("  ratio       %7.3f (median, first / second)\n", sa.median / sb.median);
    std::filesystem::remove_all(dir);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--compare")
        return CompareBuilds(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 20);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s ZUNT BARE JPEG [RUNS [SITE]]\n"
                     "       %s --compare ZUNT ZUNT [RUNS]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const int runs = argc > 4 ? std::atoi(argv[4]) : 15;
    char tmpl[] = "/tmp/zunt-startup-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    setenv("ZUNT_EXIT_AFTER_FIRST_FRAME", "1", 1);
    setenv("ZUNT_SITE_BASE_URL", "http://127.0.0.1:9", 1);

    std::vector<double> game, bare;
    // One warm-up run each, so that both start from a warm file cache.
    WriteOptions(dir);
    RunOnce({argv[1]}, dir);
    RunOnce({argv[2], argv[3]}, "");
    for (int i = 0; i < runs; ++i) {
        WriteOptions(dir);
        game.push_back(RunOnce({argv[1]}, dir));
        bare.push_back(RunOnce({argv[2], argv[3]}, ""));
    }
    const Stats g = Summarise(game), b = Summarise(bare);
    std::printf("start to first frame over %d runs (median / best):\n", runs);
    std::printf("  zunt      %7.1f ms / %7.1f ms\n", g.median, g.min);
    std::printf("  bare Qt   %7.1f ms / %7.1f ms\n", b.median, b.min);
    std::printf("  ratio     %7.2f (median)\n", g.median / b.median);
    std::fflush(stdout);
    if (argc > 5)
        RunningFigures(argv[1], argv[2], argv[3], argv[5], dir, runs);
    std::filesystem::remove_all(dir);
    return 0;
}
