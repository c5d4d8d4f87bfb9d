// SPDX-License-Identifier: MIT
#pragma once
// The program's few options: --help, --version and --user-folder. Without
// options the game starts as always, in its working folder.
#include <QString>

namespace zunt {

struct CommandLine {
    bool run = true;  // false: print text and end with exitCode
    int exitCode = 0; // 0 after --help/--version, 2 after a wrong option
    bool toStdout = true;
    QString text; // what to print when !run
    bool userFolder = false;
};

// Reads argv as QApplication will see it: the toolkit's own options
// (-platform, -display, -style, ...) are let through for it.
CommandLine ParseCommandLine(int argc, char** argv);

} // namespace zunt
