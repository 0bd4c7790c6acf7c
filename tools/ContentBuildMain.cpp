// content_build <description.json> --package <folder> [--server <folder>] [--signing-key <pem file>]
// Builds the package and server folders of a content description (see ContentBuilder.h); module
// metadata is signed with the key file given, else the one the deployment settings name.
#include <cstdio>
#include <exception>
#include <string>

#include "ScriptsGameCore/Scripting/GameCoreScriptLibrary.h"
#include "tools/ContentBuilder.h"

int main(int argc, char** argv)
{
    std::string description;
    tools::BuildOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--package" && i + 1 < argc) {
            options.packageDir = argv[++i];
        } else if (arg == "--server" && i + 1 < argc) {
            options.serverDir = argv[++i];
        } else if (arg == "--signing-key" && i + 1 < argc) {
            options.signingKeyFile = argv[++i];
        } else if (description.empty() && !arg.starts_with("--")) {
            description = arg;
        } else {
            std::fprintf(stderr, "content_build: unexpected argument \"%s\"\n", arg.c_str());
            return 2;
        }
    }
    if (description.empty() || options.packageDir.empty()) {
        std::fprintf(stderr,
            "usage: content_build <description.json> --package <folder> [--server <folder>] "
            "[--signing-key <pem file>]\n");
        return 2;
    }
    // Module metadata names the API modules are built against, the framework's functions with it.
    GameCore::GameCoreScriptLibrary::Register();
    try {
        const auto result = tools::ContentBuilder::Build(tools::ContentDescription::Load(description), options);
        std::printf("content_build: %zu assets in %zu bundles\n", result.assetCount, result.bundles.size());
        for (const auto& bundle : result.bundles) {
            std::printf("  %s %s (%lld bytes)\n", bundle.remote ? "remote " : "shipped", bundle.path.string().c_str(),
                static_cast<long long>(bundle.size));
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "content_build: %s\n", error.what());
        return 1;
    }
}
