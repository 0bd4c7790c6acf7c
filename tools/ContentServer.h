#pragma once
// The demo content server: serves one folder of static files on 127.0.0.1 and answers the two
// game-server RPCs of the demo. Any static HTTP server can serve the same folder; this one exists
// so the demo and the tests need nothing but our own tools, and so tests can make it misbehave.
//
// Files: GET and HEAD with the file's exact Content-Length and no ranges (a Range header is
// ignored, the whole file is sent with 200). A path that climbs with "..", or resolves through a
// symbolic link to a place outside the root, is refused with 403; anything that is not a regular
// file inside the root is 404. Nothing is listed.
//
// RPCs: POST /v2/rpc/report_client_exception?unwrap (body {"exceptionLogs": [...]}) and
// POST /v2/rpc/send_support_message?unwrap (body {"content": {"type", "contact", "message"}}).
// The "Authorization" header must equal the expected credential (compared in constant time),
// else 401. Every reply is the JSON object {"message": ..., "code": ..., "timestamp": ...}; code 0
// means accepted, 3 a malformed call, 5 an unknown RPC, 16 a refused credential.
//
// Faults, for the tests of the clients: a file request whose path contains `pathContains` can
// stall after `afterBytes` bytes of the body (until the fault is changed or the server stops),
// drop the connection after `afterBytes` bytes (the full Content-Length having been announced),
// or answer `status` with no file.
//
// Usage:
//     tools::ContentServerOptions options;
//     options.root = folder;
//     options.rpcAuthorization = credential;
//     tools::ContentServer server(options);
//     server.Start();                      // binds a free port unless `port` is given
//     client.Get(server.Url() + "/LinuxPlayer/catalog_remote.json");
//     tools::ServerFault drop;
//     drop.kind = tools::ServerFault::Kind::Drop;
//     drop.afterBytes = 100;
//     server.SetFault(drop);
//     server.Stop();                       // also done by the destructor
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace tools {

struct ServerFault {
    enum class Kind { None, Stall, Drop, Status };
    Kind kind = Kind::None;
    // Body bytes sent before a stall or a drop.
    std::int64_t afterBytes = 0;
    // The status a Status fault answers with.
    int status = 500;
    // Only file requests whose path contains this text; every file request when empty.
    std::string pathContains;
};

struct ServedRequest {
    std::string method;
    std::string path;
    int status = 0;
};

struct ContentServerOptions {
    std::filesystem::path root;
    // 0: a free port chosen when the server starts.
    int port = 0;
    // The "Authorization" value RPC calls must carry; with none, every RPC is refused.
    std::string rpcAuthorization;
    ServerFault fault;
    // Called on a serving thread for every request once its status is decided.
    std::function<void(const ServedRequest&)> onRequest;
};

struct RpcCall {
    std::string name;
    engine::json::Json body;
};

class ContentServer {
public:
    static constexpr const char* kHost = "127.0.0.1";
    static constexpr int kCodeAccepted = 0;
    static constexpr int kCodeInvalidArgument = 3;
    static constexpr int kCodeNotFound = 5;
    static constexpr int kCodeUnauthenticated = 16;

    explicit ContentServer(ContentServerOptions options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds and starts serving on a thread of its own. Throws std::runtime_error when the root is
    // no folder or the port cannot be bound.
    void Start();
    // Ends every stalled reply, stops accepting and joins the serving thread. Idempotent; a
    // stopped server does not start again.
    void Stop();

    int Port() const;
    // "http://127.0.0.1:<port>".
    std::string Url() const;

    // Applies to requests that start after the call; a stalled reply resumes when the stall ends.
    void SetFault(ServerFault fault);

    // What the server answered so far, in order of completion (files and RPCs).
    std::vector<ServedRequest> Requests() const;
    // The RPC calls it accepted.
    std::vector<RpcCall> RpcCalls() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tools
