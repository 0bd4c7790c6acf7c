#pragma once
// One call of a host function that a layer above the engine offers scripts (HostLibrary.h): its
// arguments, checked in the Lua wording ("bad argument #2 to 'GameCore.View.SetText' (string
// expected, got nil)"), and its results. Arguments are numbered from 1 as in Lua. An object
// argument is a handle the script holds; a destroyed object is refused, never touched.
//
// A host function reports bad input by throwing (HostError, or any std::exception): the script
// gets the message as its error once every C++ object of the call is gone.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct lua_State;

namespace engine {
class Object;
class Component;
} // namespace engine

namespace engine::interpreter {

// Bad arguments or a refused request; becomes the script's error message.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HostCall {
public:
    HostCall(lua_State* L, const std::string& function);

    enum class ValueKind { Nil, Boolean, Integer, Number, String, Other };

    const std::string& Function() const { return function_; }
    // The number of arguments the script passed.
    int Count() const { return arguments_; }
    bool IsNil(int index) const;
    // What the argument is; Integer for a number with an integer representation, Number else.
    ValueKind Kind(int index) const;

    std::string_view String(int index) const;
    // At most `maxBytes` long; longer is refused.
    std::string_view String(int index, std::size_t maxBytes) const;
    std::optional<std::string_view> OptionalString(int index) const;
    std::int64_t Integer(int index) const;
    double Number(int index) const;
    bool Boolean(int index) const;
    // A live component of type T held by the script.
    template<class T> T& ComponentOf(int index, const char* typeName) const
    {
        auto* typed = dynamic_cast<T*>(AnyComponent(index, typeName));
        if (!typed)
            Refuse(index, typeName);
        return *typed;
    }

    // Results, in order.
    void PushNil();
    void Push(bool value);
    void Push(std::int64_t value);
    void Push(double value);
    void Push(std::string_view value);
    // A handle to the object (nil for none).
    void PushObject(Object* object);
    int Results() const { return results_; }

    // The calling script's stack, as Lua's traceback writes it.
    std::string Traceback() const;

private:
    engine::Component* AnyComponent(int index, const char* expected) const;
    // Refuses an index past the script's arguments (where results may already lie).
    void Present(int index, const char* expected) const;
    [[noreturn]] void Refuse(int index, const char* expected) const;

    lua_State* L_;
    const std::string& function_;
    // Taken before any result is pushed, so results never count as arguments.
    int arguments_;
    int results_ = 0;
};

} // namespace engine::interpreter
