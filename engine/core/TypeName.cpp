/*
 * Builds readable type names from RTTI: the demangled C++ name with "::" written as '.', and
 * optionally cut to its last segment.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string TypeNameOf(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // Falls back to the raw name when demangling fails.
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
            continue;
        }
        out += name[i];
    }
    return out;
}

std::string ShortTypeName(std::string_view qualifiedName)
{
    // Dots inside brackets don't count: "GameCore.Singleton<GameCore.UIManager>" is cut after its
    // first dot and gives "Singleton<GameCore.UIManager>".
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < qualifiedName.size(); ++i) {
        char c = qualifiedName[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (c == '.' && depth == 0)
            start = i + 1;
    }
    return std::string(qualifiedName.substr(start));
}

std::string ShortTypeNameOf(const std::type_info& type) { return ShortTypeName(TypeNameOf(type)); }

} // namespace engine
