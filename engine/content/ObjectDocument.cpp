/*
 * Converts object trees to and from JSON, with references between objects written as integer ids.
 * Reading takes two passes: Build creates the objects and components and records their ids, then
 * ReadFields fills in the fields, when the ids are known. Writing mirrors this, with CollectIds
 * numbering the tree before WriteObject emits it. A scene is read as a list of such trees, which
 * become live objects once the whole list has been read.
 */
#include "engine/content/ObjectDocument.h"

#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"

namespace engine::content {

using engine::json::Json;

namespace {

// A component whose fields wait for the second pass. The fields pointer leads into the caller's
// document, which must stay unchanged until Read returns.
struct PendingFields {
    Component* component;
    const ComponentType* type;
    const Json* fields;
    std::string place;
};

// Good for one document: the ids and the pending fields build up in its members and are not reset.
class Reader {
public:
    Ref<GameObject> Read(const Json& document)
    {
        Ref<GameObject> root;
        try {
            root = Build(document, nullptr, "root");
            // Runs after the whole tree exists, so a field may refer to an object that appears
            // later in the document.
            for (const auto& pending : pending_) {
                ReadFields(pending);
            }
        } catch (...) {
            if (root) {
                // The caller has not received the tree yet, so it is destroyed here before the
                // error goes on.
                Object::DestroyImmediate(root.Get());
            }
            throw;
        }
        return root;
    }

private:
    [[noreturn]] static void Fail(const std::string& place, const std::string& what)
    {
        throw SerializationError(place + ": " + what);
    }

    void Register(const Json& node, Object* object, const std::string& place)
    {
        const auto it = node.find("id");
        if (it == node.end()) {
            return;
        }
        if (!it->is_number_integer()) {
            Fail(place, "\"id\" must be an integer");
        }
        // Game objects and components share one range of ids, so a component may not reuse its
        // object's number. Nodes without an id are allowed; they just cannot be referred to.
        if (!ids_.emplace(it->get<std::int64_t>(), object).second) {
            Fail(place, "the id " + std::to_string(it->get<std::int64_t>()) + " is used twice");
        }
    }

    Ref<GameObject> Build(const Json& node, Transform* parent, const std::string& place)
    {
        if (!node.is_object()) {
            Fail(place, "an object must be a JSON object");
        }
        const std::string name = node.value("name", std::string());
        // Only the root has no parent and is created as a template; the other objects are created
        // under their parent's transform.
        Ref<GameObject> go = parent ? GameObject::Create(name, *parent) : GameObject::CreateTemplate(name);
        if (!go) {
            Fail(place, "the object could not be created");
        }
        // The place grows with the depth and leads an error message to its node, as in: root
        // "Door".children[1] "Handle".components[0].
        const std::string here = place + " \"" + name + "\"";
        Register(node, go.Get(), here);
        if (const auto components = node.find("components"); components != node.end()) {
            if (!components->is_array()) {
                Fail(here, "\"components\" must be an array");
            }
            for (std::size_t i = 0; i < components->size(); ++i) {
                AddComponent(*go, (*components)[i], here + ".components[" + std::to_string(i) + "]");
            }
        }
        if (const auto children = node.find("children"); children != node.end()) {
            if (!children->is_array()) {
                Fail(here, "\"children\" must be an array");
            }
            for (std::size_t i = 0; i < children->size(); ++i) {
                Build((*children)[i], &go->GetTransform(), here + ".children[" + std::to_string(i) + "]");
            }
        }
        if (!node.value("active", true)) {
            go->SetActive(false);
        }
        return go;
    }

    void AddComponent(GameObject& go, const Json& node, const std::string& place)
    {
        if (!node.is_object() || !node.contains("type") || !node["type"].is_string()) {
            Fail(place, "a component needs a \"type\" string");
        }
        const std::string typeName = node["type"].get<std::string>();
        const ComponentType* type = ComponentRegistry::Find(typeName);
        if (!type) {
            Fail(place, "unknown component type \"" + typeName + "\"");
        }
        Component* component = nullptr;
        // A game object already has its transform, so a Transform entry describes the existing one
        // instead of creating a second.
        if (type->CppType() == std::type_index(typeid(Transform))) {
            component = &go.GetTransform();
        } else {
            component = type->Create(go);
        }
        if (!component) {
            Fail(place, "the component \"" + typeName + "\" could not be added");
        }
        Register(node, component, place);
        // A missing "enabled" means true. Components that are not behaviours have no such switch,
        // and the key is not looked at for them.
        if (auto* behaviour = dynamic_cast<Behaviour*>(component); behaviour && !node.value("enabled", true)) {
            behaviour->SetEnabled(false);
        }
        if (const auto fields = node.find("fields"); fields != node.end()) {
            if (!fields->is_object()) {
                Fail(place, "\"fields\" must be an object");
            }
            pending_.push_back({component, type, &*fields, place + " (" + typeName + ")"});
        }
    }

    void ReadFields(const PendingFields& pending)
    {
        // Given to the field readers to turn an id into its object. It returns a plain Object
        // pointer and does not check whether its type suits the field.
        const RefReader resolve = [this, &pending](const Json& id) -> Object* {
            if (!id.is_number_integer()) {
                Fail(pending.place, "an object reference must be a document id");
            }
            const auto it = ids_.find(id.get<std::int64_t>());
            if (it == ids_.end()) {
                Fail(pending.place, "no object with id " + std::to_string(id.get<std::int64_t>()));
            }
            return it->second;
        };
        for (const auto& [key, value] : pending.fields->items()) {
            // An unknown key is an error rather than being skipped, so a misspelt field name does
            // not silently leave a default value.
            const FieldInfo* field = pending.type->FindField(key);
            if (!field) {
                Fail(pending.place, "unknown field \"" + key + "\"");
            }
            try {
                field->read(*pending.component, value, resolve);
            } catch (const SerializationError& error) {
                // Adds the component's place and the field name, which the field reader's own
                // message may lack.
                Fail(pending.place + "." + key, error.what());
            }
        }
    }

    std::unordered_map<std::int64_t, Object*> ids_;
    std::vector<PendingFields> pending_;
};

void CollectIds(const GameObject& go, std::unordered_map<const Object*, std::int64_t>& ids)
{
    // Numbers the object, then its components, then its children in depth: a root with two
    // components takes 1, 2 and 3, and its first child 4. The size is read before the insertion,
    // so ids start at 1.
    ids.emplace(&go, static_cast<std::int64_t>(ids.size() + 1));
    for (const auto& component : go.GetAllComponents()) {
        ids.emplace(component.Get(), static_cast<std::int64_t>(ids.size() + 1));
    }
    const Transform& transform = go.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) {
        CollectIds(*transform.GetChild(i)->GetGameObject(), ids);
    }
}

Json WriteObject(const GameObject& go, const std::unordered_map<const Object*, std::int64_t>& ids)
{
    const RefWriter write = [&ids](const Object* target) -> Json {
        const auto it = ids.find(target);
        // A target outside the written tree has no id and becomes null.
        return it == ids.end() ? Json() : Json(it->second);
    };
    Json node = Json::object();
    node["name"] = go.GetName();
    // at() throws for an object that was not numbered, so the tree must not change between
    // CollectIds and this walk.
    node["id"] = ids.at(&go);
    node["active"] = go.ActiveSelf();
    Json components = Json::array();
    for (const auto& ref : go.GetAllComponents()) {
        const Component* component = ref.Get();
        const ComponentType* type = ComponentRegistry::FindByType(typeid(*component));
        // Unregistered types are left out, since the reader would reject their name as unknown.
        if (!type) {
            continue;
        }
        Json entry = Json::object();
        entry["type"] = type->Name();
        entry["id"] = ids.at(component);
        if (const auto* behaviour = dynamic_cast<const Behaviour*>(component)) {
            entry["enabled"] = behaviour->IsEnabled();
        }
        Json fields = Json::object();
        for (const auto& field : type->Fields()) {
            fields[field.name] = field.write(*component, write);
        }
        entry["fields"] = std::move(fields);
        components.push_back(std::move(entry));
    }
    node["components"] = std::move(components);
    Json children = Json::array();
    const Transform& transform = go.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) {
        children.push_back(WriteObject(*transform.GetChild(i)->GetGameObject(), ids));
    }
    node["children"] = std::move(children);
    return node;
}

}  // namespace

Ref<GameObject> ObjectDocument::ReadTemplate(const Json& document)
{
    return Reader().Read(document);
}

Json ObjectDocument::Write(const GameObject& root)
{
    std::unordered_map<const Object*, std::int64_t> ids;
    // Has to cover the whole tree first, so that a reference to an object written later already
    // has its number.
    CollectIds(root, ids);
    return WriteObject(root, ids);
}

void ObjectDocument::ReadSceneRoots(const Json& document)
{
    const auto roots = document.find("roots");
    if (roots == document.end() || !roots->is_array()) {
        throw SerializationError("scene: \"roots\" must be an array");
    }
    std::vector<Ref<GameObject>> templates;
    try {
        for (const auto& root : *roots) {
            // Each root gets its own Reader, so ids need to be unique only within one root, and a
            // reference cannot reach into another.
            templates.push_back(ReadTemplate(root));
        }
    } catch (...) {
        // One bad root rejects the scene: the templates read before it are destroyed, and nothing
        // has been instantiated yet.
        for (auto& t : templates) {
            Object::DestroyImmediate(t.Get());
        }
        throw;
    }
    for (auto& t : templates) {
        Ref<GameObject> live = Instantiate(*t);
        if (live) {
            // Sets the document's name on the live object, whatever name the copy was given.
            live->SetName(t->GetName());
        }
        // The template was only a step on the way and is destroyed even when no live object came
        // of it.
        Object::DestroyImmediate(t.Get());
    }
}

}  // namespace engine::content
