#include <gtest/gtest.h>

#include <string>

#include "ScriptsGameCore/Platform/GameLoadingStep.h"
#include "ScriptsGameCore/Platform/LogEventName.h"

namespace GameCore {
namespace {

// The names travel to the services and the event log, so a table out of step with the values would
// send every event under another event's name.
TEST(EventNamesTest, ValuesAreSentUnderTheirNames)
{
    EXPECT_EQ(ToString(LogEventName::game_loading), "game_loading");
    EXPECT_EQ(ToString(LogEventName::purchase_service), "purchase_service");
    EXPECT_EQ(ToString(LogEventName::game_open), "game_open");
    EXPECT_EQ(ToString(LogEventName::user_language), "user_language");
    EXPECT_EQ(ToString(static_cast<LogEventName>(26)), "26");
    EXPECT_EQ(ToString(GameLoadingStep::awake_init), "awake_init");
    EXPECT_EQ(ToString(GameLoadingStep::load_all_modules), "load_all_modules");
    EXPECT_EQ(ToString(GameLoadingStep::reload_catalog), "reload_catalog");
    EXPECT_EQ(ToString(static_cast<GameLoadingStep>(-1)), "-1");
}

} // namespace
} // namespace GameCore
