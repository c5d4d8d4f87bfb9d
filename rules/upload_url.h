// SPDX-License-Identifier: MIT
#pragma once
// The request that sends a finished game to the web site's top list.
#include "core/types.h"

#include <string>
#include <string_view>

namespace zunt {

// Percent-encoding of bytes: A-Z a-z 0-9 - . _ ~ stay, every other byte
// becomes % and two upper-case hexadecimal digits.
std::string PercentEncode(const Bytes& bytes);

// Shortest decimal text of a score value in fixed notation: 37, 0, 12.5.
std::string ScoreNumberText(float v);

// base + "/app/receive.php?key=" + key + "&user=" + name + "&score=" + points
// + "&words=" + guessed words.
std::string UploadUrl(std::string_view siteBaseUrl, std::string_view uploadKey,
                      const GameSession& session);

} // namespace zunt
