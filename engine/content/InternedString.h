#pragma once
// Process-wide interning of the few strings that every location repeats (type names, provider
// ids). An interned string lives until the process ends, so views of it never dangle and two
// interned strings are equal exactly when their addresses are.
#include <string>
#include <string_view>

namespace engine::content {

// Thread-safe; returns the one stored copy of `text`.
const std::string& Intern(std::string_view text);

} // namespace engine::content
