#pragma once
// The demo content (demo/content) built as `./run demo` builds it, served from a scratch folder by
// the content server on 127.0.0.1: `dir/package` is the shipped package (with its launch scene),
// `dir/server` the server folder the server serves. Header-only; its users link the tools library.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/json/FileIo.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentDescription.h"
#include "tools/ContentServer.h"

namespace gctest {

class DemoContent {
public:
    explicit DemoContent(const std::filesystem::path& dir) : dir_(dir)
    {
        namespace fs = std::filesystem;
        fs::create_directories(dir_ / "server");
        tools::ContentServerOptions options;
        options.root = dir_ / "server";
        server_ = std::make_unique<tools::ContentServer>(options);
        server_->Start();

        // The descriptions name the server, so they are written for this one before the build.
        fs::copy(fs::path(GC_SOURCE_DIR) / "demo" / "content", dir_ / "src", fs::copy_options::recursive);
        for (const char* description : {"package.json", "server.json"}) {
            const fs::path path = dir_ / "src" / description;
            engine::json::WriteFileAtomically(path, Replace(engine::json::ReadFile(path), "@SERVER_URL@", server_->Url()));
        }
        // The map tiles `./run demo` generates: enough bytes for the download prompt.
        fs::create_directories(dir_ / "src" / "generated");
        std::ofstream(dir_ / "src" / "generated" / "tiles.bytes", std::ios::binary) << std::string(1600000, 't');
        Build("package.json", dir_ / "package", dir_ / "scratch_server");
        Build("server.json", dir_ / "scratch_package", dir_ / "server");
        fs::copy_file(dir_ / "src" / "launch_scene.json", dir_ / "package" / "launch_scene.json");
    }

    tools::ContentServer& Server() const { return *server_; }

private:
    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    }

    void Build(const char* description, const std::filesystem::path& package, const std::filesystem::path& server) const
    {
        tools::BuildOptions options;
        options.packageDir = package;
        options.serverDir = server;
        tools::ContentBuilder::Build(tools::ContentDescription::Load(dir_ / "src" / description), options);
    }

    std::filesystem::path dir_;
    std::unique_ptr<tools::ContentServer> server_;
};

} // namespace gctest
