// content_server --root <folder> [--port N] [--port-file FILE] [fault options] [--quiet]
// Serves the folder on 127.0.0.1 until SIGINT or SIGTERM (see ContentServer.h).
#include <charconv>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>

#include "engine/core/DeploymentSettings.h"
#include "engine/json/FileIo.h"
#include "tools/ContentServer.h"

namespace {

// Printed to stdout for --help and to stderr after a usage error. The option names are repeated by
// hand in main, so a new option has to be added in both places.
constexpr const char* kUsage = R"(usage: content_server --root <folder> [options]

Serves the files under <folder> on 127.0.0.1 (GET and HEAD, no ranges, nothing outside the
folder) and answers the demo's game-server RPCs under /v2/rpc/. The RPCs' "Authorization" header
must equal the deployment setting direct_http_auth (environment GC_DIRECT_HTTP_AUTH).

  --root <folder>        the folder to serve
  --port <n>             the port to listen on (default: a free one, printed at start)
  --port-file <file>     also write the port to <file>, for scripts
  --stall-after <bytes>  file replies stop sending after <bytes> body bytes and hang
  --drop-after <bytes>   file replies close the connection after <bytes> body bytes
  --fail-status <code>   file requests are answered with <code> and no file
  --fault-path <text>    the fault applies only to paths containing <text>
  --quiet                no line per request
  --help                 this text
)";

// Accepts only a complete, non-negative decimal number. from_chars stops at the first character it
// cannot use, so "80x" leaves end before the x and yields nullopt. Empty text, a leading "+" or
// space and a value too large for long long set the error, while "-1" parses and is turned away by
// the sign test.
std::optional<long long> Number(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Returns the exit status 2 so that callers can write "return UsageError(...)". Status 1 is kept
// for a server that fails to start.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "content_server: %s\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

// Fills the options from the command line, blocks the stop signals, starts the server and then
// sleeps in sigwait until one of them arrives. Exit status is 0 after a normal stop or --help, 1
// when starting or writing the port file throws, 2 for bad arguments.
int main(int argc, char** argv)
{
    tools::ContentServerOptions options;
    std::string portFile;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        // From here on every option takes a value, so flags without one must be handled above. An
        // unknown last argument also ends here, hence the double wording of the message.
        if (i + 1 >= argc) {
            return UsageError("\"" + std::string(arg) + "\" is unknown or lacks its value");
        }
        const std::string_view value = argv[++i];
        // Parsed for every option, text ones included; a nullopt matters only to the branches that
        // call needNumber.
        const auto number = Number(value);
        // Yields 0 when the number is usable and the exit status 2 otherwise, so a branch may
        // dereference number only after getting 0.
        const auto needNumber = [&](long long max) {
            return !number || *number > max
                ? UsageError(std::string(arg) + " needs a number up to " + std::to_string(max))
                : 0;
        };
        if (arg == "--root") {
            options.root = std::string(value);
        } else if (arg == "--port") {
            if (const int bad = needNumber(65535)) {
                return bad;
            }
            options.port = static_cast<int>(*number);
        } else if (arg == "--port-file") {
            portFile = value;
        } else if (arg == "--stall-after" || arg == "--drop-after") {
            if (const int bad = needNumber(1LL << 62)) {
                return bad;
            }
            // There is a single fault, so the last of --stall-after, --drop-after and
            // --fail-status decides its kind. --fault-path only narrows it and may come before or
            // after.
            options.fault.kind
                = arg == "--stall-after" ? tools::ServerFault::Kind::Stall : tools::ServerFault::Kind::Drop;
            options.fault.afterBytes = *number;
        } else if (arg == "--fail-status") {
            // The upper bound is tested first, which also proves that number holds a value. For
            // "99" needNumber gives 0 and the lower bound reports the error; for "700" bad is
            // already 2 and is returned without a second message.
            if (const int bad = needNumber(599); bad || *number < 100) {
                return bad ? bad : UsageError("--fail-status needs an HTTP status from 100 to 599");
            }
            options.fault.kind = tools::ServerFault::Kind::Status;
            options.fault.status = static_cast<int>(*number);
        } else if (arg == "--fault-path") {
            options.fault.pathContains = value;
        } else {
            return UsageError("unknown option \"" + std::string(arg) + "\"");
        }
    }
    if (options.root.empty()) {
        return UsageError("--root is required");
    }
    if (!quiet) {
        options.onRequest = [](const tools::ServedRequest& request) {
            std::printf("%s %s %d\n", request.method.c_str(), request.path.c_str(), request.status);
            // Flushed per line so that a script reading through a pipe sees each request at once.
            std::fflush(stdout);
        };
    }
    options.rpcAuthorization = engine::DeploymentSettings::GetOr("direct_http_auth", "");
    if (options.rpcAuthorization.empty()) {
        std::fprintf(stderr, "content_server: direct_http_auth is not set; every RPC will be refused\n");
    }

    // Signals are taken by sigwait below, so every thread the server starts must block them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tools::ContentServer server(options);
    try {
        server.Start();
        // The port is read back from the server because options.port may be 0, and the real number
        // exists only after Start has bound it.
        if (!portFile.empty()) {
            engine::json::WriteFileAtomically(portFile, std::to_string(server.Port()) + "\n");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("content_server: serving %s on %s\n", options.root.string().c_str(), server.Url().c_str());
    std::fflush(stdout);

    int received = 0;
    // A signal that arrived since the mask was set, even during Start, is still pending and makes
    // this return at once.
    sigwait(&signals, &received);
    server.Stop();
    std::printf("content_server: stopped\n");
    return 0;
}
