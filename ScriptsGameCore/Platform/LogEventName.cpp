/*
 * Gives each game event its text by using the enumeration value as a table index.
 */
#include "ScriptsGameCore/Platform/LogEventName.h"

#include <array>

#include "ScriptsGameCore/Platform/EnumNames.h"

namespace GameCore {
namespace {

// The order must follow the enumerators: level_end is 9, so EnumName reads kNames[9].
constexpr std::array<const char*, 26> kNames {"game_loading", "in_game_loading", "loading_time", "opening_anim",
    "beginner_chat", "tutorial_begin", "tutor_event", "story_event", "level_start", "level_end", "level_start_boost",
    "level_end_boost", "get_item", "purchase_service", "gameview_show", "battle_pass_get", "extra_views", "game_open",
    "user_regist", "return_dialog_shown", "return_gift_popup_shown", "return_gift_claim_result", "open_checkin",
    "checkin_daily", "checkin_culm", "user_language"};

} // namespace

// A value of 26 is past the table and yields "26".
std::string ToString(LogEventName name) { return detail::EnumName(kNames, name); }

} // namespace GameCore
