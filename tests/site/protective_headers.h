// SPDX-License-Identifier: MIT
#pragma once
// The protective headers every answer a browser is shown must carry, whoever
// made it (the site, its server, or nginx), checked on a raw answer.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace zunt::site::testing {

// Every value of header `name` in a raw answer's head (names compared
// ignoring case), in order.
inline std::vector<std::string> HeaderValues(const std::string& answer, const std::string& name) {
    auto lower = [](std::string text) {
        for (char& ch : text) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        return text;
    };
    const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
    const std::string key = "\r\n" + lower(name) + ":";
    const std::string folded = lower(head);
    std::vector<std::string> values;
    for (auto at = folded.find(key); at != std::string::npos; at = folded.find(key, at + 1)) {
        auto from = at + key.size();
        while (from < head.size() && head[from] == ' ') {
            ++from;
        }
        values.push_back(head.substr(from, head.find("\r\n", from) - from));
    }
    return values;
}

// All seven, each exactly once with its value; Strict-Transport-Security only
// when `overTls` (a browser ignores it over plain HTTP, and it must not be
// claimed there). `what` names the answer in a failure.
inline void ExpectProtectiveHeaders(const std::string& answer, const std::string& what,
                                    bool overTls = false) {
    struct Exact {
        const char* name;
        const char* value;
    };
    const std::vector<Exact> exact = {
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "same-origin"},
        {"X-Frame-Options", "DENY"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
    };
    for (const auto& e : exact) {
        EXPECT_EQ(HeaderValues(answer, e.name), std::vector<std::string>{e.value})
            << e.name << " on " << what << "\n"
            << answer.substr(0, answer.find("\r\n\r\n"));
    }
    const auto csp = HeaderValues(answer, "Content-Security-Policy");
    ASSERT_EQ(csp.size(), 1u) << "Content-Security-Policy on " << what << "\n"
                              << answer.substr(0, answer.find("\r\n\r\n"));
    for (const char* directive : {"default-src 'none'", "frame-ancestors 'none'",
                                  "form-action 'self'", "base-uri 'none'"}) {
        EXPECT_NE(csp.front().find(directive), std::string::npos) << directive << " on " << what;
    }
    EXPECT_EQ(csp.front().find("unsafe"), std::string::npos) << what;
    const auto permissions = HeaderValues(answer, "Permissions-Policy");
    ASSERT_EQ(permissions.size(), 1u) << "Permissions-Policy on " << what;
    for (const char* feature : {"camera=()", "microphone=()", "geolocation=()", "payment=()"}) {
        EXPECT_NE(permissions.front().find(feature), std::string::npos)
            << feature << " on " << what;
    }
    const auto hsts = HeaderValues(answer, "Strict-Transport-Security");
    if (overTls) {
        EXPECT_EQ(hsts, std::vector<std::string>{"max-age=63072000; includeSubDomains"}) << what;
    } else {
        EXPECT_TRUE(hsts.empty()) << "HSTS over plain HTTP on " << what;
    }
}

} // namespace zunt::site::testing
