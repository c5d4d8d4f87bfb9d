// SPDX-License-Identifier: MIT
#include "rules/account.h"

namespace zunt {

// The first byte goes through take before the loop visits it again, so "ab" yields the single line
// "aab". A page that opens with a line feed therefore gains an extra empty line, which moves the
// index ReadAccountName relies on.
PageLines SplitPage(const Bytes& page) {
    PageLines lines;
    Bytes current;
    auto take = [&](char c) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else if (c != '\r') {
            current.push_back(c);
        }
    };
    if (!page.empty()) {
        take(page[0]);
    }
    for (char c : page) {
        take(c);
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    return lines;
}

Bytes ReadAccountName(const PageLines& lines) {
    constexpr std::size_t NameLine = 8;
    constexpr std::size_t First = 37;
    constexpr std::size_t Last = 54;
    Bytes name;
    if (lines.size() <= NameLine) {
        return name;
    }
    const Bytes& line = lines[NameLine];
    // compare clips its range at the end of the line, so a short tail cannot match and p stays
    // valid. A "!" without "</s" after it stays in the name.
    for (std::size_t p = First; p <= Last && p < line.size(); ++p) {
        if (line.compare(p, 4, "!</s") == 0) {
            break;
        }
        name.push_back(line[p]);
    }
    return name;
}

Bytes PlayerNameFromUserPage(const Bytes& page) {
    Bytes name = ReadAccountName(SplitPage(page));
    return name.empty() ? Bytes(OfflineUserName) : name;
}

std::optional<bool> TopListSignedIn(const Bytes& page) {
    // Tested first so that an error page gives no value instead of false, which means a signed-out
    // top list.
    if (page.find("<body class=\"stats\">") == Bytes::npos)
        return std::nullopt;
    return page.find("<form class=\"playing\"") != Bytes::npos;
}

std::string LoginUrl(const std::string& siteBaseUrl) {
    return siteBaseUrl + "/app/login.php";
}

std::string UserUrl(const std::string& siteBaseUrl) {
    return siteBaseUrl + "/app/user.php";
}

std::string OfflineUrl(const std::string& siteBaseUrl) {
    return siteBaseUrl + "/app/offline.php";
}

} // namespace zunt
