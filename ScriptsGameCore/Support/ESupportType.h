#pragma once
// The report types the player picks on the support form's first page.
#include <cstdint>
#include <string>

namespace GameCore {

enum class ESupportType : std::int32_t { Account = 0, Payment = 1, Bug = 2, Other = 3 };

// "Account", "Payment", "Bug", "Other"; the decimal number of a value outside the enumeration.
std::string ToString(ESupportType type);

} // namespace GameCore
