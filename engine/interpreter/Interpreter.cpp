/*
 * Admits signed metadata and runs only module texts that match it. LoadMetadata turns a verified
 * envelope into digest records held in the runtime; LoadModule hashes a text, compares it with its
 * record and runs it in the sandbox, so the metadata has to be loaded first. Finished modules are
 * kept by name in the runtime, where FindModule and repeated loads find them.
 */
#include "engine/interpreter/Interpreter.h"

#include <algorithm>
#include <optional>
#include <set>

#include <lua.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/interpreter/ModuleMetadata.h"
#include "engine/interpreter/PublisherKey.h"
#include "engine/interpreter/ScriptError.h"
#include "engine/interpreter/SignedMetadata.h"
#include "engine/interpreter/detail/ScriptRuntime.h"

namespace engine::interpreter {

Interpreter& Interpreter::Get() { return Engine::Current().Service<Interpreter>(); }

Interpreter::Interpreter(Engine&) : runtime_(std::make_shared<detail::ScriptRuntime>(InterpreterLimits {}))
{
    runtime_->Install();
}

Interpreter::~Interpreter() = default;

Sandbox& Interpreter::GetSandbox() { return runtime_->GetSandbox(); }

void Interpreter::SetLimits(const InterpreterLimits& limits) { runtime_->GetSandbox().SetLimits(limits); }

const InterpreterLimits& Interpreter::Limits() const { return runtime_->GetSandbox().Limits(); }

std::vector<std::string> Interpreter::HostApi() { return detail::HostApiNames(); }

const ModuleInfo* Interpreter::FindModule(std::string_view name) const
{
    auto it = runtime_->modules.find(name);
    return it == runtime_->modules.end() ? nullptr : &it->second;
}

MetadataResult Interpreter::LoadMetadata(std::string_view bytes, MetadataMode mode)
{
    const auto refuse = [](MetadataResult result, const std::string& why) {
        Log::Warning("Interpreter: module metadata refused (" + std::string(MetadataResultName(result)) + "): " + why);
        return result;
    };
    // A caller can cast any integer to the enum, so the value is checked before it steers the
    // comparison below.
    if (mode != MetadataMode::Consistent && mode != MetadataMode::SuperSet)
        return refuse(MetadataResult::InvalidMode, "mode " + std::to_string(static_cast<int>(mode)) + " is not a mode");
    std::string error;
    // Read on every load, so a changed setting applies and no key lingers from an earlier one.
    const std::optional<PublisherKey> key = PublisherKey::FromSettings(error);
    if (!key)
        return refuse(MetadataResult::NoTrustedKey, error);
    SignedMetadata envelope;
    if (MetadataResult opened = SignedMetadata::Parse(bytes, envelope, error); opened != MetadataResult::OK)
        return refuse(opened, error);
    // The signature is checked over the metadata bytes before they are parsed, so
    // ModuleMetadata::Parse sees only bytes that the publisher key verifies.
    if (!key->Verifies(envelope.metadata, envelope.signature))
        return refuse(MetadataResult::SignatureInvalid,
            "the signature does not verify with the trusted publisher key (altered metadata or another signer)");
    ModuleMetadata metadata;
    if (MetadataResult parsed = ModuleMetadata::Parse(envelope.metadata, metadata, error); parsed != MetadataResult::OK)
        return refuse(parsed, error);

    const std::vector<std::string> host = HostApi();
    const std::set<std::string> offered(host.begin(), host.end());
    // Sets make repeated names count once. Where the host offers A and B and the metadata names
    // only A, SuperSet accepts it and Consistent gives HostApiMismatch; a named C that the host
    // lacks fails in either mode.
    const std::set<std::string> named(metadata.hostApi.begin(), metadata.hostApi.end());
    for (const auto& function : named)
        if (!offered.contains(function))
            return refuse(MetadataResult::MissingHostApi,
                "'" + metadata.name + "' was made against the host function " + function + ", which this host lacks");
    if (mode == MetadataMode::Consistent)
        for (const auto& function : offered)
            if (!named.contains(function))
                return refuse(MetadataResult::HostApiMismatch,
                    "'" + metadata.name + "' was made against another host (it does not name " + function + ")");

    auto& digests = runtime_->metadataDigests;
    // Conflicts with earlier records are looked for in a full pass before anything is written, so
    // a refusal leaves the records as they were.
    for (const auto& module : metadata.modules)
        if (auto it = digests.find(module.name); it != digests.end() && it->second != module.sha256)
            return refuse(MetadataResult::ConflictingModule,
                "module '" + module.name + "' was recorded before with another digest");
    // emplace leaves an existing entry alone, and the pass above found such an entry to hold the
    // same digest.
    for (const auto& module : metadata.modules)
        digests.emplace(module.name, module.sha256);
    return MetadataResult::OK;
}

const ModuleInfo& Interpreter::LoadModule(std::string_view name, std::string_view text)
{
    const std::string moduleName(name);
    const std::string digest = ModuleMetadata::Digest(text);
    // A loaded name is settled here: the same text returns its stored record without running,
    // another text is refused.
    if (auto it = runtime_->modules.find(moduleName); it != runtime_->modules.end()) {
        if (it->second.sha256 == digest)
            return it->second;
        throw ScriptError(ScriptErrorKind::Refused, moduleName, "another text was loaded under this name before");
    }
    auto record = runtime_->metadataDigests.find(moduleName);
    if (record == runtime_->metadataDigests.end())
        throw ScriptError(ScriptErrorKind::Refused, moduleName,
            "no loaded module metadata names this module, so its text cannot be checked");
    if (record->second != digest)
        throw ScriptError(ScriptErrorKind::Refused, moduleName,
            "its text does not match its metadata (digest " + digest + ", the metadata says " + record->second + ")");

    // The runtime points at this local while the chunk runs, so both ways out must clear the
    // pointer before the local dies.
    ModuleInfo loading {moduleName, digest, {}};
    runtime_->loadingModule = &loading;
    Sandbox& sandbox = runtime_->GetSandbox();
    try {
        sandbox.Call(moduleName, [&](lua_State* L) {
            // The environment lies at -1 when the chunk is made; lua_remove then takes it from
            // beneath the chunk.
            sandbox.PushEnvironment(L);
            sandbox.PushChunk(L, moduleName, text, -1);
            lua_remove(L, -2);
            return 0;
        });
    } catch (...) {
        runtime_->loadingModule = nullptr;
        // Drops what the module had registered before it failed; the list has to be read before
        // the rethrow destroys it.
        for (const auto& type : loading.componentTypes)
            runtime_->DropClass(type);
        throw;
    }
    runtime_->loadingModule = nullptr;
    // Reached only after the chunk ran to its end, so FindModule does not report a failed module,
    // and its text may be tried again.
    return runtime_->modules.emplace(moduleName, std::move(loading)).first->second;
}

} // namespace engine::interpreter
