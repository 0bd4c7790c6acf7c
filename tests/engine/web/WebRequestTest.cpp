/*
 * Checks what a web request reports after real exchanges with a local HTTP server: body, code,
 * headers, result kind and error text. Most tests register a handler, build a request, set its
 * options, send it and let Finish drive the engine until it is done. Options have to be set before
 * sending, since a sent request refuses changes. Local files go through the same request type and
 * are read back in the same way.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/web/LocalFileUrl.h"
#include "tests/engine/web/WebTestSupport.h"
#include "tests/support/SilentListener.h"

namespace engine::web::testing {
namespace {

using namespace std::string_literals;

TEST_F(WebTest, GetDeliversBodyCodeAndHeadersOnTheMainThread)
{
    server.Server().Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("X-Reply", "yes");
        // Echoes the request header in the body, so the body check also proves that the header was
        // sent.
        response.set_content("hello " + request.get_header_value("X-Client"), "text/plain");
    });
    auto request = WebRequest::Get(server.Url("/hello"));
    request.SetRequestHeader("X-Client", "abc");
    // A list instead of a flag: comparing it with a single true proves both the thread and that
    // the callback ran exactly once.
    std::vector<bool> onMainThread;
    auto connection = request.Completed([&] { onMainThread.push_back(engine.IsMainThread()); });
    request.Send();

    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request.Result(), WebRequestResult::Success);
    EXPECT_EQ(request.ResultName(), "Success");
    EXPECT_EQ(request.ResponseCode(), 200);
    EXPECT_EQ(request.Text(), "hello abc");
    EXPECT_EQ(request.Data(), "hello abc");
    EXPECT_EQ(request.Error(), "");
    // Header names are matched without regard to case; the server sent X-Reply.
    EXPECT_EQ(request.GetResponseHeader("x-reply"), "yes");
    EXPECT_EQ(request.GetResponseHeader("X-Absent"), std::nullopt);
    // Both counts are in bytes, and "hello abc" has nine.
    EXPECT_EQ(request.ExpectedLength(), 9u);
    EXPECT_EQ(request.DownloadedBytes(), 9u);
    EXPECT_EQ(onMainThread, std::vector<bool> {true});
}

TEST_F(WebTest, PostSendsTheRawBodyWithItsContentType)
{
    server.Server().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_header_value("Content-Type") + "|" + request.body, "text/plain");
    });
    // The s suffix keeps the whole four bytes; a plain C string would end at the embedded zero.
    // The 0xff byte is not valid UTF-8, so treating the body as text could alter it.
    const std::string binary = "a\0b\xff"s;
    struct Case {
        const char* name;
        std::string contentType;
        std::string expected;
    };
    // An empty type means that the header is not set at all, and the request then has to supply
    // application/octet-stream itself.
    const Case cases[] = {
        {"named type", "application/json", "application/json|" + binary},
        {"no type given", "", "application/octet-stream|" + binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::Post(server.Url("/echo"), binary);
        if (!c.contentType.empty())
            request.SetRequestHeader("Content-Type", c.contentType);
        request.Send();
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request.Result(), WebRequestResult::Success);
        EXPECT_EQ(request.Data(), c.expected);
    }
}

TEST_F(WebTest, EachWayARequestEndsHasItsResultKind)
{
    server.Server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    server.Server().Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("{\"code\":0}", "application/json");
    });
    server.Server().Get("/ten",
        [](const httplib::Request&, httplib::Response& response) { response.set_content("0123456789", "text/plain"); });
    // No Content-Length: the limit has to be enforced while the bytes arrive.
    server.Server().Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
        // Offers 5 blocks of 1000 bytes. With a limit of 2500 the third block crosses it, and a
        // failed write ends the loop once the client has hung up.
        response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            std::string block(1000, 'x');
            for (int i = 0; i < 5; ++i)
                if (!sink.write(block.data(), block.size()))
                    return false;
            sink.done();
            return true;
        });
    });
    gctest::SilentListener silent;
    // A port that turns connections away fails at once, unlike the silent listener, where the
    // failure has to come from the timeout.
    const std::string refused = "http://127.0.0.1:" + std::to_string(gctest::RefusedPort()) + "/x";

    // A code of 0 stands for no HTTP response at all. The error part is a piece of the message to
    // look for, and an empty one matches any message.
    struct Case {
        const char* name;
        std::string url;
        std::function<void(WebRequest&)> setup;
        WebRequestResult result;
        long code;
        std::string errorPart;
        std::string body;
    };
    // The two rows around the 10-byte body fix the limit as inclusive: 9 fails and 10 succeeds. An
    // oversized body still reports code 200, because the response itself was fine. The text
    // "onnect" matches with either case of the first letter.
    const Case cases[] = {
        {"404 keeps its body", server.Url("/missing"), nullptr, WebRequestResult::ProtocolError, 404, "404 Not Found",
            "not here"},
        {"500", server.Url("/broken"), nullptr, WebRequestResult::ProtocolError, 500, "500", "{\"code\":0}"},
        {"refused", refused, nullptr, WebRequestResult::ConnectionError, 0, "onnect", ""},
        {"no answer within the timeout", silent.Url("/x"), [](WebRequest& r) { r.SetTimeout(1); },
            WebRequestResult::ConnectionError, 0, "timed out", ""},
        {"announced body over the limit", server.Url("/ten"), [](WebRequest& r) { r.SetMaxBodySize(9); },
            WebRequestResult::DataProcessingError, 200, "exceeds the limit of 9 bytes", ""},
        {"body exactly at the limit", server.Url("/ten"), [](WebRequest& r) { r.SetMaxBodySize(10); },
            WebRequestResult::Success, 200, "", "0123456789"},
        {"streamed body over the limit", server.Url("/chunked"), [](WebRequest& r) { r.SetMaxBodySize(2500); },
            WebRequestResult::DataProcessingError, 200, "exceeds the limit of 2500 bytes", ""},
        {"missing local file", (dir / "absent.bin").string(), nullptr, WebRequestResult::ConnectionError, 0,
            "absent.bin", ""},
        {"TLS to a plain server", "https://127.0.0.1:" + std::to_string(server.Port()) + "/ten", nullptr,
            WebRequestResult::ConnectionError, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::Get(c.url);
        // Rows without a setup hold an empty std::function, and calling that would throw.
        if (c.setup)
            c.setup(request);
        request.Send();
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request.Result(), c.result) << request.Error();
        EXPECT_EQ(request.ResponseCode(), c.code);
        // A failure has to carry a message even in the row that leaves its wording open.
        if (c.result != WebRequestResult::Success) {
            EXPECT_NE(request.Error(), "");
        }
        EXPECT_NE(request.Error().find(c.errorPart), std::string::npos) << request.Error();
        // What remains of a body that went over its limit is not compared; for the other kinds the
        // body must match, and an HTTP error keeps the one the server sent.
        if (c.result != WebRequestResult::DataProcessingError) {
            EXPECT_EQ(request.Text(), c.body);
        }
    }
}

TEST_F(WebTest, LocalFilesReadThroughTheSameRequest)
{
    // Holds a zero byte, so a read that treats the file as a C string would come back short.
    const std::string bytes = "GCBUNDL\0\x01\x02 local"s;
    auto folder = dir / "a folder #1";
    std::filesystem::create_directories(folder);
    // The space, '#', '%' and '?' mean something in a URL; taken as one unencoded, this path would
    // be cut at the '#' or decoded wrongly.
    auto file = folder / "bundle 50%?.bin";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the first request reads them.
    std::ofstream(file, std::ios::binary) << bytes;

    // The last of the three entries is a relative path and resolves against the working directory.
    std::filesystem::current_path(dir.Path());
    const std::string urls[] = {
        file.string(),
        *LocalFileUrl(file.string()),
        "a folder #1/bundle 50%?.bin",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        auto request = WebRequest::Get(url);
        request.Send();
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request.Result(), WebRequestResult::Success) << request.Error();
        EXPECT_EQ(request.Data(), bytes);
        // The request reports the address as it was given, not the file URL it may have been
        // turned into.
        EXPECT_EQ(request.Url(), url);
    }
}

TEST_F(WebTest, HeadersThatCouldSmuggleOthersAreRefused)
{
    // A line break in a name or value would start another header line, a colon would end the name
    // early, and an empty name is no header. They are refused when set, so nothing is sent and no
    // handler is needed.
    const std::pair<std::string, std::string> bad[] = {
        {"X-A", "v\r\nX-Injected: 1"},
        {"X-A\nX-B", "v"},
        {"X-A: b", "v"},
        {"", "v"},
    };
    for (const auto& [name, value] : bad) {
        SCOPED_TRACE(name + "=" + value);
        auto request = WebRequest::Get(server.Url("/"));
        EXPECT_THROW(request.SetRequestHeader(name, value), std::invalid_argument);
    }
}

TEST_F(WebTest, ASentRequestCannotBeChangedOrSentAgain)
{
    // The handler answers at once, so the reply may arrive while the checks below still run.
    server.Server().Get(
        "/", [](const httplib::Request&, httplib::Response& response) { response.set_content("x", "text/plain"); });
    auto request = WebRequest::Get(server.Url("/"));
    request.Send();
    EXPECT_THROW(request.Send(), std::logic_error);
    EXPECT_THROW(request.SetTimeout(3), std::logic_error);
    EXPECT_THROW(request.SetRequestHeader("X-A", "b"), std::logic_error);
    // Nothing pumps the engine between Send and here, so the request still reads as in progress
    // with no text.
    EXPECT_EQ(request.Result(), WebRequestResult::InProgress);
    EXPECT_EQ(request.Text(), "");
    ASSERT_TRUE(Finish(request));
    // The refused calls must leave the running request undisturbed, so it still completes with its
    // body.
    EXPECT_EQ(request.Text(), "x");
}

} // namespace
} // namespace engine::web::testing
