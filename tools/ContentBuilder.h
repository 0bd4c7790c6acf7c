#pragma once
// The content build: turns a ContentDescription into
//   a package folder (the application's streaming assets):
//     bundle_list.json        {"version", "bundles": [shipped bundle file names]}
//     game_version.json       the description's gameVersion
//     content/settings.json   build target and catalog locations
//     content/catalog.json + catalog.hash
//     content/<buildTarget>/<group>.bundle   the groups shipped in the package
//   a server folder (what the content server serves):
//     <remoteFolder>/<group>.bundle           the remote groups
//     <remoteFolder>/catalog_remote.json + .hash
//     <platform>/<bundleVersion>/game_version.json
// Remote bundles get the internal id remoteLoadUrl + "/" + name; shipped ones
// "{RuntimePath}/<buildTarget>/" + name. Group names become file names, so they are limited to
// letters, digits, '_', '-' and '.' (no "..").
//
// A group with "encrypt" is stored as EncryptionUtils::Encrypt makes it (key and IV from the
// deployment settings) unless BuildOptions::encrypt says otherwise, and its bundles name the
// encrypted-bundle provider unless the group names another; hash, CRC and size describe the
// stored (encrypted) bytes.
//
// Module metadata entries are signed with the publisher's key (ModuleSigner.h); a description with
// module metadata and no signing key does not build.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/ContentDescription.h"

namespace tools {

using BundleEncryptor = std::function<std::string(const std::string& plainBundle, const ContentGroup& group)>;

struct BuildOptions {
    std::filesystem::path packageDir;
    std::filesystem::path serverDir; // may be empty when no group is remote
    BundleEncryptor encrypt;
    // The PEM private key that signs module metadata; empty: the deployment setting
    // "module_signing_key_file" (see ModuleSigner.h). Only needed when there is module metadata.
    std::filesystem::path signingKeyFile;
};

struct BuiltBundle {
    std::string name; // file name
    std::filesystem::path path;
    bool remote = false;
    std::string hash;
    std::int64_t size = 0;
};

struct BuildResult {
    std::vector<BuiltBundle> bundles;
    std::filesystem::path packageCatalog;
    std::filesystem::path remoteCatalog; // empty without remote content
    std::size_t assetCount = 0;
};

class ContentBuilder {
public:
    static constexpr const char* kRemoteCatalogName = "catalog_remote";

    // Throws std::runtime_error naming the entry or file at fault; writes nothing before the
    // description and every source have been read.
    static BuildResult Build(const ContentDescription& description, const BuildOptions& options);
};

} // namespace tools
