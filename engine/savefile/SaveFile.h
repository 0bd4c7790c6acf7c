#pragma once

// Key-value save files. A save file holds one JSON object; every key is one saved value, so many
// keys share a file and saving one key keeps the others (and their order). Values are anything
// the JSON utility converts (numbers, text, lists, records declared with GC_JSON_FIELDS, lists of
// records). The bytes on disk are described in SaveFileFormat.h.
//
// Each operation takes, optionally, the file's path and a Settings; what is not given comes from
// Settings::Default(). A path is relative to the settings' base directory and may not leave it:
// absolute paths are refused with SaveFileError; ".." may climb out of it (the editor's "../saves").
//
// Guarantees:
// - Writes are atomic (a temporary file in the same folder, flushed, renamed over the old one),
//   so a crash leaves the old file or the new one, never a torn one and no partial file.
// - A file that cannot be read, decrypted, decompressed or parsed raises SaveFileError naming the
//   file and the step that failed. Such a file is never deleted or rewritten by a failed call: a
//   Save or DeleteKey on it raises too and keeps the old bytes. Only DeleteFile removes it.
// - The password is never written to a log or a message.
// Main thread only; no locking between callers.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/json/Json.h"
#include "engine/savefile/SaveFileError.h"
#include "engine/savefile/Settings.h"

namespace engine::savefile {

class SaveFile {
public:
    SaveFile() = delete;

    // False for a missing file and for a path that names a folder.
    static bool FileExists() { return FileExists(Settings()); }
    static bool FileExists(std::string_view path) { return FileExists(Settings(std::string(path))); }
    static bool FileExists(std::string_view path, const Settings& settings)
    {
        return FileExists(WithPath(settings, path));
    }
    static bool FileExists(const Settings& settings);

    // Creates the file (and missing folders below the base directory) when there is none.
    template<class T> static void Save(std::string_view key, const T& value) { Save(key, value, Settings()); }
    template<class T> static void Save(std::string_view key, const T& value, std::string_view path)
    {
        Save(key, value, Settings(std::string(path)));
    }
    template<class T>
    static void Save(std::string_view key, const T& value, std::string_view path, const Settings& settings)
    {
        Save(key, value, WithPath(settings, path));
    }
    template<class T> static void Save(std::string_view key, const T& value, const Settings& settings)
    {
        SaveJson(key, ToValue(key, value, settings), settings);
    }

    // Raises FileNotFoundError for a missing file, KeyNotFoundError for a missing key, and
    // SaveFileError when the stored value does not convert to T.
    template<class T> static T Load(std::string_view key) { return Load<T>(key, Settings()); }
    template<class T> static T Load(std::string_view key, std::string_view path)
    {
        return Load<T>(key, Settings(std::string(path)));
    }
    template<class T> static T Load(std::string_view key, std::string_view path, const Settings& settings)
    {
        return Load<T>(key, WithPath(settings, path));
    }
    template<class T> static T Load(std::string_view key, const Settings& settings)
    {
        return FromValue<T>(key, LoadJson(key, settings), settings);
    }

    // `defaultValue` when the file or the key is missing. An unreadable file or a stored value of
    // the wrong type still raises: a default would hide the damage. T is always named
    // (LoadOrDefault<std::string>(key, "x")) so that a literal never picks the type.
    template<class T> static T LoadOrDefault(std::string_view key, const std::type_identity_t<T>& defaultValue)
    {
        return LoadOrDefault<T>(key, defaultValue, Settings());
    }
    template<class T>
    static T LoadOrDefault(std::string_view key, const std::type_identity_t<T>& defaultValue, std::string_view path)
    {
        return LoadOrDefault<T>(key, defaultValue, Settings(std::string(path)));
    }
    template<class T>
    static T LoadOrDefault(std::string_view key, const std::type_identity_t<T>& defaultValue, std::string_view path,
        const Settings& settings)
    {
        return LoadOrDefault<T>(key, defaultValue, WithPath(settings, path));
    }
    template<class T>
    static T LoadOrDefault(std::string_view key, const std::type_identity_t<T>& defaultValue, const Settings& settings)
    {
        std::optional<json::Json> value = TryLoadJson(key, settings);
        if (!value) {
            return defaultValue;
        }
        return FromValue<T>(key, *value, settings);
    }

    // False when the file is missing; raises when it cannot be read.
    static bool KeyExists(std::string_view key) { return KeyExists(key, Settings()); }
    static bool KeyExists(std::string_view key, std::string_view path)
    {
        return KeyExists(key, Settings(std::string(path)));
    }
    static bool KeyExists(std::string_view key, std::string_view path, const Settings& settings)
    {
        return KeyExists(key, WithPath(settings, path));
    }
    static bool KeyExists(std::string_view key, const Settings& settings);

    // Nothing happens when the file or the key is missing; the file stays even when it becomes empty.
    static void DeleteKey(std::string_view key) { DeleteKey(key, Settings()); }
    static void DeleteKey(std::string_view key, std::string_view path) { DeleteKey(key, Settings(std::string(path))); }
    static void DeleteKey(std::string_view key, std::string_view path, const Settings& settings)
    {
        DeleteKey(key, WithPath(settings, path));
    }
    static void DeleteKey(std::string_view key, const Settings& settings);

    // Removes the file whatever it holds (also an unreadable one); nothing happens when it is missing.
    static void DeleteFile() { DeleteFile(Settings()); }
    static void DeleteFile(std::string_view path) { DeleteFile(Settings(std::string(path))); }
    static void DeleteFile(std::string_view path, const Settings& settings) { DeleteFile(WithPath(settings, path)); }
    static void DeleteFile(const Settings& settings);

    // The checked absolute location of the file: base directory joined with the path.
    static std::filesystem::path FullPath(const Settings& settings);

    // The same operations on JSON values, for callers that hold JSON already.
    static void SaveJson(std::string_view key, json::Json value, const Settings& settings);
    static json::Json LoadJson(std::string_view key, const Settings& settings);
    // Empty when the file or the key is missing.
    static std::optional<json::Json> TryLoadJson(std::string_view key, const Settings& settings);

private:
    static Settings WithPath(const Settings& settings, std::string_view path)
    {
        Settings copy = settings;
        copy.path = std::string(path);
        return copy;
    }

    template<class T> static json::Json ToValue(std::string_view key, const T& value, const Settings& settings)
    {
        try {
            return json::ToJsonValue(value);
        } catch (const json::JsonError& error) {
            ThrowConversionError(key, "cannot be converted to JSON", error, settings);
        }
    }

    template<class T> static T FromValue(std::string_view key, const json::Json& value, const Settings& settings)
    {
        try {
            return json::FromJsonValue<T>(value);
        } catch (const json::JsonError& error) {
            ThrowConversionError(key, "does not fit the requested type", error, settings);
        }
    }

    [[noreturn]] static void ThrowConversionError(
        std::string_view key, std::string_view problem, const json::JsonError& error, const Settings& settings);
};

} // namespace engine::savefile
