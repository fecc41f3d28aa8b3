#include "http/url_parts.h"
#include "tests/support/hex.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace platform;
using namespace http;

namespace {

struct UrlCase {
    const char* name;
    Text url;
    Text host;
    int port;
    Text path;
};

void expect_parts(const UrlCase& row) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(url_host(row.url), row.host);
    EXPECT_EQ(url_port(row.url), row.port);
    EXPECT_EQ(url_path(row.url), row.path);
    const UrlTarget target = url_target(row.url);
    EXPECT_EQ(target.host, row.host);
    EXPECT_EQ(target.port, row.port);
    EXPECT_EQ(target.path, row.path);
}

} // namespace

TEST(UrlParts, ShapesTheSystemSends) {
    static const UrlCase rows[] = {
        {"plain path", "http://example.org/api/items", "example.org", 80, "/api/items"},
        {"port and query", "http://example.org:8073/list.aspx?kind=0&lang=2", "example.org", 8073,
         "/list.aspx?kind=0&lang=2"},
        {"https without path", "https://example.org", "example.org", 443, "/"},
        {"upper-case https with port", "HTTPS://Example.ORG:444/Path/Page?Q=A", "example.org", 444,
         "/Path/Page?Q=A"},
        {"upper-case http", "HTTP://Media.Example.org/Index.html", "media.example.org", 80,
         "/Index.html"},
        {"no scheme", "example.org/a/b", "example.org", 80, "/a/b"},
    };
    for (const UrlCase& row : rows) {
        expect_parts(row);
    }
}

TEST(UrlParts, Edges) {
    static const UrlCase rows[] = {
        {"query right behind the host", "http://example.org?x=1", "example.org?x=1", 80, "/"},
        {"host found inside http://", "http://t/x", "t", 80, "//t/x"},
        {"host found inside https://", "https://s/x", "s", 443, "//s/x"},
        {"empty port text", "http://example.org:/", "example.org", 0, "/"},
        {"port up to the first non-digit", "http://example.org:80ab/x", "example.org", 80, "/x"},
        {"cut behind the first http:// anywhere", "example.org/go?to=http://other.example.net/y",
         "other.example.net", 80, "/y"},
        {"other scheme becomes the host", "ftp://example.org/f", "ftp", 0, "//example.org/f"},
        {"no scheme but starts with https", "httpsite.example.org/x", "httpsite.example.org", 443,
         "/x"},
        {"nothing behind the scheme", "https://", "", 443, "//"},
        {"empty url", "", "", 80, "/"},
        {"user info", "http://user:pass@example.org/x", "user", 0, "/x"},
        {"user info with digits in the password", "http://user:8073pw@example.org/x", "user", 8073,
         "/x"},
        {"user info and a port", "http://user:pw@example.org:8073/x", "user", 8073, "/x"},
        {"path keeps its case", "HTTP://Example.org/A/B?C=D", "example.org", 80, "/A/B?C=D"},
        {"separators only", "://", "", 0, "//"},
        {"slashes only", "///", "", 80, "///"},
    };
    for (const UrlCase& row : rows) {
        expect_parts(row);
    }
}

TEST(UrlParts, DoubleByteCharactersHideTheirTrailBytes) {
    static const UrlCase rows[] = {
        {"trail / inside the host", "http://a" + hex_text("81 2F") + "b.org/x",
         "a" + hex_text("81 2F") + "b.org", 80, "/x"},
        {"trail : is no port", "http://h" + hex_text("81 3A") + "/x", "h" + hex_text("81 3A"), 80,
         "/x"},
        {"trail : before a real port", "http://h" + hex_text("81 3A") + ":81/x",
         "h" + hex_text("81 3A"), 81, "/x"},
        {"trail A is not lowered", "HTTP://" + hex_text("81 41") + "B.ORG/X",
         hex_text("81 41") + "b.org", 80, "/X"},
        {"lone lead byte at the end of the path", "http://example.org/" + hex_text("81"),
         "example.org", 80, "/" + hex_text("81")},
        // The appended "/" that ends the host becomes the lead byte's trail, so no host is cut
        // and the path begins at the scheme's slashes.
        {"lone lead byte at the end of the host", "http://example.org" + hex_text("81"), "", 80,
         "//example.org" + hex_text("81")},
        {"lone lead byte behind https://", "https://" + hex_text("81"), "", 443,
         "//" + hex_text("81")},
    };
    for (const UrlCase& row : rows) {
        expect_parts(row);
    }
}

TEST(UrlHost, OptionsOnOneUrl) {
    struct Row {
        const char* name;
        bool main_domain_only;
        bool keep_port;
        std::optional<int> domain_levels;
        Text host;
    };
    static const Row rows[] = {
        {"none", false, false, std::nullopt, "a.b.example.org"},
        {"keep_port", false, true, std::nullopt, "a.b.example.org:8073"},
        {"main_domain_only", true, false, std::nullopt, "example.org"},
        {"main_domain_only, keep_port", true, true, std::nullopt, "example.org:8073"},
        {"levels 0", false, false, 0, "example.org"},
        {"levels -1", false, false, -1, "example.org"},
        {"levels INT_MIN", false, false, INT_MIN, "example.org"},
        {"levels 0, main_domain_only", true, false, 0, "org"},
        {"levels 1", false, false, 1, "b.example.org"},
        {"levels 1, keep_port", false, true, 1, "b.example.org:8073"},
        {"levels 1, main_domain_only", true, false, 1, "example.org"},
        {"levels 2", false, false, 2, "a.b.example.org"},
        {"levels 2, main_domain_only", true, false, 2, "b.example.org"},
        {"levels 3", false, false, 3, "a.b.example.org"},
        {"levels 3, main_domain_only", true, false, 3, "a.b.example.org"},
        {"levels INT_MAX", false, false, INT_MAX, "a.b.example.org"},
        {"levels INT_MAX, main_domain_only", true, false, INT_MAX, "a.b.example.org"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(url_host("http://a.b.example.org:8073/x", row.main_domain_only, row.keep_port,
                           row.domain_levels),
                  row.host);
    }
}

TEST(UrlHost, MainDomainKnowsNothingOfAddresses) {
    EXPECT_EQ(url_host("http://192.0.2.15:8073/", true), "2.15");
}

TEST(UrlHost, SingleLabelStaysWholeUnderEveryOption) {
    const std::optional<int> levels[] = {std::nullopt, -1, 0, 1, 2, 3};
    for (const bool main_domain_only : {false, true}) {
        for (const std::optional<int>& level : levels) {
            SCOPED_TRACE(std::string("main_domain_only ") + (main_domain_only ? "on" : "off") +
                         ", levels " + (level ? std::to_string(*level) : "none"));
            EXPECT_EQ(url_host("http://localhost:8073/x", main_domain_only, false, level),
                      "localhost");
            EXPECT_EQ(url_host("http://localhost:8073/x", main_domain_only, true, level),
                      "localhost:8073");
        }
    }
}

TEST(UrlHost, LevelsRemoveSchemesAnywhereAndCutAtTheFirstSlash) {
    const Text url = "example.org/go?to=http://other.example.net/y";
    EXPECT_EQ(url_host(url, false, false, 0), "example.org");
    EXPECT_EQ(url_host(url), "other.example.net");
    EXPECT_EQ(url_host("HTTPS://A.B.Example.ORG:444/x", false, true, 1), "b.example.org:444");
}

TEST(UrlHost, LabelsAroundDoubleByteDots) {
    const Text last_label = "b" + hex_text("81 2E") + "c";
    const Text url = "http://x.a." + last_label + "/";
    EXPECT_EQ(url_host(url, true), "a." + last_label);
    EXPECT_EQ(url_host(url, false, false, 0), "a." + last_label);
    EXPECT_EQ(url_host(url, true, false, 0), last_label);
}

TEST(UrlHost, EmptyAndSeparatorOnlyTexts) {
    struct Row {
        const char* url;
        bool main_domain_only;
        std::optional<int> domain_levels;
        Text host;
    };
    static const Row rows[] = {
        {"", false, std::nullopt, ""},
        {"", true, std::nullopt, ""},
        {"", false, 1, ""},
        {"", true, 1, ""},
        {".", false, std::nullopt, "."},
        {".", true, std::nullopt, "."},
        {".", true, 0, "."},
        {"..", true, std::nullopt, "."},
        {"..", false, 0, ".."},
        {"..", true, 0, "."},
        {":", false, std::nullopt, ""},
        {":", false, 1, ""},
        {"/", false, std::nullopt, ""},
        {"/", false, 0, ""},
        {"http://.:/", true, std::nullopt, "."},
        {"http://.:/", false, 0, "."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("'") + row.url + "' main_domain_only " +
                     (row.main_domain_only ? "on" : "off") + ", levels " +
                     (row.domain_levels ? std::to_string(*row.domain_levels) : "none"));
        EXPECT_EQ(url_host(row.url, row.main_domain_only, false, row.domain_levels), row.host);
    }
}
