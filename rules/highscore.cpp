// SPDX-License-Identifier: MIT
#include "rules/highscore.h"

#include "core/file_io.h"
#include "core/line_scramble.h"
#include "core/number_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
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

// Every pair of bytes read as one 16-bit number (in memory order): the value
// of the pair as two hexadecimal digits, or -1 when it is not one.
const std::array<std::int16_t, 65536>& PairValues() {
    static const std::array<std::int16_t, 65536> table = [] {
        const auto digit = [](int c) {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        };
        std::array<std::int16_t, 65536> t{};
        for (int hi = 0; hi < 256; ++hi) {
            for (int lo = 0; lo < 256; ++lo) {
                const unsigned char pair[2] = {static_cast<unsigned char>(hi),
                                               static_cast<unsigned char>(lo)};
                std::uint16_t index;
                std::memcpy(&index, pair, 2);
                const int h = digit(hi);
                const int l = digit(lo);
                t[index] = static_cast<std::int16_t>(h < 0 || l < 0 ? -1 : h << 4 | l);
            }
        }
        return t;
    }();
    return table;
}

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

// The best lines seen so far, at most HighScoreRows of them, kept as a heap
// whose top is the worst of them. A line that does not beat the top costs one
// comparison and no allocation.
class BestLines {
public:
    BestLines() { lines_.reserve(HighScoreRows); }

    void Offer(const char* plain, std::size_t size) {
        if (lines_.size() < HighScoreRows) {
            lines_.emplace_back(plain, size);
            std::push_heap(lines_.begin(), lines_.end(), BetterLine);
            return;
        }
        const Bytes& worst = lines_.front();
        const std::size_t common = std::min(size, worst.size());
        const int c = common == 0 ? 0 : std::memcmp(plain, worst.data(), common);
        if (c < 0 || (c == 0 && size <= worst.size()))
            return;
        std::pop_heap(lines_.begin(), lines_.end(), BetterLine);
        lines_.back().assign(plain, size);
        std::push_heap(lines_.begin(), lines_.end(), BetterLine);
    }

    // Best first.
    std::vector<Bytes> Take() {
        std::sort_heap(lines_.begin(), lines_.end(), BetterLine);
        return std::move(lines_);
    }

private:
    std::vector<Bytes> lines_;
};

// An open file descriptor, closed on every way out.
struct FileHandle {
    int Fd = -1;
    ~FileHandle() {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// Reads the file in pieces into one buffer and unscrambles every line in
// place, without a copy or an allocation per line; only the best lines are
// kept. A damaged line (a pair that is not hexadecimal, an odd number of
// digits) stops the load, or with skipDamaged is counted and left out.
HighScoreTable Load(const std::filesystem::path& folder, Language language, bool skipDamaged) {
    HighScoreTable table;
    FileHandle file;
    file.Fd = ::open((folder / HighScoreFileName(language)).c_str(), O_RDONLY | O_CLOEXEC);
    if (file.Fd < 0 && errno == ENOENT) {
        table.Status = LoadStatus::Missing;
        return table;
    }
    table.Present = true;
    const auto readError = [&table, language] {
        table.Status = LoadStatus::ReadError;
        table.Error = std::string("Cannot read file \"") + HighScoreFileName(language) + "\"";
        return table;
    };
    if (file.Fd < 0)
        return readError();

    const std::array<std::int16_t, 65536>& pairs = PairValues();
    const std::array<std::uint8_t, 50>& key = LineKey;
    // Two bytes past the data are kept as line breaks, so that the pair
    // reader always stops inside the buffer.
    constexpr std::size_t Slack = 2;
    std::vector<char> buffer(std::size_t{1} << 18);
    std::vector<char> plain(buffer.size() / 2 + 1);
    std::size_t filled = 0;    // bytes of the file in the buffer
    std::size_t p = 0;         // where the next line starts
    bool atEnd = false;        // the whole file has been read
    bool skipLineFeed = false; // the last line ended at a CR: an LF after it belongs to it
    BestLines best;

    for (;;) {
        // Lines that end inside the buffer.
        while (p < filled) {
            if (skipLineFeed) {
                skipLineFeed = false;
                if (buffer[p] == '\n' && ++p == filled)
                    break;
            }
            const std::size_t start = p;
            char* out = plain.data();
            for (std::size_t k = 0;;) {
                std::uint16_t pair;
                std::memcpy(&pair, buffer.data() + p, 2);
                const int v = pairs[pair];
                if (v < 0)
                    break;
                *out++ = static_cast<char>(v ^ key[k]);
                p += 2;
                if (++k == key.size())
                    k = 0;
            }
            // p is at the first byte that does not begin a pair of digits.
            std::size_t end = p; // where the line's break is
            bool damaged = false;
            if (p == filled || (p + 1 == filled && !IsBreak(buffer[p]))) {
                if (!atEnd) { // the line goes on in the next piece
                    p = start;
                    break;
                }
                damaged = p != filled; // a last digit without its partner
                end = filled;
            } else if (!IsBreak(buffer[p])) {
                damaged = true;
                while (!IsBreak(buffer[end]))
                    ++end;
                if (end == filled && !atEnd) {
                    p = start;
                    break;
                }
            }
            ++table.LineCount;
            if (damaged) {
                if (!skipDamaged) {
                    table.Status = LoadStatus::ConversionError;
                    try {
                        UnscrambleLine(Bytes(buffer.data() + start, end - start));
                        table.Error = "A line is not hexadecimal text";
                    } catch (const ConversionError& e) {
                        table.Error = e.what();
                    }
                    return table;
                }
                ++table.DamagedLines;
            } else {
                best.Offer(plain.data(), static_cast<std::size_t>(out - plain.data()));
            }
            p = end;
            if (p < filled) {
                skipLineFeed = buffer[p] == '\r';
                ++p;
            }
        }
        if (atEnd)
            break;
        // Keep the unfinished line, and read on after it.
        if (p > 0) {
            std::memmove(buffer.data(), buffer.data() + p, filled - p);
            filled -= p;
            p = 0;
        }
        if (buffer.size() - filled < Slack + 4096) { // one line fills the buffer
            buffer.resize(buffer.size() * 2);
            plain.resize(buffer.size() / 2 + 1);
        }
        const ssize_t n = ::read(file.Fd, buffer.data() + filled, buffer.size() - filled - Slack);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return readError();
        }
        if (n == 0)
            atEnd = true;
        filled += static_cast<std::size_t>(n);
        buffer[filled] = '\n';
        buffer[filled + 1] = '\n';
    }

    for (const Bytes& line : best.Take())
        table.Entries.push_back(SplitEntry(line));
    table.Status = LoadStatus::Loaded;
    return table;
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
        const ssize_t n = calls.Write(fd, p, left);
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
    if (err == 0 && calls.Datasync(fd) != 0) {
        err = errno;
    }
    if (err != 0) {
        // Whatever part of the line reached the file goes again, so that the
        // next append does not glue its line onto a torn one. A cut that fails
        // too leaves no more to do: the write's failure is reported.
        if (::ftruncate(fd, before) != 0) {
        }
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

Bytes ShownCoefficient(const Bytes& text) {
    constexpr std::size_t Decimals = 4;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t sep = 0;
    while (sep < text.size() && digit(text[sep]))
        ++sep;
    if (sep == 0 || sep + 1 >= text.size() ||
        !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(sep) + 1, text.end(), digit))
        return text;
    const std::size_t keep = std::min(text.size(), sep + 1 + Decimals);
    Bytes shown = text.substr(0, keep);
    if (keep < text.size() && text[keep] >= '5') {
        // Round up: carry through the kept digits, past the separator.
        std::size_t i = shown.size();
        while (i > 0) {
            --i;
            if (i == sep)
                continue;
            if (shown[i] != '9') {
                ++shown[i];
                break;
            }
            shown[i] = '0';
            if (i == 0) {
                shown.insert(shown.begin(), '1');
                ++sep;
            }
        }
    }
    while (shown.size() > sep + 1 && shown.back() == '0')
        shown.pop_back();
    if (shown.size() == sep + 1)
        shown.pop_back(); // the separator, with no fraction left
    return shown;
}

HighScoreTable LoadHighScores(const std::filesystem::path& folder, Language language) {
    return Load(folder, language, false);
}

HighScoreTable LoadReadableHighScores(const std::filesystem::path& folder, Language language) {
    return Load(folder, language, true);
}

bool EraseHighScores(const std::filesystem::path& folder, Language language) {
    std::error_code ec;
    std::filesystem::remove(folder / HighScoreFileName(language), ec);
    return !ec;
}

} // namespace zunt
