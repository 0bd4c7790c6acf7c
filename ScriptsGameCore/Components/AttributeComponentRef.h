#pragma once
// An authored attribute of one kind (text, integer, float, boolean): a name, the component it shows
// on and the setter made for that component. Each kind knows which components it accepts and which
// setter it makes for each, tested in a fixed order (first match wins, derived classes match too).
#include <memory>
#include <string>
#include <string_view>

#include "ScriptsGameCore/Components/ComponentSelectorAttribute.h"
#include "ScriptsGameCore/Components/IAttributeSetter.h"
#include "ScriptsGameCore/Components/NamedComponentRef.h"
#include "engine/core/Component.h"
#include "engine/core/RecordRegistry.h"
#include "engine/core/Ref.h"

namespace GameCore {

template<EComponentHint Hint> struct AttributeComponentRef {
    static constexpr ComponentSelectorAttribute componentSelector {Hint};

    std::string name;
    engine::Ref<engine::Component> componentRef;
    std::shared_ptr<IAttributeSetter> setter;

    bool isValid() const { return setter != nullptr && !name.empty(); }
    bool IsMatch(std::string_view searchString) const { return NameContainsIgnoringCase(name, searchString); }

    // False for none.
    static bool IsComponentValid(const engine::Component* component);
    // A new setter bound to `component`; none, with a warning naming the component's type, when
    // this kind accepts no such component.
    static std::shared_ptr<IAttributeSetter> CreateSetter(engine::Component& component);

    static void RegisterFields(engine::RecordFields<AttributeComponentRef>& table)
    {
        table.Field("name", &AttributeComponentRef::name)
            .Field("componentRef", &AttributeComponentRef::componentRef)
            .Field("setter", &AttributeComponentRef::setter);
    }
};

using TextComponentRef = AttributeComponentRef<EComponentHint::TextComponent>;
using IntegerComponentRef = AttributeComponentRef<EComponentHint::IntegerComponent>;
using FloatComponentRef = AttributeComponentRef<EComponentHint::FloatComponent>;
using BooleanComponentRef = AttributeComponentRef<EComponentHint::BooleanComponent>;

extern template struct AttributeComponentRef<EComponentHint::TextComponent>;
extern template struct AttributeComponentRef<EComponentHint::IntegerComponent>;
extern template struct AttributeComponentRef<EComponentHint::FloatComponent>;
extern template struct AttributeComponentRef<EComponentHint::BooleanComponent>;

} // namespace GameCore
