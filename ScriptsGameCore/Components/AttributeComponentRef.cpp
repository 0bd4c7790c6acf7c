/*
 * Picks the setter for a component by walking a per-kind table of accept and make function pairs
 * and taking the first pair whose dynamic_cast succeeds. The validity check and the creation of a
 * setter both search through FirstChoice, so a component that passes the check is also one a
 * setter can be made for. The tables are function-local statics, built on first use and only read
 * afterwards. Each successful creation returns a new setter, so callers share no setter through
 * this code.
 */
#include "ScriptsGameCore/Components/AttributeComponentRef.h"

#include <functional>
#include <vector>

#include "ScriptsGameCore/Components/ButtonAttributeSetter.h"
#include "ScriptsGameCore/Components/CanvasGroupAttributeSetter.h"
#include "ScriptsGameCore/Components/ImageAttributeSetter.h"
#include "ScriptsGameCore/Components/LocalizeStringEventAttributeSetter.h"
#include "ScriptsGameCore/Components/RichTextAttributeSetter.h"
#include "ScriptsGameCore/Components/ScrollbarAttributeSetter.h"
#include "ScriptsGameCore/Components/SliderAttributeSetter.h"
#include "ScriptsGameCore/Components/StateSwitcherAttributeSetter.h"
#include "ScriptsGameCore/Components/StateToggleAttributeSetter.h"
#include "ScriptsGameCore/Components/TextAttributeSetter.h"
#include "ScriptsGameCore/Components/ToggleAttributeSetter.h"
#include "ScriptsGameCore/Components/TransformAttributeSetter.h"
#include "ScriptsGameCore/Components/TweenAnimationAttributeSetter.h"
#include "engine/core/Log.h"

namespace GameCore {
namespace {

// One accepted component class and the setter made for it.
struct SetterChoice {
    bool (*accepts)(const engine::Component&);
    std::shared_ptr<IAttributeSetter> (*make)(engine::Component&);
};

template<class TSetter> SetterChoice Choice()
{
    using Target = typename TSetter::ComponentType;
    // The lambdas capture nothing, since both types are known at compile time, so they convert to
    // the plain function pointers of SetterChoice.
    return {
        [](const engine::Component& c) { return dynamic_cast<const Target*>(&c) != nullptr; },
        [](engine::Component& c) -> std::shared_ptr<IAttributeSetter> {
            auto setter = std::make_shared<TSetter>();
            // CreateSetter gets here only after accepts matched the same component, so this cast
            // does not yield null.
            setter->boundComponent = engine::Ref<Target>(dynamic_cast<Target*>(&c));
            return setter;
        },
    };
}

const std::vector<SetterChoice>& ChoicesOf(EComponentHint hint)
{
    // Order decides when a component matches several entries: a setter for a derived class must
    // stand before the one for its base, or the base entry wins.
    static const std::vector<SetterChoice> text {
        Choice<TextAttributeSetter>(), Choice<RichTextAttributeSetter>(), Choice<LocalizeStringEventAttributeSetter>()};
    static const std::vector<SetterChoice> integer {
        Choice<TextAttributeSetter>(), Choice<StateSwitcherAttributeSetter>()};
    static const std::vector<SetterChoice> floating {Choice<TextAttributeSetter>(), Choice<RichTextAttributeSetter>(),
        Choice<ImageAttributeSetter>(), Choice<CanvasGroupAttributeSetter>(), Choice<SliderAttributeSetter>(),
        Choice<ScrollbarAttributeSetter>()};
    static const std::vector<SetterChoice> boolean {Choice<TransformAttributeSetter>(), Choice<ToggleAttributeSetter>(),
        Choice<ButtonAttributeSetter>(), Choice<TextAttributeSetter>(), Choice<RichTextAttributeSetter>(),
        Choice<StateSwitcherAttributeSetter>(), Choice<TweenAnimationAttributeSetter>(),
        Choice<StateToggleAttributeSetter>()};
    static const std::vector<SetterChoice> none;
    switch (hint) {
    case EComponentHint::TextComponent:
        return text;
    case EComponentHint::IntegerComponent:
        return integer;
    case EComponentHint::FloatComponent:
        return floating;
    case EComponentHint::BooleanComponent:
        return boolean;
    case EComponentHint::Unknown:
        break;
    }
    // Reached for Unknown or a value outside the enum; the empty table makes FirstChoice return
    // null.
    return none;
}

// The result points into a static table that is never changed, so it stays valid after the call.
const SetterChoice* FirstChoice(EComponentHint hint, const engine::Component& component)
{
    for (const SetterChoice& choice : ChoicesOf(hint)) {
        if (choice.accepts(component))
            return &choice;
    }
    return nullptr;
}

} // namespace

template<EComponentHint Hint> bool AttributeComponentRef<Hint>::IsComponentValid(const engine::Component* component)
{
    return component && FirstChoice(Hint, *component);
}

template<EComponentHint Hint>
std::shared_ptr<IAttributeSetter> AttributeComponentRef<Hint>::CreateSetter(engine::Component& component)
{
    if (const SetterChoice* choice = FirstChoice(Hint, component))
        return choice->make(component);
    engine::Log::Warning("No setter found for component type " + component.GetTypeName());
    return nullptr;
}

// The member functions are defined in this source file, so each kind declared extern in the header
// needs its instantiation here, or its users fail to link.
template struct AttributeComponentRef<EComponentHint::TextComponent>;
template struct AttributeComponentRef<EComponentHint::IntegerComponent>;
template struct AttributeComponentRef<EComponentHint::FloatComponent>;
template struct AttributeComponentRef<EComponentHint::BooleanComponent>;

} // namespace GameCore
