#pragma once
// One typed parameter of an app-analytics event: the service takes texts, 64-bit integers and doubles.
#include <cstdint>
#include <string>
#include <variant>

#include "engine/json/Json.h"

namespace engine::sdk {

struct AppAnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;

    bool operator==(const AppAnalyticsParameter&) const = default;

    json::Json ValueToJson() const
    {
        return std::visit([](const auto& v) { return json::Json(v); }, value);
    }
};

} // namespace engine::sdk
