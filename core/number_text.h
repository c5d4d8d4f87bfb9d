// SPDX-License-Identifier: MIT
#pragma once
// Number texts of the high-score lines.
#include "core/types.h"

namespace zunt {

// General decimal form of the exact value of v rounded to 15 significant
// digits: fixed notation, no grouping, trailing fraction zeros removed, no
// separator when no fraction is left. decimalSeparator is the user's regional one.
Bytes GeneralText(float v, char decimalSeparator = '.');

// "0" + GeneralText(v) when v < 10, else GeneralText(v). 5 -> "05", 9.5 -> "09.5".
Bytes NumberText(float v, char decimalSeparator = '.');

// q = points / words in 32-bit float; q written with exactly four decimals
// (halves upwards), read back and rounded to the nearest 32-bit float.
float ComputeCoefficient(float points, float words, char decimalSeparator = '.');

// Sum of the decimal digits of i (845 -> 17, 1171 -> 10).
std::int32_t FoldIndex(std::int32_t i);

} // namespace zunt
