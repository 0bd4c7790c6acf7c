#pragma once
// The two rules by which view code points a localized text at an entry and fills its variables;
// the text-attribute setter and the per-locale font component both follow them.
//
// Entry-key rule: a key without '.' is an entry of the string's current table; otherwise the text
// before the first '.' is the table's collection name and the rest the entry ("UI.Menu.Title" is
// the entry "Menu.Title" of the table "UI"; ".X" names a table with an empty name).
//
// Variable-pair rule: values read as (name, value) pairs at positions (0, 1), (2, 3) ...; a last
// value without a partner is ignored. A pair changes a variable that the string already holds
// under that name, by the value's kind: an int32 an integer variable or a duration's seconds, an
// int64 a Unix time's seconds, a float a float variable, a string a string variable or a nested
// localized string (pointed at an entry by the entry-key rule). Everything else, a null value and
// a null name included, is skipped; nothing is added and nothing refreshed here: a changed
// variable notifies the strings that use it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "engine/localization/LocalizeStringEvent.h"
#include "engine/localization/LocalizedString.h"

namespace GameCore {

class LocalizedStringRules {
public:
    LocalizedStringRules() = delete;

    struct EntryKey {
        std::optional<std::string> table;   // none: the current table
        std::string entry;
    };
    static EntryKey SplitKey(std::string_view key);

    // The entry-key rule on a component: without '.', its entry in the current table; with one,
    // its reference pointed at table and entry, or a new reference installed when it has none.
    static void SetEntryKey(engine::localization::LocalizeStringEvent& component, std::string_view key);
    // The entry-key rule on a reference.
    static void SetLocalizeString(engine::localization::LocalizedString& stringReference, std::string_view key);
    // The variable-pair rule.
    static void SetVariables(
        engine::localization::LocalizedString& stringReference, const std::vector<engine::Value>& variables);
};

} // namespace GameCore
