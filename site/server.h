#pragma once
// The site's HTTP routes on top of cpp-httplib.
#include "database.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace zunt::site {

inline constexpr const char* kSessionCookie = "zunt_session";

struct SiteConfig {
    std::string uploadKey; // never empty
    int topListRows = 50;
    bool logRequests = true; // method, path and status to stderr; never the query
};

// Installs every route of the site on `server`. The database must outlive it.
void installRoutes(httplib::Server& server, Database& db, const SiteConfig& config);

} // namespace zunt::site
