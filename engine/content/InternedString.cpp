/*
 * Keeps one shared copy of each distinct string in a mutex-guarded table that only grows.
 */
#include "engine/content/InternedString.h"

#include <mutex>
#include <unordered_set>

namespace engine::content {

namespace {

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view> {}(s); }
};

} // namespace

const std::string& Intern(std::string_view text)
{
    static std::mutex mutex;
    static std::unordered_set<std::string, Hash, std::equal_to<>> table;
    std::lock_guard lock(mutex);
    auto it = table.find(text);
    if (it == table.end()) {
        it = table.emplace(text).first;
    }
    // The reference outlives the lock: unordered_set does not move its elements when it rehashes,
    // and nothing here erases one.
    return *it;
}

} // namespace engine::content
