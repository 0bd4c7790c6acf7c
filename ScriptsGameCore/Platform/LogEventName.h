#pragma once

#include <string>

namespace GameCore {

// The events of the game; each is sent under the value's name (ToString).
enum class LogEventName {
    game_loading = 0,
    in_game_loading = 1,
    loading_time = 2,
    opening_anim = 3,
    beginner_chat = 4,
    tutorial_begin = 5,
    tutor_event = 6,
    story_event = 7,
    level_start = 8,
    level_end = 9,
    level_start_boost = 10,
    level_end_boost = 11,
    get_item = 12,
    purchase_service = 13,
    gameview_show = 14,
    battle_pass_get = 15,
    extra_views = 16,
    game_open = 17,
    user_regist = 18,
    return_dialog_shown = 19,
    return_gift_popup_shown = 20,
    return_gift_claim_result = 21,
    open_checkin = 22,
    checkin_daily = 23,
    checkin_culm = 24,
    user_language = 25,
};

// The value's name; the decimal number for a value outside the list.
std::string ToString(LogEventName name);

} // namespace GameCore
