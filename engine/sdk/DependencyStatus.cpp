/*
 * Converts dependency statuses to text and back through one shared table, so both directions
 * agree. A new status needs a row there.
 */
#include "engine/sdk/DependencyStatus.h"

#include <array>
#include <utility>

namespace engine::sdk {
namespace {

constexpr std::array<std::pair<DependencyStatus, const char*>, 8> kNames {{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};

} // namespace

const char* DependencyStatusName(DependencyStatus status)
{
    for (const auto& [value, name] : kNames)
        if (value == status)
            return name;
    // Reached only for a value without a row; it then reads as the general failure.
    return "UnavailableOther";
}

// The match is exact, including case: "Available" parses, while "available" gives no value, which
// AppAnalytics treats as UnavailableOther.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name)
{
    for (const auto& [value, text] : kNames)
        if (name == text)
            return value;
    return std::nullopt;
}

} // namespace engine::sdk
