#pragma once

#include <string_view>

namespace GameCore {

// Names the content address of the object template a manager is instantiated from, instead of
// being created bare. Declared once per class with GC_SINGLETON_PREFAB; as a specialisation of
// an exact type it is not inherited by subclasses.
struct SingletonPrefabAttribute {
    std::string_view address;
};

template<class T> struct SingletonPrefabOf {
    static constexpr bool kDeclared = false;
};

} // namespace GameCore

// Use at namespace scope, after the class is declared:
//   GC_SINGLETON_PREFAB(GameCore::UIManager, "Assets/Art/scene/main/prefab/ui_manager.prefab")
#define GC_SINGLETON_PREFAB(Type, Address)                                                                             \
    template<> struct GameCore::SingletonPrefabOf<Type> {                                                              \
        static constexpr bool kDeclared = true;                                                                        \
        static constexpr GameCore::SingletonPrefabAttribute kAttribute {Address};                                      \
    }
