#pragma once
// Random (version 4) UUIDs for records that need an id nobody else hands out.
#include <string>

namespace engine {

class Uuid {
public:
    Uuid() = delete;

    // 32 lower-case hexadecimal digits, no hyphens. Thread-safe.
    static std::string NewHex();
};

} // namespace engine
