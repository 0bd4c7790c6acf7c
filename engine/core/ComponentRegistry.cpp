/*
 * Keeps one process-wide, mutex-guarded list of component types and answers lookups by qualified
 * name, short name or C++ type. Each entry pairs a factory with field and method tables, from
 * which instances and their default values are made. Lookups return pointers that are used after
 * the lock is released. The detail helpers serve the field readers: they resolve object
 * references, raise field errors and keep a per-thread trail of places that prefixes logged
 * errors.
 */
#include "engine/core/ComponentRegistry.h"

#include <deque>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    // Appending to a deque leaves references to existing elements valid, which a vector would not.
    // Pointers from the lookups and each component's type_ rely on that, so entries must not be
    // erased or reordered.
    std::deque<ComponentType> types; // stable addresses
};

Registry& GetRegistry()
{
    // Built on first use, so registrations run by static initialisers in other .cpp files work in
    // whatever order those run.
    static Registry registry;
    return registry;
}

} // namespace

const char* FieldKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Bool:
        return "Bool";
    case FieldKind::Int:
        return "Int";
    case FieldKind::Int64:
        return "Int64";
    case FieldKind::Float:
        return "Float";
    case FieldKind::Double:
        return "Double";
    case FieldKind::String:
        return "String";
    case FieldKind::Vector2:
        return "Vector2";
    case FieldKind::Vector3:
        return "Vector3";
    case FieldKind::Vector4:
        return "Vector4";
    case FieldKind::Quaternion:
        return "Quaternion";
    case FieldKind::Color:
        return "Color";
    case FieldKind::Rect:
        return "Rect";
    case FieldKind::ObjectRef:
        return "ObjectRef";
    case FieldKind::List:
        return "List";
    case FieldKind::Json:
        return "Json";
    case FieldKind::Record:
        return "Record";
    case FieldKind::PolymorphicRecord:
        return "PolymorphicRecord";
    case FieldKind::EventBindings:
        return "EventBindings";
    }
    return "?";
}

namespace detail {

GameObject* OwningObject(Object* target)
{
    if (auto* go = dynamic_cast<GameObject*>(target))
        return go;
    if (auto* c = dynamic_cast<Component*>(target))
        return c->GetGameObject().Get();
    return nullptr;
}

GameObject* AsGameObject(Object* target) { return dynamic_cast<GameObject*>(target); }

Component* FindComponentOn(GameObject* go, const std::function<bool(Component*)>& matches)
{
    if (!go)
        return nullptr;
    // The first match in GetAllComponents order wins; empty refs are skipped before the predicate
    // sees them.
    for (auto& ref : go->GetAllComponents())
        if (Component* c = ref.Get(); c && matches(c))
            return c;
    return nullptr;
}

void ThrowFieldError(const std::string& message) { throw SerializationError(message); }

namespace {
// Per thread, so documents read on different threads do not mix their places.
thread_local std::vector<std::string> placeSegments;
}

FieldPlace::FieldPlace(std::string segment) { placeSegments.push_back(std::move(segment)); }

// Removes the last segment, whichever object is destroyed, so places must end in reverse order of
// creation and on the same thread, as scoped locals do.
FieldPlace::~FieldPlace() { placeSegments.pop_back(); }

std::string FieldPlace::Current()
{
    // Segments are joined without a separator, so each brings its own punctuation: ".setters" then
    // "[2]" gives ".setters[2]".
    std::string out;
    for (const auto& segment : placeSegments)
        out += segment;
    return out.empty() ? std::string("Document") : out;
}

void ReportLoadError(const std::string& message) { Log::Error(FieldPlace::Current() + ": " + message); }

} // namespace detail

ComponentType::ComponentType(std::string qualifiedName, std::type_index cppType, Factory factory,
    std::vector<FieldInfo> fields, std::vector<MethodInfo> methods)
    : name_(std::move(qualifiedName)),
      shortName_(ShortTypeName(name_)),
      cppType_(cppType),
      factory_(std::move(factory)),
      fields_(std::move(fields)),
      methods_(std::move(methods))
{
}

const MethodInfo* ComponentType::FindMethod(std::string_view name) const
{
    for (const auto& m : methods_)
        if (m.name == name)
            return &m;
    return nullptr;
}

const FieldInfo* ComponentType::FindField(std::string_view name) const
{
    for (const auto& f : fields_)
        if (f.name == name)
            return &f;
    return nullptr;
}

std::unique_ptr<Component> ComponentType::CreateInstance() const
{
    if (!factory_)
        throw std::logic_error("Component type '" + name_ + "' has no factory (not default-constructible).");
    std::unique_ptr<Component> c = factory_();
    // Set after construction, so the component's own constructor does not see this value yet.
    if (c)
        c->type_ = this;
    return c;
}

Component* ComponentType::Create(GameObject& go) const { return go.AddComponent(CreateInstance()); }

nlohmann::ordered_json ComponentType::Defaults() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // A type without a factory yields an empty object here, where CreateInstance would throw.
    if (!factory_)
        return out;
    std::unique_ptr<Component> sample = CreateInstance();
    // No document exists to supply ids, so any reference the sample holds is written as null.
    RefWriter none = [](const Object*) { return nlohmann::ordered_json(); };
    for (const auto& f : fields_)
        out[f.name] = f.write(*sample, none);
    return out;
}

const ComponentType& ComponentRegistry::Add(ComponentType type)
{
    Registry& r = GetRegistry();
    // One lock covers both the scan and the append, so two threads cannot both add the same name.
    std::lock_guard lock(r.mutex);
    for (auto& existing : r.types) {
        if (existing.Name() != type.Name())
            continue;
        // The first registration wins: the new entry's factory, fields and methods are dropped.
        if (existing.CppType() == type.CppType())
            return existing;
        throw std::invalid_argument(
            "Component type name '" + type.Name() + "' is already registered for another type.");
    }
    r.types.push_back(std::move(type));
    return r.types.back();
}

const ComponentType& ComponentRegistry::Register(ComponentType type) { return Add(std::move(type)); }

const ComponentType* ComponentRegistry::Find(std::string_view qualifiedName)
{
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& t : r.types)
        if (t.Name() == qualifiedName)
            return &t;
    return nullptr;
}

const ComponentType* ComponentRegistry::FindByShortName(std::string_view shortName)
{
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    const ComponentType* found = nullptr;
    for (auto& t : r.types) {
        if (t.ShortName() != shortName)
            continue;
        // A second match makes the name ambiguous, so two types sharing the short name "Foo" give
        // nullptr, not the earlier one.
        if (found)
            return nullptr;
        found = &t;
    }
    return found;
}

const ComponentType* ComponentRegistry::FindByType(const std::type_info& type)
{
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    std::type_index wanted(type);
    // If one C++ type was registered under two names, the earlier entry is returned.
    for (auto& t : r.types)
        if (t.CppType() == wanted)
            return &t;
    return nullptr;
}

std::vector<const ComponentType*> ComponentRegistry::All()
{
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    // A snapshot in registration order; types added later do not appear in it.
    std::vector<const ComponentType*> out;
    for (auto& t : r.types)
        out.push_back(&t);
    return out;
}

} // namespace engine
