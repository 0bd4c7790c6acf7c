#pragma once
// The content build's input: a small JSON description of the content and where it goes.
//
//   {"buildTarget": "LinuxPlayer",
//    "remoteLoadUrl": "http://127.0.0.1:8080/LinuxPlayer",   // where remote bundles and the
//    "remoteFolder": "LinuxPlayer",                           // remote catalog are served from,
//                                                             // and their folder in the server dir
//    "gameVersion": {...},                                    // written as game_version.json
//    "groups": [{"name": "ui", "remote": false, "encrypt": false, "provider": "...",
//                "entries": [{"address": "Assets/ui.prefab", "source": "ui.prefab.json",
//                             "kind": "template", "labels": ["ui"], "type": "..."}]}]}
//
// Kinds: "template" (object document), "text", "bytes", "config" ({"type", "fields"}),
// "scene" (scene document), and "module_metadata": the supplementary metadata of code modules
// (engine/interpreter/ModuleMetadata.h), made by the build from the entries its "modules" list
// names by address and signed with the publisher's key (ModuleSigner.h), so it needs no "source":
//   {"address": "Assets/Code/metadata.json", "kind": "module_metadata", "labels": ["aot_module"],
//    "modules": ["Assets/Code/main.lua"]}
// "localization_table" entries need no address: their source describes a table collection in
// every locale, built into one table asset per locale (LocalizationTables.h).
// Sources are relative to the description's folder.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace tools {

struct ContentEntry {
    std::string address;
    std::string source;
    std::string kind;
    std::string type; // optional; the kind's default (a config's own "type")
    std::vector<std::string> labels;
    std::vector<std::string> modules; // "module_metadata": the addresses of the modules it describes
    // The source text the build made itself (a localization table's asset for one locale); when
    // set, `source` only says where it came from.
    std::string generated;
};

struct ContentGroup {
    std::string name;
    bool remote = false;
    bool encrypt = false;
    std::string provider; // bundle provider id; the standard provider when empty
    std::vector<ContentEntry> entries;
};

struct ContentDescription {
    std::string buildTarget = "LinuxPlayer";
    std::string remoteLoadUrl;
    std::string remoteFolder;
    engine::json::Json gameVersion = engine::json::Json::object();
    std::vector<ContentGroup> groups;
    std::filesystem::path sourceRoot;

    // Throws std::runtime_error naming what is missing or malformed.
    static ContentDescription FromJson(const engine::json::Json& json, std::filesystem::path sourceRoot);
    static ContentDescription Load(const std::filesystem::path& path);
};

} // namespace tools
