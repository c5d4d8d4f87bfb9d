// SPDX-License-Identifier: MIT
#pragma once
// Every picture of the game: its resource name, frame size and frame count.
// The generator in art/ renders each entry into one JPEG strip,
// ":/art/<name>.jpg": frame k stands at x = k * CellWidth(w), y = 0, where the
// cell width is w rounded up to a multiple of 16 (so no JPEG block straddles
// two frames). The toolkit's ImageList cuts the frames back out.
#include <array>
#include <cstring>

namespace zunt::art {

struct ListSpec {
    const char* name;
    int width;
    int height;
    int count;
};

constexpr int CellWidth(int w) {
    return (w + 15) / 16 * 16;
}

// clang-format off
inline constexpr std::array Catalog = {
    // Shared by the three large screens.
    ListSpec{"TitleBar",        28,  26,  9},  // 0 min, 1 min pressed, 2 min over, 3 tray, 4 tray over, 5 tray pressed, 6 close, 7 close pressed, 8 close over
    ListSpec{"Line",            16,  16,  1},  // border colour, stretched into the 1- and 2-pixel line images
    ListSpec{"TrayIcon",        32,  32,  1},
    ListSpec{"MenuHeads",       56,  23, 12},  // File 0/1/2(open), More 3/4/5; Bulgarian +6
    ListSpec{"FileItems",      135,  25, 12},  // NewG 0/hover 3, Hang 1/4, Exit 2/5; Bulgarian +6
    ListSpec{"MoreItems",      135,  25, 12},  // Score 0/1, Opts 2/3, About 4/5; Bulgarian +6
    ListSpec{"FileStart",      135,  13,  1},
    ListSpec{"FileEnd",        135,  14,  1},
    ListSpec{"MoreStart",      135,  12,  1},
    ListSpec{"MoreEnd",        135,  15,  1},
    // Main menu (MainMenu).
    ListSpec{"MainBackground", 680, 512,  1},
    ListSpec{"MainMenu",       135,  33, 24},  // button k: 2k normal, 2k+1 over; Bulgarian +12
    ListSpec{"MainEnter",      139,  32,  6},  // Enter 0/1/2, Въведи 3/4/5
    // Play screen (PlayScreen).
    ListSpec{"PlayBackground", 680, 512,  2},  // 0 with the clock's frame, 1 without (two players)
    ListSpec{"Gallows",        144, 173, 10},  // frame k: k+1 mistakes
    ListSpec{"ENclear",         39,  35, 14}, ListSpec{"ENover",  39, 35, 14}, ListSpec{"ENused",  39, 35, 14},  // A..N
    ListSpec{"ENright",        39,  35, 14}, ListSpec{"ENwrong", 39, 35, 14},  // tried: in the word, not in it
    ListSpec{"ENclear2",        39,  35, 12}, ListSpec{"ENover2", 39, 35, 12}, ListSpec{"ENused2", 39, 35, 12},  // O..Z
    ListSpec{"ENright2",        39,  35, 12}, ListSpec{"ENwrong2", 39, 35, 12},  // tried: in the word, not in it
    ListSpec{"BGclear",         39,  35, 10}, ListSpec{"BGover",  39, 35, 10}, ListSpec{"BGused",  39, 35, 10},  // А..Й
    ListSpec{"BGright",        39,  35, 10}, ListSpec{"BGwrong", 39, 35, 10},  // tried: in the word, not in it
    ListSpec{"BGclear2",        39,  35, 10}, ListSpec{"BGover2", 39, 35, 10}, ListSpec{"BGused2", 39, 35, 10},  // К..У
    ListSpec{"BGright2",        39,  35, 10}, ListSpec{"BGwrong2", 39, 35, 10},  // tried: in the word, not in it
    ListSpec{"BGclear3",        39,  35, 10}, ListSpec{"BGover3", 39, 35, 10}, ListSpec{"BGused3", 39, 35, 10},  // Ф..Я
    ListSpec{"BGright3",        39,  35, 10}, ListSpec{"BGwrong3", 39, 35, 10},  // tried: in the word, not in it
    // End-of-round screen (EndScreen).
    ListSpec{"EndBackground",  680, 512,  1},
    ListSpec{"EndButtons",     139,  32, 12},  // Играй отново 0/1/2, Next 3/4/5, Play Again 6/7/8, Следваща 9/10/11
    // Options (OptionsScreen).
    ListSpec{"OptionsBackground", 460, 256, 1},
    ListSpec{"OptionsButtons", 139,  32,  9},  // Cancel 0/1/2, O K 3/4/5, Отказ 6/7/8
    // High scores (HighScoreScreen).
    ListSpec{"ScoreBackground", 466, 512, 1},
    ListSpec{"ScoreButtons",   139,  32, 24},  // Close 0-2, Затвори 3-5, Изчисти 6-8, Reset 9-11, View Offline 12-14, View Online 15-17, Виж Офлайн 18-20, Виж Онлайн 21-23
    // About (AboutScreen).
    ListSpec{"AboutBackground", 394, 349, 1},
    ListSpec{"AboutLogos",     120, 120,  2},  // 0 maker, 1 designer
    ListSpec{"AboutClose",     139,  32,  6},  // Close 0/1/2, Затвори 3/4/5
    // Message box (MessageBox).
    ListSpec{"BoxBackground",  389, 259,  1},
    ListSpec{"BoxButtons",     139,  32, 18},  // Yes 0-2, No 3-5, Close 6-8, Затвори 9-11, Да 12-14, Не 15-17
};
// clang-format on

inline const ListSpec* Find(const char* name) {
    for (const ListSpec& s : Catalog)
        if (std::strcmp(s.name, name) == 0)
            return &s;
    return nullptr;
}

} // namespace zunt::art
