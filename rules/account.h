// SPDX-License-Identifier: MIT
#pragma once
// Reading the player's account name out of the site's user page.
#include "core/types.h"

#include <optional>
#include <string>
#include <vector>

namespace zunt {

using PageLines = std::vector<Bytes>;

// The lines of a downloaded page: the walk takes the first byte twice, a line
// feed ends a line (an empty one too), a carriage return is dropped, and a
// non-empty last line is kept.
PageLines SplitPage(const Bytes& page);

// The name in the ninth line: the characters from position 37 up to the "!"
// that begins "!</s", at most 18 of them. Empty when the page has fewer than
// nine lines or the line ends before position 37.
Bytes ReadAccountName(const PageLines& lines);

// The player's name read from the user page: the account name, or
// OfflineUserName when the page gives none, so that New Game asks for a name.
Bytes PlayerNameFromUserPage(const Bytes& page);

// Whether the site's top list, as it was sent, names a signed-in player (the
// "Playing as" line with its sign-out form); no value for a page that is no
// top list (an error page, an empty answer).
std::optional<bool> TopListSignedIn(const Bytes& page);

// base + "/app/login.php", base + "/app/user.php", and base +
// "/app/offline.php", where the sign-in page leads a player who plays
// without an account.
std::string LoginUrl(const std::string& siteBaseUrl);
std::string UserUrl(const std::string& siteBaseUrl);
std::string OfflineUrl(const std::string& siteBaseUrl);

} // namespace zunt
