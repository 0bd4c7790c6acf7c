/*
 * Serves the files below one root folder over HTTP on the local host and accepts two RPCs by POST,
 * with faults that can be injected into file replies. Start binds the port and runs the listener
 * on its own thread; the library's worker threads then call ServeFile and ServeRpc, which log each
 * request they handle. The current fault, the stop flag and the logs are shared between those
 * workers and the public methods, under one mutex. Stop wakes stalled replies before it shuts the
 * listener down and joins its thread.
 */
#include "tools/ContentServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <variant>

#include <httplib.h>
#include <openssl/crypto.h>

#include "engine/json/FileIo.h"

namespace tools {

namespace fs = std::filesystem;
using engine::json::Json;

namespace {

// Worker threads: a stalled reply holds one until the stall ends, so there are more than a
// client's usual parallel transfers.
constexpr std::size_t kWorkerThreads = 24;
// The most one Provide call reads and sends, which also bounds each reply's buffer.
constexpr std::size_t kChunkSize = 256 * 1024;
constexpr std::size_t kMaxRpcBody = 8 * 1024 * 1024;

// The comparison is case-sensitive: "a.JSON" goes out as application/octet-stream.
std::string ContentTypeOf(const fs::path& file)
{
    const std::string extension = file.extension().string();
    if (extension == ".json") {
        return "application/json";
    }
    if (extension == ".hash" || extension == ".txt") {
        return "text/plain";
    }
    return "application/octet-stream";
}

// The size test must come first, because CRYPTO_memcmp reads the same number of bytes from both
// buffers.
bool SameText(const std::string& given, const std::string& expected)
{
    // The length may show; the credential's bytes may not.
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

// Every answer of ServeRpc goes through here, refusals included, so clients get one JSON shape.
// The HTTP status and the code in the body are separate values.
void Reply(httplib::Response& res, int httpStatus, int code, const std::string& message)
{
    Json body = Json::object();
    body["message"] = message;
    body["code"] = code;
    body["timestamp"] = static_cast<std::int32_t>(std::time(nullptr));
    res.status = httpStatus;
    res.set_content(engine::json::WriteCompact(body), "application/json");
}

// Why a body is no call of the RPC, or empty when it is one.
std::string ProblemWithBody(const std::string& name, const Json& body)
{
    if (!body.is_object()) {
        return "the body must be a JSON object";
    }
    // ServeRpc has already refused unknown names, so whatever is not this RPC is treated as
    // send_support_message below.
    if (name == "report_client_exception") {
        const auto logs = body.find("exceptionLogs");
        if (logs == body.end() || !logs->is_array()) {
            return "\"exceptionLogs\" must be an array";
        }
        // An empty array passes, since all_of is true for an empty range.
        const bool allObjects
            = std::all_of(logs->begin(), logs->end(), [](const Json& log) { return log.is_object(); });
        return allObjects ? std::string() : "every exception log must be an object";
    }
    const auto content = body.find("content");
    if (content == body.end() || !content->is_object()) {
        return "\"content\" must be an object";
    }
    // The first field that fails, in this order, is the one reported; empty strings are accepted.
    for (const char* field : {"type", "contact", "message"}) {
        const auto value = content->find(field);
        if (value == content->end() || !value->is_string()) {
            return std::string("\"content.") + field + "\" must be a string";
        }
    }
    return {};
}

// One file being sent: its stream, the fault it was given and a buffer reused for every chunk.
struct FileReply {
    std::ifstream stream;
    ServerFault::Kind fault = ServerFault::Kind::None;
    // How many bytes go out before the fault takes effect.
    std::size_t limit = 0;
    std::string buffer;
};

} // namespace

struct ContentServer::State {
    // The fault is copied from the options member, not from the moved-from parameter. That relies
    // on options being declared before fault, as members are initialised in declaration order.
    explicit State(ContentServerOptions opts) : options(std::move(opts)), fault(options.fault) { }

    ContentServerOptions options;
    // Set by Start before the listener thread exists and not changed while it runs, so handlers
    // read it without the lock.
    fs::path root; // canonical
    httplib::Server server;
    std::thread thread;
    // Lets Start notice a listener that returned without being seen running, instead of waiting
    // out its deadline.
    std::atomic<bool> listenEnded {false};
    int port = 0;

    // Guards the fault, its generation, the stop flag and both logs; faultChanged waits on it.
    mutable std::mutex mutex;
    std::condition_variable faultChanged;
    ServerFault fault;
    // Counts SetFault calls, so a stalled reply notices a change even when the new fault equals
    // the old one.
    std::uint64_t faultGeneration = 0;
    bool stopping = false;
    std::vector<ServedRequest> requests;
    std::vector<RpcCall> rpcCalls;

    // The callback runs before the lock is taken, so it may call Requests() without deadlock,
    // though this request is not in the list yet. It runs on worker threads, possibly several at
    // once.
    void Record(const httplib::Request& req, int status)
    {
        ServedRequest served {req.method, req.path, status};
        if (options.onRequest) {
            options.onRequest(served);
        }
        std::lock_guard lock(mutex);
        requests.push_back(std::move(served));
    }

    // The file a request path names, or the status that refuses it.
    std::variant<fs::path, int> Resolve(const std::string& requestPath) const
    {
        if (requestPath.empty() || requestPath.front() != '/' || requestPath.find('\0') != std::string::npos
            || requestPath.find('\\') != std::string::npos) {
            return 400;
        }
        fs::path relative;
        std::size_t start = 1;
        // Splits on '/' and drops empty and "." segments. For "/a//b" the segments are "a", "" and
        // "b", giving a/b; start then becomes 6, past the size of 5, and the loop ends. For "/"
        // nothing is appended and the root itself is looked up, which is refused below as no
        // regular file.
        while (start <= requestPath.size()) {
            const std::size_t end = std::min(requestPath.find('/', start), requestPath.size());
            const std::string segment = requestPath.substr(start, end - start);
            start = end + 1;
            if (segment.empty() || segment == ".") {
                continue;
            }
            if (segment == "..") {
                return 403;
            }
            relative /= segment;
        }
        std::error_code ec;
        // canonical follows symbolic links and fails for a path that does not exist. The
        // containment test has to use its result: a link inside the root that points outside shows
        // its real place only after this step.
        const fs::path file = fs::canonical(root / relative, ec);
        if (ec) {
            return 404;
        }
        if (!engine::json::IsPathInside(file, root)) {
            return 403;
        }
        if (!fs::is_regular_file(file, ec)) {
            return 404;
        }
        return file;
    }

    // Settles the status and logs the request; the body is sent later, when the library calls
    // Provide.
    void ServeFile(const httplib::Request& req, httplib::Response& res)
    {
        const auto resolved = Resolve(req.path);
        if (const int* refusal = std::get_if<int>(&resolved)) {
            res.status = *refusal;
            res.set_content(*refusal == 403 ? "Forbidden\n"
                    : *refusal == 400       ? "Bad Request\n"
                                            : "Not Found\n",
                "text/plain");
            Record(req, res.status);
            return;
        }
        const fs::path& file = std::get<fs::path>(resolved);
        ServerFault active;
        {
            // One copy serves the whole decision, so a SetFault in between cannot mix the fields
            // of two faults.
            std::lock_guard lock(mutex);
            active = fault;
        }
        // The fault matches by substring anywhere in the request path; an empty pathContains
        // matches every path, as find then returns 0.
        const bool faulty
            = active.kind != ServerFault::Kind::None && req.path.find(active.pathContains) != std::string::npos;
        if (faulty && active.kind == ServerFault::Kind::Status) {
            res.status = active.status;
            res.set_content("Fault " + std::to_string(active.status) + "\n", "text/plain");
            Record(req, res.status);
            return;
        }
        // Shared because the content provider outlives this call, and because the std::function
        // holding it must be copyable while an ifstream is not.
        auto reply = std::make_shared<FileReply>();
        reply->stream.open(file, std::ios::binary);
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        if (!reply->stream || ec) {
            res.status = 404;
            res.set_content("Not Found\n", "text/plain");
            Record(req, res.status);
            return;
        }
        res.status = 200;
        reply->fault = faulty ? active.kind : ServerFault::Kind::None;
        // A negative afterBytes counts as 0, so the fault strikes before the first body byte.
        reply->limit = static_cast<std::size_t>(std::max<std::int64_t>(active.afterBytes, 0));
        res.set_content_provider(static_cast<std::size_t>(size), ContentTypeOf(file),
            [this, reply](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                return Provide(*reply, offset, length, sink);
            });
        // Logged before any of the body is sent, so a reply that is later dropped or stalled still
        // appears as 200.
        Record(req, res.status);
    }

    // Sends the next piece; the library calls it with a growing offset until the announced length
    // is out, and false aborts the reply. With a limit of 300000 and a larger file, the pieces are
    // 262144 and 37856 bytes, and the fault strikes at offset 300000. A file no longer than the
    // limit goes out whole.
    bool Provide(FileReply& reply, std::size_t offset, std::size_t length, httplib::DataSink& sink)
    {
        if (reply.fault != ServerFault::Kind::None && offset >= reply.limit) {
            if (reply.fault == ServerFault::Kind::Drop) {
                return false; // the connection closes short of the announced length
            }
            // Status faults were answered in ServeFile and drops just above, so a stall is what
            // remains. It blocks this worker thread.
            WaitWhileStalled();
            if (IsStopping()) {
                return false;
            }
            reply.fault = ServerFault::Kind::None; // the rest goes out as usual
        }
        std::size_t count = std::min(length, kChunkSize);
        if (reply.fault != ServerFault::Kind::None) {
            // Cannot wrap around: an offset at or past the limit was handled above.
            count = std::min(count, reply.limit - offset);
        }
        reply.buffer.resize(count);
        // Positions by the library's offset on each call instead of trusting where the last read
        // ended.
        reply.stream.seekg(static_cast<std::streamoff>(offset));
        reply.stream.read(reply.buffer.data(), static_cast<std::streamsize>(count));
        if (reply.stream.gcount() != static_cast<std::streamsize>(count)) {
            return false; // the file shrank under the reply
        }
        return sink.write(reply.buffer.data(), count);
    }

    // Until the fault is changed or the server stops.
    void WaitWhileStalled()
    {
        std::unique_lock lock(mutex);
        // Read under the same lock the wait uses, so a change cannot slip in between the two.
        // Comparing generations also sends spurious wakeups back to waiting.
        const std::uint64_t generation = faultGeneration;
        faultChanged.wait(lock, [&] { return stopping || faultGeneration != generation; });
    }

    // WaitWhileStalled returns both for a new fault and for a stop; this tells its caller which
    // one applies.
    bool IsStopping() const
    {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void ServeRpc(const httplib::Request& req, httplib::Response& res)
    {
        const std::string name = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
        // The checks run from name to credential to query to body, and the first failure decides
        // the answer. With no rpcAuthorization configured, every known RPC is refused with 401
        // rather than left open.
        if (name != "report_client_exception" && name != "send_support_message") {
            Reply(res, 404, kCodeNotFound, "unknown RPC \"" + name + "\"");
        } else if (options.rpcAuthorization.empty()
            || !SameText(req.get_header_value("Authorization"), options.rpcAuthorization)) {
            Reply(res, 401, kCodeUnauthenticated, "the Authorization header is missing or wrong");
        } else if (!req.has_param("unwrap")) {
            Reply(res, 400, kCodeInvalidArgument, "the call must be made with ?unwrap");
        } else {
            Json body;
            std::string problem;
            // A parse error becomes the problem text of a 400 reply instead of escaping from the
            // handler.
            try {
                body = engine::json::Parse(req.body, "request body");
                problem = ProblemWithBody(name, body);
            } catch (const std::exception& error) {
                problem = error.what();
            }
            if (!problem.empty()) {
                Reply(res, 400, kCodeInvalidArgument, problem);
            } else {
                {
                    // The lock ends with this block because Record takes the same non-recursive
                    // mutex. The call is stored before the handler returns, so a client that has
                    // its 200 will find it in RpcCalls().
                    std::lock_guard lock(mutex);
                    rpcCalls.push_back({name, std::move(body)});
                }
                Reply(res, 200, kCodeAccepted, "accepted");
            }
        }
        Record(req, res.status);
    }
};

// State sits behind a pointer, which gives it a fixed address for the handlers and the listener
// thread that hold references to it.
ContentServer::ContentServer(ContentServerOptions options) : state_(std::make_unique<State>(std::move(options))) { }

// The listener must be joined before State goes away: it uses State, and destroying a joinable
// std::thread terminates the program.
ContentServer::~ContentServer() { Stop(); }

// Does nothing while a listener thread is already held. Throws when the root is no folder, the
// port cannot be bound or the listener does not come up.
void ContentServer::Start()
{
    State& s = *state_;
    if (s.thread.joinable()) {
        return;
    }
    std::error_code ec;
    // Resolve compares canonical file paths with this one, so the root must be canonical too.
    s.root = fs::canonical(s.options.root, ec);
    if (ec || !fs::is_directory(s.root, ec)) {
        throw std::runtime_error("content server: the root \"" + s.options.root.string() + "\" is not a folder");
    }
    // The library takes ownership of the pool.
    s.server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // The library itself refuses larger bodies, before ServeRpc sees them.
    s.server.set_payload_max_length(kMaxRpcBody);
    // The library's default also sets SO_REUSEPORT, which would let a second server share a
    // port that is in use instead of failing to start.
    s.server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Range-free: a Range header is ignored so every reply is the whole file. The request object
    // is the server's own non-const one, handed to this hook as const.
    s.server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        const_cast<httplib::Request&>(req).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.server.Post(
        R"(/v2/rpc/([^/]*))", [&s](const httplib::Request& req, httplib::Response& res) { s.ServeRpc(req, res); });
    s.server.Get(R"(/.*)", [&s](const httplib::Request& req, httplib::Response& res) { s.ServeFile(req, res); });
    // Port 0 asks the system for a free port; Port() then reports the one chosen.
    if (s.options.port == 0) {
        s.port = s.server.bind_to_any_port(kHost);
        if (s.port <= 0) {
            throw std::runtime_error("content server: no free port on 127.0.0.1");
        }
    } else {
        if (!s.server.bind_to_port(kHost, s.options.port)) {
            throw std::runtime_error("content server: cannot listen on 127.0.0.1:" + std::to_string(s.options.port));
        }
        s.port = s.options.port;
    }
    // Reset before the thread starts; done afterwards, it could overwrite the true set by a
    // listener that ended at once.
    s.listenEnded = false;
    s.thread = std::thread([&s] {
        // Blocks until the server is stopped or fails.
        s.server.listen_after_bind();
        s.listenEnded = true;
    });
    // A stop before the listener runs would be lost (the server is not running yet), so Start
    // returns once it accepts connections.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!s.server.is_running() && !s.listenEnded && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // Covers both a listener that ended early and an expired deadline. Stop joins the thread
    // first, so the exception leaves none running.
    if (!s.server.is_running()) {
        Stop();
        throw std::runtime_error(
            "content server: the listener on 127.0.0.1:" + std::to_string(s.port) + " did not start");
    }
}

// The order matters: the listener ends only after its workers finish, and a stalled worker
// finishes only once it sees stopping. Joining before the wakeup would hang. A repeated call finds
// no joinable thread and is harmless.
void ContentServer::Stop()
{
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.faultChanged.notify_all();
    if (s.thread.joinable()) {
        s.server.stop();
        s.thread.join();
    }
}

// Stays 0 until Start has bound a port, so Url() is useful only after that.
int ContentServer::Port() const { return state_->port; }

std::string ContentServer::Url() const { return std::string("http://") + kHost + ":" + std::to_string(Port()); }

// Affects requests that read the fault from now on and releases waiting stalled replies, which
// then send the rest normally. A reply already under way with a drop keeps its own copy.
void ContentServer::SetFault(ServerFault fault)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->fault = std::move(fault);
        ++state_->faultGeneration;
    }
    state_->faultChanged.notify_all();
}

// Returns a copy, since workers may append at any moment. The order is that of logging, not of
// arrival.
std::vector<ServedRequest> ContentServer::Requests() const
{
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

// Holds accepted calls only; refused ones show up just in Requests() with their status.
std::vector<RpcCall> ContentServer::RpcCalls() const
{
    std::lock_guard lock(state_->mutex);
    return state_->rpcCalls;
}

} // namespace tools
