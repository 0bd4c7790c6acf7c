/*
 * Looks up deployment settings by key, asking the process environment first and then a JSON object
 * flattened to strings. The first lookup the environment cannot answer, or the first request for
 * the key list or source path, finds and parses the file, unless an explicit load has already
 * succeeded. Both ways of loading fill one process-wide store guarded by its mutex. Load problems
 * are logged only after that mutex is released or before it is taken.
 */
#include "engine/core/DeploymentSettings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "engine/json/Json.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Store {
    std::mutex mutex;
    // Set once a load was attempted, even a failed one, so it does not mean that values exist.
    bool loaded = false;
    std::filesystem::path source;
    // The transparent comparator lets a string_view key be searched without building a string.
    std::map<std::string, std::string, std::less<>> values;
};

Store& GetStore()
{
    static Store store;
    return store;
}

std::filesystem::path ExecutableDir()
{
    // When the link cannot be read the result is an empty path, which FindUpwards answers with an
    // empty path at once.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path FindUpwards(std::filesystem::path dir, const std::filesystem::path& relative)
{
    std::error_code ec;
    while (!dir.empty()) {
        auto candidate = dir / relative;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
        // The parent of a root is the root itself, so without this stop the loop would never end.
        // A relative path ends in an empty parent instead.
        if (dir == dir.root_path() || dir.parent_path() == dir)
            break;
        dir = dir.parent_path();
    }
    return {};
}

// Reads `file` into `out`; on failure returns the reason (never a value from the file).
std::optional<std::string> ReadFile(
    const std::filesystem::path& file, std::map<std::string, std::string, std::less<>>& out)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return "cannot be opened";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json::Json doc;
    try {
        // Through the engine's parse for its nesting limit: a deeply nested file must not overflow
        // the stack at start-up. The parser's message quotes the file, which may hold secrets.
        doc = json::Parse(text);
    } catch (const json::JsonError& error) {
        return "is not valid JSON (at byte " + std::to_string(error.Offset().value_or(0)) + ")";
    }
    if (!doc.is_object())
        return "is not a JSON object";
    // Cleared only after the document proved to be an object, so a failed read leaves the caller's
    // map untouched.
    out.clear();
    for (auto& [key, value] : doc.items()) {
        if (value.is_null())
            continue;
        // dump() would put quotes around a string, so strings are taken directly; the number 8080
        // becomes "8080" and true becomes "true".
        out[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return std::nullopt;
}

// Returns the message to log once the lock is released (handlers of the log may read settings).
struct Problem {
    LogType type;
    std::string text;
};

std::optional<Problem> EnsureLoaded(Store& store)
{
    if (store.loaded)
        return std::nullopt;
    // Set before the search, so a missing or broken file is reported once and not read again on
    // every lookup.
    store.loaded = true;
    std::filesystem::path file;
    if (const char* env = std::getenv("GC_SETTINGS_FILE"); env && *env) {
        file = env;
    } else {
        const std::filesystem::path relative = std::filesystem::path("config") / "deployment.json";
        file = FindUpwards(ExecutableDir(), relative);
        if (file.empty()) {
            std::error_code ec;
            file = FindUpwards(std::filesystem::current_path(ec), relative);
        }
        if (file.empty())
            return Problem {LogType::Warning,
                "Deployment settings: no config/deployment.json found; only environment overrides apply."};
    }
    if (auto failure = ReadFile(file, store.values))
        return Problem {LogType::Error,
            "Deployment settings file '" + file.string() + "' " + *failure + "; only environment overrides apply."};
    store.source = file;
    return std::nullopt;
}

// Runs `body` under the store lock after loading, then reports a load problem outside the lock.
template<class F> auto WithStore(F body)
{
    Store& store = GetStore();
    std::optional<Problem> problem;
    // Declared outside the locked block so it outlives the lock; the body's return type must
    // therefore be default-constructible.
    decltype(body(store)) result;
    {
        std::lock_guard lock(store.mutex);
        problem = EnsureLoaded(store);
        result = body(store);
    }
    if (problem)
        Log::Write(problem->type, problem->text, {});
    return result;
}

} // namespace

// Distinct keys can share a name: "server.url" and "server_url" both give GC_SERVER_URL.
std::string DeploymentSettings::EnvironmentName(std::string_view key)
{
    std::string name = "GC_";
    for (char c : key)
        name += std::isalnum(static_cast<unsigned char>(c))
            ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
            : '_';
    return name;
}

std::optional<std::string> DeploymentSettings::Get(std::string_view key)
{
    // A variable that is set but empty still counts as an override and yields an empty string.
    if (const char* env = std::getenv(EnvironmentName(key).c_str()))
        return std::string(env);
    return WithStore([key](Store& store) -> std::optional<std::string> {
        auto it = store.values.find(key);
        if (it == store.values.end())
            return std::nullopt;
        return it->second;
    });
}

std::string DeploymentSettings::GetOr(std::string_view key, std::string_view fallback)
{
    auto value = Get(key);
    return value ? *value : std::string(fallback);
}

bool DeploymentSettings::Load(const std::filesystem::path& file)
{
    // Parsed into a local map without the lock, so readers keep the old values until the complete
    // set is moved in.
    std::map<std::string, std::string, std::less<>> values;
    if (auto failure = ReadFile(file, values)) {
        Log::Error("Deployment settings file '" + file.string() + "' " + *failure + "; the previous settings stay.");
        return false;
    }
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    store.values = std::move(values);
    store.source = file;
    // Keeps a later lookup from running the default search over these values.
    store.loaded = true;
    return true;
}

std::filesystem::path DeploymentSettings::SourceFile()
{
    return WithStore([](Store& store) { return store.source; });
}

// Lists the file's keys in sorted order; a key that exists only as an environment variable is not
// among them.
std::vector<std::string> DeploymentSettings::Keys()
{
    return WithStore([](Store& store) {
        std::vector<std::string> keys;
        for (const auto& entry : store.values)
            keys.push_back(entry.first);
        return keys;
    });
}

} // namespace engine
