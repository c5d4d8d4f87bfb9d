// SPDX-License-Identifier: MIT
#pragma once
// Options.ini: ten lines, the three settings and the running marker in line 10.
#include "core/file_io.h"
#include "core/types.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zunt {

inline constexpr const char* SettingsFileName = "Options.ini";
inline constexpr const char* MarkerIdle =
    "// Do not change anything in this file unless you know exactly what you are doing!!";
inline constexpr const char* MarkerRunning =
    "// Do not change anything in this file unless you know exactly what you are doing!!!";

// The lines of the file (CR LF, LF or CR; a final break adds no line), or
// nothing when the file does not exist.
std::optional<std::vector<Bytes>> ReadSettingsLines(const std::filesystem::path& file);

// The bytes RewriteSettings writes: every line followed by CR LF.
Bytes RewriteSettingsText(const std::vector<Bytes>& lines);

// Sets line 10 of lines to marker and writes all lines (RewriteSettingsText),
// replacing the file atomically. When lines does not hold exactly ten lines
// (the file had another line count when it was read), neither lines nor the
// file is touched and the result is Ok: a file that was never marked running
// needs no idle marker, and a damaged file is left for the player to repair.
WriteResult RewriteSettings(const std::filesystem::path& file, std::vector<Bytes>& lines,
                            const Bytes& marker);

// The ten lines the options screen saves. rule empty -> empty line 5.
std::vector<Bytes> OptionsSaveLines(Language language, std::optional<EdgeLetterRule> rule,
                                    std::uint8_t passwordChar);
// Those lines joined by CR LF, MarkerRunning last, no final line break.
Bytes OptionsSaveText(const std::vector<Bytes>& lines);

// What the creation step makes of line 10.
enum class MarkerState { Idle, Running, Other };
MarkerState ReadMarker(const Bytes& line10);

// The checks of the main menu's activation on a fresh read of the file.
struct SettingsCheck {
    // false: SettingsUnusable, and the activation stops before anything is applied
    // (line 2, 5 or 8 empty or missing, a letter or digit as password character,
    // a language other than "1"/"2").
    bool Usable = false;
    // true: the rule line is not "1", "2" or "3": SettingsUnusable is raised,
    // the activation goes on with the rule unchanged.
    bool RuleInvalid = false;
    zunt::Settings Settings; // Language and PasswordChar valid when Usable; EdgeLetterRule
                             // valid when Usable && !RuleInvalid
};
SettingsCheck CheckSettingsLines(const std::vector<Bytes>& lines);

// When the settings file's folder cannot be written.
enum class SettingsMoment {
    Start, // the lock or the running marker at start-up: the program cannot run
    End,   // the idle marker at the end: the program ends all the same
};
// The text the player reads (UTF-8), in the player's language: the folder and
// the reason (the system's error number).
std::string SettingsFolderError(Language language, const std::filesystem::path& folder,
                                int errorNumber, SettingsMoment moment);

// Removes the temporary files the settings writer leaves behind when it is
// killed (".Options.ini." and six characters, beside the file) that were last
// written before olderThan. Other files are not touched. Returns how many went.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& settingsFile,
                                      std::filesystem::file_time_type olderThan);

} // namespace zunt
