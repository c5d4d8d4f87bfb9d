// SPDX-License-Identifier: MIT
// The game watched from outside, beside its yardsticks, from one run, turn
// about:
// - the bare window (bare_frame: a bare Qt program showing the menu's JPEG in
//   a frameless window), the least engine program (bare_engine: one page in
//   a QWebEngineView with the game's engine settings and a store of cookies
//   and site storage on disk made as the game's) and Debian's khangman
//   (a game of the same kind, with its QML module; installed with apt-get
//   when it is missing and the benchmark runs as root);
// - the first stable frame: launch to the first damage of the program's main
//   window (its first window of at least 300 x 300) after it maps, where a
//   window of the same program and title shown anew under a new id within
//   the next two seconds counts from its own first damage; seen by one
//   watcher that waits on the display's events (map, damage) and asks the
//   same of every program; unpinned, and pinned (the program on core 0, the
//   watcher on core 1);
// - white frames: the main window's area taken every few milliseconds from
//   the launch until a second after the first stable frame, counting those
//   with a large white patch (a blank page over the menu);
// - the PSS and the private memory (USS) of each program's process tree 8 s
//   after its start, and its GUI thread's wake-ups (context switches per
//   second, 8-18 s after the start); the game's idle screens (message box,
//   main menu, high scores, options, about) each for 10 s.
// Every program runs under a session bus of its own that ends with it; the
// bus is not counted in its memory.
// Usage: startup_bench ZUNT BARE_FRAME BARE_ENGINE JPEG SITE [RUNS]   (an X display)
//        startup_bench --compare ZUNT ZUNT [RUNS]: two builds of the game side
//        by side, turn about, each from its start to its end right after its
//        first frame.
//        startup_bench --memory ZUNT BARE_FRAME BARE_ENGINE JPEG SITE [ROUNDS]:
//        memory only, each tree by process, the stores on disk and in memory.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void PinTo(int core) {
    if (core < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    sched_setaffinity(0, sizeof set, &set);
}

struct Launch {
    std::vector<std::string> argv;
    std::string dir;
    std::map<std::string, std::string> env;
};

// Starts the program under a session bus of its own (dbus-run-session),
// which ends when the program does; returns the bus runner's pid.
pid_t Start(const Launch& l, int core = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        PinTo(core);
        for (const auto& [k, v] : l.env)
            setenv(k.c_str(), v.c_str(), 1);
        if (!l.dir.empty() && chdir(l.dir.c_str()) != 0)
            _exit(127);
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (const std::string& a : l.argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

std::string Command(pid_t p) {
    std::ifstream f("/proc/" + std::to_string(p) + "/comm");
    std::string c;
    std::getline(f, c);
    return c;
}

bool IsBus(pid_t p) {
    return Command(p).rfind("dbus-", 0) == 0;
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

// The program's own processes: the tree without its session bus.
std::vector<pid_t> ProgramTree(pid_t runner) {
    std::vector<pid_t> t;
    for (pid_t p : Tree(runner))
        if (!IsBus(p))
            t.push_back(p);
    return t;
}

// The program itself: the first process of the tree that is not the bus's.
pid_t MainProcess(pid_t runner) {
    const auto t = ProgramTree(runner);
    return t.empty() ? -1 : t.front();
}

void Stop(pid_t runner) {
    for (pid_t p : ProgramTree(runner))
        kill(p, SIGKILL);
    // The bus runner ends its bus once the program has gone.
    for (int i = 0; i < 300; ++i) {
        if (waitpid(runner, nullptr, WNOHANG) == runner)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (pid_t p : Tree(runner))
        kill(p, SIGKILL);
    waitpid(runner, nullptr, 0);
}

// PSS and USS count the pages of shared libraries, which other programs on
// the machine that map the same libraries (other Qt or web-engine programs)
// share: they follow what else runs. The anonymous and shared memory's PSS
// (Pss_Anon + Pss_Shmem) is shared only within the program's own tree, so it
// is the program's own whatever runs beside it.
struct Memory {
    double pss = 0, uss = 0, anon = 0; // MiB
};

Memory TreeMemory(pid_t runner) {
    long pss = 0, uss = 0, anon = 0;
    for (pid_t p : ProgramTree(runner)) {
        std::ifstream f("/proc/" + std::to_string(p) + "/smaps_rollup");
        for (std::string line; std::getline(f, line);) {
            if (line.rfind("Pss:", 0) == 0)
                pss += std::stol(line.substr(4));
            else if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
                uss += std::stol(line.substr(line.find(':') + 1));
            else if (line.rfind("Pss_Anon:", 0) == 0 || line.rfind("Pss_Shmem:", 0) == 0)
                anon += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return {pss / 1024.0, uss / 1024.0, anon / 1024.0};
}

// A process of the tree by its part: the program itself, or the engine's
// helper of the type its command line names (zygote, renderer, ...).
std::string Part(pid_t p, pid_t main) {
    if (p == main)
        return "main";
    std::ifstream f("/proc/" + std::to_string(p) + "/cmdline", std::ios::binary);
    const std::string cmd((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto at = cmd.find("--type=");
    if (at == std::string::npos)
        return Command(p);
    // (The engine's helpers write their titles over their command lines.)
    return cmd.substr(at + 7, cmd.find_first_of(std::string("\0 ", 2), at) - at - 7);
}

// The memory of each part of the tree (parts of one type summed).
std::map<std::string, Memory> PartMemory(pid_t runner) {
    std::map<std::string, Memory> parts;
    const pid_t main = MainProcess(runner);
    for (pid_t p : ProgramTree(runner)) {
        Memory& m = parts[Part(p, main)];
        std::ifstream f("/proc/" + std::to_string(p) + "/smaps_rollup");
        for (std::string line; std::getline(f, line);) {
            const auto kib = [&] { return std::stol(line.substr(line.find(':') + 1)) / 1024.0; };
            if (line.rfind("Pss:", 0) == 0)
                m.pss += kib();
            else if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
                m.uss += kib();
            else if (line.rfind("Pss_Anon:", 0) == 0 || line.rfind("Pss_Shmem:", 0) == 0)
                m.anon += kib();
        }
    }
    return parts;
}

long Switches(pid_t process, pid_t thread) {
    std::ifstream f("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) +
                    "/status");
    long n = 0;
    for (std::string line; std::getline(f, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            n += std::stol(line.substr(line.find(':') + 1));
    return n;
}

long GuiSwitches(pid_t runner) {
    const pid_t p = MainProcess(runner);
    return p > 0 ? Switches(p, p) : 0;
}

long TreeSwitches(pid_t runner) {
    long n = 0;
    for (pid_t p : ProgramTree(runner)) {
        std::error_code ec;
        for (const auto& t :
             std::filesystem::directory_iterator("/proc/" + std::to_string(p) + "/task", ec))
            n += Switches(p, std::stoi(t.path().filename()));
    }
    return n;
}

// ---------------------------------------------------------------------------
// The display, watched through its events.

class Display {
public:
    Display() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
        if (ext && ext->present) {
            damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
            std::free(
                xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
        }
        pidAtom_ = Atom("_NET_WM_PID");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~Display() { xcb_disconnect(c_); }
    bool ok() const { return !xcb_connection_has_error(c_) && damageEvent_ >= 0; }
    xcb_connection_t* connection() const { return c_; }
    xcb_window_t root() const { return root_; }

    struct Window {
        xcb_window_t id;
        std::string title;
        int width, height;
        double mappedMs = -1, firstDamageMs = -1;
        bool ours = false, checked = false;
    };

    struct Watch {
        double stableMs = -1; // launch to the first damage of the main window that stays
        int remade = 0;       // windows of the program shown anew under a new id
        std::set<std::string> remadeTitles;
    };

    // From the launch until two seconds after the main window's last
    // showing (20 s at most, or the program's end).
    Watch WatchStart(pid_t runner, Clock::time_point launched) {
        Watch w;
        std::map<xcb_window_t, Window> windows;
        std::map<std::string, xcb_window_t> shownByTitle;
        xcb_window_t main = 0;
        double lastChange = -1;
        const auto consider = [&](xcb_window_t id) {
            Window& win = windows[id];
            win.id = id;
            if (win.checked)
                return;
            win.checked = true;
            const auto t = ProgramTree(runner);
            const std::set<pid_t> pids(t.begin(), t.end());
            const auto pid = Property32(id, pidAtom_);
            win.ours = pid && pids.count(static_cast<pid_t>(*pid));
            if (!win.ours)
                return;
            win.title = Title(id);
            if (auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, id), nullptr)) {
                win.width = g->width;
                win.height = g->height;
                std::free(g);
            }
            const xcb_damage_damage_t d = xcb_generate_id(c_);
            xcb_damage_create(c_, d, id, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(c_);
        };
        const auto mapped = [&](xcb_window_t id) {
            consider(id);
            Window& win = windows[id];
            if (!win.ours || win.mappedMs >= 0)
                return;
            win.mappedMs = MsSince(launched);
        };
        const auto damaged = [&](xcb_window_t id) {
            auto it = windows.find(id);
            if (it == windows.end() || !it->second.ours || it->second.mappedMs < 0 ||
                it->second.firstDamageMs >= 0)
                return;
            Window& win = it->second;
            win.firstDamageMs = MsSince(launched);
            if (!main && win.width >= 300 && win.height >= 300)
                main = win.id;
            auto shown = shownByTitle.find(win.title);
            if (shown == shownByTitle.end()) {
                shownByTitle[win.title] = win.id;
                if (win.id == main) {
                    w.stableMs = win.firstDamageMs;
                    lastChange = win.firstDamageMs;
                }
            } else if (shown->second != win.id) {
                shown->second = win.id;
                ++w.remade;
                w.remadeTitles.insert(win.title);
                if (windows[main].title == win.title) {
                    main = win.id;
                    w.stableMs = win.firstDamageMs;
                }
                lastChange = win.firstDamageMs;
            }
        };
        const int fd = xcb_get_file_descriptor(c_);
        while (MsSince(launched) < 20000) {
            if (lastChange >= 0 && MsSince(launched) > lastChange + 2000)
                break;
            if (waitpid(runner, nullptr, WNOHANG) == runner)
                break;
            xcb_generic_event_t* e = xcb_poll_for_event(c_);
            if (!e) {
                pollfd p{fd, POLLIN, 0};
                poll(&p, 1, 50);
                continue;
            }
            const int type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const xcb_window_t id = reinterpret_cast<xcb_create_notify_event_t*>(e)->window;
                // Its own map and its reparenting into the window manager's frame.
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c_, id, XCB_CW_EVENT_MASK, &mask);
                xcb_flush(c_);
            } else if (type == XCB_REPARENT_NOTIFY) {
                const xcb_window_t id = reinterpret_cast<xcb_reparent_notify_event_t*>(e)->window;
                if (IsViewable(id))
                    mapped(id); // mapped before the watch could ask for its map
            } else if (type == XCB_MAP_NOTIFY) {
                mapped(reinterpret_cast<xcb_map_notify_event_t*>(e)->window);
            } else if (type == damageEvent_) {
                damaged(reinterpret_cast<xcb_damage_notify_event_t*>(e)->drawable);
            }
            std::free(e);
        }
        return w;
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }
    std::optional<uint32_t> Property32(xcb_window_t w, xcb_atom_t atom) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<uint32_t> v;
        if (r && xcb_get_property_value_length(r) == 4)
            v = *static_cast<uint32_t*>(xcb_get_property_value(r));
        std::free(r);
        return v;
    }
    std::string Title(xcb_window_t w) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        std::string t;
        if (r)
            t.assign(static_cast<const char*>(xcb_get_property_value(r)),
                     static_cast<size_t>(xcb_get_property_value_length(r)));
        std::free(r);
        return t;
    }
    bool IsViewable(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return v;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    int damageEvent_ = -1;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

// Frames of the screen's area where the main window shows (150, 100, 680 x
// 512), taken every few milliseconds until `until` ms after the launch; a
// frame with at least 2 % of its pixels white (all channels 240 or more)
// shows a blank patch.
struct Frames {
    int taken = 0, white = 0;
};

Frames WhiteFrames(Display& d, Clock::time_point launched, double until) {
    Frames f;
    xcb_connection_t* c = d.connection();
    while (MsSince(launched) < until) {
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d.root(), 150, 100, 680, 512, ~0u),
            nullptr);
        if (img && img->depth >= 24) {
            const uint8_t* p = xcb_get_image_data(img);
            const int n = xcb_get_image_data_length(img) / 4;
            int white = 0;
            for (int i = 0; i < n; ++i)
                white += p[4 * i] >= 240 && p[4 * i + 1] >= 240 && p[4 * i + 2] >= 240;
            ++f.taken;
            f.white += white * 50 >= n;
        }
        std::free(img);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return f;
}

// ---------------------------------------------------------------------------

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
        execl(program.c_str(), program.c_str(), "--development", "--db",
              (dir + "/site.sqlite").c_str(), "127.0.0.1", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char ch;
    while (out.find('\n') == std::string::npos && read(fds[0], &ch, 1) == 1)
        out += ch;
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

bool Installed(const char* package) {
    const std::string q = std::string("dpkg-query -W -f='${Status}' ") + package +
                          " 2>/dev/null | grep -q 'install ok installed'";
    return std::system(q.c_str()) == 0;
}

// Debian's khangman shows an empty window without its QML module: the peer
// is installed whole, or not counted.
bool HavePeer() {
    const char* packages[] = {"khangman", "qml-module-org-kde-newstuff"};
    const bool whole = Installed(packages[0]) && Installed(packages[1]);
    if (!whole && geteuid() == 0 &&
        std::system("DEBIAN_FRONTEND=noninteractive apt-get install -y -q khangman "
                    "qml-module-org-kde-newstuff >/dev/null 2>&1") != 0)
        return false;
    return Installed(packages[0]) && Installed(packages[1]);
}

void WriteOptions(const std::string& dir) {
    std::ofstream f(dir + "/Options.ini", std::ios::binary | std::ios::trunc);
    f << "Language :\r\n1\r\n\r\nLetters :\r\n1\r\n\r\nPassword Char :\r\n*\r\n\r\n"
         "// Do not change anything in this file unless you know exactly what you are doing!!\r\n";
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Says when xdotool failed: a figure taken on a screen that did not open
// would be a wrong one.
void Xdotool(const std::string& args) {
    if (std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) != 0)
        std::fprintf(stderr, "xdotool %s failed\n", args.c_str());
}

// A key pressed and let go. When xdotool finds the input focus on the root
// (the pointer's window) it can leave the key held in the display, which then
// repeats it 25 times a second into the focused screen: the let-go is sent
// once more, on its own.
void Key(const std::string& key) {
    Xdotool("key " + key);
    Xdotool("keyup " + key);
}

struct Program {
    std::string name;
    Launch launch;
    bool zunt = false;
};

// Launch to the end of a program that ends right after its first frame.
double RunOnce(const std::string& program, const std::string& dir) {
    const auto t = Clock::now();
    const pid_t r = Start({{program}, dir, {}});
    int status = 0;
    waitpid(r, &status, 0);
    const double ms = MsSince(t);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program.c_str(), status);
        std::exit(1);
    }
    return ms;
}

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
        const double ta = RunOnce(first, dir);
        WriteOptions(dir);
        const double tb = RunOnce(second, dir);
        if (i >= 0) {
            a.push_back(ta);
            b.push_back(tb);
        }
    }
    const double ma = Median(a), mb = Median(b);
    std::printf("start to first frame over %d runs, turn about (median / best):\n", runs);
    std::printf("  %s\n            %7.1f ms / %7.1f ms\n", first.c_str(), ma,
                *std::min_element(a.begin(), a.end()));
    std::printf("  %s\n            %7.1f ms / %7.1f ms\n", second.c_str(), mb,
                *std::min_element(b.begin(), b.end()));
    std::printf("  ratio       %7.3f (median, first / second)\n", ma / mb);
    std::filesystem::remove_all(dir);
    return 0;
}

// Memory only, turn about, with each program's tree taken apart: the
// game with its store of cookies and site storage on disk (as at a later
// start, and made anew as at a player's first) and, beside it, kept in
// memory (a play folder where the store cannot be made), and the
// least engine program with no store and with one on disk like the game's.
int MemoryOnly(char** argv, int rounds) {
    const std::string zunt = argv[2], bareFrame = argv[3], bareEngine = argv[4], jpeg = argv[5];
    char tmpl[] = "/tmp/zunt-memory-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string inMemory = dir + "/in-memory", engineStore = dir + "/engine-store";
    const std::string newStore = dir + "/new-store";
    std::filesystem::create_directories(inMemory);
    std::filesystem::create_directories(newStore);
    // A file where the store's folder would be: the game keeps its store in memory.
    std::ofstream(inMemory + "/WebStore") << "";
    setenv("BARE_FRAME_STAY", "1", 1);
    const Site site = StartSite(argv[6], dir);
    if (site.url.empty()) {
        std::fprintf(stderr, "the site did not start\n");
        return 1;
    }
    const std::string login = site.url + "/app/login.php";
    const Program bare{"bare window", {{bareFrame, jpeg}, "", {}}};
    const Program engine{"least engine", {{bareEngine, login}, "", {}}};
    const Program engineDisk{"engine, store", {{bareEngine, login, engineStore}, "", {}}};
    const Program online{"zunt online", {{zunt}, dir, {{"ZUNT_SITE_BASE_URL", site.url}}}, true};
    const Program onlineMemory{
        "zunt on, mem", {{zunt}, inMemory, {{"ZUNT_SITE_BASE_URL", site.url}}}, true};
    const Program onlineNew{
        "zunt on, new", {{zunt}, newStore, {{"ZUNT_SITE_BASE_URL", site.url}}}, true};
    const Program offlineGame{
        "zunt offline", {{zunt}, dir, {{"ZUNT_SITE_BASE_URL", "http://127.0.0.1:9"}}}, true};
    const std::string peerHome = dir + "/peer-home";
    std::filesystem::create_directories(peerHome);
    const Program khangman{"khangman", {{"khangman"}, peerHome, {{"HOME", peerHome}}}};
    std::vector<const Program*> weighed{&bare,         &engine,    &engineDisk, &online,
                                        &onlineMemory, &onlineNew, &offlineGame};
    if (HavePeer())
        weighed.insert(weighed.begin() + 1, &khangman);
    std::map<std::string, std::vector<Memory>> all;
    std::map<std::string, std::map<std::string, std::vector<Memory>>> parts;
    for (int r = 0; r < rounds + 1; ++r) { // the first round warms the files and makes the stores
        for (const Program* p : weighed) {
            if (p->zunt)
                WriteOptions(p->launch.dir);
            if (p == &onlineNew) // a player's first start: the store is made anew
                std::filesystem::remove_all(newStore + "/WebStore");
            const pid_t runner = Start(p->launch);
            std::this_thread::sleep_for(std::chrono::seconds(8));
            const Memory m = TreeMemory(runner);
            const auto byPart = PartMemory(runner);
            Stop(runner);
            if (r == 0)
                continue;
            all[p->name].push_back(m);
            for (const auto& [part, pm] : byPart)
                parts[p->name][part].push_back(pm);
        }
    }
    const auto median = [](const std::vector<Memory>& v, double Memory::*field) {
        std::vector<double> x;
        for (const Memory& m : v)
            x.push_back(m.*field);
        return Median(x);
    };
    std::printf("process tree 8 s after the start, median of %d rounds, turn about (MiB; "
                "ratios to the least engine with the same store and to the bare window)\n",
                rounds);
    std::printf("  %-14s %6s %6s %6s   %11s   %11s   rounds' PSS\n", "", "PSS", "USS", "anon",
                "PSS ratios", "anon ratios");
    for (const Program* p : weighed) {
        const auto& v = all[p->name];
        const Program* yard = p == &onlineMemory ? &engine : &engineDisk;
        const double P = median(v, &Memory::pss), A = median(v, &Memory::anon);
        std::string each;
        for (const Memory& m : v)
            each += " " + std::to_string(static_cast<int>(m.pss + 0.5));
        std::printf("  %-14s %6.1f %6.1f %6.1f   %5.2f %5.2f   %5.2f %5.2f  %s\n", p->name.c_str(),
                    P, median(v, &Memory::uss), A, P / median(all[yard->name], &Memory::pss),
                    P / median(all[bare.name], &Memory::pss),
                    A / median(all[yard->name], &Memory::anon),
                    A / median(all[bare.name], &Memory::anon), each.c_str());
    }
    std::printf("\nby process (MiB, median; PSS / USS / anon)\n");
    for (const Program* p : weighed) {
        std::printf("  %-14s", p->name.c_str());
        for (const auto& [part, v] : parts[p->name])
            std::printf("  %s %.1f/%.1f/%.1f%s", part.c_str(), median(v, &Memory::pss),
                        median(v, &Memory::uss), median(v, &Memory::anon),
                        v.size() == all[p->name].size() ? "" : "*");
        std::printf("\n");
    }
    Stop(site.pid);
    std::filesystem::remove_all(dir);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--compare")
        return CompareBuilds(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 20);
    if (argc >= 7 && std::string(argv[1]) == "--memory")
        return MemoryOnly(argv, argc > 7 ? std::max(1, std::atoi(argv[7])) : 5);
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: %s ZUNT BARE_FRAME BARE_ENGINE JPEG SITE [RUNS]\n"
                     "       %s --compare ZUNT ZUNT [RUNS]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string zunt = argv[1], bareFrame = argv[2], bareEngine = argv[3], jpeg = argv[4];
    const int runs = argc > 6 ? std::max(1, std::atoi(argv[6])) : 15;
    char tmpl[] = "/tmp/zunt-startup-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string peerHome = dir + "/peer-home";
    std::filesystem::create_directories(peerHome);
    unsetenv("ZUNT_EXIT_AFTER_FIRST_FRAME");
    setenv("BARE_FRAME_STAY", "1", 1);

    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 1;
    }
    const Site site = StartSite(argv[5], dir);
    if (site.url.empty()) {
        std::fprintf(stderr, "the site did not start\n");
        return 1;
    }
    const std::string offline = "http://127.0.0.1:9";
    const bool peer = HavePeer();

    const Program bare{"bare window", {{bareFrame, jpeg}, "", {}}};
    // Its page keeps a store on disk as the game's pages do.
    const Program engine{
        "least engine", {{bareEngine, site.url + "/app/login.php", dir + "/engine-store"}, "", {}}};
    const Program khangman{"khangman", {{"khangman"}, peerHome, {{"HOME", peerHome}}}};
    const Program online{"zunt online", {{zunt}, dir, {{"ZUNT_SITE_BASE_URL", site.url}}}, true};
    const Program offlineGame{
        "zunt offline", {{zunt}, dir, {{"ZUNT_SITE_BASE_URL", offline}}}, true};
    std::vector<const Program*> framed{&bare, &online, &offlineGame};
    if (peer)
        framed.insert(framed.begin() + 1, &khangman);

    std::printf("ZUNT start-up beside its yardsticks, one run, turn about%s\n",
                peer ? "" : " (khangman with its QML module is not installed: not counted)");

    // First stable frame, unpinned and pinned.
    std::map<std::string, double> stable[2];
    std::map<std::string, std::pair<int, std::set<std::string>>> remade;
    for (int pinned = 0; pinned < 2; ++pinned) {
        PinTo(pinned ? 1 : -1);
        if (!pinned) {
            cpu_set_t all;
            CPU_ZERO(&all);
            for (int i = 0; i < CPU_SETSIZE; ++i)
                CPU_SET(i, &all);
            sched_setaffinity(0, sizeof all, &all);
        }
        std::map<std::string, std::vector<double>> times;
        for (int i = 0; i < runs + 1; ++i) { // the first round warms the file cache
            for (const Program* p : framed) {
                if (p->zunt)
                    WriteOptions(dir);
                const auto t = Clock::now();
                const pid_t r = Start(p->launch, pinned ? 0 : -1);
                const Display::Watch w = display.WatchStart(r, t);
                Stop(r);
                if (i == 0)
                    continue;
                times[p->name].push_back(w.stableMs);
                if (!pinned) {
                    remade[p->name].first += w.remade;
                    remade[p->name].second.insert(w.remadeTitles.begin(), w.remadeTitles.end());
                }
            }
        }
        for (const auto& [name, v] : times)
            stable[pinned][name] = Median(v);
    }
    PinTo(-1);
    {
        cpu_set_t all;
        CPU_ZERO(&all);
        for (int i = 0; i < CPU_SETSIZE; ++i)
            CPU_SET(i, &all);
        sched_setaffinity(0, sizeof all, &all);
    }
    std::printf("\nfirst stable frame, median of %d starts (ms; ratio to the bare window%s)\n",
                runs, peer ? ", to khangman" : "");
    std::printf("  %-14s %20s %20s   windows made anew\n", "", "unpinned", "pinned (core 0)");
    for (const Program* p : framed) {
        std::printf("  %-14s", p->name.c_str());
        for (int pinned = 0; pinned < 2; ++pinned) {
            const double v = stable[pinned][p->name], b = stable[pinned][bare.name];
            const double k = peer ? stable[pinned][khangman.name] : 0;
            char cell[64];
            if (peer)
                std::snprintf(cell, sizeof cell, "%7.1f %5.2f %5.3f", v, v / b, v / k);
            else
                std::snprintf(cell, sizeof cell, "%7.1f %5.2f", v, v / b);
            std::printf(" %20s", cell);
        }
        std::string which;
        for (const std::string& t : remade[p->name].second)
            which += " " + t;
        std::printf("   %d%s%s\n", remade[p->name].first, which.empty() ? "" : ":", which.c_str());
    }
    std::fflush(stdout);

    // White frames while the game starts, beside a blank page in the same
    // place (that the count sees a white patch when there is one).
    std::printf("\nframes of the main window's area every few ms, launch to 3 s after the first "
                "stable frame, 5 starts each\n");
    const Program blank{"blank page", {{bareEngine, "about:blank"}, "", {}}};
    stable[0][blank.name] = 2000; // the engine shows its first page within it
    for (const Program* p : {&offlineGame, &online, &blank}) {
        Frames all;
        for (int i = 0; i < 5; ++i) {
            WriteOptions(dir);
            const auto t = Clock::now();
            const pid_t r = Start(p->launch);
            const Frames f = WhiteFrames(display, t, stable[0][p->name] + 3000);
            Stop(r);
            all.taken += f.taken;
            all.white += f.white;
        }
        std::printf("  %-14s %5d frames, %d with a white patch%s\n", p->name.c_str(), all.taken,
                    all.white, p == &blank ? "   (the count's own check)" : "");
    }
    std::fflush(stdout);

    // Memory and wake-ups, turn about.
    std::vector<const Program*> weighed{&bare, &engine, &online, &offlineGame};
    if (peer)
        weighed.insert(weighed.begin() + 2, &khangman);
    const int rounds = 3;
    std::map<std::string, std::vector<double>> pss, uss, anon, gui, tree;
    for (int r = 0; r < rounds; ++r) {
        for (const Program* p : weighed) {
            if (p->zunt)
                WriteOptions(dir);
            const pid_t runner = Start(p->launch);
            std::this_thread::sleep_for(std::chrono::seconds(8));
            const Memory m = TreeMemory(runner);
            pss[p->name].push_back(m.pss);
            uss[p->name].push_back(m.uss);
            anon[p->name].push_back(m.anon);
            const long g0 = GuiSwitches(runner), t0 = TreeSwitches(runner);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            gui[p->name].push_back((GuiSwitches(runner) - g0) / 10.0);
            tree[p->name].push_back((TreeSwitches(runner) - t0) / 10.0);
            Stop(runner);
        }
    }
    std::map<std::string, double> P, U, A;
    for (const Program* p : weighed) {
        P[p->name] = Median(pss[p->name]);
        U[p->name] = Median(uss[p->name]);
        A[p->name] = Median(anon[p->name]);
    }
    std::printf("\nprocess tree 8 s after the start, median of %d rounds (MiB; ratios to the "
                "least engine, the bare window%s)\n",
                rounds, peer ? ", khangman" : "");
    std::printf("  %-14s %6s %6s %6s   %-17s   %s\n", "", "PSS", "USS", "anon", "PSS ratios",
                "anon ratios");
    for (const Program* p : weighed) {
        const auto ratios = [&](std::map<std::string, double>& m) {
            const double v = m[p->name];
            char cell[64];
            if (peer)
                std::snprintf(cell, sizeof cell, "%5.2f %5.2f %5.2f", v / m[engine.name],
                              v / m[bare.name], v / m[khangman.name]);
            else
                std::snprintf(cell, sizeof cell, "%5.2f %5.2f", v / m[engine.name],
                              v / m[bare.name]);
            return std::string(cell);
        };
        std::printf("  %-14s %6.1f %6.1f %6.1f   %-17s   %s\n", p->name.c_str(), P[p->name],
                    U[p->name], A[p->name], ratios(P).c_str(), ratios(A).c_str());
    }
    std::printf("\nwake-ups a second, 8-18 s after the start (GUI thread / whole tree)\n");
    for (const Program* p : weighed)
        std::printf("  %-14s %5.2f / %6.2f%s\n", p->name.c_str(), Median(gui[p->name]),
                    Median(tree[p->name]),
                    p == &online        ? "   the login page on screen"
                    : p == &offlineGame ? "   the \"NoNet\" box on screen"
                                        : "");
    std::fflush(stdout);

    // The game's idle screens, offline, opened from outside.
    std::printf("\nthe game's idle screens, offline: GUI thread wake-ups a second over 10 s\n");
    {
        WriteOptions(dir);
        const pid_t runner = Start(offlineGame.launch);
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const auto idle = [&](const char* screen) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const long s0 = GuiSwitches(runner);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            std::printf("  %-14s %5.2f\n", screen, (GuiSwitches(runner) - s0) / 10.0);
            std::fflush(stdout);
        };
        const auto click = [](int k) { // the main menu's image k
            Xdotool("mousemove --sync " + std::to_string(150 + 120) + " " +
                    std::to_string(100 + 99 + 33 * k + 16) + " click 1");
        };
        idle("message box");
        Xdotool("search --onlyvisible --name '^ZUNT – Message$' windowactivate --sync");
        Key("Return");
        idle("main menu");
        click(3);
        idle("high scores");
        Key("Escape");
        click(2);
        idle("options");
        Xdotool("mousemove --sync 608 432 click 1"); // its Cancel
        click(4);
        idle("about");
        Xdotool("mousemove --sync 468 492 click 1"); // its Close
        Stop(runner);
    }

    Stop(site.pid);
    std::filesystem::remove_all(dir);
    return 0;
}
