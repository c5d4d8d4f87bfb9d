// SPDX-License-Identifier: MIT
#include "server.h"

#include "crypto.h"
#include "names.h"
#include "pages.h"
#include "text.h"

#include <chrono>

namespace zunt::site {
namespace {

constexpr const char* kHtml = "text/html; charset=windows-1251";

long long nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The protective headers come with every answer (Site::commonHeaders).
http::Response page(int status, std::string body) {
    http::Response res;
    res.status = status;
    res.contentType = kHtml;
    res.body = std::move(body);
    return res;
}

http::Response withRetryAfter(http::Response res, long long seconds) {
    res.headers.emplace_back("Retry-After", std::to_string(std::max(1LL, seconds)));
    return res;
}

long long nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

long long secondsOf(std::chrono::milliseconds wait) {
    return (wait.count() + 999) / 1000;
}

http::Response noStore(http::Response res) {
    res.headers.emplace_back("Cache-Control", "no-store");
    return res;
}

http::Response redirect(const char* location) {
    http::Response res = page(303, {});
    res.headers.emplace_back("Location", location);
    return res;
}

bool isHex(std::string_view value, std::size_t size) {
    return value.size() == size && value.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool isToken(std::string_view value) {
    return isHex(value, 32);
}

// The value of the first cookie of that name that `accept` takes, empty
// when there is none.
template <class Accept>
std::string firstCookie(const http::Request& req, std::string_view cookie, Accept accept) {
    const std::string name = std::string(cookie) + "=";
    for (const std::string& header : req.headerValues("Cookie")) {
        std::size_t pos = 0;
        while (pos < header.size()) {
            std::size_t end = header.find(';', pos);
            if (end == std::string::npos) {
                end = header.size();
            }
            std::string_view part(header.data() + pos, end - pos);
            while (!part.empty() && part.front() == ' ') {
                part.remove_prefix(1);
            }
            if (part.substr(0, name.size()) == name && accept(part.substr(name.size()))) {
                return std::string(part.substr(name.size()));
            }
            pos = end + 1;
        }
    }
    return {};
}

// The value of a cookie that holds a token, empty when there is none.
std::string cookieToken(const http::Request& req, std::string_view cookie) {
    return firstCookie(req, cookie, isToken);
}

// The value of `key`; std::nullopt when missing. `duplicate` is set when the key
// occurs more than once.
std::optional<std::string> lookup(const Pairs& pairs, std::string_view key, bool& duplicate) {
    std::optional<std::string> found;
    for (const auto& [k, v] : pairs) {
        if (k == key) {
            if (found) {
                duplicate = true;
            }
            found = v;
        }
    }
    return found;
}

bool hasControlByte(std::string_view text, bool allowLineBreaks = false) {
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (allowLineBreaks && (b == '\n' || b == '\r' || b == '\t')) {
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            return true;
        }
    }
    return false;
}

// Blank: nothing but spaces and no-break spaces.
bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \xA0\t\r\n") == std::string_view::npos;
}

// Uploaded names are stored as sent, but not empty or blank, not with control
// bytes (they would break the one-line-per-score dump) and not beyond a sane length.
bool isAcceptableUploadName(std::string_view name) {
    return name.size() <= 100 && !isBlank(name) && !hasControlByte(name);
}

std::string both(std::string_view english, std::string_view bulgarian) {
    return cp1251(english) + " <span class=\"bg\" lang=\"bg\">" + cp1251(bulgarian) + "</span>";
}

// Line breaks of a book text as LF only.
std::string normaliseBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Blanks at either end dropped; a no-break space counts as a blank, so that a
// text of nothing else is empty.
std::string trimBlanks(std::string_view text) {
    constexpr const char* blanks = " \xA0\t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

bool hasSessionCookie(const http::Request& req) {
    for (const std::string& header : req.headerValues("Cookie")) {
        if (header.find(kSessionCookie) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The raw value of a cookie, empty when there is none.
std::string cookieValue(const http::Request& req, std::string_view cookie) {
    return firstCookie(req, cookie, [](std::string_view) { return true; });
}

std::string fromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(hexDigitValue(hex[i]) * 16 + hexDigitValue(hex[i + 1])));
    }
    return out;
}

// Whether an absolute URL (an Origin, a Referer) is of `origin`
// ("http://host:port"): the origin itself, or a path under it.
bool ofOrigin(std::string_view url, std::string_view origin) {
    return url.substr(0, origin.size()) == origin &&
           (url.size() == origin.size() || url[origin.size()] == '/');
}

bool isGet(const http::Request& req) {
    return req.method == "GET" || req.method == "HEAD";
}

} // namespace

// The kept top list: the page as every visitor sees it, cut where a visitor's
// own line goes (just inside the sheet), and the last row's score.
struct Site::TopList {
    std::uint64_t generation = 0;
    std::string before;
    std::string after;
    std::size_t rows = 0;
    long long lowestPoints = 0;
    long long lowestWords = 0;

    // Whether a score may push its way into the list.
    bool mayTake(long long points, long long words, std::size_t limit) const {
        return rows < limit || points > lowestPoints ||
               (points == lowestPoints && words > lowestWords);
    }
};

// What one request needs besides the request itself: who sent it, over which
// scheme, its cookies, and the cookies to send back.
struct Site::Context {
    const http::Request& req;
    const std::string& secret;
    std::string client;
    bool secure = false;
    std::string session;    // the session cookie's token, empty without one
    std::string preSession; // the browser's pre-session cookie, or a new one
    bool newPreSession = false;

    Context(const http::Request& r, const std::string& key, std::string address, bool tls)
        : req(r), secret(key), client(std::move(address)), secure(tls) {
        session = cookieToken(req, cookieName(kSessionCookie));
        preSession = cookieToken(req, cookieName(kCsrfCookie));
        newPreSession = preSession.empty();
    }
    // A new pre-session is drawn only for a page that needs one.
    const std::string& pre() {
        if (preSession.empty()) {
            preSession = randomToken();
        }
        return preSession;
    }

    // Behind TLS the cookies carry the __Host- prefix.
    std::string cookieName(std::string_view name) const {
        return (secure ? "__Host-" : "") + std::string(name);
    }
    std::string cookie(std::string_view name, std::string_view value, long long maxAge,
                       std::string_view sameSite) const {
        return cookieName(name) + "=" + std::string(value) +
               "; Path=/; Max-Age=" + std::to_string(maxAge) +
               "; HttpOnly; SameSite=" + std::string(sameSite) + (secure ? "; Secure" : "");
    }
    // The token of this browser's forms: signed with the site's secret and
    // bound to its session, or before sign-in to its pre-session cookie, so
    // that no one can make one up and no other browser's token fits.
    std::string csrfToken() {
        const std::string binding = session.empty() ? "pre " + pre() : "session " + session;
        return toHex(hmacSha256(secret, "csrf " + binding));
    }
    // A form page: it carries the CSRF token, and the cookie when it is new.
    http::Response formPage(int status, std::string body) {
        http::Response res = noStore(page(status, std::move(body)));
        if (newPreSession) {
            res.headers.emplace_back("Set-Cookie",
                                     cookie(kCsrfCookie, pre(), kSessionSeconds, "Strict"));
        }
        return res;
    }
    // A browser that names the page's origin names this site's own.
    bool sameOrigin() const {
        const std::vector<std::string> origins = req.headerValues("Origin");
        if (origins.empty()) {
            return true;
        }
        const std::string own = (secure ? "https://" : "http://") + req.header("Host");
        return origins.size() == 1 && origins.front() == own;
    }
    // True when a posted form carries this browser's token and, where the
    // browser names it, comes from this site.
    bool csrfMatches(const Pairs& form) {
        bool duplicate = false;
        const auto sent = lookup(form, "csrf", duplicate);
        return !newPreSession && sent && !duplicate && sameOrigin() &&
               constantTimeEqual(*sent, csrfToken());
    }
    std::string ownOrigin() const { return (secure ? "https://" : "http://") + req.header("Host"); }
    // A navigation of this browser that no other site began: one the browser
    // marks as typed or begun by the browser itself, or from this site's own
    // pages, and naming no other site as its origin or referrer. A browser
    // that marks nothing and names nothing counts too (the game's own views
    // navigate so).
    bool ownNavigation() const {
        const std::vector<std::string> fetchSite = req.headerValues("Sec-Fetch-Site");
        if (fetchSite.size() > 1 || (fetchSite.size() == 1 && fetchSite.front() != "none" &&
                                     fetchSite.front() != "same-origin")) {
            return false;
        }
        const std::string own = ownOrigin();
        for (const std::string& origin : req.headerValues("Origin")) {
            if (origin != own) {
                return false;
            }
        }
        for (const std::string& referer : req.headerValues("Referer")) {
            if (!ofOrigin(referer, own)) {
                return false;
            }
        }
        return true;
    }
    // The device cookie's value: the folded name in hexadecimal, when it was
    // given, a random nonce and the site's signature over the three.
    std::string deviceToken(const std::string& nameKey, long long issued) const {
        const std::string body =
            toHex(nameKey) + "." + std::to_string(issued) + "." + randomToken();
        return body + "." + toHex(hmacSha256(secret, "device " + body));
    }
    struct Device {
        std::string nameKey;
        std::string nonce; // what the device's tries are counted by
    };
    // The browser's device cookie when the site signed it and it has not expired.
    std::optional<Device> device() const {
        const std::string value = cookieValue(req, cookieName(kDeviceCookie));
        const std::size_t a = value.find('.');
        const std::size_t b = a == std::string::npos ? a : value.find('.', a + 1);
        const std::size_t c = b == std::string::npos ? b : value.find('.', b + 1);
        if (c == std::string::npos || value.size() > 256) {
            return std::nullopt;
        }
        const std::string_view whole(value);
        const std::string_view name = whole.substr(0, a);
        const std::string_view issued = whole.substr(a + 1, b - a - 1);
        const std::string_view nonce = whole.substr(b + 1, c - b - 1);
        const std::string_view mac = whole.substr(c + 1);
        const auto when = parseCount(issued);
        if (name.empty() || name.size() % 2 != 0 || name.size() > 2 * kMaxAccountName ||
            !isHex(name, name.size()) || !when || !isToken(nonce) || !isHex(mac, 64) ||
            !constantTimeEqual(
                mac, toHex(hmacSha256(secret, "device " + std::string(whole.substr(0, c))))) ||
            *when + kDeviceSeconds < nowSeconds()) {
            return std::nullopt;
        }
        return Device{fromHex(name), std::string(nonce)};
    }
    std::optional<std::string> player(Store& store) const {
        if (session.empty()) {
            return std::nullopt;
        }
        return store.sessionName(sha256(session), nowSeconds() - kSessionSeconds);
    }
};

Site::Site(Store& store, SiteConfig config)
    : store_(store), config_(std::move(config)), secret_(store.sharedSecret(randomBytes(32))),
      counts_(store),
      signInByNameAndAddress_(config_.signInPerNameAndAddress, counts_, "signin-name-address:"),
      signInByName_(config_.signInPerName, counts_, "signin-name:"),
      signInByAddress_(config_.signInPerAddress, counts_, "signin-address:"),
      signInByDevice_(config_.signInPerDevice, counts_, "signin-device:"),
      registerByAddress_(config_.registerPerAddress, counts_, "register-address:"),
      registerAll_({std::max(0, config_.registrationsPerMinute - 1), std::chrono::minutes(1),
                    std::chrono::minutes(1), std::chrono::minutes(1)},
                   counts_, "register-minute:"),
      bookByAddress_(config_.bookPerAddress, counts_, "book-address:") {}

http::Fields Site::commonHeaders() {
    // The pages use their own style sheet and forms that post to the site,
    // nothing else: no script, no inline style, no frame around them (the
    // game's views show them as pages of their own). The game reads a page's
    // own bytes back from the site (connect-src).
    return {{"Content-Security-Policy",
             "default-src 'none'; style-src 'self'; img-src 'self'; connect-src 'self'; "
             "form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
            {"Permissions-Policy", "accelerometer=(), camera=(), geolocation=(), gyroscope=(), "
                                   "magnetometer=(), microphone=(), payment=(), usb=()"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "same-origin"},
            {"X-Frame-Options", "DENY"},
            {"Cross-Origin-Opener-Policy", "same-origin"},
            {"Cross-Origin-Resource-Policy", "same-origin"}};
}

std::string Site::clientAddress(const http::Request& req) const {
    if (config_.behindProxy) {
        if (std::string real = req.header("X-Real-IP"); !real.empty()) {
            return real;
        }
    }
    return req.peer;
}

http::Lane Site::lane(const http::Request& req) const {
    const std::string& path = req.path;
    // A sign-in or registration is checked against its throttles on the
    // store lane; only then does its password wait for the hashing lane.
    if (path == "/app/login.php") {
        if (req.method == "POST") {
            return http::Lane::Store;
        }
        return hasSessionCookie(req) ? http::Lane::Read : http::Lane::Inline;
    }
    if (!isGet(req) || path == "/app/receive.php") {
        return http::Lane::Store;
    }
    if (path == "/app/user.php" || path == "/book.php" || path == "/app/unverified.php") {
        return http::Lane::Read;
    }
    if (path == "/app/stats.php") {
        if (hasSessionCookie(req)) {
            return http::Lane::Read; // the visitor's session is looked up
        }
        // const: only the kept list is looked at, never made here.
        auto& self = const_cast<Site&>(*this);
        return self.topList(false) ? http::Lane::Inline : http::Lane::Read;
    }
    return http::Lane::Inline;
}

http::Response Site::handle(const http::Request& req) {
    Context cx(req, secret_, clientAddress(req),
               config_.behindProxy && req.header("X-Forwarded-Proto") == "https");
    try {
        return route(cx);
    } catch (const StoreError&) {
        // The database did not answer (in time): a passing fault, never a
        // success and never the site's own failure.
        return withRetryAfter(noStore(page(503, errorPage(503))), 5);
    }
}

http::Response Site::route(Context& cx) {
    const http::Request& req = cx.req;
    const std::string& path = req.path;
    const bool get = isGet(req);
    const bool post = req.method == "POST";
    auto notAllowed = [](const char* allow) {
        http::Response res = page(405, errorPage(405));
        res.headers.emplace_back("Allow", allow);
        return res;
    };

    if (path == "/app/receive.php") {
        // Only GET stores a score: a HEAD must never have an effect.
        return req.method == "GET" ? noStore(receive(cx)) : notAllowed("GET");
    }
    if (path == "/app/login.php") {
        if (post) {
            return loginPost(cx);
        }
        if (!get) {
            return notAllowed("GET, HEAD, POST");
        }
        std::optional<std::string> player;
        try {
            player = cx.player(store_);
        } catch (const StoreError&) {
            // The sign-in form needs no database: shown even while it is away.
        }
        if (player) {
            return redirect("/app/user.php");
        }
        return cx.formPage(200, loginPage({}, {}, cx.csrfToken()));
    }
    if (path == "/app/logout.php") {
        if (!post) {
            return notAllowed("POST");
        }
        const auto form = parseForm(req.body);
        if (!form || !cx.csrfMatches(*form)) {
            return noStore(page(403, formExpiredPage()));
        }
        if (!cx.session.empty()) {
            store_.endSession(sha256(cx.session));
        }
        // Signed out from the top list, the browser stays on the top list.
        bool duplicate = false;
        const bool backToStats = lookup(*form, "back", duplicate) == "stats";
        http::Response res = redirect(backToStats ? "/app/stats.php" : "/app/login.php");
        res.headers.emplace_back("Set-Cookie", cx.cookie(kSessionCookie, "", 0, "Strict"));
        return res;
    }
    if (path == "/book.php") {
        if (post) {
            return bookPost(cx);
        }
        if (!get) {
            return notAllowed("GET, HEAD, POST");
        }
        return bookGet(cx, {}, {}, {}, 200);
    }
    if (!get) {
        static const char* const known[] = {"/",
                                            "/site.css",
                                            "/app/user.php",
                                            "/app/stats.php",
                                            "/app/unverified.php",
                                            "/app/offline.php",
                                            "/designer.php"};
        for (const char* k : known) {
            if (path == k) {
                return notAllowed("GET, HEAD");
            }
        }
        return page(404, errorPage(404));
    }
    if (path == "/") {
        return page(200, indexPage());
    }
    if (path == "/site.css") {
        http::Response res = page(200, styleSheet());
        res.contentType = "text/css; charset=windows-1251";
        res.headers.emplace_back("Cache-Control", "max-age=3600");
        return res;
    }
    if (path == "/app/user.php") {
        const auto name = cx.player(store_);
        if (!name) {
            return redirect("/app/login.php");
        }
        return cx.formPage(200, userPage(*name, cx.csrfToken()));
    }
    if (path == "/app/stats.php") {
        return stats(cx);
    }
    if (path == "/app/unverified.php") {
        return unverified(cx);
    }
    if (path == "/app/offline.php") {
        return page(200, offlinePage());
    }
    if (path == "/designer.php") {
        return page(200, designerPage());
    }
    return page(404, errorPage(404));
}

std::shared_ptr<const Site::TopList> Site::topList(bool refresh) {
    // The generation is read before the scores: a change that comes while
    // they are read makes the list made from them old at once.
    const std::uint64_t generation = store_.topListGeneration();
    {
        std::lock_guard lock(topListMutex_);
        if (topList_ && topList_->generation == generation) {
            return topList_;
        }
    }
    if (!refresh) {
        return nullptr;
    }
    const auto scores = store_.topScores(config_.topListRows, true);
    auto list = std::make_shared<TopList>();
    list->generation = generation;
    std::string body = statsPage(scores, true);
    const std::size_t cut = body.find(kSheetStart) + kSheetStart.size();
    list->before = body.substr(0, cut);
    list->after = body.substr(cut);
    list->rows = scores.size();
    if (!scores.empty()) {
        list->lowestPoints = scores.back().points;
        list->lowestWords = scores.back().words;
    }
    std::lock_guard lock(topListMutex_);
    if (!topList_ || topList_->generation <= generation) {
        topList_ = list;
    }
    return list;
}

http::Response Site::stats(Context& cx) {
    const auto list = topList(true);
    // What only this visitor may see goes between the two kept halves, made
    // for this request: the kept list never holds anything of one visitor.
    // A signed-in visitor gets their name and the sign-out form.
    const auto name = cx.player(store_);
    const std::string visitorPart = name ? playingAsLine(*name, cx.csrfToken()) : std::string();
    std::string body;
    body.reserve(list->before.size() + visitorPart.size() + list->after.size());
    body += list->before;
    body += visitorPart;
    body += list->after;
    return name ? cx.formPage(200, std::move(body)) : noStore(page(200, std::move(body)));
}

http::Response Site::unverified(Context& cx) {
    (void)cx;
    return noStore(page(200, statsPage(store_.topScores(config_.topListRows, false), false)));
}

http::Response Site::loginPost(Context& cx) {
    const auto form = parseForm(cx.req.body);
    if (!form) {
        return page(400, errorPage(400));
    }
    if (!cx.csrfMatches(*form)) {
        return cx.formPage(403, formExpiredPage());
    }
    bool duplicate = false;
    const std::string action = lookup(*form, "action", duplicate).value_or("");
    const std::string name = lookup(*form, "name", duplicate).value_or("");
    const std::string password = lookup(*form, "password", duplicate).value_or("");
    const auto password2 = lookup(*form, "password2", duplicate);
    if (duplicate) {
        return page(400, errorPage(400));
    }
    const std::string shownName = name.size() <= 64 ? name : std::string();
    auto fail = [&](std::string_view english, std::string_view bulgarian) {
        return loginFailed(cx, english, bulgarian, shownName);
    };

    if (action == "signin") {
        if (name.empty() || password.empty() || password.size() > 1024 ||
            name.size() > kMaxAccountName) {
            return fail("Please enter your name and password.", "Въведете име и парола.");
        }
        const std::string nameKey = foldCase(name);
        const std::string nameAndAddress = nameKey + "\n" + cx.client;
        // A browser that signed in as this name before is counted on its own;
        // every other try by every throttle it passes.
        const auto device = cx.device();
        const bool known = device && device->nameKey == nameKey;
        // The browser's own session of the name counts as well for a place
        // in the hashing lane's reserved share (not for the throttles).
        const bool reserved = known || (!cx.session.empty() && [&] {
                                  const auto player = cx.player(store_);
                                  return player && foldCase(*player) == nameKey;
                              }());
        // Each try is counted before it is made (and before it waits for the
        // hashing lane); one refused further on is taken back from those it
        // passed.
        if (known) {
            if (const auto wait = signInByDevice_.take(device->nonce); wait.count() > 0) {
                return tooSoon(cx, wait);
            }
        } else {
            if (const auto wait = signInByAddress_.take(cx.client); wait.count() > 0) {
                return tooSoon(cx, wait);
            }
            if (const auto wait = signInByNameAndAddress_.take(nameAndAddress); wait.count() > 0) {
                signInByAddress_.refund(cx.client);
                return tooSoon(cx, wait);
            }
            if (const auto wait = signInByName_.take(nameKey); wait.count() > 0) {
                signInByAddress_.refund(cx.client);
                signInByNameAndAddress_.refund(nameAndAddress);
                return tooSoon(cx, wait);
            }
        }
        std::optional<AccountRecord> found;
        if (!hasControlByte(password)) {
            found = store_.findAccount(nameKey);
        }
        const std::string deviceNonce = known ? device->nonce : std::string();
        return hashStep(
            cx, reserved,
            [this, cx, found, password, nameKey, nameAndAddress, deviceNonce, shownName]() mutable {
                // An unknown name costs the same work as a wrong password.
                const bool match =
                    verifyPassword(found ? found->passwordHash : std::string(), password) &&
                    found && !hasControlByte(password);
                if (!match) {
                    return loginFailed(cx, "Wrong name or password.", "Грешно име или парола.",
                                       shownName);
                }
                if (!deviceNonce.empty()) {
                    signInByDevice_.succeeded(deviceNonce);
                } else {
                    signInByNameAndAddress_.succeeded(nameAndAddress);
                    signInByName_.refund(nameKey);
                    signInByAddress_.refund(cx.client);
                }
                if (needsRehash(found->passwordHash)) {
                    store_.setPasswordHash(found->id, hashPassword(password));
                }
                return signedIn(cx, found->id, nameKey);
            });
    }
    if (action == "register") {
        if (!isValidAccountName(name)) {
            return fail("The name must be 1 to 18 letters, digits, blanks, - _ or . "
                        "and must not begin or end with a blank.",
                        "Името трябва да е от 1 до 18 букви, цифри, интервали, - _ или . "
                        "и да не започва или завършва с интервал.");
        }
        switch (nameFault(name)) {
        case NameFault::MixedScripts:
            return fail("The name must not mix Latin and Cyrillic letters.",
                        "Името не може да смесва латински и кирилски букви.");
        case NameFault::NoLetterOrDigit:
            return fail("The name must hold a letter or a digit.",
                        "Името трябва да съдържа буква или цифра.");
        case NameFault::DoubleBlank:
            return fail("The name must not hold two blanks in a row.",
                        "Името не може да съдържа два поредни интервала.");
        case NameFault::None:
            break;
        }
        if (password.size() < 6 || password.size() > 128) {
            return fail("The password must be 6 to 128 characters long.",
                        "Паролата трябва да е от 6 до 128 знака.");
        }
        if (hasControlByte(password)) {
            return fail("The password must not hold control characters.",
                        "Паролата не може да съдържа управляващи знаци.");
        }
        if (password2 && *password2 != password) {
            return fail("The two passwords differ.", "Двете пароли се различават.");
        }
        if (const auto wait = registerByAddress_.take(cx.client); wait.count() > 0) {
            return tooSoon(cx, wait);
        }
        // All addresses together, per minute of the clock: the wait ends with the minute.
        const long long now = nowMillis();
        if (const auto wait = registerAll_.take(std::to_string(now / 60000)); wait.count() > 0) {
            registerByAddress_.refund(cx.client);
            return tooSoon(cx, std::chrono::milliseconds(60000 - now % 60000));
        }
        const std::string nameKey = foldCase(name);
        // A name taken, or one that looks like a name taken, is told before
        // any hashing (and after the throttles, so that a refused try costs
        // one read).
        const std::vector<std::string> alike = store_.accountNamesLike(name);
        for (const std::string& like : alike) {
            if (foldCase(like) == nameKey) {
                return fail("This name is taken. Please choose another one.",
                            "Това име е заето. Изберете друго.");
            }
        }
        if (!alike.empty()) {
            return fail(
                "This name looks too much like another player's. Please choose another one.",
                "Това име прилича твърде много на името на друг играч. Изберете друго.");
        }
        return hashStep(cx, false, [this, cx, name, nameKey, password]() mutable {
            const auto account =
                store_.createAccount(name, nameKey, hashPassword(password), nowSeconds());
            if (!account) {
                return loginFailed(cx, "This name is taken. Please choose another one.",
                                   "Това име е заето. Изберете друго.", name);
            }
            return signedIn(cx, *account, nameKey);
        });
    }
    return page(400, errorPage(400));
}

http::Response Site::loginFailed(Context& cx, std::string_view english, std::string_view bulgarian,
                                 std::string_view name) {
    return cx.formPage(200, loginPage(both(english, bulgarian), name, cx.csrfToken()));
}

http::Response Site::signedIn(Context& cx, long long accountId, const std::string& nameKey) {
    const std::string token = randomToken();
    const long long now = nowSeconds();
    store_.addSession(sha256(token), accountId, now, now - kSessionSeconds);
    http::Response res = redirect("/app/user.php");
    // Strict: a page of another site that leads the browser here, by a link
    // or a form, does so without the session.
    res.headers.emplace_back("Set-Cookie",
                             cx.cookie(kSessionCookie, token, kSessionSeconds, "Strict"));
    // A new pre-session too: no token from before the sign-in fits any more.
    res.headers.emplace_back("Set-Cookie",
                             cx.cookie(kCsrfCookie, randomToken(), kSessionSeconds, "Strict"));
    // A new device cookie at each sign-in, its tries counted afresh.
    res.headers.emplace_back("Set-Cookie", cx.cookie(kDeviceCookie, cx.deviceToken(nameKey, now),
                                                     kDeviceSeconds, "Strict"));
    return res;
}

http::Response Site::hashStep(Context& cx, bool reserved, std::function<http::Response()> step) {
    http::Response res;
    res.then = [step = std::move(step)] {
        try {
            return step();
        } catch (const StoreError&) {
            return withRetryAfter(noStore(page(503, errorPage(503))), 5);
        }
    };
    res.asker = cx.client;
    res.reserved = reserved;
    return res;
}

http::Response Site::held(std::chrono::milliseconds wait,
                          const std::function<http::Response(long long)>& refusal) const {
    const auto hold = std::min(wait / 2, config_.refusalHold);
    const long long seconds = secondsOf(wait - hold);
    http::Response res = withRetryAfter(refusal(seconds), seconds);
    res.hold = hold;
    return res;
}

http::Response Site::tooSoon(Context& cx, std::chrono::milliseconds wait) const {
    return held(wait, [&](long long seconds) { return cx.formPage(429, throttledPage(seconds)); });
}

http::Response Site::receive(Context& cx) {
    // The raw target is parsed here, so that %XX gives the exact Windows-1251 byte.
    const auto query = parseForm(queryOf(cx.req.target));
    if (!query) {
        return page(400, errorPage(400));
    }
    bool duplicate = false;
    const auto key = lookup(*query, "key", duplicate);
    if (!key || !constantTimeEqual(*key, config_.uploadKey)) {
        return page(403, errorPage(403));
    }
    const auto user = lookup(*query, "user", duplicate);
    const auto points = parseCount(lookup(*query, "score", duplicate).value_or(""));
    const auto words = parseCount(lookup(*query, "words", duplicate).value_or(""));
    if (duplicate || !user || !isAcceptableUploadName(*user) || !points || !words ||
        *words > kMaxWords || *points > kMaxPointsPerWord * *words) {
        return page(400, errorPage(400));
    }
    // Verified: sent with the signed-in session of the account of that name
    // (the game's upload view carries the session cookie of its sign-in), by
    // a navigation of the player's own browser that no other site began.
    const std::string nameKey = foldCase(*user);
    const auto player = cx.player(store_);
    const bool verified = player && foldCase(*player) == nameKey && cx.ownNavigation();
    if (!verified) {
        // A name that is no player's own keeps to the rules of account names;
        // a player's name, or one that looks like it, is theirs alone.
        if (nameFault(*user) != NameFault::None) {
            return page(400, errorPage(400));
        }
    }
    const std::string skeleton = verified ? std::string() : nameSkeleton(*user);
    bool nameTaken = false;
    NewScore score{*user,    nameKey, *points,  *words,    nowSeconds(),
                   verified, false,   skeleton, &nameTaken};
    if (verified) {
        const auto list = topList(false);
        score.mayChangeTopList =
            !list || list->mayTake(*points, *words, static_cast<std::size_t>(config_.topListRows));
    }
    if (!store_.addScore(score, config_.uploadsPerNamePerMinute)) {
        if (nameTaken) {
            return page(403, errorPage(403));
        }
        return held(std::chrono::milliseconds(60000 - nowMillis() % 60000),
                    [](long long) { return page(429, errorPage(429)); });
    }
    return page(200, receivedPage());
}

http::Response Site::bookGet(Context& cx, std::string_view message, std::string_view name,
                             std::string_view text, int status) {
    std::string shownName(name);
    if (shownName.empty() && message.empty()) {
        shownName = cx.player(store_).value_or("");
    }
    return cx.formPage(status, bookPage(store_.bookEntries(config_.bookRows), message, shownName,
                                        text, cx.csrfToken()));
}

http::Response Site::bookPost(Context& cx) {
    const auto form = parseForm(cx.req.body);
    if (!form) {
        return page(400, errorPage(400));
    }
    if (!cx.csrfMatches(*form)) {
        return cx.formPage(403, formExpiredPage());
    }
    bool duplicate = false;
    const std::string name = trimBlanks(lookup(*form, "name", duplicate).value_or(""));
    const std::string text =
        trimBlanks(normaliseBreaks(lookup(*form, "text", duplicate).value_or("")));
    if (duplicate) {
        return page(400, errorPage(400));
    }
    const std::string shownName = name.size() <= kMaxBookName ? name : std::string();
    const std::string shownText = text.size() <= kMaxBookText ? text : std::string();
    if (name.empty() || name.size() > kMaxBookName || hasControlByte(name)) {
        return bookGet(cx,
                       both("The name must be 1 to 40 characters long.",
                            "Името трябва да е от 1 до 40 знака."),
                       shownName, shownText, 400);
    }
    if (text.empty() || text.size() > kMaxBookText || hasControlByte(text, true)) {
        return bookGet(cx,
                       both("The message must be 1 to 2000 characters long.",
                            "Съобщението трябва да е от 1 до 2000 знака."),
                       shownName, shownText, 400);
    }
    if (const auto wait = bookByAddress_.take(cx.client); wait.count() > 0) {
        return tooSoon(cx, wait);
    }
    store_.addBookEntry(name, text, nowSeconds());
    return redirect("/book.php");
}

std::string logLine(std::string_view client, std::string_view method, std::string_view path,
                    int status) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(client.size() + method.size() + path.size() + 10);
    auto put = [&](std::string_view text) {
        for (char ch : text) {
            const auto b = static_cast<unsigned char>(ch);
            if (b < 0x20 || b >= 0x7F || b == '\\') {
                out += "\\x";
                out += digits[b >> 4];
                out += digits[b & 15];
            } else {
                out.push_back(ch);
            }
        }
    };
    put(client.empty() ? std::string_view("-") : client);
    out.push_back(' ');
    put(method.empty() ? std::string_view("-") : method);
    out.push_back(' ');
    put(path.empty() ? std::string_view("-") : path);
    out += ' ' + std::to_string(status) + '\n';
    return out;
}

} // namespace zunt::site
