/*
 * Turns a content description into files: one bundle per group, a catalog, settings and version
 * records for the package, and a second copy of the catalog when there is a remote URL and a
 * server folder. Build expands localization tables and checks names, loads the signing key if
 * module metadata needs one, then reads, packs and encrypts the groups in memory before it starts
 * to write. Bundle positions tie the two halves together: an asset refers to its bundle by the
 * index taken in the planning loop, and the writing loop adds the catalog's bundles in that same
 * order.
 */
#include "tools/ContentBuilder.h"

#include <optional>
#include <stdexcept>

#include "ScriptsGameCore/Encryption/EncryptedAssetBundleProvider.h"
#include "ScriptsGameCore/Encryption/EncryptionUtils.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleProvider.h"
#include "engine/content/BundledAssetProvider.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentHash.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentSettings.h"
#include "engine/content/ResourceType.h"
#include "engine/interpreter/Interpreter.h"
#include "engine/interpreter/ModuleMetadata.h"
#include "engine/json/FileIo.h"
#include "tools/LocalizationTables.h"
#include "tools/ModuleSigner.h"

namespace tools {

namespace fs = std::filesystem;
using engine::content::AssetBundle;
using engine::content::AssetKind;
using engine::content::BundleAssetSource;
using engine::content::ContentCatalog;
using engine::content::ContentHash;
using engine::content::ContentPaths;
using engine::content::ContentSettings;
using engine::content::ResourceType;
using engine::json::Json;

namespace {

// Accepts a single path component made of ASCII letters, digits, '_', '-' and '.'. Names checked
// here become folders and files, so separators, spaces and any ".." are refused: "ui_v1.2" passes,
// "a/b" and "a..b" do not.
bool IsSafeName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

struct Source {
    AssetKind kind;
    std::string type;
    std::string bytes;
};

std::string ReadSourceFile(const ContentDescription& description, const ContentEntry& entry)
{
    // Text made in memory wins over `source`, and no file is opened for it.
    if (!entry.generated.empty()) {
        return entry.generated;
    }
    const fs::path path = description.sourceRoot / entry.source;
    try {
        return engine::json::ReadFile(path);
    } catch (const std::exception& error) {
        throw std::runtime_error(
            "entry \"" + entry.address + "\": cannot read its source " + path.generic_string() + ": " + error.what());
    }
}

// The metadata of the text entries `entry.modules` names, made against this build's script host
// and signed by `signer`.
std::string ModuleMetadataText(
    const ContentDescription& description, const ContentEntry& entry, const ModuleSigner& signer)
{
    const std::string place = "entry \"" + entry.address + "\"";
    if (entry.modules.empty()) {
        throw std::runtime_error(place + ": module metadata needs \"modules\", the addresses of the modules");
    }
    std::vector<std::pair<std::string, std::string>> modules;
    for (const auto& address : entry.modules) {
        const ContentEntry* module = nullptr;
        // All groups are searched, so a module may lie in another bundle than its metadata. The
        // loop does not stop at a match: with a repeated address the last entry counts.
        for (const auto& group : description.groups) {
            for (const auto& candidate : group.entries) {
                if (candidate.address == address) {
                    module = &candidate;
                }
            }
        }
        if (!module || (module->kind != "text" && module->kind != "bytes")) {
            throw std::runtime_error(place + ": the module \"" + address + "\" is no text entry of this description");
        }
        // Read by the same function that fills the bundle, so the metadata describes the very text
        // that is packed.
        modules.emplace_back(address, ReadSourceFile(description, *module));
    }
    // HostApi belongs to the interpreter of this process, so script libraries have to be
    // registered before Build is called, as main does in the build tool.
    const auto metadata = engine::interpreter::ModuleMetadata::Describe(
        entry.address, modules, engine::interpreter::Interpreter::HostApi());
    return signer.Sign(metadata.Serialize());
}

// `signer` is null when the description has no module metadata.
Source ReadSource(const ContentDescription& description, const ContentEntry& entry, const ModuleSigner* signer)
{
    const std::string place = "entry \"" + entry.address + "\"";
    if (entry.kind == "module_metadata") {
        // Build loads a signer whenever a metadata entry exists, which makes this dereference
        // valid.
        return {AssetKind::Text, entry.type.empty() ? ResourceType::TextAsset().Name() : entry.type,
            ModuleMetadataText(description, entry, *signer)};
    }
    const fs::path path = description.sourceRoot / entry.source;
    Source source {AssetKind::Bytes, entry.type, ReadSourceFile(description, entry)};
    // Called just by the kinds that must be JSON, so text and bytes are never parsed. Parsing
    // serves as a check and gives a config its type name; the bundle gets the original bytes,
    // formatting included.
    const auto document = [&] {
        try {
            return engine::json::Parse(source.bytes, path.generic_string());
        } catch (const std::exception& error) {
            throw std::runtime_error(place + ": its source is not a JSON document: " + error.what());
        }
    };
    if (entry.kind == "template") {
        if (!document().is_object()) {
            throw std::runtime_error(place + ": a template must be a JSON object");
        }
        source.kind = AssetKind::Template;
        if (source.type.empty()) {
            source.type = ResourceType::GameObject().Name();
        }
    } else if (entry.kind == "scene") {
        const Json scene = document();
        if (!scene.is_object() || !scene.contains("objects")) {
            throw std::runtime_error(place + ": a scene document needs \"objects\"");
        }
        source.kind = AssetKind::Scene;
        // A scene's type is fixed; a type given in the entry is replaced.
        source.type = ResourceType::SceneAsset().Name();
    } else if (entry.kind == "config") {
        const Json config = document();
        if (!config.is_object() || !config.contains("type") || !config["type"].is_string()) {
            throw std::runtime_error(place + ": a config needs {\"type\": ..., \"fields\": {...}}");
        }
        source.kind = AssetKind::Config;
        // The document's own "type" decides, whatever the entry says.
        source.type = config["type"].get<std::string>();
    } else if (entry.kind == "text" || entry.kind == "bytes") {
        source.kind = entry.kind == "text" ? AssetKind::Text : AssetKind::Bytes;
        if (source.type.empty()) {
            source.type = ResourceType::TextAsset().Name();
        }
    } else {
        throw std::runtime_error(place + ": unknown kind \"" + entry.kind + "\"");
    }
    return source;
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    engine::json::WriteFileAtomically(path, text);
}

std::string ProviderOf(const ContentGroup& group)
{
    // A provider named in the group wins even when the group is encrypted, so it must be able to
    // read what the encryption step produces.
    if (!group.provider.empty()) {
        return group.provider;
    }
    return std::string(group.encrypt ? GameCore::EncryptedAssetBundleProvider::kProviderId
                                     : engine::content::AssetBundleProvider::kProviderId);
}

std::string JoinUrl(const std::string& base, const std::string& name)
{
    // A slash is added only if the base lacks one: "base" and "base/" both give "base/x" for "x".
    if (!base.empty() && base.back() == '/') {
        return base + name;
    }
    return base + "/" + name;
}

} // namespace

BuildResult ContentBuilder::Build(const ContentDescription& input, const BuildOptions& options)
{
    // Expansion comes first because ReadSource knows no table kind and would refuse such an entry
    // as unknown. A faulty table throws here, before anything is written.
    const ContentDescription description = ExpandLocalizationTables(input);
    if (options.packageDir.empty()) {
        throw std::runtime_error("content build: no package folder given");
    }
    if (!IsSafeName(description.buildTarget)) {
        throw std::runtime_error(
            "content build: the build target \"" + description.buildTarget + "\" is not a plain folder name");
    }
    bool anyRemote = false;
    for (const auto& group : description.groups) {
        if (!IsSafeName(group.name)) {
            throw std::runtime_error("content build: the group name \"" + group.name
                + "\" is not a plain file name (letters, digits, '_', '-', '.')");
        }
        anyRemote = anyRemote || group.remote;
    }
    // Remote bundles need a folder to be written to and an address to be fetched from; one without
    // the other is refused before a bundle is built.
    if (anyRemote && (description.remoteLoadUrl.empty() || options.serverDir.empty())) {
        throw std::runtime_error("content build: remote groups need \"remoteLoadUrl\" and a server folder");
    }
    // Each segment is checked alone, so "a/b" is fine while "../a", "/a" and "a/" are refused; an
    // absolute path would replace the server folder when joined to it. An empty folder has no
    // segments and passes.
    for (const auto& segment : fs::path(description.remoteFolder)) {
        if (!IsSafeName(segment.string())) {
            throw std::runtime_error(
                "content build: the remote folder \"" + description.remoteFolder + "\" is not a plain relative path");
        }
    }

    // Stays empty without module metadata, so such a description builds with no key. The key is
    // loaded at the first metadata entry and reused for the others, ahead of the loop that reads
    // the sources.
    std::optional<ModuleSigner> signer;
    for (const auto& group : description.groups) {
        for (const auto& entry : group.entries) {
            if (entry.kind != "module_metadata" || signer) {
                continue;
            }
            const fs::path keyFile = ModuleSigner::KeyFile(options.signingKeyFile);
            if (keyFile.empty()) {
                throw std::runtime_error("entry \"" + entry.address
                    + "\": module metadata must be signed, and no signing key is set (--signing-key or the "
                      "deployment setting "
                    + std::string(ModuleSigner::kSettingKey) + ")");
            }
            signer = ModuleSigner::FromPemFile(keyFile);
        }
    }

    // Read everything first, so a bad source writes nothing.
    struct PlannedBundle {
        // Points into `description`, which lives until Build returns and is not changed.
        const ContentGroup* group;
        std::string name;
        std::string bytes;
    };
    ContentCatalog catalog;
    catalog.locatorId = "catalog";
    catalog.buildTarget = description.buildTarget;
    std::vector<PlannedBundle> planned;
    for (const auto& group : description.groups) {
        std::vector<BundleAssetSource> sources;
        // The index this group's bundle will have: each group adds exactly one bundle, an empty
        // group too, so the third group gets 2.
        const std::uint32_t bundleIndex = static_cast<std::uint32_t>(planned.size());
        for (const auto& entry : group.entries) {
            if (entry.address.empty()) {
                throw std::runtime_error("content build: group \"" + group.name + "\" has an entry without address");
            }
            Source source = ReadSource(description, entry, signer ? &*signer : nullptr);
            engine::content::CatalogAssetEntry asset;
            asset.keys.push_back(entry.address);
            asset.keys.insert(asset.keys.end(), entry.labels.begin(), entry.labels.end());
            asset.providerId = std::string(engine::content::BundledAssetProvider::kProviderId);
            asset.type = source.type;
            asset.bundles.push_back(bundleIndex);
            catalog.assets.push_back(std::move(asset));
            sources.push_back({entry.address, source.kind, source.type, std::move(source.bytes)});
        }
        const std::string name = group.name + ".bundle";
        std::string bytes = AssetBundle::Build(group.name, sources);
        if (group.encrypt) {
            try {
                // A function given in the options replaces the standard encryption. This runs
                // before hash, CRC and size are taken, which therefore describe the encrypted
                // bytes as they are stored and downloaded.
                bytes = options.encrypt ? options.encrypt(bytes, group) : GameCore::EncryptionUtils::Encrypt(bytes);
            } catch (const std::exception& error) {
                throw std::runtime_error("content build: group \"" + group.name + "\" cannot be encrypted: " + error.what());
            }
        }
        planned.push_back({&group, name, std::move(bytes)});
    }

    BuildResult result;
    result.assetCount = catalog.assets.size();
    const fs::path contentDir = options.packageDir / ContentPaths::kRuntimeFolderName;
    Json shipped = Json::array();
    for (const auto& bundle : planned) {
        const bool remote = bundle.group->remote;
        // The remote folder is part of the path here but is not added to the URL below, so
        // `remoteLoadUrl` itself has to lead to that folder.
        const fs::path path = remote ? options.serverDir / description.remoteFolder / bundle.name
                                     : contentDir / description.buildTarget / bundle.name;
        WriteText(path, bundle.bytes);
        const std::string hash = ContentHash::Hash128Hex(bundle.bytes);
        const auto crc = ContentHash::Crc32(std::as_bytes(std::span(bundle.bytes.data(), bundle.bytes.size())));
        // A shipped bundle is located by a token and a relative path, which keeps the build
        // machine's folders out of the catalog.
        const std::string internalId = remote
            ? JoinUrl(description.remoteLoadUrl, bundle.name)
            : std::string(ContentPaths::kRuntimePathToken) + "/" + description.buildTarget + "/" + bundle.name;
        // Must append in the order of `planned`, since the assets already hold those indices.
        catalog.bundles.push_back({bundle.name, internalId,
            ProviderOf(*bundle.group),
            bundle.group->name, hash, crc, static_cast<std::int64_t>(bundle.bytes.size())});
        if (!remote) {
            shipped.push_back(bundle.name);
        }
        result.bundles.push_back({bundle.name, path, remote, hash, static_cast<std::int64_t>(bundle.bytes.size())});
    }

    result.packageCatalog = contentDir / "catalog.json";
    // Writing a shipped bundle creates this folder on the way; with remote groups alone it may not
    // exist yet.
    fs::create_directories(contentDir);
    catalog.WriteFile(result.packageCatalog);

    ContentSettings settings;
    settings.m_buildTarget = description.buildTarget;
    engine::content::ResourceLocationData main;
    main.m_Keys = {std::string(ContentSettings::kMainCatalogKey)};
    main.m_InternalId = std::string(ContentPaths::kRuntimePathToken) + "/catalog.json";
    main.m_Provider = std::string(ContentSettings::kCatalogProviderId);
    main.m_ResourceType = ResourceType::ContentCatalog().Name();
    // The URL alone decides this, even when no group is remote. The main catalog then depends on
    // two hashes, the one on the server and the one in the cache folder of the persistent data
    // path, listed in that order.
    if (!description.remoteLoadUrl.empty()) {
        const std::string hashName = std::string(kRemoteCatalogName) + ".hash";
        main.m_Dependencies
            = {std::string(ContentSettings::kCatalogRemoteHashKey), std::string(ContentSettings::kCatalogCacheHashKey)};
        engine::content::ResourceLocationData remoteHash;
        remoteHash.m_Keys = {std::string(ContentSettings::kCatalogRemoteHashKey)};
        remoteHash.m_InternalId = JoinUrl(description.remoteLoadUrl, hashName);
        remoteHash.m_Provider = std::string(ContentSettings::kCatalogProviderId);
        engine::content::ResourceLocationData cacheHash;
        cacheHash.m_Keys = {std::string(ContentSettings::kCatalogCacheHashKey)};
        cacheHash.m_InternalId = std::string(ContentPaths::kPersistentDataPathToken) + "/"
            + std::string(ContentPaths::kCacheFolderName) + "/" + hashName;
        cacheHash.m_Provider = std::string(ContentSettings::kCatalogProviderId);
        settings.m_CatalogLocations = {main, remoteHash, cacheHash};
    } else {
        settings.m_CatalogLocations = {main};
    }
    WriteText(contentDir / ContentSettings::kSettingsFileName, settings.Serialize());

    Json bundleList = Json::object();
    // Without a "bundleVersion" in gameVersion the list carries an empty version instead of
    // failing.
    bundleList["version"] = description.gameVersion.value("bundleVersion", std::string());
    bundleList["bundles"] = std::move(shipped);
    WriteText(options.packageDir / "bundle_list.json", engine::json::WritePretty(bundleList, 2));
    WriteText(options.packageDir / "game_version.json", engine::json::WritePretty(description.gameVersion, 2));

    // The server gets the same catalog as the package under another name, listing shipped and
    // remote bundles alike.
    if (!options.serverDir.empty() && !description.remoteLoadUrl.empty()) {
        result.remoteCatalog
            = options.serverDir / description.remoteFolder / (std::string(kRemoteCatalogName) + ".json");
        fs::create_directories(result.remoteCatalog.parent_path());
        catalog.WriteFile(result.remoteCatalog);
        const std::string platform = description.gameVersion.value("platform", std::string());
        const std::string bundleVersion = description.gameVersion.value("bundleVersion", std::string());
        // The version record lies under platform and bundle version at the top of the server
        // folder, not in the remote folder. Without both values there is no such path, and the
        // record is left out.
        if (!platform.empty() && !bundleVersion.empty()) {
            if (!IsSafeName(platform) || !IsSafeName(bundleVersion)) {
                throw std::runtime_error("content build: gameVersion's platform and bundleVersion must be plain names");
            }
            WriteText(options.serverDir / platform / bundleVersion / "game_version.json",
                engine::json::WritePretty(description.gameVersion, 2));
        }
    }
    return result;
}

} // namespace tools
