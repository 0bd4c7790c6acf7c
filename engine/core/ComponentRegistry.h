#pragma once
// Reflection for components: each type registers once under its qualified name ("GameCore.Foo")
// with a factory and a table of serialized fields, so templates and scenes can be built from JSON
// documents and copied by Instantiate.
//
// A type declares its fields with a static member
//     static void RegisterFields(engine::FieldTable<Foo>& t) { t.Field("speed", &Foo::speed); }
// (inherited fields: t.Inherit<Base>(); a type without its own RegisterFields gets its base's),
// and is registered by GC_REGISTER_COMPONENT(GameCore::Foo) in its .cpp, or implicitly by the first
// AddComponent<Foo>(). GC_REGISTER_COMPONENT(Type, "name", &Type::member, ...) lists fields inline.
//
// Field values in JSON: bool, integer and float numbers, strings; Vector2/3/4, Quaternion, Color and
// Rect as arrays of numbers ([x, y, z], [r, g, b, a], [x, y, width, height]); an object reference
// as the document id of its target, or null; lists as arrays; Json fields as they are; records and
// polymorphic records as objects (RecordRegistry.h); authored event bindings as arrays of calls
// (EventBindingList.h).
//
// Methods that authored event bindings may call are listed the same way:
//     static void RegisterMethods(engine::MethodTable<Foo>& t) { t.Method("Confirm", &Foo::Confirm); }
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/json/Json.h"

#include "engine/core/Errors.h"
#include "engine/core/Math.h"
#include "engine/core/MethodTable.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"

namespace engine {

class Component;
class GameObject;
template<class T> class FieldTable;

enum class FieldKind {
    Bool,
    Int,
    Int64,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    ObjectRef,
    List,
    Json,
    // A plain record (a struct with its own field table), a type-tagged polymorphic record, and
    // authored event bindings; see RecordRegistry.h and EventBindingList.h.
    Record,
    PolymorphicRecord,
    EventBindings
};

const char* FieldKindName(FieldKind kind);

// A document that cannot be turned into objects (unknown type, wrong value, dangling id); the
// message names the place.
class SerializationError : public TracedError {
public:
    using TracedError::TracedError;
};

// Object references in field values: the writer gives the JSON for a target (an id, or null for a
// target outside the document), the reader resolves such JSON to an object (nullptr for null; it
// throws SerializationError for an unknown id), the mapper turns an original into its copy.
using RefWriter = std::function<nlohmann::ordered_json(const Object*)>;
using RefReader = std::function<Object*(const nlohmann::ordered_json&)>;
using RefMapper = std::function<Object*(Object*)>;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    // For List: the kind of the elements.
    FieldKind elementKind = FieldKind::Int;
    // For ObjectRef (or a List of them): the qualified name of the referenced type.
    std::string refTypeName;
    std::function<nlohmann::ordered_json(const Component&, const RefWriter&)> write;
    // Throws SerializationError (message without the place; the caller adds it).
    std::function<void(Component&, const nlohmann::ordered_json&, const RefReader&)> read;
    std::function<void(const Component& from, Component& to, const RefMapper&)> copy;
};

namespace detail {
// The target itself when it is a GameObject, else a component's object.
GameObject* OwningObject(Object* target);
// The target when it is a GameObject, else nullptr.
GameObject* AsGameObject(Object* target);
Component* FindComponentOn(GameObject* go, const std::function<bool(Component*)>& matches);
[[noreturn]] void ThrowFieldError(const std::string& message);

// Where a document is being read ("Document at 'Root/Panel': GameCore.View.setters[2]"), for the
// errors that are logged rather than thrown: a bad polymorphic record or event binding drops that
// entry and the rest of the object still loads. Segments are pushed by the document reader, lists
// and records while they read.
class FieldPlace {
public:
    explicit FieldPlace(std::string segment);
    FieldPlace(const FieldPlace&) = delete;
    FieldPlace& operator=(const FieldPlace&) = delete;
    ~FieldPlace();

    static std::string Current();
};
// Logs `message` as an error at the current place.
void ReportLoadError(const std::string& message);

template<class M, class = void> struct FieldTraits;

#define GC_SIMPLE_FIELD(Type, Kind, Check, What)                                                                       \
    template<> struct FieldTraits<Type> {                                                                              \
        static constexpr FieldKind kind = FieldKind::Kind;                                                             \
        static std::string RefType() { return {}; }                                                                    \
        static nlohmann::ordered_json Write(const Type& v, const RefWriter&) { return v; }                             \
        static void Read(Type& v, const nlohmann::ordered_json& j, const RefReader&)                                   \
        {                                                                                                              \
            if (!(Check))                                                                                              \
                ThrowFieldError(std::string("expected ") + What + ", got " + j.type_name());                           \
            v = j.get<Type>();                                                                                         \
        }                                                                                                              \
        static void Copy(const Type& from, Type& to, const RefMapper&) { to = from; }                                  \
    };
GC_SIMPLE_FIELD(bool, Bool, j.is_boolean(), "a boolean")
GC_SIMPLE_FIELD(std::string, String, j.is_string(), "a string")
GC_SIMPLE_FIELD(float, Float, j.is_number(), "a number")
GC_SIMPLE_FIELD(double, Double, j.is_number(), "a number")
GC_SIMPLE_FIELD(nlohmann::ordered_json, Json, true, "JSON")
#undef GC_SIMPLE_FIELD

template<class I> struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr FieldKind kind = sizeof(I) > 4 ? FieldKind::Int64 : FieldKind::Int;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const I& v, const RefWriter&) { return v; }
    static void Read(I& v, const nlohmann::ordered_json& j, const RefReader&)
    {
        if (!j.is_number_integer())
            ThrowFieldError(std::string("expected an integer, got ") + j.type_name());
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                ThrowFieldError("integer out of range");
            v = static_cast<I>(u);
            return;
        }
        auto s = j.get<std::int64_t>();
        if constexpr (std::is_signed_v<I>) {
            if (s < static_cast<std::int64_t>(std::numeric_limits<I>::min())
                || s > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
                ThrowFieldError("integer out of range");
        } else {
            if (s < 0 || static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                ThrowFieldError("integer out of range");
        }
        v = static_cast<I>(s);
    }
    static void Copy(const I& from, I& to, const RefMapper&) { to = from; }
};

// Enums are stored as their underlying integer.
template<class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static constexpr FieldKind kind = FieldTraits<U>::kind;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const E& v, const RefWriter& w)
    {
        return FieldTraits<U>::Write(static_cast<U>(v), w);
    }
    static void Read(E& v, const nlohmann::ordered_json& j, const RefReader& r)
    {
        U u {};
        FieldTraits<U>::Read(u, j, r);
        v = static_cast<E>(u);
    }
    static void Copy(const E& from, E& to, const RefMapper&) { to = from; }
};

template<class V, FieldKind K, int N> struct FloatArrayTraits {
    static constexpr FieldKind kind = K;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const V& v, const RefWriter&)
    {
        // The math types are plain runs of N floats; copying bytes keeps the access defined.
        static_assert(sizeof(V) == N * sizeof(float) && std::is_trivially_copyable_v<V>);
        float values[N];
        std::memcpy(values, &v, sizeof(V));
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (float value : values)
            a.push_back(value);
        return a;
    }
    static void Read(V& v, const nlohmann::ordered_json& j, const RefReader&)
    {
        if (!j.is_array() || j.size() != static_cast<std::size_t>(N))
            ThrowFieldError("expected an array of " + std::to_string(N) + " numbers");
        float values[N];
        for (int i = 0; i < N; ++i) {
            if (!j[static_cast<std::size_t>(i)].is_number())
                ThrowFieldError("expected an array of " + std::to_string(N) + " numbers");
            values[i] = j[static_cast<std::size_t>(i)].template get<float>();
        }
        std::memcpy(&v, values, sizeof(V));
    }
    static void Copy(const V& from, V& to, const RefMapper&) { to = from; }
};
template<> struct FieldTraits<Vector2> : FloatArrayTraits<Vector2, FieldKind::Vector2, 2> {
};
template<> struct FieldTraits<Vector3> : FloatArrayTraits<Vector3, FieldKind::Vector3, 3> {
};
template<> struct FieldTraits<Vector4> : FloatArrayTraits<Vector4, FieldKind::Vector4, 4> {
};
template<> struct FieldTraits<Quaternion> : FloatArrayTraits<Quaternion, FieldKind::Quaternion, 4> {
};
template<> struct FieldTraits<Color> : FloatArrayTraits<Color, FieldKind::Color, 4> {
};
template<> struct FieldTraits<Rect> : FloatArrayTraits<Rect, FieldKind::Rect, 4> {
};

template<class U> struct FieldTraits<Ref<U>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static std::string RefType() { return TypeName<U>(); }
    static nlohmann::ordered_json Write(const Ref<U>& v, const RefWriter& w)
    {
        U* target = v.Get();
        return target ? w(target) : nlohmann::ordered_json();
    }
    // A GameObject given for a component reference means its first component of that type; a
    // component given for a GameObject reference means its object.
    static U* Adapt(Object* target)
    {
        if (!target)
            return nullptr;
        if (auto* exact = dynamic_cast<U*>(target))
            return exact;
        if constexpr (std::is_same_v<U, GameObject>) {
            return OwningObject(target);
        } else {
            GameObject* go = AsGameObject(target);
            if (!go)
                return nullptr;
            return dynamic_cast<U*>(FindComponentOn(go, [](Component* c) { return dynamic_cast<U*>(c) != nullptr; }));
        }
    }
    static void Read(Ref<U>& v, const nlohmann::ordered_json& j, const RefReader& r)
    {
        if (j.is_null()) {
            v = Ref<U>();
            return;
        }
        Object* target = r(j);
        U* adapted = Adapt(target);
        if (target && !adapted)
            ThrowFieldError("the referenced object is not a " + TypeName<U>());
        v = Ref<U>(adapted);
    }
    static void Copy(const Ref<U>& from, Ref<U>& to, const RefMapper& map)
    {
        U* target = from.Get();
        to = Ref<U>(target ? Adapt(map(target)) : nullptr);
    }
};

template<class E> struct FieldTraits<std::vector<E>, std::enable_if_t<!std::is_same_v<E, bool>>> {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldKind elementKind = FieldTraits<E>::kind;
    static std::string RefType() { return FieldTraits<E>::RefType(); }
    static nlohmann::ordered_json Write(const std::vector<E>& v, const RefWriter& w)
    {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (const auto& e : v)
            a.push_back(FieldTraits<E>::Write(e, w));
        return a;
    }
    static void Read(std::vector<E>& v, const nlohmann::ordered_json& j, const RefReader& r)
    {
        if (!j.is_array())
            ThrowFieldError(std::string("expected an array, got ") + j.type_name());
        std::vector<E> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldPlace place("[" + std::to_string(i) + "]");
            try {
                FieldTraits<E>::Read(out[i], j[i], r);
            } catch (const SerializationError& e) {
                ThrowFieldError("[" + std::to_string(i) + "] " + e.what());
            }
        }
        v = std::move(out);
    }
    static void Copy(const std::vector<E>& from, std::vector<E>& to, const RefMapper& map)
    {
        std::vector<E> out(from.size());
        for (std::size_t i = 0; i < from.size(); ++i)
            FieldTraits<E>::Copy(from[i], out[i], map);
        to = std::move(out);
    }
};

template<class F> struct RegisterFieldsOwner;
template<class B> struct RegisterFieldsOwner<void (*)(FieldTable<B>&)> {
    using type = B;
};
} // namespace detail

template<class T> class FieldTable {
public:
    // A serialized field; `member` may belong to a base of T.
    template<class M, class B>
    requires std::is_base_of_v<B, T> FieldTable& Field(std::string name, M B::*member)
    {
        using Traits = detail::FieldTraits<M>;
        FieldInfo info;
        info.name = std::move(name);
        info.kind = Traits::kind;
        if constexpr (Traits::kind == FieldKind::List)
            info.elementKind = Traits::elementKind;
        else
            info.elementKind = Traits::kind;
        info.refTypeName = Traits::RefType();
        info.write = [member](const Component& c, const RefWriter& w) {
            return Traits::Write(static_cast<const T&>(c).*member, w);
        };
        info.read = [member](Component& c, const nlohmann::ordered_json& j, const RefReader& r) {
            Traits::Read(static_cast<T&>(c).*member, j, r);
        };
        info.copy = [member](const Component& from, Component& to, const RefMapper& map) {
            Traits::Copy(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, map);
        };
        fields_.push_back(std::move(info));
        return *this;
    }

    // Appends the fields Base registers for itself.
    template<class Base>
    requires std::is_base_of_v<Base, T> FieldTable& Inherit()
    {
        FieldTable<Base> base;
        Base::RegisterFields(base);
        for (auto& f : base.Take())
            fields_.push_back(std::move(f));
        return *this;
    }

    std::vector<FieldInfo> Take() { return std::move(fields_); }

private:
    std::vector<FieldInfo> fields_;
};

class ComponentType {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    ComponentType(std::string qualifiedName, std::type_index cppType, Factory factory, std::vector<FieldInfo> fields,
        std::vector<MethodInfo> methods = {});

    const std::string& Name() const { return name_; }
    const std::string& ShortName() const { return shortName_; }
    std::type_index CppType() const { return cppType_; }
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;
    // The methods authored event bindings may call (T::RegisterMethods, or a base's).
    const std::vector<MethodInfo>& Methods() const { return methods_; }
    const MethodInfo* FindMethod(std::string_view name) const;

    // A new instance, not attached to any object.
    std::unique_ptr<Component> CreateInstance() const;
    // Adds a new instance to `go` (lifecycle as AddComponent); nullptr when refused.
    Component* Create(GameObject& go) const;
    // The field values of a freshly made instance (references null).
    nlohmann::ordered_json Defaults() const;

private:
    std::string name_;
    std::string shortName_;
    std::type_index cppType_;
    Factory factory_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
};

class ComponentRegistry {
public:
    // Registers T once (later calls return the first entry). Fields come from the inline
    // (name, member) pairs, else from T::RegisterFields (or a base's).
    template<class T, class... Pairs> static const ComponentType& Register(Pairs... fieldPairs)
    {
        static const ComponentType& entry = Add(MakeType<T>(fieldPairs...));
        return entry;
    }

    // Registers a type made at run time (a module's component class). Registering a name again for
    // the same C++ type returns the first entry; for another C++ type it throws std::invalid_argument.
    static const ComponentType& Register(ComponentType type);

    static const ComponentType* Find(std::string_view qualifiedName);
    // The only type with that short name; nullptr when none or ambiguous.
    static const ComponentType* FindByShortName(std::string_view shortName);
    static const ComponentType* FindByType(const std::type_info& type);
    static std::vector<const ComponentType*> All();

private:
    static const ComponentType& Add(ComponentType type);

    template<class T, class M, class B, class... Rest>
    static void AddPairs(FieldTable<T>& table, const char* name, M B::*member, Rest... rest)
    {
        table.Field(name, member);
        if constexpr (sizeof...(Rest) > 0)
            AddPairs(table, rest...);
    }

    template<class T, class... Pairs> static ComponentType MakeType(Pairs... fieldPairs)
    {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        FieldTable<T> table;
        if constexpr (sizeof...(Pairs) > 0) {
            AddPairs(table, fieldPairs...);
        } else if constexpr (requires(FieldTable<T> & t) { T::RegisterFields(t); }) {
            T::RegisterFields(table);
        } else if constexpr (requires { &T::RegisterFields; }) {
            using Owner = typename detail::RegisterFieldsOwner<decltype(&T::RegisterFields)>::type;
            table.template Inherit<Owner>();
        }
        MethodTable<T> methods;
        if constexpr (requires(MethodTable<T> & m) { T::RegisterMethods(m); }) {
            T::RegisterMethods(methods);
        } else if constexpr (requires { &T::RegisterMethods; }) {
            using Owner = typename detail::RegisterMethodsOwner<decltype(&T::RegisterMethods)>::type;
            methods.template Inherit<Owner>();
        }
        Factory factory;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        return ComponentType(
            TypeName<T>(), std::type_index(typeid(T)), std::move(factory), table.Take(), methods.Take());
    }
    using Factory = ComponentType::Factory;
};

} // namespace engine

#define GC_DETAIL_CONCAT2(a, b) a##b
#define GC_DETAIL_CONCAT(a, b) GC_DETAIL_CONCAT2(a, b)
// Registers a component type at start-up (in its .cpp, at namespace scope).
#define GC_REGISTER_COMPONENT(Type, ...)                                                                               \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool GC_DETAIL_CONCAT(gcComponentRegistered_, __LINE__)                                     \
        = (::engine::ComponentRegistry::Register<Type>(__VA_ARGS__), true);                                            \
    }

// Record and event-binding field kinds, so every table sees them.
#include "engine/core/EventBindingList.h"
#include "engine/core/RecordRegistry.h"
