#pragma once
// A module the interpreter has run: its name (content address), the digest of its text and the
// component types it defined.
#include <string>
#include <vector>

namespace engine::interpreter {

struct ModuleInfo {
    std::string name;
    std::string sha256;
    std::vector<std::string> componentTypes;
};

} // namespace engine::interpreter
