// The HTTP engine driven by the scripted driver: exact request bytes, URL parsing, reply
// header handling, redirections, result events, cancellation and time-outs in each phase.
#include <gtest/gtest.h>

#include "HttpRig.h"

namespace {

TEST(NMHTTP, PluginGetExactBytesAndBodyInRandomChunks) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Rig r(seed);
        r.http->HeaderInfo.LocalProgram = "The Quavory";
        r.http->HeaderInfo.Cookie = "UserCookie=42";
        std::string body = Page(5000);
        r.Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body);
        r.http->Get("http://www.example.com/dir/page.cfm");
        EXPECT_EQ(r.net->requests.at(0), std::string("GET /dir/page.cfm HTTP/1.0\r\n"
                                                     "Host: www.example.com\r\n") +
                                             kAccept +
                                             "From: The Quavory\r\n"
                                             "Cookie: UserCookie=42\r\n"
                                             "Content-type: application/x-www-form-urlencoded\r\n"
                                             "\r\n");
        EXPECT_EQ(r.net->connects.at(0), std::make_pair(kServer, uint16_t(80)));
        EXPECT_EQ(r.http->Body, body);
        EXPECT_EQ(r.http->ReplyCode, 200);
        EXPECT_EQ(r.http->Header, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n");
        // The close notification (which ends the body) and the engine's own disconnect each report once.
        EXPECT_EQ(r.events, (std::vector<std::string>{"about", "disconnect", "success:0", "disconnect"}));
    }
}

TEST(NMHTTP, ProxiedGetAndPost) {
    Rig r;
    r.http->Proxy = "proxy.lan";
    r.http->ProxyPort = 8080;
    r.http->HeaderInfo.LocalMailAddress = "me@example.com";
    r.http->HeaderInfo.LocalProgram = "The Quavory";
    r.Reply("HTTP/1.0 200 OK\r\n\r\nok");
    r.Reply("HTTP/1.0 200 OK\r\n\r\nok");
    r.http->Get("http://www.example.com/dir/page.cfm");
    EXPECT_EQ(r.net->requests.at(0), std::string("GET http://www.example.com/dir/page.cfm HTTP/1.0\r\n"
                                                 "Proxy-Connection: Keep-Alive\r\n"
                                                 "Host: www.example.com\r\n") +
                                         kAccept +
                                         "User-Agent: me@example.com\r\n"
                                         "From: The Quavory\r\n"
                                         "Content-type: application/x-www-form-urlencoded\r\n"
                                         "\r\n");
    EXPECT_EQ(r.net->connects.at(0), std::make_pair(kProxy, uint16_t(8080)));
    EXPECT_EQ(r.net->lookups, (std::vector<std::string>{"proxy.lan"}));
    r.http->Post("http://www.example.com/EnterRating.cfm", "vALBUM%3DDisc%26%26vRating%3D8+x");
    EXPECT_EQ(r.net->requests.at(1), std::string("POST http://www.example.com/EnterRating.cfm HTTP/1.0\r\n"
                                                 "Proxy-Connection: Keep-Alive\r\n"
                                                 "Host: www.example.com\r\n") +
                                         kAccept +
                                         "User-Agent: me@example.com\r\n"
                                         "From: The Quavory\r\n"
                                         "Content-type: application/x-www-form-urlencoded\r\n"
                                         "Content-Length: 24\r\n"
                                         "\r\n"
                                         "vALBUM=Disc&&vRating=8 x");
}

TEST(NMHTTP, ProxiedRedirectToPathGetsAbsoluteUrl) {
    Rig r;
    r.http->Proxy = "proxy.lan";
    r.http->ProxyPort = 8080;
    r.Reply("HTTP/1.0 302 Found\r\nLocation: /next\r\n\r\n");
    r.Reply("HTTP/1.0 200 OK\r\n\r\nthere");
    r.http->Get("http://www.example.com:81/first");
    ASSERT_EQ(r.net->requests.size(), 2u);
    EXPECT_EQ(r.net->requests[1].substr(0, r.net->requests[1].find("\r\n")), "GET http://www.example.com:81/next HTTP/1.0");
    EXPECT_EQ(r.http->Body, "there");
}

TEST(NMHTTP, PostBodyGoesOutWhole) {
    Rig r;
    r.http->DecodePostData = false;
    std::string body = Page(40000);
    r.Reply("HTTP/1.0 200 OK\r\n\r\n");
    r.http->Post("http://www.example.com/f", body);
    const std::string& req = r.net->requests.at(0);
    size_t end = req.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(req.find("Content-Length: 40000\r\n"), std::string::npos);
    EXPECT_EQ(req.substr(end + 4), body);
}

TEST(NMHTTP, EmptyPostBody) {
    Rig r;
    r.Reply("HTTP/1.0 200 OK\r\n\r\nempty ok");
    r.http->Post("http://www.example.com/f", "");
    EXPECT_EQ(r.http->Body, "empty ok");
    const std::string& req = r.net->requests.at(0);
    EXPECT_NE(req.find("Content-Length: 0\r\n\r\n"), std::string::npos);
    EXPECT_EQ(req.substr(req.size() - 4), "\r\n\r\n");
}

TEST(NMHTTP, AuthorizationLine) {
    struct Case {
        const char* user;
        const char* password;
        const char* line; // empty: no Authorization line
    } cases[] = {{"Aladdin", "open sesame", "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
                 {"", "pw", ""},
                 {"user", "", ""},
                 {"a-rather-long-user-name-of-many-characters", "and-an-equally-long-password-too",
                  "Authorization: Basic "
                  "YS1yYXRoZXItbG9uZy11c2VyLW5hbWUtb2YtbWFueS1jaGFyYWN0ZXJzOmFuZC1hbi1lcXVhbGx5LWxvbmctcGFzc3dvcmQtdG9v"}};
    for (const auto& c : cases) {
        Rig r;
        r.http->HeaderInfo.UserId = c.user;
        r.http->HeaderInfo.Password = c.password;
        r.http->RequestUrl = "http://www.example.com/";
        r.http->ParseUrl();
        r.http->BuildRequestHeader();
        int i = r.http->RequestHeader.FindHeader("Authorization");
        if (*c.line == 0) {
            EXPECT_EQ(i, -1) << c.user;
        } else {
            ASSERT_GE(i, 0);
            EXPECT_EQ(r.http->RequestHeader[i], c.line);
            // It sits before the Content-type line.
            EXPECT_EQ(r.http->RequestHeader[i + 1], "Content-type: application/x-www-form-urlencoded");
        }
    }
}

TEST(NMHTTP, ParseUrlCases) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
        const char* requestUrl;
    } cases[] = {
        {"http://www.example.com/dir/page.cfm", "www.example.com", 80, "/dir/page.cfm", "http://www.example.com/dir/page.cfm"},
        {"http://www.example.com", "www.example.com", 80, "/", "http://www.example.com/"},
        {"http://www.example.com/", "www.example.com", 80, "/", "http://www.example.com/"},
        {"http://www.example.com:8080", "www.example.com", 8080, "/", "http://www.example.com:8080/"},
        // No scheme and no colon: the port of the previous URL stays.
        {"other.example.com/x.htm", "other.example.com", 8080, "/x.htm", "other.example.com/x.htm"},
        // A path alone goes to the previous host.
        {"/abs/path?q=1", "other.example.com", 8080, "/abs/path?q=1", "/abs/path?q=1"},
        {"ftp://files.example.com/pub", "files.example.com", 21, "/pub", "ftp://files.example.com/pub"},
        {"gopher://g.example.com", "g.example.com", 70, "/", "gopher://g.example.com/"},
        {"HTTPS://s.example.com:444/a", "s.example.com", 444, "/a", "HTTPS://s.example.com:444/a"},
        {"host.example:81/p", "host.example", 81, "/p", "host.example:81/p"},
    };
    Rig r;
    for (const auto& c : cases) {
        r.http->RequestUrl = c.url;
        r.http->ParseUrl();
        EXPECT_EQ(r.http->Host, c.host) << c.url;
        EXPECT_EQ(r.http->Port, c.port) << c.url;
        EXPECT_EQ(r.http->RequestPath, c.path) << c.url;
        EXPECT_EQ(r.http->RequestUrl, c.requestUrl) << c.url;
    }
    r.http->RequestUrl = "";
    EXPECT_EQ(MessageOf<Exception>([&] { r.http->ParseUrl(); }), "Empty URL");
    r.http->RequestUrl = "http://www.example.com:80a/";
    EXPECT_THROW(r.http->ParseUrl(), EConvertError);
    // A long path is kept whole.
    std::string path = "/" + std::string(600, 'p');
    r.http->RequestUrl = "http://www.example.com" + path;
    r.http->ParseUrl();
    EXPECT_EQ(r.http->RequestPath, path);
}

TEST(NMHTTP, RequestLinesOfEveryOperation) {
    struct Case {
        std::function<void(TNMHTTP&)> call;
        std::string head; // request line and any extra line before the Content-type line
        std::string tail; // from Content-type on
    };
    const std::string ct = "Content-type: application/x-www-form-urlencoded\r\n";
    std::vector<Case> cases = {
        {[](TNMHTTP& h) { h.Options("http://www.example.com/o"); }, "OPTIONS /o HTTP/1.0\r\n", ct + "\r\n"},
        {[](TNMHTTP& h) { h.Head("http://www.example.com/h"); }, "HEAD /h HTTP/1.0\r\n", ct + "\r\n"},
        {[](TNMHTTP& h) { h.Put("http://www.example.com/p", "abc"); }, "PUT /p HTTP/1.0\r\n",
         ct + "Content-Length: 3\r\n\r\nabc"},
        {[](TNMHTTP& h) { h.Patch("http://www.example.com/p", "a+b"); }, "PATCH /p HTTP/1.0\r\n",
         ct + "Content-Length: 3\r\n\r\na+b"},
        {[](TNMHTTP& h) { h.Delete("http://www.example.com/d"); }, "DELETE /d HTTP/1.0\r\n", ct + "\r\n"},
        {[](TNMHTTP& h) { h.Trace("http://www.example.com/t", "zz"); }, "TRACE /t HTTP/1.0\r\n",
         ct + "Content-Length: 2\r\n\r\nzz"},
        {[](TNMHTTP& h) { h.Copy("http://www.example.com/c", "/dest"); }, "COPY /c HTTP/1.0\r\n",
         ct + "URI-header: /dest\r\n\r\n"},
        {[](TNMHTTP& h) { h.Move("http://www.example.com/m", "/dest"); }, "MOVE /m HTTP/1.0\r\n",
         ct + "URI-header: /dest\r\n\r\n"},
        {[](TNMHTTP& h) { h.Link("http://www.example.com/l", "/to"); }, "LINK /l HTTP/1.0\r\n", ct + "Link: /to\r\n\r\n"},
        {[](TNMHTTP& h) { h.Unlink("http://www.example.com/u", "/to"); }, "UNLINK /u HTTP/1.0\r\n", ct + "Link: /to\r\n\r\n"},
        {[](TNMHTTP& h) { h.SendHeaderAndData("http://www.example.com/w", "RAW"); }, "", ct + "Content-Length: 3\r\n\r\nRAW"},
    };
    for (const auto& c : cases) {
        Rig r;
        r.Reply("HTTP/1.0 200 OK\r\n\r\n");
        c.call(*r.http);
        EXPECT_EQ(r.net->requests.at(0), c.head + "Host: www.example.com\r\n" + kAccept + c.tail);
        EXPECT_EQ(r.http->CommandCode, CmdGET);
    }
}

TEST(NMHTTP, ReplyHeaderCookieLocationLength) {
    Rig r;
    r.Reply("HTTP/1.0 200 OK\r\n"
            "Set-Cookie: ID=first; path=/\r\n"
            "set-cookie: ID=abc; path=/\r\n"
            "Set-Cookie:NoBlank=1\r\n"
            "Content-Length:   5\r\n"
            "\r\n"
            "hello");
    r.http->Get("http://www.example.com/");
    EXPECT_EQ(r.http->ReceivedCookie, "ID=abc; path=/");
    EXPECT_EQ(r.http->BytesExpected, 5);
    EXPECT_EQ(r.http->Body, "hello");
    // A long cookie value is kept whole.
    std::string cookie = "K=" + std::string(1000, 'v');
    r.Reply("HTTP/1.0 200 OK\nSet-Cookie: " + cookie + "\n\nbody");
    r.http->Get("http://www.example.com/");
    EXPECT_EQ(r.http->ReceivedCookie, cookie);
    EXPECT_EQ(r.http->Body, "body");
    EXPECT_EQ(r.http->BytesExpected, 0);
}

TEST(NMHTTP, StatusCodesAndEvents) {
    struct Case {
        std::string status;
        int code;
        std::vector<std::string> events;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\n", 200, {"success:0"}},
        // No reason phrase: the code is read all the same.
        {"HTTP/1.0 200\r\n", 200, {"success:0"}},
        {"HTTP/1.0 404\r\n", 404, {"failure:0"}},
        {"HTTP/1.0 404\n", 404, {"failure:0"}},
        {"HTTP/1.0 404 Not Found\r\n", 404, {"failure:0"}},
        {"HTTP/1.0 500 Oops\n", 500, {"failure:0"}},
        {"HTTP/1.0 299 Odd\r\n", 299, {}},
        {"garbage\r\n", 0, {"success:0"}},
    };
    for (const auto& c : cases) {
        Rig r;
        r.http->OnAboutToSend = nullptr;
        r.http->OnDisconnect = nullptr;
        r.Reply(c.status + "\r\n<html>page</html>");
        r.http->Get("http://www.example.com/");
        EXPECT_EQ(r.http->ReplyCode, c.code) << c.status;
        EXPECT_EQ(r.events, c.events) << c.status;
        EXPECT_EQ(r.http->Body, "<html>page</html>") << c.status;
        EXPECT_EQ(r.net->requests.size(), 1u) << c.status;
    }
}

TEST(NMHTTP, AuthenticationNeeded) {
    Rig r;
    int asked = 0;
    r.http->OnAuthenticationNeeded = [&](TObject* s) {
        EXPECT_EQ(s, r.http.get());
        ++asked;
    };
    r.Reply("HTTP/1.0 401 Unauthorized\r\n\r\nno");
    r.http->Get("http://www.example.com/");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(r.http->Body, "no");
}

TEST(NMHTTP, RedirectBareNameAfterPostBecomesGet) {
    Rig r;
    r.http->HeaderInfo.Cookie = "UserCookie=0";
    r.Reply("HTTP/1.0 302 Found\r\nSet-Cookie: S=9; path=/\r\nLocation: next.cfm\r\n\r\nmoved");
    r.Reply("HTTP/1.0 200 OK\r\n\r\nfinal");
    r.http->Post("http://www.example.com/dir/form.cfm", "a=1");
    ASSERT_EQ(r.net->requests.size(), 2u);
    EXPECT_EQ(r.net->requests[1], std::string("GET /next.cfm HTTP/1.0\r\nHost: www.example.com\r\n") + kAccept +
                                      "Cookie: S=9; path=/\r\n"
                                      "Content-type: application/x-www-form-urlencoded\r\n\r\n");
    EXPECT_EQ(r.http->RequestUrl, "http://www.example.com/next.cfm");
    EXPECT_EQ(r.http->Body, "final");
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"about", "disconnect", "disconnect", "about", "disconnect", "success:0", "disconnect"}));
}

TEST(NMHTTP, RedirectKeepsNonDefaultPortAndAbsoluteTargets) {
    Rig r;
    r.Reply("HTTP/1.0 301 Moved\r\nLocation: page2\r\n\r\n");
    r.Reply("HTTP/1.0 302 Found\r\nLocation: http://other.example.com/x\r\n\r\n");
    r.Reply("HTTP/1.0 200 OK\r\n\r\ndone");
    r.http->Get("http://www.example.com:8000/start");
    ASSERT_EQ(r.net->connects.size(), 3u);
    EXPECT_EQ(r.net->connects[1], std::make_pair(kServer, uint16_t(8000)));
    EXPECT_EQ(r.net->connects[2], std::make_pair(FakeAddr(10, 1, 2, 4), uint16_t(80)));
    EXPECT_EQ(r.http->Body, "done");
}

TEST(NMHTTP, RedirectHandledStops) {
    Rig r;
    int redirects = 0;
    r.http->OnRedirect = [&](bool& handled) {
        ++redirects;
        handled = true;
    };
    r.Reply("HTTP/1.0 302 Found\r\nLocation: next.cfm\r\n\r\nmoved");
    r.Reply("HTTP/1.0 200 OK\r\n\r\nnever");
    r.http->Get("http://www.example.com/");
    EXPECT_EQ(redirects, 1);
    EXPECT_EQ(r.net->requests.size(), 1u);
    EXPECT_EQ(r.http->Body, "moved");
    EXPECT_EQ(r.http->RequestUrl, "next.cfm");
}

TEST(NMHTTP, RedirectWithoutLocationAndLoopsEnd) {
    {
        Rig r;
        r.Reply("HTTP/1.0 302 Found\r\n\r\nnowhere");
        r.Reply("HTTP/1.0 302 Found\r\n\r\nnowhere");
        r.http->Get("http://www.example.com/");
        EXPECT_EQ(r.net->requests.size(), 1u);
        EXPECT_EQ(r.http->ReplyCode, 302);
        EXPECT_EQ(r.http->Body, "nowhere");
    }
    {
        Rig r;
        r.http->MaxRedirects = 5;
        for (int i = 0; i < 10; ++i) r.Reply("HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n");
        EXPECT_EQ(MessageOf<ESockError>([&] { r.http->Get("http://www.example.com/loop"); }), "Too many redirections");
        EXPECT_EQ(r.net->requests.size(), 6u);
        EXPECT_FALSE(r.http->Busy());
    }
}

TEST(NMHTTP, BodyEndsAtContentLengthOrClose) {
    {
        // The server (or a keep-alive proxy) leaves the connection open after the body.
        Rig r;
        r.Reply("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", false);
        r.http->Get("http://www.example.com/");
        EXPECT_EQ(r.http->Body, "0123456789");
        EXPECT_EQ(r.events, (std::vector<std::string>{"about", "success:0", "disconnect"}));
    }
    {
        // HEAD replies have no body even when they state a length.
        Rig r;
        r.Reply("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n", false);
        r.http->Head("http://www.example.com/");
        EXPECT_EQ(r.http->Body, "");
    }
}

TEST(NMHTTP, AbortInEachPhase) {
    struct Case {
        const char* phase;
        std::function<void(Rig&)> setup;
        const char* message;
    };
    std::vector<Case> cases = {
        {"lookup", [](Rig& r) { r.net->lookupNeverCompletes = true; }, "Host Lookup Canceled"},
        {"connect",
         [](Rig& r) {
             FakeExchange e;
             e.connectNeverCompletes = true;
             r.net->exchanges.push_back(e);
         },
         "Connection Canceled"},
        {"send", [](Rig& r) { r.Reply("x").sendBlocks = true; }, "Socket send aborted"},
        {"status line", [](Rig& r) { r.Reply("", false); }, "Socket readln aborted"},
        {"header", [](Rig& r) { r.Reply("HTTP/1.0 200 OK\r\nX: 1\r\n", false); }, "Socket readln aborted"},
        {"body", [](Rig& r) { r.Reply("HTTP/1.0 200 OK\r\n\r\npartial", false); }, "Socket capture aborted"},
    };
    for (const auto& c : cases) {
        Rig r;
        c.setup(r);
        r.net->onPass = [&] {
            if (r.net->passes == 200) r.http->Abort();
        };
        std::string message = "<none>";
        try {
            r.http->Get("http://www.example.com/");
        } catch (const Exception& e) { message = e.Message(); }
        EXPECT_EQ(message, c.message) << c.phase;
        EXPECT_TRUE(r.events.empty() || r.events[0] == "about") << c.phase;
        EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "success:0"), 0) << c.phase;
        EXPECT_FALSE(r.http->IsConnected) << c.phase;
        EXPECT_FALSE(r.http->Busy()) << c.phase;
    }
}

TEST(NMHTTP, TimeOutsInEachPhase) {
    struct Case {
        const char* phase;
        std::function<void(Rig&)> setup;
        const char* message;
    };
    std::vector<Case> cases = {
        {"lookup", [](Rig& r) { r.net->lookupNeverCompletes = true; }, "Host Lookup Timed Out"},
        {"connect",
         [](Rig& r) {
             FakeExchange e;
             e.connectNeverCompletes = true;
             r.net->exchanges.push_back(e);
         },
         "Connection Timed out"},
        {"send", [](Rig& r) { r.Reply("x").sendBlocks = true; }, "Socket send timed out"},
        {"status line", [](Rig& r) { r.Reply("HTTP/1.0 2", false); }, "Socket readln timed out"},
        {"body", [](Rig& r) { r.Reply("HTTP/1.0 200 OK\r\n\r\npartial", false); }, "Socket capture timed out"},
    };
    for (const auto& c : cases) {
        Rig r;
        c.setup(r);
        r.http->TimeOut = 300;
        long long start = r.net->now;
        EXPECT_EQ(MessageOf<ESockError>([&] { r.http->Get("http://www.example.com/"); }), c.message) << c.phase;
        EXPECT_GE(r.net->now - start, 300) << c.phase;
        EXPECT_LT(r.net->now - start, 400) << c.phase;
        // Nothing of the failed request lingers: the next one goes through.
        r.net->lookupNeverCompletes = false;
        r.net->next = r.net->exchanges.size();
        r.Reply("HTTP/1.0 200 OK\r\n\r\nnext");
        r.http->Get("http://www.example.com/");
        EXPECT_EQ(r.http->Body, "next") << c.phase;
    }
    // A slow but steady body does not time out: the limit applies to silence.
    Rig r;
    r.net->maxChunk = 1;
    r.http->TimeOut = 100;
    std::string body(500, 'z');
    r.Reply("HTTP/1.0 200 OK\r\n\r\n" + body);
    r.http->Get("http://www.example.com/");
    EXPECT_EQ(r.http->Body, body);
    EXPECT_GT(r.net->now, 1000);
}

TEST(NMHTTP, SecondRequestWhileBusyIsRefused) {
    Rig r;
    r.Reply("HTTP/1.0 200 OK\r\n\r\nfirst body");
    std::string refused;
    r.net->onPass = [&] {
        if (r.http->IsConnected && refused.empty()) {
            try {
                r.http->Get("http://other.example.com/second");
            } catch (const ESockError& e) { refused = e.Message(); }
        }
    };
    r.http->Get("http://www.example.com/first");
    EXPECT_EQ(refused, "Already connected");
    EXPECT_EQ(r.http->Body, "first body");
    EXPECT_EQ(r.http->Host, "www.example.com");
    EXPECT_EQ(r.http->RequestUrl, "http://www.example.com/first");
    EXPECT_EQ(r.net->requests.size(), 1u);
    // Afterwards the engine takes requests again.
    r.net->onPass = nullptr;
    r.Reply("HTTP/1.0 200 OK\r\n\r\nagain");
    r.http->Get("http://www.example.com/");
    EXPECT_EQ(r.http->Body, "again");
}

TEST(NMHTTP, ConnectionFailureLeavesNoEvents) {
    Rig r;
    FakeExchange e;
    e.connectError = 10061;
    r.net->exchanges.push_back(e);
    EXPECT_EQ(MessageOf<ESockError>([&] { r.http->Get("http://www.example.com/"); }), "Connection Failed");
    EXPECT_EQ(r.http->LastErrorCode, 10061);
    r.Reply("HTTP/1.0 200 OK\r\n\r\nback");
    r.http->Get("http://www.example.com/");
    EXPECT_EQ(r.http->Body, "back");
}

TEST(NMHTTP, FileModes) {
    std::string dir = testing::TempDir();
    std::string bodyFile = dir + "qv_http_body.bin", headerFile = dir + "qv_http_head.txt", sendFile = dir + "qv_http_send.bin";
    std::string data = Page(30000);
    {
        std::FILE* f = std::fopen(sendFile.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    Rig r;
    r.http->InputFileMode = true;
    r.http->OutputFileMode = true;
    r.http->Body = bodyFile;
    r.http->Header = headerFile;
    std::string reply = Page(20000);
    r.Reply("HTTP/1.0 200 OK\r\nContent-Length: 20000\r\n\r\n" + reply, false);
    r.http->Post("http://www.example.com/up", sendFile);
    const std::string& req = r.net->requests.at(0);
    EXPECT_NE(req.find("Content-Length: 30000\r\n"), std::string::npos);
    EXPECT_EQ(req.substr(req.find("\r\n\r\n") + 4), data);
    auto slurp = [](const std::string& name) {
        std::string s;
        if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
            std::fclose(f);
        }
        return s;
    };
    EXPECT_EQ(slurp(bodyFile), reply);
    EXPECT_EQ(slurp(headerFile), "HTTP/1.0 200 OK\r\nContent-Length: 20000\r\n\r\n");
    for (const auto& f : {bodyFile, headerFile, sendFile}) std::remove(f.c_str());
}

} // namespace
