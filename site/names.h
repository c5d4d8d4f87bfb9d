// SPDX-License-Identifier: MIT
#pragma once
// What makes a player's name one that no one can mistake for another: the
// names of accounts and of uploads are Windows-1251 bytes, shown as typed.
#include <string>
#include <string_view>

namespace zunt::site {

// Why a name is refused, whatever names exist already.
enum class NameFault {
    None,
    MixedScripts,    // Latin and Cyrillic letters in one name
    NoLetterOrDigit, // punctuation and blanks alone
    DoubleBlank,     // two blanks in a row, which a page shows as one
};
NameFault nameFault(std::string_view name);

// The name's skeleton: each character replaced by the one that stands for
// every character it may be taken for, in upper or lower case (Unicode's
// confusable prototypes over the Windows-1251 repertoire, letter case
// folded), as UTF-8. Two names with the same skeleton look alike.
std::string nameSkeleton(std::string_view name);

} // namespace zunt::site
