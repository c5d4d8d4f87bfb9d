#include "scores/highscore.h"

#include "core/file_io.h"
#include "core/line_scramble.h"
#include "core/number_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <system_error>

namespace zunt {
namespace {

constexpr const char* FieldEnd = "$^$";
constexpr const char* PointsEnd = "^*^";
constexpr std::size_t SeparatorLength = 3;

// a before b in the table: a is the greater line by unsigned bytes, a proper
// prefix being the lesser.
bool BetterLine(const Bytes& a, const Bytes& b) {
    const std::size_t common = std::min(a.size(), b.size());
    const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (c != 0) {
        return c > 0;
    }
    return a.size() > b.size();
}

// The text from p up to the next separator (or the end); p moves past it.
Bytes TakeField(const Bytes& line, std::size_t& p, const char* separator) {
    if (p >= line.size()) {
        p = line.size() + SeparatorLength;
        return {};
    }
    const std::size_t at = line.find(separator, p);
    const std::size_t end = at == Bytes::npos ? line.size() : at;
    Bytes field = line.substr(p, end - p);
    p = end + SeparatorLength;
    return field;
}

// Calls f with every line of text: a line ends at CR, LF or CR LF; a break at
// the very end adds no line; an empty line in between is a line.
template <class F> void ForEachLine(const Bytes& text, F&& f) {
    const std::size_t size = text.size();
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        f(std::string_view(text).substr(start, end - start));
        if (end == size) {
            return;
        }
        const bool crlf = text[end] == '\r' && end + 1 < size && text[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
}

} // namespace

const char* HighScoreFileName(Language language) {
    return language == Language::Bulgarian ? "Class2.zunt" : "Class1.zunt";
}

Bytes PlainEntryLine(const GameSession& session, char decimalSeparator) {
    const float coefficient =
        ComputeCoefficient(session.Points, session.GuessedWords, decimalSeparator);
    Bytes line = NumberText(coefficient, decimalSeparator);
    line += FieldEnd;
    line += NumberText(session.Points, decimalSeparator);
    line += PointsEnd;
    line += NumberText(session.GuessedWords, decimalSeparator);
    line += FieldEnd;
    line += session.PlayerName;
    return line;
}

HighScoreEntry SplitEntry(const Bytes& plain) {
    HighScoreEntry entry;
    std::size_t p = 0;
    entry.CoefficientText = TakeField(plain, p, FieldEnd);
    entry.PointsText = TakeField(plain, p, PointsEnd);
    entry.WordsText = TakeField(plain, p, FieldEnd);
    if (p < plain.size()) {
        entry.Name = plain.substr(p);
    }
    return entry;
}

AppendResult AppendHighScore(const std::filesystem::path& folder, Language language,
                             const GameSession& session, char decimalSeparator) {
    if (session.GuessedWords == 0.0f) {
        return {AppendStatus::Skipped, {}};
    }
    const Bytes line = ScrambleLine(PlainEntryLine(session, decimalSeparator)) + "\r\n";
    const WriteResult written = AppendToFile(folder / HighScoreFileName(language), line);
    if (!written.ok) {
        return {AppendStatus::Failed, written.error};
    }
    return {AppendStatus::Written, {}};
}

HighScoreTable LoadHighScores(const std::filesystem::path& folder, Language language) {
    HighScoreTable table;
    const std::filesystem::path path = folder / HighScoreFileName(language);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        table.Status = LoadStatus::Missing;
        return table;
    }
    table.Present = true;
    const std::optional<Bytes> text = ReadWholeFile(path);
    if (!text) {
        table.Status = LoadStatus::ReadError;
        table.Error = std::string("Cannot read file \"") + HighScoreFileName(language) + "\"";
        return table;
    }
    // Every line is unscrambled (a broken one anywhere stops the load), but
    // only the best 15 are kept: a heap whose top is the worst of them.
    std::vector<Bytes> best;
    best.reserve(HighScoreRows + 1);
    Bytes scrambled;
    try {
        ForEachLine(*text, [&](std::string_view line) {
            ++table.LineCount;
            scrambled.assign(line);
            Bytes plain = UnscrambleLine(scrambled);
            if (best.size() < HighScoreRows) {
                best.push_back(std::move(plain));
                std::push_heap(best.begin(), best.end(), BetterLine);
            } else if (BetterLine(plain, best.front())) {
                std::pop_heap(best.begin(), best.end(), BetterLine);
                best.back() = std::move(plain);
                std::push_heap(best.begin(), best.end(), BetterLine);
            }
        });
    } catch (const ConversionError& e) {
        table.Status = LoadStatus::ConversionError;
        table.Error = e.what();
        return table;
    }
    std::sort_heap(best.begin(), best.end(), BetterLine);
    table.Entries.reserve(best.size());
    for (const Bytes& line : best) {
        table.Entries.push_back(SplitEntry(line));
    }
    table.Status = LoadStatus::Loaded;
    return table;
}

bool EraseHighScores(const std::filesystem::path& folder, Language language) {
    std::error_code ec;
    std::filesystem::remove(folder / HighScoreFileName(language), ec);
    return !ec;
}

} // namespace zunt
