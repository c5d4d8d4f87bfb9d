#pragma once
// Options.ini: ten lines, the three settings and the running marker in line 10.
#include "core/file_io.h"
#include "core/types.h"

#include <optional>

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
// file is touched and the result is ok: a file that was never marked running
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
    bool usable = false;
    // true: the rule line is not "1", "2" or "3": SettingsUnusable is raised,
    // the activation goes on with the rule unchanged.
    bool ruleInvalid = false;
    Settings settings; // Language and PasswordChar valid when usable; EdgeLetterRule
                       // valid when usable && !ruleInvalid
};
SettingsCheck CheckSettingsLines(const std::vector<Bytes>& lines);

} // namespace zunt
