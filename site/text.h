// SPDX-License-Identifier: MIT
#pragma once
// Byte-level text helpers of the site. Every page and every stored name is
// Windows-1251; the page texts are written in UTF-8 in the source and turned
// into Windows-1251 bytes with `cp1251`.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zunt::site {

// UTF-8 text (ASCII, Cyrillic and a few typographic signs) to Windows-1251 bytes;
// a character without a Windows-1251 form becomes "?".
std::string cp1251(std::string_view utf8);

// Escapes & < > " ' for HTML text and attribute values. Other bytes pass unchanged.
std::string htmlEscape(std::string_view bytes);

// The value of a hexadecimal digit (either case), -1 for any other byte.
int hexDigitValue(char ch);

// Decodes %XX to the raw byte and, when plusIsSpace, "+" to a blank. A "%" not
// followed by two hexadecimal digits makes the whole value invalid.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// Splits a query or a form body ("a=1&b=2") into decoded pairs, in order.
// std::nullopt when a part does not decode.
using Pairs = std::vector<std::pair<std::string, std::string>>;
std::optional<Pairs> parseForm(std::string_view text);

// The query part of a request target ("/p?x=1" -> "x=1"), empty without one.
std::string_view queryOf(std::string_view target);

// Account names: 1..18 bytes of Latin and Cyrillic letters, digits, blank, "-", "_"
// and "."; no blank at either end.
constexpr std::size_t kMaxAccountName = 18;
bool isValidAccountName(std::string_view name);

// Upper-cases Latin and Windows-1251 Cyrillic letters, so that "Ivan" and "IVAN"
// are the same account.
std::string foldCase(std::string_view name);

// A whole non-negative decimal number of at most 18 digits.
std::optional<long long> parseCount(std::string_view text);

} // namespace zunt::site
