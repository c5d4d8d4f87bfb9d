#include "scores/highscore.h"

#include "core/file_io.h"
#include "core/line_scramble.h"
#include "core/number_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

AppendCalls AppendCalls::System() {
    return {[](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
            [](int fd) { return ::fdatasync(fd); }};
}

namespace {

AppendResult AppendFailure(const char* what, const std::filesystem::path& path, int err) {
    return {AppendStatus::Failed,
            std::string(what) + " " + path.string() + ": " + std::strerror(err)};
}

// Appends line to the file as a whole line or not at all.
AppendResult AppendWholeLine(const std::filesystem::path& path, const Bytes& line,
                             const AppendCalls& calls) {
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return AppendFailure("Cannot open", path, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return AppendFailure("Cannot read", path, err);
    }
    const off_t before = st.st_size;
    Bytes out;
    if (before > 0) {
        char last = 0;
        if (::pread(fd, &last, 1, before - 1) != 1) {
            const int err = errno;
            ::close(fd);
            return AppendFailure("Cannot read", path, err);
        }
        // A CR alone ends a line as well (a CR LF cut after its CR).
        if (last != '\n' && last != '\r') {
            out = "\r\n";
        }
    }
    out += line;
    int err = 0;
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0 && err == 0) {
        const ssize_t n = calls.write(fd, p, left);
        if (n < 0) {
            if (errno != EINTR) {
                err = errno;
            }
        } else if (n == 0) {
            err = ENOSPC;
        } else {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    if (err == 0 && calls.datasync(fd) != 0) {
        err = errno;
    }
    if (err != 0) {
        // Whatever part of the line reached the file goes again, so that the
        // next append does not glue its line onto a torn one.
        (void)::ftruncate(fd, before);
        ::close(fd);
        return AppendFailure("Cannot write", path, err);
    }
    ::close(fd); // the line is on the disk already
    return {AppendStatus::Written, {}};
}

} // namespace

AppendResult AppendHighScore(const std::filesystem::path& folder, Language language,
                             const GameSession& session, char decimalSeparator,
                             const AppendCalls& calls) {
    if (session.GuessedWords == 0.0f) {
        return {AppendStatus::Skipped, {}};
    }
    const Bytes line = ScrambleLine(PlainEntryLine(session, decimalSeparator)) + "\r\n";
    return AppendWholeLine(folder / HighScoreFileName(language), line, calls);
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
