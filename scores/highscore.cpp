#include "scores/highscore.h"

#include "core/file_io.h"
#include "core/line_scramble.h"
#include "core/number_text.h"

#include <algorithm>
#include <cstring>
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

std::vector<Bytes> BestLines(std::vector<Bytes> plain, std::size_t count) {
    count = std::min(count, plain.size());
    std::partial_sort(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(count),
                      plain.end(), BetterLine);
    plain.resize(count);
    return plain;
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
    std::vector<Bytes> lines = SplitLines(*text);
    table.LineCount = lines.size();
    try {
        for (Bytes& line : lines) {
            line = UnscrambleLine(line);
        }
    } catch (const ConversionError& e) {
        table.Status = LoadStatus::ConversionError;
        table.Error = e.what();
        return table;
    }
    const std::vector<Bytes> best = BestLines(std::move(lines), HighScoreRows);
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
