// SPDX-License-Identifier: MIT
#pragma once
// The site's pages and routes, answered from a store.
#include "http.h"
#include "store.h"
#include "throttle.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zunt::site {

// Cookie names; behind TLS they carry the __Host- prefix (Secure, Path=/, no
// Domain), so that no other host and no plain-HTTP page can set them.
inline constexpr const char* kSessionCookie = "zunt_session";
inline constexpr const char* kCsrfCookie = "zunt_csrf";
inline constexpr long long kSessionSeconds = 30LL * 24 * 3600;
// The device cookie: given to a browser at each sign-in that went well, it
// tells the site that the browser has signed in as that name before. Its
// wrong passwords are counted apart from everyone else's.
inline constexpr const char* kDeviceCookie = "zunt_device";
inline constexpr long long kDeviceSeconds = 180LL * 24 * 3600;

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
    // Wrong passwords for one name from one address: the player's own address
    // is never held up by a stranger's guesses from another.
    Throttle::Rule signInPerNameAndAddress{5, std::chrono::seconds(1), std::chrono::minutes(5),
                                           std::chrono::minutes(15)};
    // Wrong passwords for one name from every address together: a name under
    // attack from many addresses slows down, but only ever for a minute.
    Throttle::Rule signInPerName{20, std::chrono::seconds(1), std::chrono::minutes(1),
                                 std::chrono::minutes(15)};
    // Wrong passwords from one browser that carries a device cookie of the
    // name: no one else's tries count here, and these count nowhere else.
    Throttle::Rule signInPerDevice{5, std::chrono::seconds(1), std::chrono::minutes(5),
                                   std::chrono::minutes(15)};
    // Wrong passwords from one address, whatever the names.
    Throttle::Rule signInPerAddress{20, std::chrono::seconds(1), std::chrono::minutes(5),
                                    std::chrono::minutes(15)};
    // New accounts from one address: four at once, then a growing wait.
    Throttle::Rule registerPerAddress{3, std::chrono::minutes(1), std::chrono::hours(1),
                                      std::chrono::hours(1)};
    // New accounts from every address together, per minute of the clock.
    int registrationsPerMinute = 30;
    // Uploads of one name per minute of the clock.
    int uploadsPerNamePerMinute = 5;
    // Every message counts: three in a row go through, then the waits begin.
    Throttle::Rule bookPerAddress{2, std::chrono::seconds(30), std::chrono::minutes(10),
                                  std::chrono::minutes(10)};
    // A try refused within its wait is answered this much later at most (and
    // within the wait): a client that sends again at once, told to wait or
    // not, gets its next refusal no sooner, so a flood of retries from a few
    // clients costs the site little work.
    std::chrono::milliseconds refusalHold{1000};
};

class Site {
public:
    // The store must outlive the site.
    Site(Store& store, SiteConfig config);
    http::Response handle(const http::Request& request);
    // Which lane a request takes: pages that need no database are answered at
    // once, password work goes to the hashing lane, the rest to the store lane.
    http::Lane lane(const http::Request& request) const;
    // The client's address: the forwarded one behind the proxy.
    std::string clientAddress(const http::Request& request) const;
    // The protective headers that go with every answer.
    static http::Fields commonHeaders();

private:
    struct Context;
    struct TopList;
    http::Response route(Context& cx);
    http::Response loginPost(Context& cx);
    // The sign-in form shown again with a message above it.
    http::Response loginFailed(Context& cx, std::string_view english, std::string_view bulgarian,
                               std::string_view name);
    // A sign-in or registration that went well: a new session and device cookie.
    http::Response signedIn(Context& cx, long long accountId, const std::string& nameKey);
    // `step` made the second step of the answer, on the hashing lane.
    http::Response hashStep(Context& cx, bool reserved, std::function<http::Response()> step);
    http::Response receive(Context& cx);
    http::Response stats(Context& cx);
    http::Response unverified(Context& cx);
    http::Response bookGet(Context& cx, std::string_view message, std::string_view name,
                           std::string_view text, int status);
    http::Response bookPost(Context& cx);
    // The kept top list, made anew when the store says it may have changed.
    std::shared_ptr<const TopList> topList(bool refresh);
    // The refusal of a try within its wait, made by `refusal` from the seconds
    // left, with Retry-After, and held back: at most half the wait, so that it
    // still comes within the wait and tells what is left after the hold.
    http::Response held(std::chrono::milliseconds wait,
                        const std::function<http::Response(long long)>& refusal) const;
    // The same for a form: the "Too many tries" page.
    http::Response tooSoon(Context& cx, std::chrono::milliseconds wait) const;

    Store& store_;
    SiteConfig config_;
    std::string secret_; // signs the forms' tokens
    StoreCounts counts_;
    Throttle signInByNameAndAddress_;
    Throttle signInByName_;
    Throttle signInByAddress_;
    Throttle signInByDevice_;
    Throttle registerByAddress_;
    Throttle registerAll_;
    Throttle bookByAddress_;
    std::mutex topListMutex_;
    std::shared_ptr<const TopList> topList_;
};

// One line of the request log: client address, method, path and status, every
// control byte, backslash and byte above 0x7E written as \xNN so that a line is
// always one line. The query is never written: it holds the upload key.
std::string logLine(std::string_view client, std::string_view method, std::string_view path,
                    int status);

} // namespace zunt::site
