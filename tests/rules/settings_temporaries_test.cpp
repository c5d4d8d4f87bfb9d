// SPDX-License-Identifier: MIT
// The start-up's clean-up of temporary files a killed settings writer left.
#include "rules/settings_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zunt;

// Only the writer's own temporaries that are older than the lock go; one
// that a writer is filling right now, and files that only look alike, stay.
TEST(SettingsTemporaries, OnlyTheWritersOwnOlderOnesGo) {
    const fs::path folder =
        fs::temp_directory_path() / ("zunt-temporaries-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto lockedAt = fs::file_time_type::clock::now();
    const auto before = lockedAt - std::chrono::minutes(5);
    const auto after = lockedAt + std::chrono::seconds(5);
    struct Case {
        const char* name;
        fs::file_time_type written;
        bool removed;
    };
    const Case cases[] = {
        {".Options.ini.a1B2c3", before, true},   {".Options.ini.ZZZZZZ", before, true},
        {".Options.ini.a1B2c3x", before, false}, // seven characters
        {".Options.ini.a1B2c", before, false},   {".Options.ini.a1-2c3", before, false},
        {"Options.ini.a1B2c3", before, false},   {".Words1.zunt.a1B2c3", before, false},
        {".Options.ini.Qw3rty", after, false}, // a writer at work now
        {"Options.ini", before, false},
    };
    for (const Case& c : cases) {
        std::ofstream(folder / c.name) << "x";
        fs::last_write_time(folder / c.name, c.written);
    }
    fs::create_directory(folder / ".Options.ini.dir123");
    fs::last_write_time(folder / ".Options.ini.dir123", before);

    EXPECT_EQ(RemoveStaleTemporaryFiles(folder / SettingsFileName, lockedAt), 2u);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(folder / ".Options.ini.dir123"));
    fs::remove_all(folder);
}
