#pragma once
// The supplementary metadata of a content build's code modules (the "aot_module" assets): which
// modules the build made, with the SHA-256 digest of each module's text, and which host functions
// of the script API the build was made against. The interpreter runs a module only when loaded
// metadata names it with the digest of the very text it is given.
//
//   {"format": "gc.module-metadata", "version": 2, "name": "Gameplay",
//    "hostApi": ["engine.Log", "engine.RegisterComponent", "GameObject:GetName", ...],
//    "modules": [{"name": "Assets/Gameplay/main.lua", "sha256": "<64 lower-case hex digits>"}]}
//
// This document is what the publisher signs: an asset carries its text inside a SignedMetadata
// envelope (SignedMetadata.h), and only text whose signature verifies is parsed. The content build
// writes it (tools/, kind "module_metadata"); module names are the modules' content addresses,
// which is what the patch flow hands the interpreter.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/interpreter/MetadataResult.h"

namespace engine::interpreter {

struct ModuleRecord {
    std::string name;
    std::string sha256;
};

struct ModuleMetadata {
    static constexpr std::string_view kFormat = "gc.module-metadata";
    // Version 2 is the first signed one; the envelope carries the same number.
    static constexpr int kVersion = 2;

    std::string name;
    std::vector<std::string> hostApi;
    std::vector<ModuleRecord> modules;

    // Lower-case hex SHA-256 of the text.
    static std::string Digest(std::string_view text);
    // The metadata of `modules` (name, text) made against `hostApi`.
    static ModuleMetadata Describe(std::string name, const std::vector<std::pair<std::string, std::string>>& modules,
        std::vector<std::string> hostApi);

    // The text to sign (see SignedMetadata.h).
    std::string Serialize() const;
    // OK and `out` filled, or BadFormat / UnsupportedVersion with `error` saying what is wrong.
    static MetadataResult Parse(std::string_view bytes, ModuleMetadata& out, std::string& error);

    const ModuleRecord* Find(std::string_view moduleName) const;
};

} // namespace engine::interpreter
