/*
 * Keeps preferences in memory as int, float or string entries and persists them as one JSON object
 * in the engine's persistent data folder. The static PlayerPrefs calls forward to a store obtained
 * as a service of the current engine; it reads its file on construction. Changes only mark the
 * store dirty, and reach the disk on an explicit Save, through SavePlayerPrefsIfLoaded, or in the
 * destructor if still dirty.
 */
#include "engine/core/PlayerPrefs.h"

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/json/Json.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/FileIo.h"

namespace engine {
namespace detail {

// Per-engine store, so an engine made for another persistent folder reads that folder's file.
class PlayerPrefsStore {
public:
    using Entry = std::variant<int, float, std::string>;

    explicit PlayerPrefsStore(Engine& engine) : path_(engine.Options().persistentDataPath / "playerprefs.json")
    {
        Load();
    }
    // A last chance to write changes. A failure here can only be logged, so code that must know
    // the outcome should call Save itself.
    ~PlayerPrefsStore()
    {
        if (dirty_)
            Save();
    }
    PlayerPrefsStore(const PlayerPrefsStore&) = delete;
    PlayerPrefsStore& operator=(const PlayerPrefsStore&) = delete;

    // The stored kind must match exactly and nothing is converted: after SetInt of 1, GetFloat on
    // the same key returns its fallback. Kinds survive a save too, because a float 1 is written as
    // 1.0 and read back as a non-integer number.
    template<class T> T Get(std::string_view key, T fallback) const
    {
        auto it = entries_.find(key);
        if (it == entries_.end())
            return fallback;
        if (auto* v = std::get_if<T>(&it->second))
            return *v;
        return fallback;
    }
    // Replaces the old entry whatever its kind was, and marks the store dirty even if the value is
    // unchanged.
    void Set(std::string_view key, Entry value)
    {
        entries_.insert_or_assign(std::string(key), std::move(value));
        dirty_ = true;
    }
    bool Has(std::string_view key) const { return entries_.find(key) != entries_.end(); }
    void Delete(std::string_view key)
    {
        auto it = entries_.find(key);
        if (it == entries_.end())
            return;
        entries_.erase(it);
        dirty_ = true;
    }
    void Clear()
    {
        entries_.clear();
        dirty_ = true;
    }
    const std::filesystem::path& Path() const { return path_; }

    // Writes whether or not anything changed. On failure dirty_ keeps its value, so pending
    // changes remain in memory and the destructor tries again.
    bool Save()
    {
        nlohmann::ordered_json doc = nlohmann::ordered_json::object();
        for (const auto& entry : entries_)
            std::visit([&](const auto& v) { doc[entry.first] = v; }, entry.second);
        std::error_code ec;
        std::filesystem::create_directories(path_.parent_path(), ec);
        std::string text;
        try {
            text = doc.dump(2);
        } catch (const nlohmann::json::exception&) {
            Log::Error("PlayerPrefs: a string value is not valid UTF-8; nothing was saved.");
            return false;
        }
        try {
            json::WriteFileAtomically(path_, text);
        } catch (const json::FileError& error) {
            Log::Error(std::string("PlayerPrefs: ") + error.what());
            return false;
        }
        dirty_ = false;
        return true;
    }

private:
    void Load()
    {
        std::error_code ec;
        // No file simply means no preferences yet, so this case is not reported.
        if (!std::filesystem::exists(path_, ec))
            return;
        std::ifstream in(path_, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A failed open sets the fail bit without the end-of-file bit and lands here, which keeps
        // an unreadable file from being taken for an empty one.
        if (!in.eof() && in.fail()) {
            KeepAside("cannot be read");
            return;
        }
        json::Json doc;
        try {
            doc = json::Parse(text);
        } catch (const json::JsonError&) {
            doc = nullptr;
        }
        if (!doc.is_object()) {
            KeepAside("is not a JSON object");
            return;
        }
        // Collected separately and moved into entries_ at the end, so a file rejected halfway
        // leaves the store empty, not partly filled.
        std::map<std::string, Entry, std::less<>> loaded;
        for (auto& [key, value] : doc.items()) {
            if (value.is_string()) {
                loaded[key] = value.get<std::string>();
                continue;
            }
            if (!value.is_number()) {
                KeepAside("holds a value that is not an int, float or string (key '" + key + "')");
                return;
            }
            // A number that fits no preference kind (an int beyond 32 bits, a float beyond the
            // float range) is dropped alone: the rest of the file is still good.
            try {
                if (value.is_number_integer())
                    loaded[key] = value.get<int>();
                else
                    loaded[key] = value.get<float>();
            } catch (const json::JsonError& error) {
                Log::Warning("PlayerPrefs: the value of '" + key + "' is refused: " + error.what() + ".");
            }
        }
        entries_ = std::move(loaded);
    }

    // Renames the file with ".corrupt" appended, so that the next Save does not overwrite content
    // someone may want to recover. An earlier file of that name is replaced. If the rename fails,
    // the original stays in place and a later Save can write over it.
    void KeepAside(const std::string& reason)
    {
        auto aside = path_;
        aside += ".corrupt";
        std::error_code ec;
        std::filesystem::rename(path_, aside, ec);
        if (ec) {
            Log::Warning("PlayerPrefs: '" + path_.string() + "' " + reason + " and could not be moved aside ("
                + ec.message() + "); starting with empty preferences.");
            return;
        }
        Log::Warning("PlayerPrefs: '" + path_.string() + "' " + reason + "; kept as '" + aside.string()
            + "', starting with empty preferences.");
    }

    std::filesystem::path path_;
    // std::less<> allows lookup by string_view without building a temporary string. The ordering
    // also makes the saved file list its keys sorted.
    std::map<std::string, Entry, std::less<>> entries_;
    bool dirty_ = false;
};

} // namespace detail

namespace {
detail::PlayerPrefsStore& Store() { return Engine::Current().Service<detail::PlayerPrefsStore>(); }
} // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Store().Get<int>(key, defaultValue); }
void PlayerPrefs::SetInt(std::string_view key, int value) { Store().Set(key, value); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return Store().Get<float>(key, defaultValue); }
void PlayerPrefs::SetFloat(std::string_view key, float value)
{
    // JSON has no infinity or NaN: written as null, it would make the whole file unreadable.
    if (!std::isfinite(value)) {
        Log::Error("PlayerPrefs: the value for '" + std::string(key) + "' is not a finite number; not stored.");
        return;
    }
    Store().Set(key, value);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    return Store().Get<std::string>(key, std::string(defaultValue));
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().Set(key, std::string(value)); }
bool PlayerPrefs::HasKey(std::string_view key) { return Store().Has(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().Delete(key); }
void PlayerPrefs::DeleteAll() { Store().Clear(); }
bool PlayerPrefs::Save() { return Store().Save(); }
std::filesystem::path PlayerPrefs::FilePath() { return Store().Path(); }

} // namespace engine

namespace engine::detail {

// Uses FindService and accepts null, so an engine without a store has nothing to write. Save is
// called regardless of the dirty flag, and its result is dropped because failures are already
// logged.
void SavePlayerPrefsIfLoaded(Engine& engine)
{
    if (auto* store = engine.FindService<PlayerPrefsStore>())
        store->Save();
}

} // namespace engine::detail
