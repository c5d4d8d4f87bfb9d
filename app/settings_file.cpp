/*
 * Moves the settings file between bytes on disk, a list of lines and checked values.
 * ReadSettingsLines yields the list that CheckSettingsLines judges and whose tenth line
 * RewriteSettings replaces before writing all of it back. OptionsSaveLines builds a fresh list
 * instead, and OptionsSaveText joins it. The functions share no state, so the caller carries the
 * list from one to the next.
 */
#include "app/settings_file.h"

#include "core/cp1251.h"

namespace zunt {

std::optional<std::vector<Bytes>> ReadSettingsLines(const std::filesystem::path& file) {
    const std::optional<Bytes> text = ReadWholeFile(file);
    if (!text) {
        return std::nullopt;
    }
    return SplitLines(*text);
}

Bytes RewriteSettingsText(const std::vector<Bytes>& lines) {
    Bytes out;
    for (const Bytes& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

WriteResult RewriteSettings(const std::filesystem::path& file, std::vector<Bytes>& lines,
                            const Bytes& marker) {
    if (lines.size() != 10) {
        return {};
    }
    // The caller's list changes before the write, so after a failed write it holds the new marker
    // while the file may not.
    lines[9] = marker;
    return WriteFileAtomically(file, RewriteSettingsText(lines));
}

std::vector<Bytes> OptionsSaveLines(Language language, std::optional<EdgeLetterRule> rule,
                                    std::uint8_t passwordChar) {
    return {
        "Language :",
        language == Language::Bulgarian ? "2" : "1",
        "",
        "Letters :",
        rule ? Bytes(1, static_cast<char>('0' + static_cast<int>(*rule))) : Bytes(),
        "",
        "Password Char :",
        Bytes(1, static_cast<char>(passwordChar)),
        "",
        MarkerRunning,
    };
}

Bytes OptionsSaveText(const std::vector<Bytes>& lines) {
    Bytes out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += "\r\n";
        }
        out += lines[i];
    }
    return out;
}

MarkerState ReadMarker(const Bytes& line10) {
    if (line10 == MarkerIdle) {
        return MarkerState::Idle;
    }
    if (line10 == MarkerRunning) {
        return MarkerState::Running;
    }
    return MarkerState::Other;
}

SettingsCheck CheckSettingsLines(const std::vector<Bytes>& lines) {
    SettingsCheck check;
    // Lines are counted from 1: line n is lines[n - 1].
    auto line = [&lines](std::size_t n) -> const Bytes* {
        return n <= lines.size() ? &lines[n - 1] : nullptr;
    };
    const Bytes* language = line(2);
    const Bytes* rule = line(5);
    const Bytes* password = line(8);
    if (!language || language->empty() || !rule || rule->empty() || !password ||
        password->empty()) {
        return check;
    }
    // Only the first byte counts: a line "*#" is judged as "*". The cast keeps bytes above 127
    // from turning negative.
    const auto c = static_cast<std::uint8_t>((*password)[0]);
    if (!cp1251::IsAllowedPasswordChar(c)) {
        return check;
    }
    if (*language == "1") {
        check.settings.Language = Language::English;
    } else if (*language == "2") {
        check.settings.Language = Language::Bulgarian;
    } else {
        return check;
    }
    if (*rule == "1") {
        check.settings.EdgeLetterRule = EdgeLetterRule::ShowRepeats;
    } else if (*rule == "2") {
        check.settings.EdgeLetterRule = EdgeLetterRule::HideRepeatsNoMistake;
    } else if (*rule == "3") {
        check.settings.EdgeLetterRule = EdgeLetterRule::HideRepeats;
    } else {
        check.ruleInvalid = true;
    }
    check.settings.PasswordChar = c;
    check.usable = true;
    return check;
}

} // namespace zunt
