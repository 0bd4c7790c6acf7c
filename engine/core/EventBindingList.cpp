/*
 * Binds events to registered component methods and calls, saves, loads and copies those bindings.
 * Bindings made in code and bindings read from JSON pass through the same check, which resolves
 * the component, finds the method and matches the argument kind, so invoking does not repeat the
 * kind check. A null argument means throughout that the event's own value is passed. Faulty
 * bindings are reported and left out, without stopping the rest of a list from loading.
 */
#include "engine/core/EventBindingList.h"

#include <limits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunningCode.h"

namespace engine::detail {
namespace {

using Json = nlohmann::ordered_json;

// Wording for error messages; kinds without a case here fall back to the general kind name.
const char* KindWord(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Bool:
        return "bool";
    case Value::Kind::Int:
        return "int";
    case Value::Kind::Float:
        return "float";
    case Value::Kind::String:
        return "string";
    default:
        return ValueKindName(kind);
    }
}

// The component that `target` names for `method`: itself, or the first component of a scene
// object whose type registers it.
Component* ResolveTarget(Object* target, std::string_view method)
{
    // Returned even if its type lacks the method; MakeEventBinding looks the method up again and
    // reports that.
    if (auto* component = dynamic_cast<Component*>(target))
        return component;
    auto* go = dynamic_cast<GameObject*>(target);
    if (!go)
        return nullptr;
    for (auto& ref : go->GetAllComponents()) {
        Component* c = ref.Get();
        if (c && c->GetComponentType() && c->GetComponentType()->FindMethod(method))
            return c;
    }
    return nullptr;
}

} // namespace

// Returns an empty string on success, else the text of the problem. `out` is written only after
// every check has passed, so a failure leaves it as it was.
std::string MakeEventBinding(
    Object* target, std::string method, Value argument, Value::Kind eventKind, EventBinding& out)
{
    if (!target || target->IsDestroyed())
        return "the binding of '" + method + "' has no target";
    Component* component = ResolveTarget(target, method);
    const ComponentType* type = component ? component->GetComponentType() : nullptr;
    const MethodInfo* info = type ? type->FindMethod(method) : nullptr;
    if (!info) {
        // Names the most specific thing known: the registered type, else the component's type
        // name, else the quoted name of the target object.
        std::string where
            = type ? type->Name() : (component ? component->GetTypeName() : "'" + target->GetName() + "'");
        return "the method '" + method + "' is not registered on " + where;
    }
    const std::string what = "the method '" + method + "' of " + type->Name();
    // A Null parameter kind marks a method without a parameter. It can be bound to an event of any
    // kind, but not with a fixed argument.
    if (info->parameter == Value::Kind::Null) {
        if (!argument.IsNull())
            return what + " takes no argument, not a " + std::string(KindWord(argument.GetKind()));
    } else if (argument.IsNull()) {
        // The event's value will be passed, so its kind must match exactly. An Int event is not
        // converted for a Float method, unlike the fixed argument below.
        if (eventKind != info->parameter)
            return what + " needs a " + KindWord(info->parameter) + " argument";
    } else if (argument.GetKind() == Value::Kind::Int && info->parameter == Value::Kind::Float) {
        // A whole number in JSON arrives as Int, so an argument of 2 for a Float method becomes
        // 2.0 here instead of being refused.
        argument = Value(static_cast<float>(argument.AsInt()));
    } else if (argument.GetKind() != info->parameter) {
        return what + " takes a " + KindWord(info->parameter) + " argument, not a " + KindWord(argument.GetKind());
    }
    out.target = Ref<Component>(component);
    out.method = std::move(method);
    out.argument = std::move(argument);
    // A borrowed pointer: the registered method has to outlive the binding.
    out.info = info;
    return {};
}

// Reports a problem and returns false with the list unchanged; otherwise the new binding goes to
// the end and is called last.
bool AddEventBinding(std::vector<EventBinding>& bindings, const Ref<Component>& target, std::string method,
    Value argument, Value::Kind eventKind)
{
    EventBinding binding;
    std::string problem = MakeEventBinding(target.Get(), std::move(method), std::move(argument), eventKind, binding);
    if (!problem.empty()) {
        ReportLoadError(problem);
        return false;
    }
    bindings.push_back(std::move(binding));
    return true;
}

void InvokeEventBindings(const std::vector<EventBinding>& bindings, const Value& eventValue)
{
    // A call may change the list it belongs to; the calls are those present when the event rose.
    const std::vector<EventBinding> snapshot = bindings;
    for (const auto& binding : snapshot) {
        // Resolved just before its own call, because an earlier call in this loop may have
        // affected the target. A binding without a target or method is passed over.
        Component* target = binding.target.Get();
        if (!target || !binding.info)
            continue;
        // Lives to the end of this pass, so it spans the call below and is gone before the next
        // binding's turn.
        RunningCode running(target);
        binding.info->invoke(*target, binding.argument.IsNull() ? eventValue : binding.argument);
    }
}

Json WriteEventBindings(const std::vector<EventBinding>& bindings, const RefWriter& w)
{
    Json out = Json::array();
    for (const auto& binding : bindings) {
        Json entry = Json::object();
        Component* target = binding.target.Get();
        // A missing target is written as null, which keeps the entry in the file; reading it back
        // reports a binding without a target and drops it.
        entry["target"] = target ? w(target) : Json();
        entry["method"] = binding.method;
        switch (binding.argument.GetKind()) {
        case Value::Kind::Bool:
            entry["argument"] = binding.argument.AsBool();
            break;
        case Value::Kind::Int:
            entry["argument"] = binding.argument.AsInt();
            break;
        case Value::Kind::Float:
            // Written as a JSON float, so 2 is saved as 2.0 and comes back as Float, not Int.
            entry["argument"] = binding.argument.AsFloat();
            break;
        case Value::Kind::String:
            entry["argument"] = binding.argument.AsString();
            break;
        // A Null argument leaves the field out, and the reader turns a missing field back into
        // Null.
        default:
            break;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Null gives an empty list and any other non-array throws. A bad entry is reported and skipped, so
// the result can be shorter than the array and positions may shift.
std::vector<EventBinding> ReadEventBindings(const Json& j, const RefReader& r, Value::Kind eventKind)
{
    if (j.is_null())
        return {};
    if (!j.is_array())
        ThrowFieldError(std::string("expected an array of event bindings, got ") + j.type_name());
    std::vector<EventBinding> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        FieldPlace place("[" + std::to_string(i) + "]");
        const Json& entry = j[i];
        if (!entry.is_object() || !entry.contains("method") || !entry["method"].is_string()) {
            ReportLoadError("an event binding must be an object with a string \"method\"");
            continue;
        }
        // Stays null when the field is absent or null; MakeEventBinding then refuses the entry
        // with a message naming the method.
        Object* target = nullptr;
        if (auto t = entry.find("target"); t != entry.end() && !t->is_null()) {
            try {
                target = r(*t);
            } catch (const SerializationError& e) {
                ReportLoadError(e.what());
                continue;
            }
        }
        Value argument;
        if (auto a = entry.find("argument"); a != entry.end()) {
            if (a->is_boolean()) {
                argument = Value(a->get<bool>());
            } else if (a->is_number_integer()) {
                // Unsigned numbers are compared as unsigned, since 18446744073709551615 read as
                // signed would be -1 and seem to fit. 2147483647 is accepted and 2147483648
                // refused.
                const bool fits = a->is_number_unsigned()
                    ? a->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                    : a->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min()
                        && a->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
                if (!fits) {
                    ReportLoadError("the argument " + a->dump() + " does not fit an int");
                    continue;
                }
                argument = Value(static_cast<std::int32_t>(a->get<std::int64_t>()));
            } else if (a->is_number_float()) {
                argument = Value(a->get<float>());
            } else if (a->is_string()) {
                argument = Value(a->get<std::string>());
            } else if (!a->is_null()) {
                // An explicit null is not an error: it leaves the argument Null, just like a
                // missing field.
                ReportLoadError(std::string("an argument must be a bool, a number or a string, not ") + a->type_name());
                continue;
            }
        }
        EventBinding binding;
        // Kinds are matched here, including the step from Int to Float, so the parsing above needs
        // to know nothing about the method.
        std::string problem
            = MakeEventBinding(target, entry["method"].get<std::string>(), std::move(argument), eventKind, binding);
        if (!problem.empty()) {
            ReportLoadError(problem);
            continue;
        }
        out.push_back(std::move(binding));
    }
    return out;
}

// Each binding is copied with its target passed through `map`, keeping count and order the same.
std::vector<EventBinding> CopyEventBindings(const std::vector<EventBinding>& from, const RefMapper& map)
{
    std::vector<EventBinding> out;
    out.reserve(from.size());
    for (const auto& binding : from) {
        // Method, argument and `info` carry over without a new lookup, so the mapped component
        // must be one that this method can run on.
        EventBinding copy = binding;
        Component* target = binding.target.Get();
        // A target that is gone, or that maps to something other than a component, becomes an
        // empty Ref. The binding stays in the list and InvokeEventBindings skips it.
        copy.target = Ref<Component>(target ? dynamic_cast<Component*>(map(target)) : nullptr);
        out.push_back(std::move(copy));
    }
    return out;
}

} // namespace engine::detail
