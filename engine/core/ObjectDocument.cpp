/*
 * Converts between JSON documents and object trees. Reading has two stages on one DocumentReader:
 * BuildTree creates detached objects and components while recording ids and queuing field blocks,
 * then ReadFields fills the fields once the ids are known. Trees reach the world or a scene only
 * after both stages, and until then unique_ptrs own the roots, so an exception discards them.
 * Writing mirrors this on one DocumentWriter: Number assigns ids, then Write emits the JSON that
 * refers to them. Templates, instances and scenes share both halves and differ in where the
 * finished roots go.
 */
#include "engine/core/ObjectDocument.h"

#include <map>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/detail/World.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Dumping keeps the JSON quotes of a string, so the integer 4 and the string "4" become different
// keys and cannot be mistaken for each other.
std::string IdKey(const Json& id) { return id.dump(); }

// Builds detached trees from documents; fields are read once every tree exists, so references may
// point anywhere in the document.
class DocumentReader {
public:
    // Creates one root and everything below it but reads no component fields. The queued entries
    // point into `node`, so the document must stay alive and unchanged until ReadFields has run.
    std::unique_ptr<GameObject> BuildTree(const Json& node, const std::string& parentPath)
    {
        if (!node.is_object())
            Fail(parentPath, "an object entry must be a JSON object");
        auto nameIt = node.find("name");
        if (nameIt == node.end() || !nameIt->is_string())
            Fail(parentPath, "an object entry needs a string \"name\"");
        std::string path
            = parentPath.empty() ? nameIt->get<std::string>() : parentPath + "/" + nameIt->get<std::string>();
        auto root = detail::World::NewObject(nameIt->get<std::string>(), nullptr, false);
        Fill(*root, node, path);
        return root;
    }

    // Call once, after BuildTree has run for every root. Running it between roots would make a
    // reference to a later root fail as an unknown id.
    void ReadFields()
    {
        RefReader reader = [this](const Json& id) -> Object* {
            if (!id.is_number_integer() && !id.is_string())
                throw SerializationError("an object reference must be an id (integer or string) or null");
            auto it = ids_.find(IdKey(id));
            if (it == ids_.end())
                throw SerializationError("no object or component has the id " + id.dump() + " in the document");
            return it->second.Get();
        };
        for (auto& p : pending_) {
            const ComponentType& type = *p.component->GetComponentType();
            for (auto& [key, value] : p.fields->items()) {
                const FieldInfo* field = type.FindField(key);
                if (!field) {
                    Log::Warning("Document: " + p.path + ": " + type.Name() + " has no serialized field '" + key
                        + "'; skipped.");
                    continue;
                }
                detail::FieldPlace place("Document at '" + p.path + "': " + type.Name() + "." + key);
                // Either error is rethrown with the object path, component type and field name,
                // because the inner message alone does not tell which object in a large document
                // is at fault.
                try {
                    field->read(*p.component, value, reader);
                } catch (const SerializationError& e) {
                    Fail(p.path, type.Name() + "." + key + ": " + e.what());
                } catch (const json::JsonError& e) {
                    // A number that does not fit the field (1e39 into a float).
                    Fail(p.path, type.Name() + "." + key + ": " + e.what());
                }
            }
        }
        // The entries hold raw pointers into the document and the trees, so they are dropped as
        // soon as they have been used.
        pending_.clear();
    }

private:
    // Work left for ReadFields. Neither pointer owns anything: the component belongs to a tree
    // under construction and the fields to the caller's document. The path is copied for error
    // messages.
    struct Pending {
        Component* component;
        const Json* fields;
        std::string path;
    };

    [[noreturn]] static void Fail(const std::string& path, const std::string& what)
    {
        throw SerializationError("Document" + (path.empty() ? std::string() : " at '" + path + "'") + ": " + what);
    }

    // Objects and components share one id space, so an object and a component may not both use 3.
    // An entry with a missing or null id is still built, but nothing in the document can refer to
    // it.
    void Remember(const Json& entry, Object& obj, const std::string& path)
    {
        auto id = entry.find("id");
        if (id == entry.end() || id->is_null())
            return;
        if (!id->is_number_integer() && !id->is_string())
            Fail(path, "\"id\" must be an integer or a string");
        // emplace leaves an existing key untouched and returns false, which is how a duplicate is
        // detected instead of silently redirecting earlier references.
        if (!ids_.emplace(IdKey(*id), Ref<Object>(&obj)).second)
            Fail(path, "the id " + id->dump() + " is used twice");
    }

    // Applies an entry to an object that already exists, which lets roots and children share it
    // although they are created differently. The caller has already checked and used the name.
    void Fill(GameObject& go, const Json& node, const std::string& path)
    {
        Remember(node, go, path);
        if (auto active = node.find("active"); active != node.end()) {
            if (!active->is_boolean())
                Fail(path, "\"active\" must be a boolean");
            go.SetActive(active->get<bool>());
        }
        if (auto comps = node.find("components"); comps != node.end()) {
            if (!comps->is_array())
                Fail(path, "\"components\" must be an array");
            // Declared per object, so the limit of one engine.Transform entry applies to each
            // object separately.
            bool transformSeen = false;
            for (const auto& entry : *comps)
                AddComponentEntry(go, entry, path, transformSeen);
        }
        if (auto children = node.find("children"); children != node.end()) {
            if (!children->is_array())
                Fail(path, "\"children\" must be an array");
            for (const auto& child : *children) {
                if (!child.is_object() || !child.contains("name") || !child["name"].is_string())
                    Fail(path, "a child entry needs a string \"name\"");
                auto made = GameObject::Create(child["name"].get<std::string>(), go.GetTransform());
                // Recursion extends the path by a level, so an error in a nested child reads like
                // "Document at 'Root/Child': ...".
                Fill(*made, child, path + "/" + made->GetName());
            }
        }
    }

    // Creates or finds the component for an entry, applies its id and enabled flag, and queues its
    // fields. Field values wait because they may name objects that have not been built yet.
    void AddComponentEntry(GameObject& go, const Json& entry, const std::string& path, bool& transformSeen)
    {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            Fail(path, "a component entry needs a string \"type\"");
        std::string typeName = entry["type"].get<std::string>();
        const ComponentType* type = ComponentRegistry::Find(typeName);
        if (!type)
            Fail(path, "no component type is registered as '" + typeName + "'");
        Component* component = nullptr;
        // An object comes with its transform, so this entry configures the existing one; other
        // types are instantiated through the registry and added.
        if (type->CppType() == typeid(Transform)) {
            if (transformSeen)
                Fail(path, "more than one engine.Transform entry");
            transformSeen = true;
            component = &go.GetTransform();
        } else {
            std::unique_ptr<Component> made;
            // Whatever standard exception creation throws becomes a SerializationError with the
            // object's path, so callers have one error type to handle.
            try {
                made = type->CreateInstance();
            } catch (const std::exception& e) {
                Fail(path, e.what());
            }
            component = go.AddComponent(std::move(made));
            if (!component)
                Fail(path, "the component '" + typeName + "' cannot be added");
        }
        Remember(entry, *component, path);
        if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
            if (!enabled->is_boolean())
                Fail(path, "\"enabled\" must be a boolean");
            // The flag's type is checked for every component, but the value is applied only to a
            // Behaviour; on other components it has no effect.
            if (auto* b = dynamic_cast<Behaviour*>(component))
                b->SetEnabled(enabled->get<bool>());
        }
        if (auto fields = entry.find("fields"); fields != entry.end()) {
            if (!fields->is_object())
                Fail(path, "\"fields\" of " + typeName + " must be an object");
            // Takes the address of the JSON value itself rather than a copy, which is why the
            // document has to outlive the queue.
            pending_.push_back({component, &*fields, path});
        }
    }

    // Filled across all trees read by this reader, so an id must be unique in the whole document,
    // not just below one root.
    std::map<std::string, Ref<Object>> ids_;
    std::vector<Pending> pending_;
};

// Numbers trees and then writes them. Number must have covered a tree before Write sees it, since
// ids_.at throws for an object without an id.
class DocumentWriter {
public:
    // Goes depth first: the object, its components, then its children. A root with two components
    // takes 1, 2 and 3, and its first child takes 4. The counter carries on over further calls, so
    // several roots can share a document.
    void Number(const GameObject& root)
    {
        ids_[&root] = next_++;
        for (auto& c : root.GetAllComponents())
            ids_[c.Get()] = next_++;
        const Transform& t = root.GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i)
            Number(*t.GetChild(i)->GetGameObject());
    }

    Json Write(const GameObject& go)
    {
        Json node = Json::object();
        node["id"] = ids_.at(&go);
        node["name"] = go.GetName();
        node["active"] = go.ActiveSelf();
        RefWriter writer = [this](const Object* target) -> Json {
            auto it = ids_.find(target);
            if (it != ids_.end())
                return it->second;
            // One warning per writer, however many references lead outside, so a large scene does
            // not flood the log.
            if (!warned_) {
                warned_ = true;
                Log::Warning("Document: a reference to an object outside the written tree is written as null.");
            }
            return Json();
        };
        Json comps = Json::array();
        for (auto& ref : go.GetAllComponents()) {
            Component& c = *ref;
            const ComponentType* type = c.GetComponentType();
            if (!type) {
                Log::Warning("Document: '" + go.GetName() + "' has a component of the unregistered type '"
                    + c.GetTypeName() + "'; it is not written.");
                continue;
            }
            Json entry = Json::object();
            entry["type"] = type->Name();
            entry["id"] = ids_.at(&c);
            if (auto* b = dynamic_cast<const Behaviour*>(&c))
                entry["enabled"] = b->IsEnabled();
            Json fields = Json::object();
            for (const auto& f : type->Fields())
                fields[f.name] = f.write(c, writer);
            entry["fields"] = std::move(fields);
            comps.push_back(std::move(entry));
        }
        node["components"] = std::move(comps);
        const Transform& t = go.GetTransform();
        // Leaves get no "children" key, which the reader treats the same as having no children.
        if (t.ChildCount() > 0) {
            Json children = Json::array();
            for (int i = 0; i < t.ChildCount(); ++i)
                children.push_back(Write(*t.GetChild(i)->GetGameObject()));
            node["children"] = std::move(children);
        }
        return node;
    }

private:
    std::map<const Object*, std::int64_t> ids_;
    std::int64_t next_ = 1;
    bool warned_ = false;
};

// One reader serves all the roots, so a field in one root may refer to an object in another. A
// document without "objects" yields an empty list, and any error destroys the roots built so far.
std::vector<std::unique_ptr<GameObject>> BuildScene(const Json& doc)
{
    if (!doc.is_object())
        throw SerializationError("Scene document: must be a JSON object");
    auto objects = doc.find("objects");
    if (objects != doc.end() && !objects->is_array())
        throw SerializationError("Scene document: \"objects\" must be an array");
    DocumentReader reader;
    std::vector<std::unique_ptr<GameObject>> roots;
    if (objects != doc.end())
        for (const auto& node : *objects)
            roots.push_back(reader.BuildTree(node, {}));
    reader.ReadFields();
    return roots;
}

std::string SceneName(const Json& doc)
{
    auto name = doc.find("name");
    if (name == doc.end())
        return "Untitled";
    if (!name->is_string())
        throw SerializationError("Scene document: \"name\" must be a string");
    return name->get<std::string>();
}

} // namespace

Ref<GameObject> ObjectDocument::ReadTemplate(const nlohmann::ordered_json& doc)
{
    DocumentReader reader;
    auto root = reader.BuildTree(doc, {});
    reader.ReadFields();
    detail::World& world = Engine::Current().GetWorld();
    detail::World::SetPlacement(*root, nullptr, true);
    // Taken before the move, after which `root` is null.
    Ref<GameObject> result(root.get());
    world.Templates().push_back(std::move(root));
    return result;
}

Ref<GameObject> ObjectDocument::Instantiate(const nlohmann::ordered_json& doc, Transform* parent)
{
    DocumentReader reader;
    auto root = reader.BuildTree(doc, {});
    reader.ReadFields();
    return Engine::Current().GetWorld().Attach(std::move(root), parent);
}

nlohmann::ordered_json ObjectDocument::Write(const GameObject& root)
{
    DocumentWriter writer;
    writer.Number(root);
    return writer.Write(root);
}

std::vector<Ref<GameObject>> SceneSerializer::Read(const nlohmann::ordered_json& doc, Scene& scene)
{
    // Everything is built and checked before the scene is touched, so a bad document adds no
    // roots. The document's own name is not used here.
    auto roots = BuildScene(doc);
    detail::World& world = Engine::Current().GetWorld();
    std::vector<Ref<GameObject>> added;
    for (auto& root : roots) {
        detail::World::SetPlacement(*root, &scene, false);
        added.emplace_back(root.get());
        world.OwnerListOfScene(scene).push_back(std::move(root));
    }
    // In a loaded scene, syncing starts only after every root is in the owner list. Going through
    // the Ref skips a root that was destroyed while an earlier one was synced.
    if (scene.IsLoaded())
        for (auto& r : added)
            if (GameObject* go = r.Get())
                world.SyncTree(*go);
    return added;
}

void SceneSerializer::Load(const nlohmann::ordered_json& doc)
{
    std::string name = SceneName(doc);
    // Built (and checked) before the load, so a bad document unloads nothing.
    auto roots = std::make_shared<std::vector<std::unique_ptr<GameObject>>>(BuildScene(doc));
    Engine::Current().Scenes().LoadScene(name, [roots](Scene& scene) {
        detail::World& world = Engine::Current().GetWorld();
        std::vector<Ref<GameObject>> added;
        for (auto& root : *roots) {
            detail::World::SetPlacement(*root, &scene, false);
            added.emplace_back(root.get());
            world.OwnerListOfScene(scene).push_back(std::move(root));
        }
        // The moved-from entries are null, and copies of the lambda share this vector, so emptying
        // it means a repeated call would find nothing to add.
        roots->clear();
        for (auto& r : added)
            if (GameObject* go = r.Get())
                world.SyncTree(*go);
    });
}

nlohmann::ordered_json SceneSerializer::Write(const Scene& scene)
{
    DocumentWriter writer;
    auto roots = scene.GetRootGameObjects();
    // All roots are numbered before any is written; otherwise a reference from the first root to
    // the second would come out as null.
    for (auto& r : roots)
        writer.Number(*r);
    Json doc = Json::object();
    doc["name"] = scene.GetName();
    Json objects = Json::array();
    for (auto& r : roots)
        objects.push_back(writer.Write(*r));
    doc["objects"] = std::move(objects);
    return doc;
}

} // namespace engine
