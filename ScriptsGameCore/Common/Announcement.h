#pragma once

#include <string>

#include "engine/json/Json.h"

namespace GameCore {

// One announcement text of a version record, in one language.
struct Announcement {
    // Locale code such as "en"; the start-up picks the entry of the selected locale.
    std::string language;
    std::string content;

    friend bool operator==(const Announcement&, const Announcement&) = default;
};

GC_JSON_FIELDS(Announcement, language, content)

} // namespace GameCore
