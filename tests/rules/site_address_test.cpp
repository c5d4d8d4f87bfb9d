// SPDX-License-Identifier: MIT
#include "rules/site_address.h"

#include <gtest/gtest.h>

using namespace zunt;

namespace {

SiteAddressSources From(std::optional<std::string> environment, std::optional<std::string> file,
                        bool installed, std::string build = "http://127.0.0.1:8080") {
    return {std::move(environment), std::move(file), installed, std::move(build)};
}

} // namespace

// Which source wins, and what an empty one means.
TEST(SiteAddress, TheStrongestSourceDecides) {
    const struct {
        SiteAddressSources sources;
        std::string address;
    } cases[] = {
        // A build run from its build folder keeps the build's address.
        {From({}, {}, false), "http://127.0.0.1:8080"},
        // Installed: the system's file, whatever the build says.
        {From({}, "https://zunt.example.org\n", true), "https://zunt.example.org"},
        {From({}, "https://zunt.example.org\n", false), "https://zunt.example.org"},
        // Installed with an empty file, or none: no site, not the build's.
        {From({}, "", true), ""},
        {From({}, "\n", true), ""},
        {From({}, {}, true), ""},
        // The environment wins over both, and set empty it means no site.
        {From("http://127.0.0.1:9", "https://zunt.example.org", true), "http://127.0.0.1:9"},
        {From("", "https://zunt.example.org", true), ""},
        {From("", {}, false), ""},
        // An empty build setting: a build without a site.
        {From({}, {}, false, ""), ""},
        // Only the first line counts, trimmed, without trailing slashes.
        {From({}, "  https://zunt.example.org//  \r\nhttps://other.example\n", true),
         "https://zunt.example.org"},
        {From({}, "https://zunt.example.org/game/\n", true), "https://zunt.example.org/game"},
    };
    for (const auto& c : cases) {
        const SiteAddress a = ChooseSiteAddress(c.sources);
        EXPECT_EQ(a.Address, c.address)
            << "env " << c.sources.Environment.value_or("(unset)") << ", file "
            << c.sources.InstalledFile.value_or("(none)") << ", installed " << c.sources.Installed;
        EXPECT_EQ(a.Refusal, "") << a.Address;
    }
}

// Plain http is taken for this machine only; every other site must be https.
TEST(SiteAddress, PlainHttpOnlyForLoopback) {
    const struct {
        const char* line;
        bool taken;
    } cases[] = {
        {"http://127.0.0.1:8080", true},
        {"http://127.1.2.3", true},
        {"http://localhost:8080", true},
        {"HTTP://LocalHost", true},
        {"http://[::1]:8080", true},
        {"https://zunt.example.org", true},
        {"HTTPS://zunt.example.org:8443/base", true},
        {"https://192.0.2.7", true},
        {"http://zunt.example.org", false},
        {"http://192.0.2.7:8080", false},
        {"http://127.0.0.1.example.org", false}, // a name that only begins like loopback
        {"http://127.0.0.256", false},
        {"http://127.0.0", false},
        {"http://localhost.example.org", false},
        {"http://[::2]:8080", false},
        {"http://127.0.0.1@zunt.example.org", false}, // the host is after the @
        {"https://:8443", false},
        {"ftp://127.0.0.1", false},
        {"zunt.example.org", false},
    };
    for (const auto& c : cases) {
        const SiteAddress a = ChooseSiteAddress(From({}, c.line, true));
        EXPECT_EQ(a.Address, c.taken ? std::string(c.line) : std::string()) << c.line;
        EXPECT_EQ(a.Refusal.empty(), c.taken) << c.line << ": " << a.Refusal;
        if (!c.taken) {
            EXPECT_NE(a.Refusal.find(c.line), std::string::npos) << a.Refusal;
        }
    }
    // The same rule whichever source names the address.
    EXPECT_EQ(ChooseSiteAddress(From("http://zunt.example.org", {}, false)).Address, "");
    EXPECT_EQ(ChooseSiteAddress(From({}, {}, false, "http://zunt.example.org")).Address, "");
}

TEST(SiteAddress, DesignerPageFollowsTheSiteInUse) {
    EXPECT_EQ(DesignerPage("https://zunt.example.org", "/designer.php"),
              "https://zunt.example.org/designer.php");
    EXPECT_EQ(DesignerPage("http://127.0.0.1:8123", "designer.php"),
              "http://127.0.0.1:8123/designer.php");
    EXPECT_EQ(DesignerPage("", "/designer.php"), "");
    // A whole address stays what it is, with a site or without.
    EXPECT_EQ(DesignerPage("https://zunt.example.org", "https://vexa.example/"),
              "https://vexa.example/");
    EXPECT_EQ(DesignerPage("", "https://vexa.example/"), "https://vexa.example/");
    EXPECT_EQ(DesignerPage("https://zunt.example.org", ""), "");
}

TEST(SiteAddress, FileSitsInTheSystemFoldersOfTheProgramsPrefix) {
    EXPECT_EQ(SiteAddressFile("/usr/games"), "/etc/zunt/site-address");
    EXPECT_EQ(SiteAddressFile("/usr/games/"), "/etc/zunt/site-address");
    EXPECT_EQ(SiteAddressFile("/usr/local/games"), "/usr/local/etc/zunt/site-address");
    EXPECT_EQ(SiteAddressFile("/opt/zunt/games"), "/opt/zunt/etc/zunt/site-address");
    EXPECT_EQ(SiteAddressFile("/usr/../usr/games"), "/etc/zunt/site-address");
}
