#pragma once
// The site's pages and routes, answered from a store.
#include "http.h"
#include "store.h"
#include "throttle.h"

#include <string>

namespace zunt::site {

inline constexpr const char* kSessionCookie = "zunt_session";
inline constexpr const char* kCsrfCookie = "zunt_csrf";
inline constexpr long long kSessionSeconds = 30LL * 24 * 3600;

// Upload bounds: a guessed word is worth at most this many points, and no game
// runs to more words than this.
inline constexpr long long kMaxPointsPerWord = 20;
inline constexpr long long kMaxWords = 10000;

inline constexpr std::size_t kMaxBookName = 40;
inline constexpr std::size_t kMaxBookText = 2000;

struct SiteConfig {
    std::string uploadKey; // never empty
    int topListRows = 100;
    int bookRows = 100;
    // Behind the site's own proxy: the client's address comes from X-Real-IP and
    // the scheme from X-Forwarded-Proto. Off, both headers are ignored, so that
    // a client talking to the site directly cannot pick them.
    bool behindProxy = false;
    Throttle::Rule signInPerName{5, std::chrono::seconds(1), std::chrono::minutes(5),
                                 std::chrono::minutes(15)};
    Throttle::Rule signInPerAddress{20, std::chrono::seconds(1), std::chrono::minutes(5),
                                    std::chrono::minutes(15)};
    // Every message counts: three in a row go through, then the waits begin.
    Throttle::Rule bookPerAddress{2, std::chrono::seconds(30), std::chrono::minutes(10),
                                  std::chrono::minutes(10)};
};

class Site {
public:
    // The store must outlive the site.
    Site(Store& store, SiteConfig config);
    http::Response handle(const http::Request& request);

private:
    struct Context;
    http::Response loginPost(Context& cx);
    http::Response receive(Context& cx);
    http::Response bookGet(Context& cx, std::string_view message, std::string_view name,
                           std::string_view text, int status);
    http::Response bookPost(Context& cx);

    Store& store_;
    SiteConfig config_;
    StoreCounts failures_;
    Throttle signInByName_;
    Throttle signInByAddress_;
    Throttle bookByAddress_;
};

// One line of the request log: method, path and status, every control byte,
// backslash and byte above 0x7E written as \xNN so that a line is always one line.
std::string logLine(std::string_view method, std::string_view path, int status);

} // namespace zunt::site
