/*
 * Runs http_request against RecordingLayer, which plays the network: it answers from its script
 * and records the opens, connects, requests, sends, reads, queries and closes. A test constructs
 * the layer, fills the script where the answer matters, makes the call, then compares the records
 * with what came back through the return value and the pointers. The layer is not an argument of
 * http_request, so it must exist before the call. Table tests build a new layer per row, so index
 * 0 of a record belongs to that row. The last test calls header_value directly and needs no layer.
 */
#include "http/http_request.h"
#include "platform/bytes.h"
#include "platform/inet.h"
#include "tests/support/recording_layer.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
using namespace http;

namespace {

// The default Referer line repeats the request's own URL, so a change here has to be made in
// page_defaults and in the rows that spell the Referer out.
const Text page_url = "http://a.example/p";
// The three default lines in the order they are sent. The text has no final CR LF, so a row that
// expects a further line appends one beginning with CR LF.
const Text page_defaults = "Accept: */*\r\nReferer: http://a.example/p\r\nAccept-Language: zh-cn";
// Starts with CR LF because it is joined to text that ends without one.
const Text form_content_type = "\r\nContent-Type: application/x-www-form-urlencoded";

// Handles are closed innermost first: the request, then its connection, then the internet handle
// both depend on. The vector comparison checks the order as well as the number of closes.
const std::vector<InternetHandle> all_closed = {RecordingLayer::request_handle,
                                                RecordingLayer::connect_handle,
                                                RecordingLayer::internet_handle};

// Each line in header_lines must bring its own CR LF. The CR LF added here is then the blank line
// that ends the block, and with empty header_lines it directly follows the status line.
std::string response_with(const std::string& header_lines) {
    return "HTTP/1.1 200 OK\r\n" + header_lines + "\r\n";
}

// Fills the bytes with 0, 7, 14 and so on, wrapping at 256: index 37 gives 259, stored as 3. As 7
// is odd, 256 neighbouring bytes hold 256 different values, so a body shifted by a few bytes does
// not compare equal.
ByteSet numbered_bytes(std::size_t size) {
    ByteSet bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    return bytes;
}

// The issue list: a GET with only the response headers asked for.
TEST(HttpRequestAsSent, IssueListGet) {
    RecordingLayer layer;
    layer.script.body = to_bytes("[{\"Issue\":\"2101\"}]");
    layer.script.raw_headers = response_with("Content-Type: application/json\r\n");
    const Text url = "http://forecast.example/test/api/Data/GetDcIssueAndDate";
    Text response_headers;

    // The other options are left out, so the values checked below are the defaults of a plain GET.
    const ByteSet body = http_request({.url = url, .response_headers = &response_headers});

    const RecordedOpen& open = layer.opens.at(0);
    EXPECT_EQ(open.agent, default_user_agent);
    EXPECT_EQ(open.access_type, INTERNET_OPEN_TYPE_DIRECT);
    // nullopt in a record means that null was passed, which is different from an empty string;
    // ProxyString below has rows for both.
    EXPECT_EQ(open.proxy, std::nullopt);
    EXPECT_EQ(open.proxy_bypass, std::nullopt);
    EXPECT_EQ(open.flags, 0u);

    const RecordedConnect& connect = layer.connects.at(0);
    EXPECT_EQ(connect.internet, RecordingLayer::internet_handle);
    EXPECT_EQ(connect.host, "forecast.example");
    EXPECT_EQ(connect.port, 80);
    EXPECT_EQ(connect.user_name, std::nullopt);
    EXPECT_EQ(connect.password, std::nullopt);
    EXPECT_EQ(connect.service, INTERNET_SERVICE_HTTP);
    EXPECT_EQ(connect.flags, 0u);
    EXPECT_EQ(connect.context, 0u);

    const RecordedOpenRequest& request = layer.open_requests.at(0);
    EXPECT_EQ(request.connect, RecordingLayer::connect_handle);
    EXPECT_EQ(request.verb, "GET");
    EXPECT_EQ(request.object_name, "/test/api/Data/GetDcIssueAndDate");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.referrer, std::nullopt);
    // The accepted types travel as an Accept line in the header text given to the send, not
    // through this parameter.
    EXPECT_TRUE(request.accept_types_null);
    // The flags of a plain http request without cookies or no_redirect. Later tests expect the
    // same value with single bits added or exchanged, so a change to it reaches them too.
    EXPECT_EQ(request.flags, 0x80004010u);
    EXPECT_EQ(request.context, 0u);

    const std::string headers = "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn";
    const RecordedSend& send = layer.sends.at(0);
    EXPECT_EQ(send.request, RecordingLayer::request_handle);
    EXPECT_EQ(send.headers, headers);
    // The length is passed explicitly and does not count a terminating zero.
    EXPECT_EQ(send.headers_length, headers.size());
    EXPECT_EQ(send.body, std::nullopt);
    EXPECT_EQ(send.body_length, 0u);

    // The amount asked for stays at 1024 for each read, including the one that finds the end of
    // the body.
    for (const RecordedRead& read : layer.reads) {
        EXPECT_EQ(read.request, RecordingLayer::request_handle);
        EXPECT_EQ(read.bytes_to_read, 1024u);
    }
    const RecordedQuery& query = layer.queries.at(0);
    EXPECT_EQ(query.request, RecordingLayer::request_handle);
    EXPECT_EQ(query.info_level, HTTP_QUERY_RAW_HEADERS_CRLF);
    // The raw headers are fetched with one buffer of 5000 characters. The same number comes back
    // in the failed send tests, where the buffer is returned as it was prepared.
    EXPECT_EQ(query.buffer_length, 5000u);
    EXPECT_TRUE(query.index_null);
    EXPECT_EQ(layer.closes, all_closed);

    EXPECT_EQ(body, layer.script.body);
    EXPECT_EQ(response_headers, layer.script.raw_headers);
}

// The match forecasts: a browser's header block, the form body given as bytes, no redirects.
TEST(HttpRequestAsSent, ForecastPost) {
    RecordingLayer layer;
    layer.script.body = to_bytes("{\"MatchForecastList\":[]}");
    // Kept apart from the block because it is expected in two places: as the agent of the open
    // call and inside the header text that is sent.
    const std::string agent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                              "(KHTML, like Gecko) Chrome/91.0.4472.164 Safari/537.36 "
                              "Edg/91.0.864.71";
    // The block already has Accept, Referer, Accept-Language and Content-Type, so no default line
    // is added and the sent text must equal this one exactly. It is written without a final CR LF;
    // the call adds one, and normalisation takes it off again.
    const std::string lines = "Connection: keep-alive\r\n"
                              "Content-Length: 13\r\n"
                              "Accept: text/plain, */*; q=0.01\r\n"
                              "User-Agent: " +
                              agent +
                              "\r\n"
                              "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
                              "Origin: http://www.forecast.example\r\n"
                              "Referer: http://www.forecast.example/\r\n"
                              "Accept-Encoding: gzip, deflate\r\n"
                              "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6";
    // HashCode=2101 is 8 + 1 + 4 = 13 bytes, the number in the block's Content-Length line. The
    // two have to be changed together.
    const ByteSet form = to_bytes("HashCode=2101");
    // The call gets a copy because it takes a pointer it may write through; form stays as the
    // reference for the checks.
    ByteSet body_bytes = form;
    Text received_cookies;
    Text response_headers;

    const ByteSet body = http_request({.url = "http://forecast.example/test/api/data/"
                                              "GetDcMatchForecast",
                                       .method = method_post,
                                       .received_cookies = &received_cookies,
                                       .extra_headers = lines + "\r\n",
                                       .response_headers = &response_headers,
                                       .no_redirect = true,
                                       .body_bytes = &body_bytes});

    EXPECT_EQ(layer.opens.at(0).agent, agent);
    EXPECT_EQ(layer.open_requests.at(0).verb, "POST");
    // The plain value 0x80004010 with 0x00200000 added, which is what no_redirect contributes.
    // Being a POST changes nothing in the flags.
    EXPECT_EQ(layer.open_requests.at(0).flags, 0x80204010u);
    const RecordedSend& send = layer.sends.at(0);
    EXPECT_EQ(send.headers, lines);
    EXPECT_EQ(send.headers_length, lines.size());
    EXPECT_EQ(send.body, form);
    EXPECT_EQ(send.body_length, form.size());
    // Bytes that were given non-empty are sent and left as they were.
    EXPECT_EQ(body_bytes, form);
    EXPECT_EQ(body, layer.script.body);
}

// One method number and what it must lead to. The verb, the sending of a body and the Content-Type
// line are separate columns because they do not go together: PUT sends a body but gets no
// Content-Type line.
struct MethodCase {
    const char* name;
    std::optional<int> method;
    const char* verb;
    bool sends_body;
    bool content_type_line;
};

// Every row offers the body text a=1, so a method that takes no body has to drop it, not merely
// lack one. Methods 1 to 7 send it, and 1 alone adds the form content type. Numbers outside 0 to 7
// fall back to GET: 8, 9 and -1 behave like 0.
TEST(HttpRequestMethod, VerbBodyAndContentTypeFollowTheMethod) {
    static const MethodCase cases[] = {
        {"omitted", std::nullopt, "GET", false, false},
        {"0", 0, "GET", false, false},
        {"1", 1, "POST", true, true},
        {"2", 2, "HEAD", true, false},
        {"3", 3, "PUT", true, false},
        {"4", 4, "OPTIONS", true, false},
        {"5", 5, "DELETE", true, false},
        {"6", 6, "TRACE", true, false},
        {"7", 7, "CONNECT", true, false},
        {"8 counts as 0", 8, "GET", false, false},
        {"9 counts as 0", 9, "GET", false, false},
        {"-1 counts as 0", -1, "GET", false, false},
    };
    for (const MethodCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;

        http_request({.url = page_url, .method = row.method, .body_text = "a=1"});

        EXPECT_EQ(layer.open_requests.at(0).verb, row.verb);
        const RecordedSend& send = layer.sends.at(0);
        // The comparison covers the whole header text, so a Content-Type line that appears for PUT
        // or HEAD fails the row just as a missing one does for POST.
        EXPECT_EQ(send.headers, page_defaults + (row.content_type_line ? form_content_type : ""));
        if (row.sends_body) {
            EXPECT_EQ(send.body, to_bytes("a=1"));
            EXPECT_EQ(send.body_length, 3u);
        } else {
            EXPECT_EQ(send.body, std::nullopt);
            EXPECT_EQ(send.body_length, 0u);
        }
    }
}

// body_bytes is both input and output of the call, so a row holds its value before and after.
// body_bytes_after is compared only where body_bytes is given.
struct BodyCase {
    const char* name;
    int method;
    std::optional<Text> body_text;
    std::optional<ByteSet> body_bytes; ///< nullopt: omitted
    std::optional<ByteSet> sent;       ///< nullopt: no body
    ByteSet body_bytes_after;
};

// Non-empty body_bytes win over body_text. If body_bytes is given but empty, body_text is copied
// into it and sent, so a=1&b=2 comes back to the caller as bytes. With GET neither happens: the
// bytes are not sent, and an empty set is not filled. The row 61 00 62 shows that the length comes
// from the size, 3, and not from the first zero byte.
TEST(HttpRequestBody, BodyBytesAndBodyText) {
    static const BodyCase cases[] = {
        {"empty body_bytes receives body_text", 1, "a=1&b=2", ByteSet{}, to_bytes("a=1&b=2"),
         to_bytes("a=1&b=2")},
        {"both empty send no body", 1, "", ByteSet{}, std::nullopt, ByteSet{}},
        {"neither given sends no body", 1, std::nullopt, std::nullopt, std::nullopt, {}},
        {"body_bytes goes before body_text, zero bytes and all", 1, "ignored",
         ByteSet{0x61, 0x00, 0x62}, ByteSet{0x61, 0x00, 0x62}, ByteSet{0x61, 0x00, 0x62}},
        {"body_text alone", 1, "q=1", std::nullopt, to_bytes("q=1"), {}},
        {"PUT takes body_text too", 3, "p", ByteSet{}, to_bytes("p"), to_bytes("p")},
        {"GET leaves body_bytes alone", 0, "x", ByteSet{1, 2}, std::nullopt, ByteSet{1, 2}},
        {"GET leaves empty body_bytes empty", 0, "x", ByteSet{}, std::nullopt, ByteSet{}},
    };
    for (const BodyCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;
        // The table is const and the call may write to the bytes, so each row works on its own
        // copy.
        ByteSet body_bytes = row.body_bytes.value_or(ByteSet{});

        // A null pointer means omitted, while a pointer to an empty set asks for the text to be
        // copied there. The row's optional keeps these two cases apart.
        http_request({.url = page_url,
                      .method = row.method,
                      .body_text = row.body_text,
                      .body_bytes = row.body_bytes ? &body_bytes : nullptr});

        const RecordedSend& send = layer.sends.at(0);
        EXPECT_EQ(send.body, row.sent);
        // Without a body the length must be 0, which value_or with an empty set yields.
        EXPECT_EQ(send.body_length, row.sent.value_or(ByteSet{}).size());
        if (row.body_bytes) {
            EXPECT_EQ(body_bytes, row.body_bytes_after);
        }
    }
}

// The two optional switches are three-valued: nullopt leaves the choice to http_request, and the
// rows rely on both being on by default.
struct DefaultLinesCase {
    const char* name;
    std::optional<Text> extra_headers;
    std::optional<bool> normalize_headers;
    std::optional<bool> add_default_headers;
    int method;
    PassedString sent; ///< nullopt: no header text at all
};

// The caller's lines come first, then the missing defaults in the order Accept, Referer,
// Accept-Language and, for POST, Content-Type. A default counts as present when its name is found
// in the block, ignoring case and wherever it stands: X-Accept: 1 suppresses Accept, and Referer
// inside the value of X-Note suppresses Referer. Normalisation capitalises names, so x-a becomes
// X-A, and drops lines without a colon and the final CR LF. Turning the defaults off also stops
// the form content type, as the last two rows use method 1.
TEST(HttpRequestHeaders, DefaultLines) {
    static const DefaultLinesCase cases[] = {
        {"no extra headers", std::nullopt, std::nullopt, std::nullopt, 0, page_defaults},
        {"empty extra headers", "", std::nullopt, std::nullopt, 0, page_defaults},
        {"POST adds a form content type", std::nullopt, std::nullopt, std::nullopt, 1,
         page_defaults + form_content_type},
        {"PUT adds no content type", std::nullopt, std::nullopt, std::nullopt, 3, page_defaults},
        {"Accept found inside a longer name", "X-Accept: 1", std::nullopt, std::nullopt, 0,
         "X-Accept: 1\r\nReferer: http://a.example/p\r\nAccept-Language: zh-cn"},
        {"a lower-case name normalised", "accept: text/html", std::nullopt, std::nullopt, 0,
         "Accept: text/html\r\nReferer: http://a.example/p\r\nAccept-Language: zh-cn"},
        {"a lower-case name found ignoring case", "accept: text/html", false, std::nullopt, 0,
         "accept: text/html\r\nReferer: http://a.example/p\r\nAccept-Language: zh-cn"},
        {"a name inside a value counts", "X-Note: Referer: elsewhere", std::nullopt, std::nullopt,
         0, "X-Note: Referer: elsewhere\r\nAccept: */*\r\nAccept-Language: zh-cn"},
        {"the caller's own content type", "content-type: text/plain", std::nullopt, std::nullopt, 1,
         "Content-Type: text/plain\r\nAccept: */*\r\nReferer: http://a.example/p\r\n"
         "Accept-Language: zh-cn"},
        {"every default present", "Accept: a/b\r\nReferer: r\r\nAccept-Language: en", std::nullopt,
         std::nullopt, 1, "Accept: a/b\r\nReferer: r\r\nAccept-Language: en" + form_content_type},
        {"normalisation drops lines without a colon and the final CR LF", "junk\r\nx-a: 1\r\n",
         std::nullopt, std::nullopt, 0, "X-A: 1\r\n" + page_defaults},
        {"without normalisation the block goes as written", "x-a: 1\r\n", false, std::nullopt, 0,
         "x-a: 1\r\n\r\n" + page_defaults},
        {"defaults off and no headers pass null", std::nullopt, std::nullopt, false, 1,
         std::nullopt},
        {"defaults off keep the caller's lines alone", "x-a: 1\r\n", std::nullopt, false, 1,
         "X-A: 1"},
    };
    for (const DefaultLinesCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;

        http_request({.url = page_url,
                      .method = row.method,
                      .extra_headers = row.extra_headers,
                      .add_default_headers = row.add_default_headers,
                      .normalize_headers = row.normalize_headers});

        const RecordedSend& send = layer.sends.at(0);
        // An empty text and null are different here: with the defaults off and no headers, nullopt
        // must be recorded, not an empty string.
        EXPECT_EQ(send.headers, row.sent);
        // Null header text goes with length 0.
        EXPECT_EQ(send.headers_length, row.sent.value_or("").size());
    }
}

// no_cookies_flag and sent are separate expectations because an empty list sets the flag yet adds
// no line. Every row sends some header text, so sent needs no null case.
struct CookieLineCase {
    const char* name;
    std::optional<Text> cookies; ///< nullopt: omitted
    std::optional<Text> extra_headers;
    std::optional<bool> add_default_headers;
    bool no_cookies_flag;
    std::string sent;
};

// Giving the cookies pointer, even to an empty list, sets the flag that keeps the layer from
// adding cookies of its own. The Cookie line goes after all other lines. A list that begins with
// the exact name Cookie: is taken as the whole line, otherwise the name is put before it: cookie:
// a=1 becomes Cookie: cookie: a=1, and a name further along in the list does not count. The line
// is joined with CR LF even when nothing stands before it, as the row with defaults off shows.
TEST(HttpRequestCookies, CookieLineAndFlag) {
    static const CookieLineCase cases[] = {
        {"omitted", std::nullopt, std::nullopt, std::nullopt, false, page_defaults},
        {"given empty", "", std::nullopt, std::nullopt, true, page_defaults},
        {"a list", "a=1; b=2", std::nullopt, std::nullopt, true,
         page_defaults + "\r\nCookie: a=1; b=2"},
        {"a list naming its line", "Cookie: a=1", std::nullopt, std::nullopt, true,
         page_defaults + "\r\nCookie: a=1"},
        {"the name test is exact", "cookie: a=1", std::nullopt, std::nullopt, true,
         page_defaults + "\r\nCookie: cookie: a=1"},
        {"the name further on does not name the line", "a=1; X-B: 2 Cookie: c=3", std::nullopt,
         std::nullopt, true, page_defaults + "\r\nCookie: a=1; X-B: 2 Cookie: c=3"},
        {"defaults off, no headers", "a=1", std::nullopt, false, true, "\r\nCookie: a=1"},
        {"defaults off, the caller's line first", "a=1", "X-A: 1", false, true,
         "X-A: 1\r\nCookie: a=1"},
    };
    for (const CookieLineCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;
        // A copy the call can write to. Whether the option is passed at all is decided below from
        // the optional, so an empty list and an omitted one stay different.
        Text cookies = row.cookies.value_or("");

        http_request({.url = page_url,
                      .cookies = row.cookies ? &cookies : nullptr,
                      .extra_headers = row.extra_headers,
                      .add_default_headers = row.add_default_headers});

        const std::uint32_t flags = layer.open_requests.at(0).flags;
        // Only this bit is tested, so the row does not depend on the rest of the flags.
        EXPECT_EQ((flags & INTERNET_FLAG_NO_COOKIES) != 0, row.no_cookies_flag);
        EXPECT_EQ(layer.sends.at(0).headers, row.sent);
        EXPECT_EQ(layer.sends.at(0).headers_length, row.sent.size());
    }
}

// cookies_after says nothing in the row that omits cookies and is not compared there;
// received_after is compared in each row.
struct MergeCase {
    const char* name;
    std::optional<Text> cookies; ///< nullopt: omitted
    std::optional<bool> merge_received_cookies;
    Text cookies_after;
    Text received_after;
};

// Every row receives b=2, with the path attribute left out. In a merge the received cookies come
// first and the sent ones whose names were not received follow: a=1 becomes b=2; a=1, while b=1;
// c=3 becomes b=2; c=3. The merged list is written to both pointers. With merging off, or with no
// cookies given, received_cookies gets the received ones alone, and a given list stays as it was.
TEST(HttpRequestCookies, ReceivedCookiesAreMergedIntoGivenOnes) {
    static const MergeCase cases[] = {
        {"cookies omitted", std::nullopt, std::nullopt, "", "b=2"},
        {"merged by default", "a=1", std::nullopt, "b=2; a=1", "b=2; a=1"},
        {"a received name replaces the sent one", "b=1; c=3", true, "b=2; c=3", "b=2; c=3"},
        {"merged into the empty list", "", std::nullopt, "b=2", "b=2"},
        {"merge off", "a=1", false, "a=1", "b=2"},
    };
    for (const MergeCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;
        layer.script.raw_headers = response_with("Set-Cookie: b=2; path=/\r\n");
        Text cookies = row.cookies.value_or("");
        // A value that no row expects, so the check also proves that the old text is replaced and
        // not appended to.
        Text received_cookies = "stale";

        http_request({.url = page_url,
                      .cookies = row.cookies ? &cookies : nullptr,
                      .received_cookies = &received_cookies,
                      .merge_received_cookies = row.merge_received_cookies});

        if (row.cookies) {
            EXPECT_EQ(cookies, row.cookies_after);
        }
        EXPECT_EQ(received_cookies, row.received_after);
    }
}

// agent is what the open call receives. The default agent is written out in the rows that expect
// it, because nullopt already means null.
struct AgentCase {
    const char* name;
    std::optional<Text> extra_headers;
    std::optional<bool> normalize_headers;
    PassedString agent; ///< nullopt: passed as null
};

// The agent is cut from the caller's block before the connection is opened. If the name User-Agent
// is found with its exact case, also inside a longer name, the value runs to the next CR or LF and
// is trimmed. If it is found only in another case, the value starts after the block's first colon
// and ends with that line, so Accept: x/y followed by user-agent: Tool/2 gives x/y. Normalising
// first avoids this, since it restores the exact case. A missing name gives the default agent, but
// an empty value gives null.
TEST(HttpRequestAgent, AgentComesFromTheHeaders) {
    static const AgentCase cases[] = {
        {"no headers", std::nullopt, std::nullopt, std::string(default_user_agent)},
        {"no headers, not normalised", std::nullopt, false, std::string(default_user_agent)},
        {"no User-Agent line", "Accept: x/y", std::nullopt, std::string(default_user_agent)},
        {"normalised name", "user-agent: Tool/2", true, "Tool/2"},
        {"other case, through the block's first colon", "user-agent: Tool/2", false, "Tool/2"},
        {"other case, from the block's first colon to its line end",
         "Accept: x/y  \r\nuser-agent: Tool/2", false, "x/y"},
        {"inside a longer name", "X-User-Agent: T", std::nullopt, "T"},
        {"inside a longer name, not normalised", "X-User-Agent: T", false, "T"},
        {"a line between others", "Accept: x\r\nUser-Agent:  Tool/3  \r\nX-A: 1", std::nullopt,
         "Tool/3"},
        {"the last line", "Accept: x\r\nUser-Agent: Tool/4", false, "Tool/4"},
        {"only spaces as its value", "User-Agent:   ", std::nullopt, std::nullopt},
        {"a bare LF ends the value", "User-Agent: Tool/5\nX-B: 2", std::nullopt, "Tool/5"},
        {"a lone CR ends the value", "User-Agent: Tool/6 \rX-B: 2", std::nullopt, "Tool/6"},
        {"inside a longer name, a bare LF", "X-User-Agent: T\nX-B: 2", std::nullopt, "T"},
        {"inside a longer name, no value before the next line", "X-User-Agent:\r\nX-B: 2",
         std::nullopt, std::nullopt},
    };
    for (const AgentCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;

        http_request({.url = page_url,
                      .extra_headers = row.extra_headers,
                      .normalize_headers = row.normalize_headers});

        EXPECT_EQ(layer.opens.at(0).agent, row.agent);
    }
}

TEST(HttpRequestAgent, UserAgentLineIsSentAsNormalised) {
    RecordingLayer layer;

    http_request({.url = page_url, .extra_headers = "user-agent: Tool/2"});

    // Taking the agent from the line does not remove the line from the header text. It stays in
    // the caller's place, ahead of the defaults, with its name capitalised.
    EXPECT_EQ(layer.sends.at(0).headers, "User-Agent: Tool/2\r\nAccept: */*\r\nReferer: "
                                         "http://a.example/p\r\nAccept-Language: zh-cn");
}

TEST(HttpRequestAgent, DefaultLinesDoNotLendTheAgent) {
    RecordingLayer layer;

    // The URL ends up in the default Referer line, so the sent text does contain User-Agent:x. The
    // agent must still be the default one, which requires the search to look at the caller's
    // headers only.
    http_request({.url = "http://a.example/?User-Agent:x"});

    EXPECT_EQ(layer.opens.at(0).agent, default_user_agent);
}

// header_lines carry their own CR LF endings, as response_with needs them.
struct SetCookieCase {
    const char* name;
    std::string header_lines;
    Text received_cookies;
};

// A cookie is taken from a line that begins with exactly Set-Cookie, a colon and a space; another
// case, a missing space or a space before the colon leaves it out. The value runs to the first
// semicolon or the line end, is trimmed and joined with a semicolon and a space, so an empty first
// value gives ; b=2. A bare CR counts as a line end: without that, the last row would yield a=1
// together with the X-Injected text up to its semicolon.
TEST(HttpRequestResponse, SetCookieValuesAreCollected) {
    static const SetCookieCase cases[] = {
        {"two cookies, attributes left out", "Set-Cookie: sid=7; path=/\r\nSet-Cookie: lang=en\r\n",
         "sid=7; lang=en"},
        {"no Set-Cookie line", "Content-Type: text/html\r\nContent-Length: 0\r\n", ""},
        {"near misses", "set-cookie: a=1\r\nSet-Cookie:a=1\r\nSet-Cookie : a=1\r\n", ""},
        {"an attribute after the first", "Set-Cookie: a=1; Secure\r\nSet-Cookie: b=2\r\n",
         "a=1; b=2"},
        {"an empty value keeps its separator", "Set-Cookie: ;\r\nSet-Cookie: b=2\r\n", "; b=2"},
        {"values trimmed", "Set-Cookie:  c=3  \r\n", "c=3"},
        {"full-width spaces trimmed", "Set-Cookie: \xA1\xA1q=1\xA1\xA1\r\n", "q=1"},
        {"the name removed from the value in any case", "Set-Cookie: x=set-cookie:y\r\n", "x=y"},
        {"the name inside another line", "X-Info: Set-Cookie: z=1\r\n", ""},
        {"a bare CR ends the line", "Set-Cookie: a=1\rX-Injected: yes; path=/\r\n", "a=1"},
    };
    for (const SetCookieCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;
        layer.script.raw_headers = response_with(row.header_lines);
        // Rows without a usable cookie expect an empty text, so they prove that the old value is
        // cleared as well.
        Text received_cookies = "stale";

        // The response headers are not asked for: the routine reads its own copy.
        http_request({.url = page_url, .received_cookies = &received_cookies});

        EXPECT_EQ(received_cookies, row.received_cookies);
    }
}

// largest_piece limits what the layer hands over in one read; UINT32_MAX leaves the 1024 bytes
// asked for as the only limit.
struct PieceCase {
    const char* name;
    std::size_t body_size;
    std::uint32_t largest_piece;
};

// Only a read of zero bytes ends the body. A short read does not: with pieces of 100 bytes, every
// read before the end returns less than the 1024 asked for. A body of 2048 bytes is used up by two
// full reads and still needs a third to find the end. The size 32769 is one byte more than 32768,
// so its last byte needs the room to grow.
TEST(HttpRequestResponse, BodyIsReadWholeInPieces) {
    static const PieceCase cases[] = {
        {"no body", 0, UINT32_MAX},
        {"2500 bytes", 2500, UINT32_MAX},
        {"short pieces from the network", 2500, 100},
        {"an exact multiple of the piece", 2048, UINT32_MAX},
        {"just past the first growth of a large body", 32769, UINT32_MAX},
        {"short pieces across the growth", 32769, 100},
    };
    for (const PieceCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;
        layer.script.body = numbered_bytes(row.body_size);
        layer.script.largest_piece = row.largest_piece;

        const ByteSet body = http_request({.url = page_url});

        EXPECT_EQ(body, layer.script.body);
        for (const RecordedRead& read : layer.reads) {
            EXPECT_EQ(read.bytes_to_read, 1024u);
        }
        // Stops the test here if nothing was read, because back() on an empty vector is undefined.
        ASSERT_FALSE(layer.reads.empty());
        EXPECT_EQ(layer.reads.back().bytes_read, 0u);
    }
}

// A large body grows by doubling; one that ends where its room does is not grown once more for
// the read that finds its end.
TEST(HttpRequestResponse, BodyThatFillsItsRoomIsNotGrownForTheLastRead) {
    // Both sizes are powers of two, 2 to the 15th and 2 to the 20th, which doubling reaches
    // exactly, so the body ends where its room ends.
    for (const std::size_t size : {std::size_t{32768}, std::size_t{1} << 20}) {
        SCOPED_TRACE(size);
        RecordingLayer layer;
        layer.script.body = numbered_bytes(size);

        const ByteSet body = http_request({.url = page_url});

        EXPECT_EQ(body, layer.script.body);
        // Growth shows in the capacity and not in the size. One more doubling for the final empty
        // read would leave 65536 here for the first size.
        EXPECT_EQ(body.capacity(), size);
    }
}

TEST(HttpRequestResponse, BodyOf2500BytesTakesThreePiecesAndAnEmptyRead) {
    RecordingLayer layer;
    layer.script.body = numbered_bytes(2500);

    http_request({.url = page_url});

    std::vector<std::uint32_t> counts;
    for (const RecordedRead& read : layer.reads) {
        counts.push_back(read.bytes_read);
    }
    // Two full pieces make 2048 bytes, which leaves 2500 - 2048 = 452 for the third. The 0 is the
    // extra read that ends the loop.
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{1024, 1024, 452, 0}));
}

// The three flags choose the step at which the layer refuses. closes lists the handles already
// open at that point, in closing order.
struct EarlyFailureCase {
    const char* name;
    Text url;
    bool fail_open;
    bool fail_connect;
    bool fail_open_request;
    std::vector<InternetHandle> closes;
};

// A failure before the send ends the call at once: nothing is sent, the result is empty, and the
// caller's variables keep their values. An empty host fails at the same stage as a refused
// connection, after the internet handle was opened, so that handle alone is closed.
TEST(HttpRequestFailure, EarlyFailuresWriteNothingAndCloseWhatIsOpen) {
    static const EarlyFailureCase cases[] = {
        {"no internet handle", page_url, true, false, false, {}},
        {"no connection", page_url, false, true, false, {RecordingLayer::internet_handle}},
        {"an empty host", "https://", false, false, false, {RecordingLayer::internet_handle}},
        {"no request",
         page_url,
         false,
         false,
         true,
         {RecordingLayer::connect_handle, RecordingLayer::internet_handle}},
    };
    for (const EarlyFailureCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;
        layer.script.fail_open = row.fail_open;
        layer.script.fail_connect = row.fail_connect;
        layer.script.fail_open_request = row.fail_open_request;
        // The layer has a body and a cookie ready, so a call that carried on after the failure
        // would show them in the checks below.
        layer.script.body = to_bytes("never read");
        layer.script.raw_headers = response_with("Set-Cookie: b=2\r\n");
        Text cookies = "a=1";
        Text received_cookies = "old received";
        Text response_headers = "old headers";
        ByteSet body_bytes;

        const ByteSet body = http_request({.url = row.url,
                                           .method = method_post,
                                           .body_text = "x=1",
                                           .cookies = &cookies,
                                           .received_cookies = &received_cookies,
                                           .response_headers = &response_headers,
                                           .body_bytes = &body_bytes});

        EXPECT_TRUE(body.empty());
        EXPECT_EQ(cookies, "a=1");
        EXPECT_EQ(received_cookies, "old received");
        EXPECT_EQ(response_headers, "old headers");
        // body_text is not copied into body_bytes on these paths. A failed send does leave the
        // copy behind, so the copying belongs after the request handle is obtained.
        EXPECT_TRUE(body_bytes.empty());
        EXPECT_TRUE(layer.sends.empty());
        EXPECT_EQ(layer.closes, row.closes);
    }
}

// Only the cookie arguments vary, since they decide what the received list becomes when there is
// no response.
struct SendFailureCase {
    const char* name;
    std::optional<Text> cookies; ///< nullopt: omitted
    Text cookies_after;
    Text received_after;
};

// Unlike the earlier failures, a failed send does not end the call. It goes on to read, ask for
// the headers, write its outputs and close the three handles, so the caller's old values are
// replaced. Received cookies become empty, or, when cookies were given, the given list merged with
// nothing: a=1 stays a=1 and is also written to received_cookies.
TEST(HttpRequestFailure, FailedSendStillReadsQueriesAndCloses) {
    static const SendFailureCase cases[] = {
        {"cookies omitted", std::nullopt, "", ""},
        {"cookies given are merged with nothing", "a=1", "a=1", "a=1"},
    };
    for (const SendFailureCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;
        layer.script.fail_send = true;
        Text cookies = row.cookies.value_or("");
        Text received_cookies = "old received";
        Text response_headers = "old headers";
        ByteSet body_bytes;

        const ByteSet body = http_request({.url = page_url,
                                           .method = method_post,
                                           .body_text = "x=1",
                                           .cookies = row.cookies ? &cookies : nullptr,
                                           .received_cookies = &received_cookies,
                                           .response_headers = &response_headers,
                                           .body_bytes = &body_bytes});

        EXPECT_TRUE(body.empty());
        // The read is attempted and brings nothing. If no read had been recorded, at() would throw
        // and fail the test.
        EXPECT_EQ(layer.reads.at(0).bytes_read, 0u);
        // body_text was copied before the send, so the copy is there although the send failed.
        EXPECT_EQ(body_bytes, to_bytes("x=1"));
        // The header buffer is prepared as 5000 spaces and is returned at full length when the
        // query writes nothing. A caller therefore cannot recognise this failure by an empty text.
        EXPECT_EQ(response_headers, std::string(5000, ' '));
        EXPECT_EQ(received_cookies, row.received_after);
        if (row.cookies) {
            EXPECT_EQ(cookies, row.cookies_after);
        }
        EXPECT_EQ(layer.closes, all_closed);
    }
}

// secure is a column of its own because it cannot be derived from the port: one row has port 443
// without being secure.
struct ConnectionCase {
    const char* name;
    Text url;
    bool secure;
    std::string host;
    int port;
    std::string object_name;
};

TEST(HttpRequestConnection, SecureTestHostPortAndObjectName) {
    static const ConnectionCase cases[] = {
        {"plain http", "http://a.example/x?y=1", false, "a.example", 80, "/x?y=1"},
        {"a port of its own", "http://a.example:8073/list.aspx?k=0", false, "a.example", 8073,
         "/list.aspx?k=0"},
        {"https", "https://secure.example/p", true, "secure.example", 443, "/p"},
        {"HTTPS in capitals", "HTTPS://Secure.Example:444/P", true, "secure.example", 444, "/P"},
        {"mixed case", "hTtPs://s.example/", true, "s.example", 443, "/"},
        {"shorter than eight bytes", "https:/", false, "https", 0, "/"},
        {"no scheme but 443", "httpsite.example/x", false, "httpsite.example", 443, "/x"},
    };
    for (const ConnectionCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;

        http_request({.url = row.url});

        EXPECT_EQ(layer.opens.at(0).access_type, INTERNET_OPEN_TYPE_DIRECT);
        EXPECT_EQ(layer.connects.at(0).host, row.host);
        EXPECT_EQ(layer.connects.at(0).port, row.port);
        EXPECT_EQ(layer.open_requests.at(0).object_name, row.object_name);
        const std::uint32_t flags = layer.open_requests.at(0).flags;
        // A secure request exchanges one bit for another: 0x00800000 is set and 0x00004000,
        // present for plain http, is cleared.
        EXPECT_EQ(flags, row.secure ? 0x80800010u : 0x80004010u);
    }
}

TEST(HttpRequestConnection, CookiesAndNoRedirectOnASecureRequest) {
    RecordingLayer layer;
    Text cookies;

    http_request({.url = "https://s.example/", .cookies = &cookies, .no_redirect = true});

    // The secure value 0x80800010 plus 0x00200000 for no_redirect and 0x00080000 for the cookies
    // pointer. The list is empty, so the pointer alone is enough to set the latter.
    EXPECT_EQ(layer.open_requests.at(0).flags, 0x80A80010u);
}

// proxy_passed and bypass distinguish null from empty: a direct connection passes null for both,
// and a proxied one passes an empty bypass list.
struct ProxyCase {
    const char* name;
    Text url;
    std::optional<Text> proxy;
    std::uint32_t access_type;
    PassedString proxy_passed;
    PassedString bypass;
};

// An empty proxy string means the same as none. For a plain http URL the string gets the prefix
// http=, which limits the proxy to that scheme, so p:8080 becomes http=p:8080. For a secure URL it
// is passed unchanged.
TEST(HttpRequestConnection, ProxyString) {
    static const ProxyCase cases[] = {
        {"omitted", page_url, std::nullopt, INTERNET_OPEN_TYPE_DIRECT, std::nullopt, std::nullopt},
        {"empty", page_url, "", INTERNET_OPEN_TYPE_DIRECT, std::nullopt, std::nullopt},
        {"plain http serves http only", page_url, "p:8080", INTERNET_OPEN_TYPE_PROXY, "http=p:8080",
         ""},
        {"secure takes it as given", "https://s.example/", "p:8080", INTERNET_OPEN_TYPE_PROXY,
         "p:8080", ""},
    };
    for (const ProxyCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingLayer layer;

        http_request({.url = row.url, .proxy = row.proxy});

        const RecordedOpen& open = layer.opens.at(0);
        EXPECT_EQ(open.access_type, row.access_type);
        EXPECT_EQ(open.proxy, row.proxy_passed);
        EXPECT_EQ(open.proxy_bypass, row.bypass);
        EXPECT_EQ(open.flags, 0u);
    }
}

// header_text may be a single line or a whole block; the function does not tell them apart.
struct HeaderValueCase {
    const char* name;
    std::string header_text;
    Text value;
};

// The value starts after the first colon and runs to the end of the text, not of the line, so a
// block yields its later lines too: A: 1 followed by B: 2 gives 1, the CR LF and B: 2. A caller
// that wants one line has to cut it out first. Text without a colon and a name without a value
// both give an empty result, so the two cannot be told apart.
TEST(HeaderValue, TrimmedTextAfterTheFirstColon) {
    static const HeaderValueCase cases[] = {
        {"a line", "User-Agent: Tool/2 ", "Tool/2"},
        {"only the first colon counts", "Host: a:80", "a:80"},
        {"no colon", "no colon here", ""},
        {"empty value", "Name:", ""},
        {"a block to its end", "A: 1\r\nB: 2", "1\r\nB: 2"},
        {"full-width spaces", "X:\xA1\xA1value\xA1\xA1", "value"},
        {"empty text", "", ""},
    };
    for (const HeaderValueCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(header_value(row.header_text), row.value);
    }
}

} // namespace
