#pragma once
// Host functions that layers above the engine offer scripts, beside the engine library: the
// framework gives the downloaded gameplay its own tables this way (engine/ knows nothing of it).
// A function is registered once per process under a dotted name whose first part is the global
// table it lives in ("GameCore.UIManager.OpenView" is the field OpenView of the table UIManager
// of the global GameCore). Every interpreter made afterwards offers it, each module an own copy
// of the tables, and Interpreter::HostApi() lists it, so metadata records it.
//
//   HostLibrary::Register("GameCore.Time.Now", [](HostCall& call) {
//       call.Push(static_cast<std::int64_t>(Now()));
//   });
//
// Functions run on the main thread under the calling script's budget, like the engine library's:
// they reach engine objects only through the handles' weak references and report bad input by
// throwing. Registering a name twice replaces the function; the engine's own names and the
// standard library's tables cannot be taken.
#include <functional>
#include <string>
#include <vector>

#include "engine/interpreter/HostCall.h"

namespace engine::interpreter {

class HostLibrary {
public:
    using Function = std::function<void(HostCall&)>;
    struct Entry {
        std::string name;
        Function function;
    };

    // Throws std::invalid_argument for a name that is not two or more identifiers joined by '.',
    // or whose global is "engine" or a standard library table.
    static void Register(std::string name, Function function);
    // In registration order; entries are never removed, so their addresses stay valid.
    static const std::vector<const Entry*>& Entries();
};

} // namespace engine::interpreter
