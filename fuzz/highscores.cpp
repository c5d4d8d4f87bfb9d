// SPDX-License-Identifier: MIT
// The high-score file: any file text, then one game appended to it and the
// file loaded again. Properties: the append adds exactly one whole line (a
// line break first when the last line had none) and nothing else; the load
// counts one line more; a table of fewer than 15 lines shows the new entry.
#include "check.h"
#include "core/file_io.h"
#include "core/line_scramble.h"
#include "rules/highscore.h"
#include "scratch_folder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>

using namespace zunt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    GameSession session;
    session.Points = static_cast<float>(in.ConsumeIntegralInRange<int>(0, 1000000));
    session.GuessedWords = static_cast<float>(in.ConsumeIntegralInRange<int>(0, 5000));
    session.PlayerName = in.ConsumeRandomLengthString(60);
    const bool present = in.ConsumeBool();
    const Bytes text = in.ConsumeRemainingBytesAsString();

    const std::filesystem::path& folder = fuzz::ScratchFolder();
    const std::filesystem::path file = folder / HighScoreFileName(Language::English);
    std::filesystem::remove(file);
    if (present)
        std::ofstream(file, std::ios::binary) << text;
    const HighScoreTable before = LoadHighScores(folder, Language::English);
    FUZZ_CHECK(before.Present == present);

    AppendCalls calls = AppendCalls::System();
    calls.Datasync = [](int) { return 0; }; // the file is in memory; keeps the runs fast
    const AppendResult appended = AppendHighScore(folder, Language::English, session, '.', calls);
    const Bytes after = ReadWholeFile(file).value_or("<missing>");
    if (session.GuessedWords == 0.0f) {
        FUZZ_CHECK(appended.Status == AppendStatus::Skipped);
        FUZZ_CHECK(after == (present ? text : Bytes("<missing>")));
        return 0;
    }
    FUZZ_CHECK(appended.Status == AppendStatus::Written);
    const Bytes plain = PlainEntryLine(session);
    const Bytes old = present ? text : Bytes();
    const bool needsBreak = !old.empty() && old.back() != '\n' && old.back() != '\r';
    FUZZ_CHECK(after == old + (needsBreak ? "\r\n" : "") + ScrambleLine(plain) + "\r\n");

    const HighScoreTable loaded = LoadHighScores(folder, Language::English);
    FUZZ_CHECK(loaded.Present);
    if (before.Status == LoadStatus::Loaded || !present) {
        FUZZ_CHECK(loaded.Status == LoadStatus::Loaded);
        FUZZ_CHECK(loaded.LineCount == before.LineCount + 1);
        if (before.LineCount < HighScoreRows)
            FUZZ_CHECK(std::find(loaded.Entries.begin(), loaded.Entries.end(), SplitEntry(plain)) !=
                       loaded.Entries.end());
    }
    return 0;
}
