// The per-user event log file of AnalyticsManager: records held in memory, merged into the file
// (sorted, renumbered, written whole and atomically), the upload batch and the deletion of uploaded
// events.
#include <algorithm>
#include <cstdio>
#include <system_error>

#include "ScriptsGameCore/Common/TimeUtil.h"
#include "ScriptsGameCore/Platform/AnalyticsManager.h"
#include "engine/core/Application.h"
#include "engine/core/CultureInfo.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/TypeName.h"
#include "engine/core/Uuid.h"
#include "engine/json/FileIo.h"

namespace GameCore {
namespace {

namespace fs = std::filesystem;
using engine::Log;

// The warning in EventLogPath spells out this limit, so change both together.
constexpr std::size_t kMaxUserIdLength = 64;

// The id names a file, so only a plain name may: letters, digits, '_' and '-'.
bool IsPlainName(const std::string& id)
{
    if (id.empty() || id.size() > kMaxUserIdLength)
        return false;
    // Explicit ranges keep the test independent of the C locale. Neither '.' nor a path separator
    // passes, so "u_1-a" is accepted while "a.b" and "a/b" are not.
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The text before the second '_' (searched from just after the first one), else the whole id, so
// renumbering an already renumbered id gives the same id again.
std::string S3Prefix(const std::string& id)
{
    // For "u1_1700_003" the separators are at 2 and 7, which gives "u1_1700". For "u1_1700" there
    // is no second one and the id comes back whole, as does an id without any '_'.
    const std::size_t first = id.find('_');
    const std::size_t second = id.find('_', first == std::string::npos ? 0 : first + 1);
    if (second != std::string::npos && second >= 1)
        return id.substr(0, second);
    return id;
}

// Pads to three digits but never cuts: 7 gives "007" and 1000 gives "1000". The buffer has room
// for the largest 64-bit number.
std::string Position(std::size_t oneBased)
{
    char text[24];
    std::snprintf(text, sizeof text, "%03zu", oneBased);
    return text;
}

// Nothing (no record) for an empty text or a JSON null; JsonError for text that is no event log.
std::optional<CustomEventDataList> ParseEventLog(const std::string& text)
{
    // An empty text is not valid JSON and would throw, so it is parsed as "null" and takes the
    // same path as a file that holds null.
    const engine::json::Json document = engine::json::Parse(text.empty() ? std::string_view("null") : text);
    if (document.is_null())
        return std::nullopt;
    return engine::json::FromJsonValue<CustomEventDataList>(document);
}

void WriteEventLog(const fs::path& path, const CustomEventDataList& log)
{
    engine::json::WriteFileAtomically(path, engine::json::ToJson(log, true));
}

// A damaged file is kept for inspection under ".corrupt" (replacing an older one) so the next
// creation starts a fresh log instead of every later merge failing on it.
void SetAside(const fs::path& path, const std::string& reason)
{
    fs::path aside = path;
    // Appended to the full name, so "u1_event_log.json" becomes "u1_event_log.json.corrupt". The
    // rename reports through an error code, and on failure the damaged file stays where it was.
    aside += ".corrupt";
    std::error_code error;
    fs::rename(path, aside, error);
    if (error) {
        Log::Error("The event log file " + path.string() + " is damaged (" + reason
            + ") and could not be set aside: " + error.message());
        return;
    }
    Log::Warning("The event log file " + path.string() + " is damaged (" + reason + "); it is kept as " + aside.string()
        + " and a new one is started.");
}

// Applied to a reference, typeid gives the class that was really thrown, not std::exception.
std::string FullText(const std::exception& error) { return engine::TypeNameOf(typeid(error)) + ": " + error.what(); }

// Clears the busy flag however the merge ends.
class BusyFlag {
public:
    // Raises the flag without testing it, so the caller must have checked it before.
    explicit BusyFlag(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    std::atomic<bool>& flag_;
};

// Being a coroutine, it stores the rethrown failure in the task, where the awaiting caller meets
// it, instead of throwing out of CheckFileWriteAllText.
engine::Task<void> Finished(std::exception_ptr failure)
{
    if (failure)
        std::rethrow_exception(failure);
    co_return;
}

} // namespace

std::optional<fs::path> AnalyticsManager::EventLogPath(const std::string& shortUID)
{
    if (!IsPlainName(shortUID)) {
        Log::Warning("The short user id is not a plain name (letters, digits, '_' or '-', at most 64); the event "
                     "log file is not touched.");
        return std::nullopt;
    }
    const fs::path folder = fs::path(engine::Application::PersistentDataPath()).lexically_normal();
    fs::path path = (folder / (shortUID + "_event_log.json")).lexically_normal();
    if (!engine::json::IsPathInside(path, folder))
        return std::nullopt;
    return path;
}

bool AnalyticsManager::CreateCustomEventDataFile()
{
    const std::string shortUID = engine::PlayerPrefs::GetString("shortUID");
    // _registTime comes from UpdateUserProperty and _sessionId from Initialize. Until both are set
    // there is no file, so merges stop early and the records stay in memory.
    if (shortUID.empty() || _registTime == 0 || _sessionId == 0) {
        Log::Warning("CreateCustomEventDataFile: missing required user information (shortUID, registTime, or "
                     "sessionId).");
        return false;
    }
    const std::optional<fs::path> path = EventLogPath(shortUID);
    if (!path)
        return false;
    std::error_code ignored;
    // Presence is enough here: the file is not parsed and its header is not updated. Damage is
    // found by the callers when they read it.
    if (fs::exists(*path, ignored))
        return true;
    CustomEventDataList root;
    root.user_id = shortUID;
    root.session_id = _sessionId;
    root.device_lang = engine::CultureInfo::CurrentCultureName();
    root.test_account = _isTestAccount ? "true" : "false";
    root.version = DeviceInfoEntry(0);
    root.regist_time = _registTime;
    try {
        fs::create_directories(path->parent_path());
        WriteEventLog(*path, root);
    } catch (const std::exception& error) {
        Log::Error("Error writing to file " + path->string() + ": " + error.what());
        return false;
    }
    Log::Info("Created new custom event data file at: " + path->string());
    return true;
}

void AnalyticsManager::UpdateCustomEventData(const std::string& eventName, const engine::sdk::ParameterMap& parameters)
{
    const std::string shortUID = engine::PlayerPrefs::GetString("shortUID");
    if (shortUID.empty())
        return;
    // Records of an id that cannot name a file could never be merged, and would pile up.
    if (!EventLogPath(shortUID))
        return;
    CustomEventData record;
    record.event_id = engine::Uuid::NewHex();
    record.client_ts_ms = TimeUtil::GetLocalTime();
    // Provisional, like seq below: "u1" at time 1700 gives "u1_1700", and the merge later appends
    // the position, as in "u1_1700_003".
    record.s3_event_id = shortUID + "_" + std::to_string(record.client_ts_ms);
    record.event_name = eventName;
    record.params = parameters.ToJsonText();
    record.seq = static_cast<int>(_storedCustomEvents.size()) + 1;
    Log::Info("Stored custom event: " + eventName + ", Parameters: " + record.params);
    _storedCustomEvents.push_back(std::move(record));

    if (static_cast<int>(_storedCustomEvents.size()) < _maxWriteCount)
        return;
    // Both counts start at 10, so the first full hold merges ten records and lowers _maxWriteCount
    // to 9; later holds merge at nine. The lower bound of 1 keeps the limit positive for a small
    // batch size.
    if (_maxWriteCount >= _uploadEventCount) {
        Log::Warning("Max write count exceeds or equals upload event count, resetting to upload event count.");
        // One below the batch size: the fewest whole-file rewrites that still fill a batch between
        // two merges.
        _maxWriteCount = std::max(1, _uploadEventCount - 1);
    }
    Log::Info("Max write count reached, writing to file.");
    // A file error is logged here and does not reach the caller of LogEvent. The records stay
    // held, so the next event finds the hold still full and tries again.
    CheckFileWriteAllTextSafe(false);
}

engine::Task<void> AnalyticsManager::CheckFileWriteAllText(bool forceWrite)
{
    std::exception_ptr failure;
    try {
        MergeEventLog(forceWrite);
    } catch (...) {
        failure = std::current_exception();
    }
    return Finished(failure);
}

void AnalyticsManager::CheckFileWriteAllTextSafe(bool forceWrite)
{
    try {
        MergeEventLog(forceWrite);
    } catch (const std::exception& error) {
        Log::Error(std::string("Error in CheckFileWriteAllText: ") + FullText(error));
    }
}

void AnalyticsManager::MergeEventLog(bool forceWrite)
{
    // With forceWrite set, an empty hold ends the call. Without it the merge goes on even with
    // nothing held, which lets a caller rebuild the upload batch from what the file already
    // contains.
    if (forceWrite && _storedCustomEvents.empty()) {
        Log::Info("No stored custom events to write, skipping file write.");
        return;
    }
    const std::string shortUID = engine::PlayerPrefs::GetString("shortUID");
    if (shortUID.empty()) {
        Log::Warning("CheckFileWriteAllText: shortUID is null or empty, cannot write event data.");
        return;
    }
    if (_lockStoreData) {
        Log::Info("Another write operation is in progress, skipping this write.");
        return;
    }
    Log::Info("Acquiring lock to write custom event data to file.");
    BusyFlag busy(_lockStoreData);
    // The mutex is not recursive, so nothing below may call MergeEventLog again.
    // CreateCustomEventDataFile takes no lock and can be called while it is held.
    std::lock_guard lock(_eventDataFileLock);

    if (!CreateCustomEventDataFile())
        return;
    // Dereferenced without a test: CreateCustomEventDataFile returns true only after EventLogPath
    // has accepted the stored id.
    const fs::path path = *EventLogPath(shortUID);
    const std::string appVersion = DeviceInfoEntry(0);

    std::optional<CustomEventDataList> file;
    // Only unreadable JSON or a missing record counts as damage. An exception of another type
    // leaves the method with the file in place and the records still held.
    try {
        file = ParseEventLog(engine::json::ReadFile(path));
        if (!file)
            SetAside(path, "no record in it");
    } catch (const engine::json::JsonError& error) {
        SetAside(path, error.what());
    }
    if (!file) {
        // After a successful rename this creates an empty log. If the rename failed, the damaged
        // file still counts as existing, and reading it again throws, which keeps the held records
        // for a later merge.
        if (!CreateCustomEventDataFile())
            return;
        file = ParseEventLog(engine::json::ReadFile(path));
        if (!file)
            throw engine::json::JsonError("The new event log file " + path.string() + " holds no record.");
    }

    if (file->version != appVersion) {
        // The whole old log becomes the batch, without the cut to _uploadEventCount. With 12
        // events left by another version, all 12 are offered, the file stays unchanged and the new
        // records stay in memory until DeleteCustomEventData has emptied the file.
        if (!file->events.empty()) {
            // Events of an older version go up (and are deleted) before newer ones are merged.
            _storedCustomEventData = std::move(*file);
            return;
        }
        file->version = appVersion;
    }

    std::vector<CustomEventData>& events = file->events;
    // Copied, not moved, because the write below can still fail and the held records must then be
    // intact.
    events.insert(events.end(), _storedCustomEvents.begin(), _storedCustomEvents.end());
    // Stable, so events with equal times keep their order: those from the file first, then the
    // held ones as they were logged.
    std::stable_sort(events.begin(), events.end(),
        [](const CustomEventData& a, const CustomEventData& b) { return a.client_ts_ms < b.client_ts_ms; });
    // Numbers run from 1 to the current size at each merge. An event stored as "u1_1700_003"
    // becomes "u1_1700_001" once the two before it have been deleted.
    for (std::size_t i = 0; i < events.size(); ++i) {
        events[i].seq = static_cast<int>(i + 1);
        events[i].s3_event_id = S3Prefix(events[i].s3_event_id) + "_" + Position(i + 1);
    }

    WriteEventLog(path, *file);
    Log::Info("Wrote " + std::to_string(events.size()) + " custom events to file at: " + path.string());
    // Comes only after the write has succeeded; cleared earlier, a failed write would lose the
    // records.
    _storedCustomEvents.clear();

    const auto batchSize = static_cast<std::size_t>(std::max(0, _uploadEventCount));
    // The cut affects only the copy in memory, since the file is already written: of 12 events the
    // batch takes the first 10, and the file keeps all 12 until they are deleted.
    if (events.size() >= batchSize) {
        events.resize(batchSize);
        _storedCustomEventData = std::move(*file);
    }
}

std::optional<std::string> AnalyticsManager::GetStoredCustomEventData() const
{
    if (_lockStoreData)
        return std::nullopt;
    if (!_storedCustomEventData)
        return std::string();
    return engine::json::ToJson(*_storedCustomEventData, true);
}

void AnalyticsManager::DeleteCustomEventData(int removeCount)
{
    const std::string shortUID = engine::PlayerPrefs::GetString("shortUID");
    if (shortUID.empty())
        return;
    if (!CreateCustomEventDataFile())
        return;
    // Tested after the creation above, so a call with zero or less removes nothing but still makes
    // sure that the log exists.
    if (removeCount <= 0)
        return;
    const fs::path path = *EventLogPath(shortUID);
    try {
        std::error_code ignored;
        if (!fs::exists(path, ignored)) {
            Log::Warning("DeleteEventData: event log file not found at path: " + path.string());
            return;
        }
        std::optional<CustomEventDataList> file;
        try {
            file = ParseEventLog(engine::json::ReadFile(path));
        } catch (const engine::json::JsonError& error) {
            SetAside(path, error.what());
            // Passed on to the outer handler, which logs the failure; nothing is deleted.
            throw;
        }
        if (!file) {
            SetAside(path, "no record in it");
            Log::Warning("DeleteEventData: failed to parse event data JSON, eventDataList is null.");
            return;
        }
        std::vector<CustomEventData>& events = file->events;
        // Capped at the size, so asking for 10 of 7 events empties the list. MergeEventLog takes
        // its batch from the front of the file, so the removal starts there too.
        const std::size_t n = std::min(static_cast<std::size_t>(removeCount), events.size());
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(n));
        // The remaining events keep their numbers for now: after 10 of 12 are removed, the file
        // holds seq 11 and 12 until the next merge renumbers them.
        WriteEventLog(path, *file);
        Log::Info("DeleteEventData: removed " + std::to_string(n)
            + " events. Remaining events: " + std::to_string(events.size()));
    } catch (const std::exception& error) {
        Log::Error("DeleteEventData: error while updating event log file. Path: " + path.string()
            + " Exception: " + FullText(error));
    }
}

} // namespace GameCore
