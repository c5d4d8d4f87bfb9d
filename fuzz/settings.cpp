// SPDX-License-Identifier: MIT
// The settings reader: any file text is split into lines and checked the way
// the main menu does. Properties: the rewrite of the lines reads back as the
// same lines, and the settings of a usable file, saved the way the options
// screen saves them, read back as the same settings.
#include "check.h"
#include "core/file_io.h"
#include "rules/settings_file.h"

#include <cstddef>
#include <cstdint>

using namespace zunt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes text(reinterpret_cast<const char*>(data), size);
    const std::vector<Bytes> lines = SplitLines(text);
    FUZZ_CHECK(SplitLines(RewriteSettingsText(lines)) == lines);

    const SettingsCheck check = CheckSettingsLines(lines);
    if (lines.size() >= 10)
        (void)ReadMarker(lines[9]);
    // A rule the check refused leaves no box checked, so the options screen
    // would save an empty rule line: only whole settings are saved back.
    if (!check.Usable || check.RuleInvalid)
        return 0;
    const std::vector<Bytes> saved = OptionsSaveLines(
        check.Settings.Language, check.Settings.EdgeLetterRule, check.Settings.PasswordChar);
    const std::vector<Bytes> reread = SplitLines(OptionsSaveText(saved));
    FUZZ_CHECK(reread == saved);
    FUZZ_CHECK(ReadMarker(reread[9]) == MarkerState::Running);
    const SettingsCheck again = CheckSettingsLines(reread);
    FUZZ_CHECK(again.Usable && !again.RuleInvalid);
    FUZZ_CHECK(again.Settings.Language == check.Settings.Language);
    FUZZ_CHECK(again.Settings.PasswordChar == check.Settings.PasswordChar);
    FUZZ_CHECK(again.Settings.EdgeLetterRule == check.Settings.EdgeLetterRule);
    return 0;
}
