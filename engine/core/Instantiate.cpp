/*
 * Copies an object tree in two passes and then places the copy. CloneNode builds the objects and
 * components and records each original with its counterpart; CloneDetached then copies the fields,
 * translating references through that record. Attach gives the finished tree its owner and scene,
 * and only then lets lifecycle hooks run.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/detail/World.h"

namespace engine {
namespace detail {

std::unique_ptr<GameObject> World::CloneNode(const GameObject& src, CloneContext& ctx)
{
    // Scene and template flag are provisional; Attach sets the real ones through SetPlacement.
    auto copy = NewObject(src.GetName(), nullptr, false);
    copy->activeSelf_ = src.activeSelf_;
    ctx.copies[&src] = copy.get();
    // The new object already has a Transform, so the source's is paired with it instead of being
    // created again.
    ctx.copies[src.transform_] = copy->transform_;
    ctx.components.emplace_back(src.transform_, copy->transform_);
    for (const auto& c : src.components_) {
        if (c.get() == src.transform_ || c->IsDestroyed())
            continue;
        const Component& component = *c;
        const ComponentType* type = c->type_ ? c->type_ : ComponentRegistry::FindByType(typeid(component));
        if (!type) {
            Log::Warning("Instantiate: '" + src.GetName() + "' has a component of the unregistered type '"
                + TypeNameOf(typeid(component)) + "'; it is not copied.");
            continue;
        }
        std::unique_ptr<Component> made = type->CreateInstance();
        made->gameObject_ = copy.get();
        // The enabled flag is carried over here, before any hook can run. Both sides must be
        // behaviours for the casts to hold.
        if (c->isBehaviour_ && made->isBehaviour_)
            static_cast<Behaviour&>(*made).enabled_ = static_cast<const Behaviour&>(*c).enabled_;
        ctx.copies[c.get()] = made.get();
        ctx.components.emplace_back(c.get(), made.get());
        copy->components_.push_back(std::move(made));
    }
    for (const auto& child : src.children_) {
        auto childCopy = CloneNode(*child, ctx);
        childCopy->parent_ = copy.get();
        copy->children_.push_back(std::move(childCopy));
    }
    return copy;
}

std::unique_ptr<GameObject> World::CloneDetached(const GameObject& original)
{
    CloneContext ctx;
    auto root = CloneNode(original, ctx);
    // An object that was not cloned maps to itself, which leaves references to the outside
    // unchanged.
    RefMapper map = [&ctx](Object* o) -> Object* {
        auto it = ctx.copies.find(o);
        return it == ctx.copies.end() ? o : it->second;
    };
    // Runs after the whole tree exists, so a field on the root can refer to a component deep in a
    // child and still find its copy.
    for (auto& [from, to] : ctx.components) {
        const ComponentType* type = to->GetComponentType();
        if (!type)
            continue;
        for (const auto& field : type->Fields())
            field.copy(*from, *to, map);
    }
    return root;
}

Ref<GameObject> World::Attach(std::unique_ptr<GameObject> root, Transform* parent)
{
    GameObject* raw = root.get();
    if (parent) {
        GameObject& p = *parent->gameObject_;
        raw->parent_ = &p;
        SetPlacement(*raw, p.scene_, p.template_);
        p.children_.push_back(std::move(root));
    } else {
        Scene& scene = engine_.Scenes().GetActiveScene();
        SetPlacement(*raw, &scene, false);
        scene.roots_.push_back(std::move(root));
    }
    // The handle is made before SyncTree because hooks run in there and may destroy the new
    // object.
    Ref<GameObject> result(raw);
    if (raw->scene_)
        SyncTree(*raw);
    return result;
}

} // namespace detail

Ref<GameObject> Instantiate(const GameObject& original, Transform* parent)
{
    if (original.IsDestroyed())
        return {};
    // A destroyed parent counts as none, so the copy becomes a root of the active scene.
    if (parent && parent->IsDestroyed())
        parent = nullptr;
    detail::World& world = Engine::Current().GetWorld();
    auto copy = world.CloneDetached(original);
    // Renamed before Attach, so hooks already see the final name.
    copy->SetName(original.GetName() + "(Clone)");
    return world.Attach(std::move(copy), parent);
}

} // namespace engine
