// SPDX-License-Identifier: MIT
#pragma once
// The property check of the fuzz targets: a broken property aborts, so that
// libFuzzer keeps the input that broke it.
#include "core/types.h"

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The text with its hexadecimal letters in upper case, as the scrambler writes them.
inline zunt::Bytes UpperHex(zunt::Bytes text) {
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'f')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}
