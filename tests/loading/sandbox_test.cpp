/*
 * Checks what a movie may load, according to where it came from. A local movie gets files from its
 * own folder and below, judged by where a path really leads; a web movie gets its own origin
 * freely and other hosts only through a cross-domain policy. checkLocalFile and readLocalFile are
 * tried on a real folder with links and a FIFO, while checkLoad and the policy functions work on
 * addresses and XML text alone. A refusal by the first three also carries a reason.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "swf/loading/crossdomain_policy.h"
#include "swf/loading/sandbox.h"
#include "temp_folder.h"

namespace swf::loading {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A movie's folder with neighbours inside and outside it.
class LocalSandbox : public ::testing::Test {
  protected:
    // The movie lives in "site", so that folder is the boundary. The rest of the temporary folder,
    // including "site-other", is outside it.
    void SetUp() override {
        movie = dir.write("site/game.swf", std::string("FWS"));
        dir.write("site/level1.swf", std::string("level"));
        dir.write("site/data/levels.xml", std::string("<levels/>"));
        dir.write("secret.txt", std::string("secret"));
        dir.write("site-other/x.swf", std::string("x"));
        // Three links: one to a file outside, one to a file inside, and a folder link that leads
        // from within "site" back to the folder above it.
        fs::create_symlink(dir / "secret.txt", dir / "site/link-out");
        fs::create_symlink(dir / "site/data/levels.xml", dir / "site/link-in");
        fs::create_symlink(dir.path(), dir / "site/data/up");
        // A FIFO has a name inside the folder but isn't a regular file. If it can't be made, the
        // test stops here, because its case would prove nothing.
        ASSERT_EQ(::mkfifo((dir / "site/fifo").c_str(), 0600), 0);
        origin = localOrigin(movie.string());
    }
    TempFolder dir;
    fs::path movie;
    MovieOrigin origin;
};

TEST_F(LocalSandbox, LocalMoviesReadTheirFolderAndBelowOnly) {
    struct Case {
        std::string path;
        bool allowed;
    };
    const std::string root = dir.path().string();
    // Being inside is decided on the resolved path. "data/../../secret.txt" climbs out by its
    // dots, and "data/up/secret.txt" looks inside but passes through a folder link. "site-other"
    // begins with the same letters as "site", so comparing paths as plain text would let it in.
    const Case cases[] = {
        {"level1.swf", true},
        {"data/levels.xml", true},
        {"./data/../level1.swf", true},
        {root + "/site/level1.swf", true},  // absolute, inside
        {"link-in", true},                  // a link that stays inside
        {"../secret.txt", false},           // parent folder
        {"data/../../secret.txt", false},
        {"../site-other/x.swf", false},  // a neighbour whose name starts the same
        {root + "/secret.txt", false},   // absolute, elsewhere
        {"/etc/passwd", false},
        {"link-out", false},  // a symbolic link leading out
        {"data/up/secret.txt", false},
        {"fifo", false},  // special files
        {"/dev/zero", false},
        {"data", false},  // a folder
        {"missing.swf", false},
    };
    for (const Case& c : cases) {
        const LocalFile f = checkLocalFile(origin, c.path);
        EXPECT_EQ(f.ok, c.allowed) << c.path << ": " << f.reason;
        // A reason is present exactly when the file is refused.
        EXPECT_EQ(f.reason.empty(), c.allowed) << c.path;
    }
    // The path returned is the link's target and not the link, so a later read opens the file that
    // was checked.
    EXPECT_EQ(checkLocalFile(origin, "link-in").path, (dir / "site/data/levels.xml").string());
}

TEST_F(LocalSandbox, ReadingKeepsTheRulesAndTheSizeCap) {
    const LocalFile ok = readLocalFile(origin, "data/levels.xml", 1024);
    ASSERT_TRUE(ok.ok) << ok.reason;
    EXPECT_EQ(std::string(ok.bytes.begin(), ok.bytes.end()), "<levels/>");
    // The text has 9 bytes. A cap of 8 refuses the file as a whole and does not return its first 8
    // bytes.
    EXPECT_FALSE(readLocalFile(origin, "data/levels.xml", 8).ok);
    EXPECT_FALSE(readLocalFile(origin, "link-out", 1024).ok);
    EXPECT_FALSE(readLocalFile(origin, "fifo", 1024).ok);  // and does not block
    const MovieOrigin web = webOrigin("http", "example.com", -1, "/game.swf");
    // The file exists and the local movie may read it, so this refusal rests on the movie's web
    // origin alone.
    EXPECT_FALSE(checkLocalFile(web, (dir / "site/level1.swf").string()).ok);
}

TEST(Sandbox, WhatEachKindOfMovieMayAddress) {
    const MovieOrigin local = localOrigin("/home/ann/games/game.swf");
    const MovieOrigin web = webOrigin("http", "games.example.com", -1, "/arcade/game.swf");
    struct Case {
        const char* what;
        // A reference, so local and web have to be declared before the table and outlive it.
        const MovieOrigin& movie;
        Address target;
        Access access;
    };
    // A port of -1 means that none was given, so http with 80 spelt out is still the same origin.
    // A different host, port or scheme between http and https calls for a policy. Schemes such as
    // ftp and javascript are refused outright, and a local movie gets no web address at all.
    const Case cases[] = {
        {"local file", local, {"file", "", -1, "/home/ann/games/a.swf"}, Access::Allowed},
        {"local to the web", local, {"http", "example.com", -1, "/a.swf"}, Access::Refused},
        {"local to https", local, {"https", "example.com", -1, "/"}, Access::Refused},
        {"same origin", web, {"http", "games.example.com", -1, "/data.xml"}, Access::Allowed},
        {"same origin, port spelt", web, {"http", "games.example.com", 80, "/x"}, Access::Allowed},
        {"file: from the web", web, {"file", "", -1, "/etc/passwd"}, Access::Refused},
        {"other host", web, {"http", "cdn.example.net", -1, "/a.swf"}, Access::NeedsPolicy},
        {"other port", web, {"http", "games.example.com", 8080, "/"}, Access::NeedsPolicy},
        {"other scheme", web, {"https", "games.example.com", -1, "/"}, Access::NeedsPolicy},
        {"ftp", web, {"ftp", "games.example.com", -1, "/"}, Access::Refused},
        {"javascript", web, {"javascript", "", -1, "alert(1)"}, Access::Refused},
        {"local javascript", local, {"javascript", "", -1, "alert(1)"}, Access::Refused},
    };
    for (const Case& c : cases) {
        const SandboxVerdict v = checkLoad(c.movie, c.target);
        EXPECT_EQ(v.access, c.access) << c.what;
        // A load that needs a policy is not yet a refusal, so it comes without a reason.
        EXPECT_EQ(v.reason.empty(), c.access != Access::Refused) << c.what;
    }
    // The policy file is looked for at the root of the target's host. Scheme and port are kept,
    // the path "/a/b.xml" is dropped.
    EXPECT_EQ(policyFileAddress({"https", "cdn.example.net", 8443, "/a/b.xml"}),
              "https://cdn.example.net:8443/crossdomain.xml");
}

TEST(CrossDomainPolicy, WhoAPolicyLetsIn) {
    const MovieOrigin http = webOrigin("http", "games.example.com", -1, "/g.swf");
    const MovieOrigin https = webOrigin("https", "games.example.com", -1, "/g.swf");
    // This host ends in "example.com" but is not below it, which catches a wildcard compared as a
    // bare suffix.
    const MovieOrigin other = webOrigin("http", "badexample.com", -1, "/g.swf");
    const MovieOrigin local = localOrigin("/home/ann/g.swf");
    // Wraps the given rules in a complete policy document, so that a case differs from the next in
    // its rules and not in the XML around them.
    auto policy = [](const std::string& rules) {
        return parseCrossDomainPolicy("<?xml version=\"1.0\"?>\n<cross-domain-policy>\n" + rules +
                                      "\n</cross-domain-policy>");
    };
    struct Case {
        const char* what;
        CrossDomainPolicy policy;
        const MovieOrigin& movie;
        // Tells whether the policy file itself was fetched over HTTPS, which is separate from the
        // scheme of the movie.
        bool overHttps;
        bool allowed;
    };
    // Access needs a rule that matches; a policy with no rules lets nobody in. A policy fetched
    // over HTTPS admits an http movie just when the rule says secure="false". A site-control of
    // "none" overrides even a "*" rule. Text that is broken, or has the wrong root element, grants
    // nothing, so an HTML error page served in place of a policy opens no access.
    const Case cases[] = {
        {"everyone", policy("<allow-access-from domain=\"*\"/>"), http, false, true},
        {"no rules", policy(""), http, false, false},
        {"exact host", policy("<allow-access-from domain=\"GAMES.example.com\"/>"), http, false,
         true},
        {"wildcard below", policy("<allow-access-from domain=\"*.example.com\"/>"), http, false,
         true},
        {"wildcard is not a suffix", policy("<allow-access-from domain=\"*.example.com\"/>"), other,
         false, false},
        {"other host only", policy("<allow-access-from domain=\"www.example.org\"/>"), http, false,
         false},
        {"inner wildcard", policy("<allow-access-from domain=\"games.*.com\"/>"), http, false,
         false},
        {"https policy, http movie", policy("<allow-access-from domain=\"*\"/>"), http, true,
         false},
        {"https policy, secure false", policy("<allow-access-from domain=\"*\" secure=\"false\"/>"),
         http, true, true},
        {"https policy, https movie", policy("<allow-access-from domain=\"*\"/>"), https, true,
         true},
        {"site control none",
         policy("<site-control permitted-cross-domain-policies=\"none\"/>"
                "<allow-access-from domain=\"*\"/>"),
         http, false, false},
        {"local movies never", policy("<allow-access-from domain=\"*\"/>"), local, false, false},
        {"broken XML",
         parseCrossDomainPolicy("<cross-domain-policy><allow-access-from domain=\"*\">"), http,
         false, false},
        {"wrong root", parseCrossDomainPolicy("<policy><allow-access-from domain=\"*\"/></policy>"),
         http, false, false},
        {"HTML page", parseCrossDomainPolicy("<html><body>Not found</body></html>"), http, false,
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(policyAllows(c.policy, c.movie, c.overHttps), c.allowed) << c.what;
    // The wildcard covers the bare domain as well as the hosts below it, but what stands before
    // the domain has to end in a dot: "xexample.com" fails.
    EXPECT_TRUE(domainMatches("*.example.com", "example.com"));
    EXPECT_FALSE(domainMatches("*.example.com", "xexample.com"));
    EXPECT_TRUE(domainMatches("10.0.0.1", "10.0.0.1"));
}

}  // namespace
}  // namespace swf::loading
