/*
 * Runs nginx as a forked child and uses the stored pid as the sign that it is up. The constructor
 * picks a port, writes a configuration naming it and forks, repeating all three up to five times
 * until a connection to the port succeeds. The probe socket gives the port back before nginx binds
 * it, so another process can take it in between; each retry therefore begins with a new port.
 * Construction either records a child or throws, and the destructor signals and reaps that child.
 */
#pragma once
// nginx serving a folder of static files on 127.0.0.1, started by the test with a generated
// configuration in its own scratch folder (pid file, logs and temporary paths included), on a
// free port, over http or, given a certificate, https. Stopped and waited for on destruction.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace gctest {

class NginxServer {
public:
    struct Tls {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };

    static constexpr const char* kBinary = "/usr/sbin/nginx";
    static bool Available() { return ::access(kBinary, X_OK) == 0; }

    NginxServer(std::filesystem::path folder, std::filesystem::path root, std::optional<Tls> tls = std::nullopt)
        : _folder(std::move(folder))
    {
        std::filesystem::create_directories(_folder / "logs");
        // `_pid` stays at -1 when `Start` gives up, so the loop draws another port and rewrites
        // the configuration, which has the port in it.
        for (int attempt = 0; attempt < 5 && _pid <= 0; ++attempt) {
            _port = FreePort();
            WriteConfig(root, tls);
            Start();
        }
        if (_pid <= 0) {
            throw std::runtime_error("nginx did not start; see " + (_folder / "logs/error.log").string());
        }
    }
    ~NginxServer()
    {
        // The guard matters because `kill` with pid -1 signals every process the user may signal.
        // Waiting after SIGTERM reaps the child, so no zombie stays and nginx has finished with
        // the folder when the destructor returns.
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
    }
    // A copy would hold the same pid, and both destructors would signal and wait for it.
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    int Port() const { return _port; }

private:
    static int FreePort()
    {
        // The zeroed `sin_port` asks the kernel to choose a port, which `getsockname` then reads
        // back. The result is 0 if either call fails.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(fd);
        return port;
    }

    static bool Accepts(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    void WriteConfig(const std::filesystem::path& root, const std::optional<Tls>& tls) const
    {
        const std::string prefix = _folder.string();
        // Truncating drops the port of an earlier attempt. Paths are written unquoted, so they
        // must hold no spaces or semicolons. The stream closes on return, so the file is complete
        // before `Start` forks.
        std::ofstream out(_folder / "nginx.conf", std::ios::trunc);
        out << "worker_processes 1;\n"
            << "pid " << prefix << "/nginx.pid;\n"
            << "error_log " << prefix << "/logs/error.log warn;\n"
            << "events { worker_connections 256; }\n"
            << "http {\n"
            << "  access_log off;\n"
            << "  client_body_temp_path " << prefix << "/client_temp;\n"
            << "  proxy_temp_path " << prefix << "/proxy_temp;\n"
            << "  fastcgi_temp_path " << prefix << "/fastcgi_temp;\n"
            << "  uwsgi_temp_path " << prefix << "/uwsgi_temp;\n"
            << "  scgi_temp_path " << prefix << "/scgi_temp;\n"
            << "  types { application/json json; }\n"
            << "  default_type application/octet-stream;\n"
            << "  server {\n"
            << "    listen 127.0.0.1:" << _port << (tls ? " ssl" : "") << ";\n";
        if (tls) {
            out << "    ssl_certificate " << tls->certificate.string() << ";\n"
                << "    ssl_certificate_key " << tls->key.string() << ";\n";
        }
        out << "    root " << root.string() << ";\n"
            << "  }\n"
            << "}\n";
    }

    void Start()
    {
        // `daemon off` keeps nginx in the forked process, so `child` is the pid to signal and wait
        // for. If `execl` fails, `_exit` ends the child without running the test's exit handlers.
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string config = (_folder / "nginx.conf").string();
            const std::string prefix = _folder.string() + "/";
            ::execl(kBinary, kBinary, "-p", prefix.c_str(), "-c", config.c_str(), "-g", "daemon off;",
                static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Bounded: nginx listens within milliseconds, or has exited (a port taken meanwhile).
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            // Checked before the port, so an nginx that has already exited is not taken for
            // running when another process answers there. This call also reaps it.
            if (::waitpid(child, &status, WNOHANG) == child) {
                return;
            }
            if (Accepts(_port)) {
                _pid = child;
                return;
            }
            // 500 rounds of 10 ms give about five seconds; after that the child is killed and
            // reaped, and `_pid` stays -1.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }

    std::filesystem::path _folder;
    int _port = 0;
    pid_t _pid = -1;
};

} // namespace gctest
