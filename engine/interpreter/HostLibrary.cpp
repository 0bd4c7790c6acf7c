#include "engine/interpreter/HostLibrary.h"

#include <cctype>
#include <deque>
#include <stdexcept>

#include "engine/interpreter/detail/DottedName.h"

namespace engine::interpreter {
namespace {

struct Registry {
    std::deque<HostLibrary::Entry> storage;
    std::vector<const HostLibrary::Entry*> entries;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Two or three identifiers: the sandbox copies a module's globals three tables deep (its
// environment, the global table, one table inside), so no deeper table is shared by modules.
void CheckName(std::string_view name)
{
    const std::size_t parts = detail::DottedNameParts(name);
    if (parts == 0)
        throw std::invalid_argument("'" + std::string(name) + "' is no dotted name of identifiers");
    if (parts < 2 || parts > 3)
        throw std::invalid_argument("'" + std::string(name) + "' needs two or three parts (Global.Function or "
            "Global.Table.Function)");
    // The standard library's tables and functions and the engine's table are all lower-case.
    if (!std::isupper(static_cast<unsigned char>(name.front())))
        throw std::invalid_argument("'" + std::string(name) + "': a library's global starts with a capital letter");
}

} // namespace

void HostLibrary::Register(std::string name, Function function)
{
    CheckName(name);
    if (!function)
        throw std::invalid_argument("'" + name + "' has no function");
    Registry& registry = TheRegistry();
    for (HostLibrary::Entry& entry : registry.storage) {
        if (entry.name == name) {
            entry.function = std::move(function);
            return;
        }
        // A table and a function cannot share a name.
        if (name.starts_with(entry.name + ".") || entry.name.starts_with(name + "."))
            throw std::invalid_argument("'" + name + "' clashes with '" + entry.name + "'");
    }
    registry.storage.push_back({std::move(name), std::move(function)});
    registry.entries.push_back(&registry.storage.back());
}

const std::vector<const HostLibrary::Entry*>& HostLibrary::Entries() { return TheRegistry().entries; }

} // namespace engine::interpreter
