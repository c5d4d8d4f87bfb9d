// SPDX-License-Identifier: MIT
#pragma once
// The site's HTML pages, as Windows-1251 bytes. Every value that came from a
// user is HTML-escaped here.
#include "store.h"

#include <string>
#include <string_view>
#include <vector>

namespace zunt::site {

// The game reads the account name from the user page's ninth line, from byte 37
// up to "!</span>"; this is that line's fixed beginning.
inline constexpr std::string_view kWelcomePrefix = "<p class=\"hello\">Welcome back, <span>";
static_assert(kWelcomePrefix.size() == 37);
inline constexpr int kWelcomeLine = 9;

// The last of the eight lines every page begins with: what is put in per
// visitor on a kept page goes right after it.
inline constexpr std::string_view kSheetStart = "<main class=\"sheet\">\n";

// The hidden field that carries a form's CSRF token (Site's csrfToken()).
std::string csrfField(std::string_view csrf);

std::string indexPage();
// The sign-in and create-account forms; `message` (already Windows-1251) is shown
// above them, `name` is put back into both name fields.
// Every form carries `csrf` in a hidden field.
// It also leads a player who wants no account to the offline page.
std::string loginPage(std::string_view message, std::string_view name, std::string_view csrf);
std::string userPage(std::string_view name, std::string_view csrf);
// Where the sign-in page leads a player who plays without an account; the
// game ends its account check there.
std::string offlinePage();
// The best scores with place, name, points, words and the day of the upload:
// the top list of verified scores (with a link to the others), or the list of
// scores sent without a signed-in session.
std::string statsPage(const std::vector<StoredScore>& scores, bool verified = true);
// "Playing as NAME · Sign out" of a signed-in visitor, with the sign-out form
// (it carries `csrf` and leads back to the top list): made for each request
// and put in right after kSheetStart of the kept top list.
std::string playingAsLine(std::string_view name, std::string_view csrf);
// The feedback messages, newest first, and the form to leave one; `message`
// (already Windows-1251 markup) above the form, `name` and `text` put back into it.
std::string bookPage(const std::vector<BookEntry>& entries, std::string_view message,
                     std::string_view name, std::string_view text, std::string_view csrf);
// Too many tries: the answer names the wait in whole seconds.
std::string throttledPage(long long seconds);
// A posted form without the token of the page it came from.
std::string formExpiredPage();
std::string designerPage();
std::string receivedPage();
std::string errorPage(int status);
std::string styleSheet();

} // namespace zunt::site
