// The UI part of the scripts' GameCore table: the UI manager's views and their attributes.
//
//   GameCore.UIManager.IsReady()                         the manager exists and has loaded its preset
//                                                        (made from its template on first use)
//   GameCore.UIManager.OpenView(name [, argument ...])   true when the manager took the request
//   GameCore.UIManager.GetView(name)                     the view, or nil while it loads
//   GameCore.UIManager.CloseView(name)
//   GameCore.View.SetText(view, key, text)               a text attribute (an entry key for a
//                                                        localized text)
//   GameCore.View.SetVariable(view, key, name, value)    a variable of a localized text attribute:
//                                                        a string, a 32-bit integer or a number
//   GameCore.View.SetUnixSeconds(view, key, name, s)     a time variable (seconds since 1970)
#include <cstdint>
#include <limits>
#include <string>

#include <lua.hpp>

#include "ScriptsGameCore/Scripting/GameCoreScriptLibrary.h"
#include "ScriptsGameCore/UI/UIManager.h"
#include "ScriptsGameCore/UI/UIViewBase.h"
#include "engine/interpreter/HostLibrary.h"

namespace GameCore {
namespace {

using engine::interpreter::HostCall;
using engine::interpreter::HostError;

// These bound what one call may carry: 256 bytes for a name or key, 65536 for a text, and 16 open
// arguments beyond the view's name.
constexpr std::size_t kMaxName = 256;
constexpr std::size_t kMaxText = 64 * 1024;
constexpr int kMaxOpenArguments = 16;

// Turns a missing manager into a script error, so callers can use the result without a null check.
engine::Ref<UIManager> Manager(const HostCall& call)
{
    engine::Ref<UIManager> manager = Singleton<UIManager>::Instance();
    if (!manager)
        throw HostError(call.Function() + ": there is no UI manager (the application is quitting)");
    return manager;
}

void IsReady(HostCall& call)
{
    // The returned reference is dropped. The call is made for its effects: it makes the manager on
    // first use and throws when there is none, so false below means "not ready yet", not "absent".
    Manager(call);
    call.Push(UIManager::IsInstanceReady());
}

void OpenView(HostCall& call)
{
    const std::string name(call.String(1, kMaxName));
    // The count includes the view's name, so one is subtracted: 17 values are a name and 16
    // arguments and pass, while 18 throw before any argument is converted.
    if (call.Count() - 1 > kMaxOpenArguments)
        throw HostError(call.Function() + ": at most " + std::to_string(kMaxOpenArguments) + " open arguments");
    UIViewBase::OpenArgs args;
    // Script arguments count from 1 and the name is the first, so script argument 2 becomes
    // args[0].
    for (int i = 2; i <= call.Count(); ++i)
        args.push_back(GameCoreScriptLibrary::OpenArgument(call, i));
    call.Push(Manager(call)->OpenView(name, std::move(args)) != nullptr);
}

void GetView(HostCall& call)
{
    const std::string name(call.String(1, kMaxName));
    // A view that is not there yet reaches PushObject as a null pointer, which the script sees as
    // nil.
    call.PushObject(Manager(call)->GetView(name).Get());
}

void CloseView(HostCall& call)
{
    const std::string name(call.String(1, kMaxName));
    Manager(call)->CloseView(name);
}

void SetText(HostCall& call)
{
    UIViewBase& view = call.ComponentOf<UIViewBase>(1, "view");
    const std::string key(call.String(2, kMaxName));
    view.Set(key, std::string(call.String(3, kMaxText)));
}

void SetVariable(HostCall& call)
{
    UIViewBase& view = call.ComponentOf<UIViewBase>(1, "view");
    const std::string key(call.String(2, kMaxName));
    const std::string name(call.String(3, kMaxName));
    // The kind of the script's value picks the overload, so 5 and 5.0 take different paths: the
    // first is passed as a 32-bit integer, the second as a float.
    switch (call.Kind(4)) {
    case HostCall::ValueKind::String:
        view.SetVariable(key, name, std::string(call.String(4, kMaxText)));
        return;
    case HostCall::ValueKind::Integer: {
        const std::int64_t value = call.Integer(4);
        // Checked before the narrowing cast: 2147483647 passes, while 2147483648 throws instead of
        // turning into a negative number.
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            throw HostError(call.Function() + ": " + std::to_string(value)
                + " is no 32-bit integer (a time takes GameCore.View.SetUnixSeconds)");
        view.SetVariable(key, name, static_cast<std::int32_t>(value));
        return;
    }
    case HostCall::ValueKind::Number:
        // Narrowing to float keeps about seven significant digits, so 16777217.0 arrives as
        // 16777216.
        view.SetVariable(key, name, static_cast<float>(call.Number(4)));
        return;
    default:
        throw HostError("bad argument #4 to '" + call.Function() + "' (string or number expected)");
    }
}

void SetUnixSeconds(HostCall& call)
{
    UIViewBase& view = call.ComponentOf<UIViewBase>(1, "view");
    const std::string key(call.String(2, kMaxName));
    const std::string name(call.String(3, kMaxName));
    // The 64-bit type selects another overload than the integer case of SetVariable, so no range
    // check is needed: 4102444800, the start of 2100, passes unchanged.
    view.SetVariable(key, name, static_cast<std::int64_t>(call.Integer(4)));
}

} // namespace

engine::Value GameCoreScriptLibrary::OpenArgument(const HostCall& call, int index)
{
    // Integers stay 64-bit and numbers stay double here, unlike in SetVariable. Nil becomes an
    // empty value instead of being skipped, so the arguments after it keep their positions.
    switch (call.Kind(index)) {
    case HostCall::ValueKind::Nil:
        return engine::Value();
    case HostCall::ValueKind::Boolean:
        return engine::Value(call.Boolean(index));
    case HostCall::ValueKind::Integer:
        return engine::Value(static_cast<std::int64_t>(call.Integer(index)));
    case HostCall::ValueKind::Number:
        return engine::Value(call.Number(index));
    case HostCall::ValueKind::String:
        return engine::Value(std::string(call.String(index, kMaxText)));
    default:
        throw HostError("bad argument #" + std::to_string(index) + " to '" + call.Function()
            + "' (nil, boolean, number or string expected)");
    }
}

void GameCoreScriptLibrary::RegisterUI()
{
    using engine::interpreter::HostLibrary;
    // The dotted names are the paths scripts call, so changing one breaks the scripts that use it.
    HostLibrary::Register("GameCore.UIManager.IsReady", &IsReady);
    HostLibrary::Register("GameCore.UIManager.OpenView", &OpenView);
    HostLibrary::Register("GameCore.UIManager.GetView", &GetView);
    HostLibrary::Register("GameCore.UIManager.CloseView", &CloseView);
    HostLibrary::Register("GameCore.View.SetText", &SetText);
    HostLibrary::Register("GameCore.View.SetVariable", &SetVariable);
    HostLibrary::Register("GameCore.View.SetUnixSeconds", &SetUnixSeconds);
}

} // namespace GameCore
