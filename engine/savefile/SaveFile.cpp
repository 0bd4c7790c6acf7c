/*
 * Stores values under keys in one JSON object per file. A read checks the path, loads the bytes,
 * decodes them as the settings ask and parses the text; a write goes the opposite way and replaces
 * the file atomically. No document is kept between calls, so each key operation reads the file
 * anew, and changing one key rewrites the whole document. Failures to read, parse or write surface
 * as SaveFileError with the file's path.
 */
#include "engine/savefile/SaveFile.h"

#include <system_error>
#include <utility>

#include "engine/json/FileIo.h"
#include "engine/savefile/SaveFileFormat.h"

namespace engine::savefile {
namespace {

namespace fs = std::filesystem;

// The parser quotes the text it stopped in; for a file decrypted with a wrong key that is
// binary noise, which has no place in a message.
std::string WithoutQuotedInput(const std::string& detail)
{
    // Relies on the parser's wording: "bad token; last read: 'x'" is cut to "bad token", while a
    // message without the marker passes whole.
    const std::size_t quote = detail.find("; last read:");
    return quote == std::string::npos ? detail : detail.substr(0, quote);
}

// Empty when the file does not exist.
std::optional<json::Json> ReadDocument(const fs::path& file, const Settings& settings)
{
    std::string bytes;
    try {
        bytes = json::ReadFile(file);
    } catch (const json::FileError& error) {
        // Only a missing file counts as absent. If a permission or disk error did too, SaveJson
        // would start from an empty object and overwrite the stored values.
        if (error.Code() == std::errc::no_such_file_or_directory) {
            return std::nullopt;
        }
        throw SaveFileError(file, "cannot read (" + error.Code().message() + ")");
    }
    const std::string text = SaveFileFormat::Decode(bytes, settings, file);
    json::Json document;
    try {
        document = json::Parse(text);
    } catch (const json::JsonError& error) {
        throw SaveFileError(file, "cannot parse the content (" + WithoutQuotedInput(error.Detail()) + ")");
    }
    // Content such as [1,2] parses without error but has no keys, and the callers look up and
    // assign by key.
    if (!document.is_object()) {
        throw SaveFileError(file, std::string("does not hold a key-value object (found ") + document.type_name() + ")");
    }
    return document;
}

void WriteDocument(const fs::path& file, const json::Json& document, const Settings& settings)
{
    // Text and bytes are finished before the disk is touched, so a value that cannot be serialised
    // leaves the old file as it was.
    std::string text;
    try {
        text = json::WriteCompact(document);
    } catch (const json::JsonError& error) {
        throw SaveFileError(file, error.what());
    }
    const std::string bytes = SaveFileFormat::Encode(text, settings, file);
    std::error_code code;
    fs::create_directories(file.parent_path(), code);
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder already exists.
    if (code) {
        throw SaveFileError(file, "cannot create its folder (" + code.message() + ")");
    }
    try {
        json::WriteFileAtomically(file, bytes);
    } catch (const json::FileError& error) {
        throw SaveFileError(file, "cannot write (" + error.Code().message() + ")");
    }
}

} // namespace

fs::path SaveFile::FullPath(const Settings& settings)
{
    const fs::path relative(settings.path);
    // With an empty base the joined path would resolve against the process's working directory.
    if (settings.baseDirectory.empty()) {
        throw SaveFileError(relative, "no base directory is set in the save-file settings");
    }
    if (settings.path.empty()) {
        throw SaveFileError("save file path is empty");
    }
    // Joining with an absolute path discards the left side, so "/tmp/a" would ignore the base
    // directory altogether.
    if (relative.has_root_path()) {
        throw SaveFileError(relative, "the path must be relative to the base directory");
    }
    // ".." is allowed: the editor keeps its saves in a folder beside the data folder ("../saves").
    // The paths come from the game's own configuration, never from downloaded content.
    const fs::path normal = relative.lexically_normal();
    // "a/../b.json" has become "b.json" by now and passes. "saves/" has no file name and
    // "saves/.." has become ".", so both are refused.
    if (!normal.has_filename() || normal.filename() == "." || normal.filename() == "..") {
        throw SaveFileError(relative, "the path does not name a file");
    }
    return settings.baseDirectory / normal;
}

bool SaveFile::FileExists(const Settings& settings)
{
    std::error_code code;
    // The error-code overload turns a failed query into false, as a folder does. Unusable settings
    // still throw from FullPath.
    return fs::is_regular_file(FullPath(settings), code);
}

void SaveFile::SaveJson(std::string_view key, json::Json value, const Settings& settings)
{
    const fs::path file = FullPath(settings);
    // A missing file starts as an empty object. An existing value under the key is replaced and
    // the other keys are written back.
    json::Json document = ReadDocument(file, settings).value_or(json::Json::object());
    document[std::string(key)] = std::move(value);
    WriteDocument(file, document, settings);
}

json::Json SaveFile::LoadJson(std::string_view key, const Settings& settings)
{
    const fs::path file = FullPath(settings);
    std::optional<json::Json> document = ReadDocument(file, settings);
    if (!document) {
        throw FileNotFoundError(file, "does not exist");
    }
    const auto it = document->find(std::string(key));
    if (it == document->end()) {
        throw KeyNotFoundError(file, "has no key \"" + std::string(key) + "\"");
    }
    // The document is local and about to be destroyed, so the value is moved out instead of
    // copied.
    return std::move(*it);
}

std::optional<json::Json> SaveFile::TryLoadJson(std::string_view key, const Settings& settings)
{
    // Only a missing file or key gives an empty result; a file that cannot be read or parsed
    // throws, as in LoadJson.
    std::optional<json::Json> document = ReadDocument(FullPath(settings), settings);
    if (!document) {
        return std::nullopt;
    }
    const auto it = document->find(std::string(key));
    if (it == document->end()) {
        return std::nullopt;
    }
    return std::move(*it);
}

bool SaveFile::KeyExists(std::string_view key, const Settings& settings)
{
    const std::optional<json::Json> document = ReadDocument(FullPath(settings), settings);
    // A key whose value is null still counts as existing.
    return document && document->contains(std::string(key));
}

void SaveFile::DeleteKey(std::string_view key, const Settings& settings)
{
    const fs::path file = FullPath(settings);
    std::optional<json::Json> document = ReadDocument(file, settings);
    // erase returns how many entries it removed, so the file is not rewritten when the key was
    // absent. Deleting the last key leaves a file holding an empty object.
    if (!document || document->erase(std::string(key)) == 0) {
        return;
    }
    WriteDocument(file, *document, settings);
}

void SaveFile::DeleteFile(const Settings& settings)
{
    const fs::path file = FullPath(settings);
    std::error_code code;
    // symlink_status looks at the link itself, so a link is removed even when its target is gone,
    // and the target is left alone.
    const fs::file_status status = fs::symlink_status(file, code);
    if (!fs::exists(status)) {
        return;
    }
    // Needed because fs::remove would also delete an empty folder.
    if (fs::is_directory(status)) {
        throw SaveFileError(file, "is a folder, not a save file");
    }
    // False without an error means the file vanished after the check above, which is the result
    // wanted.
    if (!fs::remove(file, code) && code) {
        throw SaveFileError(file, "cannot delete (" + code.message() + ")");
    }
}

void SaveFile::ThrowConversionError(
    std::string_view key, std::string_view problem, const json::JsonError& error, const Settings& settings)
{
    // The problem text continues the sentence: key "hp" with "cannot be read" gives: the value of
    // key "hp" cannot be read: followed by the JSON error.
    std::string message = "the value of key \"" + std::string(key) + "\" ";
    message.append(problem).append(": ").append(error.what());
    throw SaveFileError(FullPath(settings), message);
}

} // namespace engine::savefile
