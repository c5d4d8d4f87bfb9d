// SPDX-License-Identifier: MIT
#include "tools/words_tool.h"

#include <iostream>

// Hands the arguments and standard streams to Run and returns its exit status.
int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return zunt::words::Run(args, std::cin, std::cout, std::cerr);
}
