/*
 * Runs the content server on a loopback port and checks its replies to raw HTTP requests: which
 * paths under the root are served or refused, how RPCs judge credential and body, and how injected
 * faults cut, replace or hold a reply. The fixture fills a scratch folder and then starts the
 * server, so its tests begin with a live port. Besides the replies, tests read back the server's
 * own records of requests and accepted RPCs. A fault set with SetFault stays in force until
 * SetFault({}) ends it.
 */
#include "tools/ContentServer.h"

#include <chrono>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/json/Json.h"
#include "tests/support/TempDir.h"
#include "tests/tools/RawHttp.h"

namespace {

namespace fs = std::filesystem;
using gctest::RawConnection;
using gctest::RawExchange;
using tools::ContentServer;
using tools::ServerFault;

constexpr const char* kAuth = "Basic dGVzdDp0ZXN0";

// Port 0 lets the system pick a free port, which Port() reports after Start(). An empty `auth`
// leaves the server without a credential.
tools::ContentServerOptions Options(const fs::path& root, std::string auth = {}, int port = 0)
{
    tools::ContentServerOptions options;
    options.root = root;
    options.rpcAuthorization = std::move(auth);
    options.port = port;
    return options;
}

// An empty `pathContains` hits a request whatever its path, as the stall tests rely on.
ServerFault Fault(ServerFault::Kind kind, std::int64_t afterBytes, std::string pathContains = {}, int status = 500)
{
    ServerFault fault;
    fault.kind = kind;
    fault.afterBytes = afterBytes;
    fault.pathContains = std::move(pathContains);
    fault.status = status;
    return fault;
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Repeats a to z, so a shorter pattern is a prefix of a longer one and a partial body can be
// compared with Pattern(n). Byte 1000 is 'm' (1000 % 26 = 12), which exposes most shifted or
// repeated chunks.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

// A served folder with a file, a nested file, a link inside and a link out, and a secret beside it.
class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root has to exist before Start(), which throws on a missing one; the server's
        // constructor, run earlier with the members, accepts it.
        fs::create_directories(root_);
        WriteBytes(root_ / "catalog.json", R"({"a":1})");
        WriteBytes(root_ / "LinuxPlayer" / "big.bundle", Pattern(300'000));
        WriteBytes(scratch_ / "secret.txt", "secret");
        fs::create_symlink(scratch_ / "secret.txt", root_ / "link_out.txt");
        fs::create_symlink(root_ / "catalog.json", root_ / "link_in.json");
        server_.Start();
    }

    // The order matters: root_ and server_ are initialised from the members above them, and the
    // server goes before its folder is removed.
    gctest::TempDir scratch_;
    fs::path root_ = scratch_ / "root";
    ContentServer server_ {Options(root_, kAuth)};
};

TEST_F(ContentServerTest, FilesAreServedWholeAndNothingOutsideTheRoot)
{
    struct Case {
        const char* name;
        const char* method;
        const char* target;
        std::string headers;
        int status;
        std::string body;
    };
    const std::string big = Pattern(300'000);
    // Refusal depends on where a path ends up, not on its spelling:
    // "/LinuxPlayer/../../secret.txt" goes down one folder and up two, "%2e%2e" is an encoded
    // "..", and link_out.txt sits in the root but points outside it, so they all get 403.
    // link_in.json resolves to a file within the root and is served.
    const Case cases[] = {
        {"get", "GET", "/catalog.json", "", 200, R"({"a":1})"},
        {"nested get", "GET", "/LinuxPlayer/big.bundle", "", 200, big},
        {"range ignored", "GET", "/LinuxPlayer/big.bundle", "Range: bytes=10-19\r\n", 200, big},
        {"head", "HEAD", "/LinuxPlayer/big.bundle", "", 200, ""},
        {"missing", "GET", "/nothing.json", "", 404, "Not Found\n"},
        {"folder", "GET", "/LinuxPlayer", "", 404, "Not Found\n"},
        {"dot dot", "GET", "/../secret.txt", "", 403, "Forbidden\n"},
        {"dot dot inside", "GET", "/LinuxPlayer/../../secret.txt", "", 403, "Forbidden\n"},
        {"encoded dot dot", "GET", "/%2e%2e/secret.txt", "", 403, "Forbidden\n"},
        {"link out", "GET", "/link_out.txt", "", 403, "Forbidden\n"},
        {"link in", "GET", "/link_in.json", "", 200, R"({"a":1})"},
        {"backslash", "GET", "/..%5csecret.txt", "", 400, "Bad Request\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = RawExchange(server_.Port(), c.method, c.target, c.headers);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        if (c.status == 200) {
            // The small files served here hold {"a":1}, 7 bytes. HEAD must announce 300000
            // although its body is empty.
            const std::size_t size = std::string(c.target).find("big") != std::string::npos ? big.size() : 7;
            EXPECT_EQ(reply.headers.at("content-length"), std::to_string(size));
            EXPECT_EQ(reply.headers.count("content-range"), 0u);
        }
    }
    const auto requests = server_.Requests();
    // Refused requests are recorded too, in order of arrival; the indices below follow the case
    // table, so a case inserted near its top shifts them.
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[3].method, "HEAD");
    EXPECT_EQ(requests[4].status, 404);
}

TEST_F(ContentServerTest, RpcsCheckTheCredentialAndTheBody)
{
    struct Case {
        const char* name;
        std::string target;
        std::string auth;
        std::string body;
        int status;
        int code;
    };
    const std::string report = R"({"exceptionLogs":[{"stackTrace":"boom\n"}]})";
    const std::string support = R"({"content":{"type":"Bug","contact":"a@b.c","message":"hi"}})";
    const std::string rpc = "/v2/rpc/";
    // Each failure pairs an HTTP status with a code in the JSON body: 401 with 16, 400 with 3, 404
    // with 5. Passing `report` to the support RPC gives valid JSON that lacks `content`, so it
    // fails on shape, not on parsing.
    const Case cases[] = {
        {"exception report", rpc + "report_client_exception?unwrap", kAuth, report, 200, 0},
        {"support message", rpc + "send_support_message?unwrap", kAuth, support, 200, 0},
        {"wrong credential", rpc + "report_client_exception?unwrap", "Basic eDp4", report, 401, 16},
        {"credential of another length", rpc + "report_client_exception?unwrap", "Basic", report, 401, 16},
        {"no credential", rpc + "send_support_message?unwrap", "", support, 401, 16},
        {"not json", rpc + "report_client_exception?unwrap", kAuth, "{oops", 400, 3},
        {"logs not an array", rpc + "report_client_exception?unwrap", kAuth, R"({"exceptionLogs":{}})", 400, 3},
        {"support without content", rpc + "send_support_message?unwrap", kAuth, report, 400, 3},
        {"support field not text", rpc + "send_support_message?unwrap", kAuth,
            R"({"content":{"type":2,"contact":"a","message":"b"}})", 400, 3},
        {"without unwrap", rpc + "send_support_message", kAuth, support, 400, 3},
        {"unknown rpc", rpc + "delete_everything?unwrap", kAuth, support, 404, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty `auth` leaves the header out altogether, unlike the blank header sent in
        // ContentServerCredentialTest.
        const std::string headers = "Content-Type: application/json\r\n"
            + (c.auth.empty() ? std::string() : "Authorization: " + c.auth + "\r\n");
        const auto reply = RawExchange(server_.Port(), "POST", c.target, headers, c.body);
        EXPECT_EQ(reply.status, c.status);
        const auto json = engine::json::Parse(reply.body);
        ASSERT_EQ(json.size(), 3u);
        EXPECT_EQ(json.begin().key(), "message");
        EXPECT_TRUE(json["message"].is_string());
        EXPECT_EQ(json["code"], c.code);
        EXPECT_TRUE(json["timestamp"].is_number_integer());
    }
    const auto calls = server_.RpcCalls();
    // Of the eleven calls just the two accepted ones are recorded; a refused call leaves no trace
    // here.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "report_client_exception");
    EXPECT_EQ(calls[0].body["exceptionLogs"][0]["stackTrace"], "boom\n");
    EXPECT_EQ(calls[1].name, "send_support_message");
    EXPECT_EQ(calls[1].body["content"]["message"], "hi");
}

// The blank header would equal the empty configured credential in a plain comparison, so the
// server must treat an unset credential as a refusal.
TEST(ContentServerCredentialTest, NoCredentialSetRefusesEveryRpc)
{
    gctest::TempDir root;
    ContentServer server(Options(root.Path()));
    server.Start();
    const auto reply = RawExchange(server.Port(), "POST", "/v2/rpc/send_support_message?unwrap", "Authorization: \r\n",
        R"({"content":{"type":"Bug","contact":"a","message":"b"}})");
    EXPECT_EQ(reply.status, 401);
    EXPECT_TRUE(server.RpcCalls().empty());
}

TEST_F(ContentServerTest, DropClosesTheConnectionShortOfTheAnnouncedLength)
{
    server_.SetFault(Fault(ServerFault::Kind::Drop, 1000, ".bundle"));
    const auto dropped = RawExchange(server_.Port(), "GET", "/LinuxPlayer/big.bundle");
    EXPECT_EQ(dropped.status, 200);
    // The head still promises the full size, which is how a client can tell that the 1000 bytes
    // are not the whole file.
    EXPECT_EQ(dropped.headers.at("content-length"), "300000");
    EXPECT_EQ(dropped.body, Pattern(1000));

    const auto untouched = RawExchange(server_.Port(), "GET", "/catalog.json");
    EXPECT_EQ(untouched.body, R"({"a":1})");
}

TEST_F(ContentServerTest, StatusFaultAnswersMatchingPathsOnly)
{
    server_.SetFault(Fault(ServerFault::Kind::Status, 0, "catalog", 500));
    EXPECT_EQ(RawExchange(server_.Port(), "GET", "/catalog.json").status, 500);
    EXPECT_EQ(RawExchange(server_.Port(), "GET", "/LinuxPlayer/big.bundle").status, 200);
    server_.SetFault({});
    EXPECT_EQ(RawExchange(server_.Port(), "GET", "/catalog.json").status, 200);
}

TEST_F(ContentServerTest, StallHoldsTheBodyUntilTheFaultEnds)
{
    server_.SetFault(Fault(ServerFault::Kind::Stall, 5000));
    // RawExchange returns a finished reply; looking at one halfway takes a connection the test
    // reads in steps.
    RawConnection connection(server_.Port());
    connection.Send("GET /LinuxPlayer/big.bundle HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    connection.ReadBody(5000);
    ASSERT_EQ(connection.Parsed().body, Pattern(5000));
    // Nothing more comes while the stall lasts.
    EXPECT_TRUE(connection.ReadFor(std::chrono::milliseconds(200)));
    EXPECT_EQ(connection.Parsed().body.size(), 5000u);

    // Ending the fault resumes the held reply from byte 5000 on the same connection instead of
    // dropping it.
    server_.SetFault({});
    connection.ReadToEnd();
    EXPECT_EQ(connection.Parsed().body, Pattern(300'000));
}

TEST_F(ContentServerTest, StopEndsAStalledReply)
{
    // With afterBytes 0 the head goes out and the body is held from its first byte, hence status
    // 200 with nothing after it.
    server_.SetFault(Fault(ServerFault::Kind::Stall, 0));
    RawConnection connection(server_.Port());
    connection.Send("GET /catalog.json HTTP/1.1\r\nHost: x\r\n\r\n");
    connection.ReadFor(std::chrono::seconds(5));
    EXPECT_EQ(connection.Parsed().status, 200);
    EXPECT_TRUE(connection.Parsed().body.empty());
    // The request did not ask for the connection to close, so it is Stop() that lets ReadToEnd()
    // finish, and the held body must not be flushed on the way.
    server_.Stop();
    connection.ReadToEnd();
    EXPECT_TRUE(connection.Parsed().body.empty());
}

TEST(ContentServerStartTest, RefusesAMissingRootAndABusyPort)
{
    gctest::TempDir scratch;
    ContentServer missing(Options(scratch / "absent"));
    EXPECT_THROW(missing.Start(), std::runtime_error);

    ContentServer first(Options(scratch.Path()));
    first.Start();
    // Sharing a root is no obstacle; the clash is over the port, which is known once `first` has
    // started.
    ContentServer second(Options(scratch.Path(), {}, first.Port()));
    EXPECT_THROW(second.Start(), std::runtime_error);
    EXPECT_EQ(first.Url(), "http://127.0.0.1:" + std::to_string(first.Port()));
}

} // namespace
