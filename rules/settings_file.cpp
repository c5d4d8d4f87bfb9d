// SPDX-License-Identifier: MIT
#include "rules/settings_file.h"

#include "core/cp1251.h"

#include <cerrno>
#include <cstring>
#include <system_error>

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
    // The count must be checked before lines[9] is touched, since a shorter list has no such
    // element.
    if (lines.size() != 10) {
        return {};
    }
    // The caller's list is changed before the write, so it holds the new marker whatever the
    // result says.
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
        // The break goes before each line but the first, so ten lines get nine breaks and the
        // marker ends the text.
        if (i > 0) {
            out += "\r\n";
        }
        out += lines[i];
    }
    return out;
}

// The two markers differ by one exclamation mark at the end, so the whole line is compared; a
// single extra blank already gives Other.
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
    // The null tests come first in each pair, as line() gives null for a line past the end of a
    // short file.
    if (!language || language->empty() || !rule || rule->empty() || !password ||
        password->empty()) {
        return check;
    }
    const auto c = static_cast<std::uint8_t>((*password)[0]);
    if (!cp1251::IsAllowedPasswordChar(c)) {
        return check;
    }
    if (*language == "1") {
        check.Settings.Language = Language::English;
    } else if (*language == "2") {
        check.Settings.Language = Language::Bulgarian;
    } else {
        return check;
    }
    if (*rule == "1") {
        check.Settings.EdgeLetterRule = EdgeLetterRule::ShowRepeats;
    } else if (*rule == "2") {
        check.Settings.EdgeLetterRule = EdgeLetterRule::HideRepeatsNoMistake;
    } else if (*rule == "3") {
        check.Settings.EdgeLetterRule = EdgeLetterRule::HideRepeats;
    } else {
        check.RuleInvalid = true;
    }
    check.Settings.PasswordChar = c;
    // Set last, so each early return above leaves Usable false.
    check.Usable = true;
    return check;
}

namespace {

// Why a folder cannot be written, in words the player knows.
std::string ReasonText(Language language, int err) {
    const bool bg = language == Language::Bulgarian;
    switch (err) {
    case EROFS:
        return bg ? "дискът е само за четене" : "the disk is read-only";
    case ENOSPC:
    case EDQUOT:
        return bg ? "дискът е пълен" : "the disk is full";
    case EACCES:
    case EPERM:
        return bg ? "няма разрешение за писане" : "no permission to write there";
    default:
        return (bg ? "системна грешка " : "system error ") + std::to_string(err) + ": " +
               std::strerror(err);
    }
}

} // namespace

std::string SettingsFolderError(Language language, const std::filesystem::path& folder,
                                int errorNumber, SettingsMoment moment) {
    const std::string where = "\"" + folder.string() + "\"";
    const std::string why = ReasonText(language, errorNumber);
    if (language == Language::Bulgarian) {
        return moment == SettingsMoment::Start
                   ? "ZUNT не може да започне: в папката " + where + " не може да се пише (" + why +
                         ")."
                   : "Настройките не бяха записани: в папката " + where + " не може да се пише (" +
                         why + "). ZUNT се затваря.";
    }
    return moment == SettingsMoment::Start
               ? "ZUNT cannot start: the folder " + where + " cannot be written (" + why + ")."
               : "The settings were not saved: the folder " + where + " cannot be written (" + why +
                     "). ZUNT ends now.";
}

std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& settingsFile,
                                      std::filesystem::file_time_type olderThan) {
    const std::filesystem::path folder =
        settingsFile.has_parent_path() ? settingsFile.parent_path() : std::filesystem::path(".");
    // The writer's temporary files: "." + file name + "." + six characters
    // of mkstemp (letters and digits).
    const std::string prefix = "." + settingsFile.filename().string() + ".";
    std::size_t removed = 0;
    std::error_code ec;
    // A folder that cannot be opened sets ec and ends the loop at once, giving 0. Errors on single
    // files go to fileEc instead, so one bad entry does not stop the search.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For Options.ini the prefix has 13 characters, so a matching name has exactly 19. The
        // settings file itself lacks the leading dot and never matches.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool suffix = true;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            const char c = name[i];
            suffix = suffix &&
                     ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        }
        std::error_code fileEc;
        if (!suffix || !it->is_regular_file(fileEc))
            continue;
        const auto written = it->last_write_time(fileEc);
        // A file with an unreadable time, or one written at or after olderThan, stays, as a writer
        // may still be using it.
        if (fileEc || written >= olderThan)
            continue;
        if (std::filesystem::remove(it->path(), fileEc))
            ++removed;
    }
    return removed;
}

} // namespace zunt
