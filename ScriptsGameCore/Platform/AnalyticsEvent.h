#pragma once

#include <memory>
#include <string>

#include "engine/sdk/ParameterMap.h"

namespace GameCore {

// One event held back until the app-analytics service is ready. It shares the caller's parameter
// map rather than copying it, so a change the caller makes before the flush goes out with the event.
class AnalyticsEvent {
public:
    std::string eventName;
    std::shared_ptr<engine::sdk::ParameterMap> parameters;
};

} // namespace GameCore
