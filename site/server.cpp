#include "server.h"

#include "crypto.h"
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

http::Response page(int status, std::string body) {
    http::Response res;
    res.status = status;
    res.contentType = kHtml;
    res.body = std::move(body);
    res.headers = {{"X-Content-Type-Options", "nosniff"},
                   {"Referrer-Policy", "same-origin"},
                   {"X-Frame-Options", "SAMEORIGIN"}};
    return res;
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

bool isToken(std::string_view value) {
    return value.size() == 32 && value.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The value of a cookie that holds a token, empty when there is none.
std::string cookieToken(const http::Request& req, std::string_view cookie) {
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
            if (part.substr(0, name.size()) == name && isToken(part.substr(name.size()))) {
                return std::string(part.substr(name.size()));
            }
            pos = end + 1;
        }
    }
    return {};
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

std::string trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

} // namespace

// What one request needs besides the request itself: who sent it, over which
// scheme, and the cookies to send back.
struct Site::Context {
    const http::Request& req;
    std::string client;
    bool secure = false;
    std::string csrf; // the request's CSRF cookie, or a new one
    bool newCsrf = false;

    std::string cookie(std::string_view name, std::string_view value, long long maxAge,
                       std::string_view sameSite) const {
        return std::string(name) + "=" + std::string(value) +
               "; Path=/; Max-Age=" + std::to_string(maxAge) +
               "; HttpOnly; SameSite=" + std::string(sameSite) + (secure ? "; Secure" : "");
    }
    // A form page: it carries the CSRF token, and the cookie when it is new.
    http::Response formPage(int status, std::string body) const {
        http::Response res = noStore(page(status, std::move(body)));
        if (newCsrf) {
            res.headers.emplace_back("Set-Cookie",
                                     cookie(kCsrfCookie, csrf, kSessionSeconds, "Strict"));
        }
        return res;
    }
    // True when a posted form carries the token of this browser's cookie.
    bool csrfMatches(const Pairs& form) const {
        bool duplicate = false;
        const auto sent = lookup(form, "csrf", duplicate);
        return !newCsrf && sent && !duplicate && constantTimeEqual(*sent, csrf);
    }
    std::optional<std::string> player(Store& store) const {
        const std::string token = cookieToken(req, kSessionCookie);
        if (token.empty()) {
            return std::nullopt;
        }
        return store.sessionName(sha256(token), nowSeconds() - kSessionSeconds);
    }
};

Site::Site(Store& store, SiteConfig config)
    : store_(store), config_(std::move(config)), failures_(store),
      signInByName_(config_.signInPerName, failures_, "signin-name:"),
      signInByAddress_(config_.signInPerAddress, failures_, "signin-address:"),
      bookByAddress_(config_.bookPerAddress, failures_, "book-address:") {}

http::Response Site::handle(const http::Request& req) {
    Context cx{req, req.peer, false, {}, false};
    if (config_.behindProxy) {
        if (const std::string real = req.header("X-Real-IP"); !real.empty()) {
            cx.client = real;
        }
        cx.secure = req.header("X-Forwarded-Proto") == "https";
    }
    cx.csrf = cookieToken(req, kCsrfCookie);
    if (cx.csrf.empty()) {
        cx.csrf = randomToken();
        cx.newCsrf = true;
    }

    const std::string& path = req.path;
    const bool get = req.method == "GET" || req.method == "HEAD";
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
        if (cx.player(store_)) {
            return redirect("/app/user.php");
        }
        return cx.formPage(200, loginPage({}, {}, cx.csrf));
    }
    if (path == "/app/logout.php") {
        if (!post) {
            return notAllowed("POST");
        }
        const auto form = parseForm(req.body);
        if (!form || !cx.csrfMatches(*form)) {
            return noStore(page(403, formExpiredPage()));
        }
        const std::string token = cookieToken(req, kSessionCookie);
        if (!token.empty()) {
            store_.endSession(sha256(token));
        }
        // Signed out from the top list, the browser stays on the top list.
        bool duplicate = false;
        const bool backToStats = lookup(*form, "back", duplicate) == "stats";
        http::Response res = redirect(backToStats ? "/app/stats.php" : "/app/login.php");
        res.headers.emplace_back("Set-Cookie", cx.cookie(kSessionCookie, "", 0, "Lax"));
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
        static const char* const known[] = {"/",         "/site.css",        "/app/user.php",
                                            "/app/stats.php", "/app/offline.php", "/designer.php"};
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
        return cx.formPage(200, userPage(*name, cx.csrf));
    }
    if (path == "/app/stats.php") {
        // The list is the same for every visitor; the line of a signed-in
        // one is put above it for this request alone.
        const std::string list = statsList(store_.topScores(config_.topListRows));
        if (const auto name = cx.player(store_)) {
            return cx.formPage(200, statsPage(playingAsLine(*name, cx.csrf), list));
        }
        return noStore(page(200, statsPage({}, list)));
    }
    if (path == "/app/offline.php") {
        return page(200, offlinePage());
    }
    if (path == "/designer.php") {
        return page(200, designerPage());
    }
    return page(404, errorPage(404));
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
        return cx.formPage(200, loginPage(both(english, bulgarian), shownName, cx.csrf));
    };

    std::optional<long long> account;
    if (action == "signin") {
        const std::string nameKey = foldCase(name);
        const auto wait =
            std::max(signInByName_.waitFor(nameKey), signInByAddress_.waitFor(cx.client));
        if (wait.count() > 0) {
            const long long seconds = (wait.count() + 999) / 1000;
            http::Response res = cx.formPage(429, throttledPage(seconds));
            res.headers.emplace_back("Retry-After", std::to_string(seconds));
            return res;
        }
        if (name.empty() || password.empty() || password.size() > 1024 ||
            name.size() > kMaxAccountName) {
            return fail("Please enter your name and password.", "Въведете име и парола.");
        }
        std::optional<AccountRecord> found;
        if (!hasControlByte(password)) {
            found = store_.findAccount(nameKey);
        }
        // An unknown name costs the same work as a wrong password.
        const bool match = verifyPassword(found ? found->passwordHash : std::string(), password) &&
                           found && !hasControlByte(password);
        if (!match) {
            signInByName_.failed(nameKey);
            signInByAddress_.failed(cx.client);
            return fail("Wrong name or password.", "Грешно име или парола.");
        }
        signInByName_.succeeded(nameKey);
        if (needsRehash(found->passwordHash)) {
            store_.setPasswordHash(found->id, hashPassword(password));
        }
        account = found->id;
    } else if (action == "register") {
        if (!isValidAccountName(name)) {
            return fail("The name must be 1 to 18 letters, digits, blanks, - _ or . "
                        "and must not begin or end with a blank.",
                        "Името трябва да е от 1 до 18 букви, цифри, интервали, - _ или . "
                        "и да не започва или завършва с интервал.");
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
        account = store_.createAccount(name, foldCase(name), hashPassword(password), nowSeconds());
        if (!account) {
            return fail("This name is taken. Please choose another one.",
                        "Това име е заето. Изберете друго.");
        }
    } else {
        return page(400, errorPage(400));
    }
    const std::string token = randomToken();
    const long long now = nowSeconds();
    store_.addSession(sha256(token), *account, now, now - kSessionSeconds);
    http::Response res = redirect("/app/user.php");
    res.headers.emplace_back("Set-Cookie",
                             cx.cookie(kSessionCookie, token, kSessionSeconds, "Lax"));
    return res;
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
    store_.addScore(*user, *points, *words, nowSeconds());
    return page(200, receivedPage());
}

http::Response Site::bookGet(Context& cx, std::string_view message, std::string_view name,
                             std::string_view text, int status) {
    std::string shownName(name);
    if (shownName.empty() && message.empty()) {
        shownName = cx.player(store_).value_or("");
    }
    return cx.formPage(
        status, bookPage(store_.bookEntries(config_.bookRows), message, shownName, text, cx.csrf));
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
    if (const auto wait = bookByAddress_.waitFor(cx.client); wait.count() > 0) {
        const long long seconds = (wait.count() + 999) / 1000;
        http::Response res = cx.formPage(429, throttledPage(seconds));
        res.headers.emplace_back("Retry-After", std::to_string(seconds));
        return res;
    }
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
    bookByAddress_.failed(cx.client);
    store_.addBookEntry(name, text, nowSeconds());
    return redirect("/book.php");
}

std::string logLine(std::string_view method, std::string_view path, int status) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(method.size() + path.size() + 8);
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
    put(method);
    out.push_back(' ');
    put(path);
    out += ' ' + std::to_string(status) + '\n';
    return out;
}

} // namespace zunt::site
