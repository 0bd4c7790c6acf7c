/*
 * Names support types from a table indexed by enumeration value, so its order must match the
 * enumeration's.
 */
#include "ScriptsGameCore/Support/ESupportType.h"

#include <array>

#include "ScriptsGameCore/Platform/EnumNames.h"

namespace GameCore {

std::string ToString(ESupportType type)
{
    static constexpr std::array<const char*, 4> kNames {"Account", "Payment", "Bug", "Other"};
    return detail::EnumName(kNames, type);
}

} // namespace GameCore
