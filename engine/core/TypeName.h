#pragma once
// Type names as the rest of the system writes them: namespace-qualified with '.', e.g.
// "GameCore.UIManager" (template arguments keep the same form: "GameCore.Singleton<GameCore.UIManager>").
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

std::string TypeNameOf(const std::type_info& type);
// The name without its namespaces ("UIManager"); template arguments stay qualified.
std::string ShortTypeNameOf(const std::type_info& type);
// The last '.'-separated segment outside template brackets of a qualified name.
std::string ShortTypeName(std::string_view qualifiedName);

template<class T> std::string TypeName() { return TypeNameOf(typeid(T)); }

template<class T> std::string ShortTypeName() { return ShortTypeNameOf(typeid(T)); }

} // namespace engine
