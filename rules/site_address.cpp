// SPDX-License-Identifier: MIT
#include "rules/site_address.h"

#include <cctype>

namespace zunt {

namespace {

// Decides which site address the game uses and derives two things from it or beside it: the
// designer's page and the path of the installed address file. ChooseSiteAddress picks one source,
// cleans it with FirstLineTrimmed, takes the host out with HostOf and lets plain http through only
// if IsLoopbackHost accepts that host. An empty Address means no site, and Refusal is filled when
// a non-empty address was turned down. DesignerPage relies on the trailing slashes having been
// removed when it joins a path to the address.
std::string FirstLineTrimmed(std::string_view text) {
    text = text.substr(0, text.find_first_of("\r\n"));
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    std::string line(text.substr(first, last - first + 1));
    while (!line.empty() && line.back() == '/')
        line.pop_back();
    return line;
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The host of scheme://host[:port][/path], lower-cased; empty when there is none.
std::string HostOf(std::string_view rest) {
    // The path, query and fragment go first, so an @ or a colon in them cannot be taken for part
    // of the host.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.find('@') != std::string_view::npos)
        return {}; // no user information in the game's site address
    // Bracketed IPv6 hosts hold colons themselves, so they are handled before the cut at the port
    // colon. "[::1]:8080" gives "[::1]", brackets kept, as IsLoopbackHost expects.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            return {};
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return {};
        return Lowered(rest.substr(0, close + 1));
    }
    return Lowered(rest.substr(0, rest.find(':')));
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.a.b.c, each part a number of 0 to 255.
    if (host.rfind("127.", 0) != 0)
        return false;
    int parts = 0;
    std::size_t i = 0;
    while (i <= host.size()) {
        const std::size_t dot = std::min(host.find('.', i), host.size());
        const std::string_view part = std::string_view(host).substr(i, dot - i);
        if (part.empty() || part.size() > 3)
            return false;
        int value = 0;
        for (char c : part) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255)
            return false;
        ++parts;
        i = dot + 1;
    }
    return parts == 4;
}

} // namespace

SiteAddress ChooseSiteAddress(const SiteAddressSources& sources) {
    std::string address;
    // A source that is present wins even when its line is empty, so setting the environment
    // variable to nothing turns the site off instead of falling back to the file.
    if (sources.Environment)
        address = FirstLineTrimmed(*sources.Environment);
    else if (sources.InstalledFile)
        address = FirstLineTrimmed(*sources.InstalledFile);
    else if (!sources.Installed)
        address = FirstLineTrimmed(sources.BuildSetting);
    if (address.empty())
        return {};
    // The lowered copy serves the scheme tests alone; the address returned keeps its letter case,
    // which can matter in a path.
    const std::string lowered = Lowered(address);
    const bool https = lowered.rfind("https://", 0) == 0;
    const bool http = lowered.rfind("http://", 0) == 0;
    const std::string host = HostOf(std::string_view(address).substr(https ? 8 : http ? 7 : 0));
    if ((!http && !https) || host.empty())
        return {{},
                "the site address " + address +
                    " is not an http or https address; the game plays without its site"};
    if (http && !IsLoopbackHost(host))
        return {{},
                "the site address " + address +
                    " is plain http to another machine, where passwords would cross the "
                    "network unprotected; only https is taken for it, so the game plays "
                    "without its site"};
    return {address, {}};
}

std::string DesignerPage(std::string_view siteAddress, std::string_view buildSetting) {
    const std::string lowered = Lowered(buildSetting);
    if (lowered.rfind("https://", 0) == 0 || lowered.rfind("http://", 0) == 0)
        return std::string(buildSetting);
    if (siteAddress.empty() || buildSetting.empty())
        return {};
    std::string page(siteAddress);
    if (buildSetting.front() != '/')
        page += '/';
    page += buildSetting;
    return page;
}

std::filesystem::path SiteAddressFile(const std::filesystem::path& programDir) {
    std::filesystem::path prefix = programDir.lexically_normal();
    // With a trailing slash, parent_path would strip just the slash and leave the program's folder
    // as the prefix. /opt/zunt/bin/ and /opt/zunt/bin both give /opt/zunt.
    if (!prefix.has_filename())
        prefix = prefix.parent_path(); // a trailing slash
    prefix = prefix.parent_path();
    const std::filesystem::path etc =
        prefix == "/usr" ? std::filesystem::path("/etc") : prefix / "etc";
    return etc / "zunt" / "site-address";
}

} // namespace zunt
