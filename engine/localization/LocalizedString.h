#pragma once
// A reference to one entry of a string table: the table's name and the entry's key. Views hand it to
// text attributes; resolving it against the tables is the localization system's work.
#include <string>

namespace engine::localization {

struct LocalizedString {
    std::string tableReference;
    std::string entryReference;

    bool operator==(const LocalizedString&) const = default;
};

} // namespace engine::localization
