#pragma once
// The site's HTML pages, as Windows-1251 bytes. Every value that came from a
// user is HTML-escaped here.
#include "database.h"

#include <string>
#include <string_view>
#include <vector>

namespace zunt::site {

// The game reads the account name from the user page's ninth line, from byte 37
// up to "!</span>"; this is that line's fixed beginning.
inline constexpr std::string_view kWelcomePrefix = "<p class=\"hello\">Welcome back, <span>";
static_assert(kWelcomePrefix.size() == 37);
inline constexpr int kWelcomeLine = 9;

std::string indexPage();
// The sign-in and create-account forms; `message` (already Windows-1251) is shown
// above them, `name` is put back into both name fields.
std::string loginPage(std::string_view message, std::string_view name);
std::string userPage(std::string_view name);
std::string statsPage(const std::vector<StoredScore>& scores);
std::string bookPage();
std::string designerPage();
std::string receivedPage();
std::string errorPage(int status);
std::string styleSheet();

} // namespace zunt::site
