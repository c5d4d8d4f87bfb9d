// Whole-process start to the first painted frame: the game (started in a
// ready folder, ending right after its main menu's first frame) beside a bare
// Qt program that shows the same JPEG in a frameless window.
// Usage: startup_bench ZUNT BARE JPEG [RUNS]   (needs an X display)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ZUNT BARE JPEG [RUNS]\n", argv[0]);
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
    std::filesystem::remove_all(dir);
    return 0;
}
