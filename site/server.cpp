#include "server.h"

#include "crypto.h"
#include "pages.h"
#include "text.h"

#include <httplib.h>

#include <cstdio>

namespace zunt::site {
namespace {

constexpr const char* kHtml = "text/html; charset=windows-1251";

void sendPage(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, kHtml);
}

void redirect(httplib::Response& res, const char* location) {
    res.status = 303;
    res.set_header("Location", location);
    res.set_content("", kHtml);
}

bool isToken(std::string_view value) {
    return value.size() == 32 && value.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The session token from the request's cookies, empty when there is none.
std::string sessionToken(const httplib::Request& req) {
    const std::string name = std::string(kSessionCookie) + "=";
    const std::size_t count = req.get_header_value_count("Cookie");
    for (std::size_t n = 0; n < count; ++n) {
        const std::string header = req.get_header_value("Cookie", n);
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

void setSessionCookie(httplib::Response& res, const std::string& token) {
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; Max-Age=" +
                                     std::to_string(Database::kSessionSeconds) +
                                     "; HttpOnly; SameSite=Lax");
}

void clearSessionCookie(httplib::Response& res) {
    res.set_header("Set-Cookie",
                   std::string(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax");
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

// Uploaded names are stored as sent, but not control bytes (they would break the
// one-line-per-score dump) and not beyond a sane length.
bool isAcceptableUploadName(std::string_view name) {
    if (name.size() > 100) {
        return false;
    }
    for (char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F) {
            return false;
        }
    }
    return true;
}

void handleLoginPost(const httplib::Request& req, httplib::Response& res, Database& db) {
    const auto form = parseForm(req.body);
    if (!form) {
        sendPage(res, 400, errorPage(400));
        return;
    }
    bool duplicate = false;
    const std::string action = lookup(*form, "action", duplicate).value_or("");
    const std::string name = lookup(*form, "name", duplicate).value_or("");
    const std::string password = lookup(*form, "password", duplicate).value_or("");
    const auto password2 = lookup(*form, "password2", duplicate);
    const std::string shownName = name.size() <= 64 ? name : std::string();
    auto fail = [&](std::string_view english, std::string_view bulgarian) {
        const std::string message =
            cp1251(english) + " <span class=\"bg\" lang=\"bg\">" + cp1251(bulgarian) + "</span>";
        res.set_header("Cache-Control", "no-store");
        sendPage(res, 200, loginPage(message, shownName));
    };
    if (duplicate) {
        sendPage(res, 400, errorPage(400));
        return;
    }
    std::optional<long long> account;
    if (action == "signin") {
        if (name.empty() || password.empty() || password.size() > 1024) {
            fail("Please enter your name and password.", "Въведете име и парола.");
            return;
        }
        account = db.checkPassword(name, password);
        if (!account) {
            fail("Wrong name or password.", "Грешно име или парола.");
            return;
        }
    } else if (action == "register") {
        if (!isValidAccountName(name)) {
            fail("The name must be 1 to 18 letters, digits, blanks, - _ or . "
                 "and must not begin or end with a blank.",
                 "Името трябва да е от 1 до 18 букви, цифри, интервали, - _ или . "
                 "и да не започва или завършва с интервал.");
            return;
        }
        if (password.size() < 6 || password.size() > 128) {
            fail("The password must be 6 to 128 characters long.",
                 "Паролата трябва да е от 6 до 128 знака.");
            return;
        }
        if (password2 && *password2 != password) {
            fail("The two passwords differ.", "Двете пароли се различават.");
            return;
        }
        account = db.createAccount(name, password);
        if (!account) {
            fail("This name is taken. Please choose another one.",
                 "Това име е заето. Изберете друго.");
            return;
        }
    } else {
        sendPage(res, 400, errorPage(400));
        return;
    }
    setSessionCookie(res, db.createSession(*account));
    redirect(res, "/app/user.php");
}

void handleReceive(const httplib::Request& req, httplib::Response& res, Database& db,
                   const SiteConfig& config) {
    // The raw target is parsed here, so that %XX gives the exact Windows-1251 byte.
    const auto query = parseForm(queryOf(req.target));
    if (!query) {
        sendPage(res, 400, errorPage(400));
        return;
    }
    bool duplicate = false;
    const auto key = lookup(*query, "key", duplicate);
    if (!key || !constantTimeEqual(*key, config.uploadKey)) {
        sendPage(res, 403, errorPage(403));
        return;
    }
    const auto user = lookup(*query, "user", duplicate);
    const auto scoreText = lookup(*query, "score", duplicate);
    const auto wordsText = lookup(*query, "words", duplicate);
    const auto points = parseCount(scoreText.value_or(""));
    const auto words = parseCount(wordsText.value_or(""));
    if (duplicate || !user || !isAcceptableUploadName(*user) || !points || !words) {
        sendPage(res, 400, errorPage(400));
        return;
    }
    db.addScore(*user, *points, *words);
    sendPage(res, 200, receivedPage());
}

} // namespace

void installRoutes(httplib::Server& server, Database& db, const SiteConfig& config) {
    server.set_default_headers(
        {{"X-Content-Type-Options", "nosniff"}, {"Referrer-Policy", "same-origin"}});
    server.set_payload_max_length(64 * 1024);

    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        sendPage(res, 200, indexPage());
    });
    server.Get("/site.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(styleSheet(), "text/css; charset=windows-1251");
    });
    server.Get("/app/login.php", [&db](const httplib::Request& req, httplib::Response& res) {
        if (db.sessionName(sessionToken(req))) {
            redirect(res, "/app/user.php");
            return;
        }
        res.set_header("Cache-Control", "no-store");
        sendPage(res, 200, loginPage({}, {}));
    });
    server.Post("/app/login.php", [&db](const httplib::Request& req, httplib::Response& res) {
        handleLoginPost(req, res, db);
    });
    server.Get("/app/user.php", [&db](const httplib::Request& req, httplib::Response& res) {
        const auto name = db.sessionName(sessionToken(req));
        if (!name) {
            redirect(res, "/app/login.php");
            return;
        }
        res.set_header("Cache-Control", "no-store");
        sendPage(res, 200, userPage(*name));
    });
    server.Post("/app/logout.php", [&db](const httplib::Request& req, httplib::Response& res) {
        const std::string token = sessionToken(req);
        if (!token.empty()) {
            db.endSession(token);
        }
        clearSessionCookie(res);
        redirect(res, "/app/login.php");
    });
    server.Get("/app/receive.php",
               [&db, &config](const httplib::Request& req, httplib::Response& res) {
                   res.set_header("Cache-Control", "no-store");
                   handleReceive(req, res, db, config);
               });
    server.Get("/app/stats.php", [&db, &config](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        sendPage(res, 200, statsPage(db.topScores(config.topListRows)));
    });
    server.Get("/book.php", [](const httplib::Request&, httplib::Response& res) {
        sendPage(res, 200, bookPage());
    });
    server.Get("/designer.php", [](const httplib::Request&, httplib::Response& res) {
        sendPage(res, 200, designerPage());
    });

    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty() && res.status >= 400) {
            res.set_content(errorPage(res.status), kHtml);
        }
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                    std::exception_ptr) { sendPage(res, 500, errorPage(500)); });
    if (config.logRequests) {
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        });
    }
}

} // namespace zunt::site
