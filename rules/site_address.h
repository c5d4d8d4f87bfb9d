// SPDX-License-Identifier: MIT
#pragma once
// Which site the game talks to, if any: the address the installed system
// names, the build's own, or the one a developer's environment gives.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zunt {

// Where the address comes from, strongest first.
struct SiteAddressSources {
    // ZUNT_SITE_BASE_URL of the environment, when it is set (tests and
    // developers point a build at another copy of the site).
    std::optional<std::string> Environment;
    // The contents of the installed system's site-address file, when the file
    // exists.
    std::optional<std::string> InstalledFile;
    // The program runs from an installed tree (its defaults lie beside it), not
    // from its build folder.
    bool Installed = false;
    // The address the build was configured with.
    std::string BuildSetting;
};

struct SiteAddress {
    // The base address without a trailing slash; empty: the game has no site
    // and plays offline by choice.
    std::string Address;
    // A sentence for the player when an address was refused; empty otherwise.
    std::string Refusal;
};

// The first line of the strongest source, trimmed, without a trailing slash.
// An empty line means no site. An installed game without its file has no
// site either: the build's address is a developer's. An address is taken on
// plain http only for a host of this machine (127.0.0.0/8, localhost, [::1]);
// any other must be https, else the game has no site and Refusal says why.
SiteAddress ChooseSiteAddress(const SiteAddressSources& sources);

// The designer's page: the build's setting when it is a whole address,
// otherwise that path on the site in use; empty where there is no site.
std::string DesignerPage(std::string_view siteAddress, std::string_view buildSetting);

// The installed system's site-address file for a program in programDir:
// <prefix>/etc/zunt/site-address, /etc/zunt/site-address for the prefix /usr,
// where the prefix is the folder above the program's.
std::filesystem::path SiteAddressFile(const std::filesystem::path& programDir);

} // namespace zunt
