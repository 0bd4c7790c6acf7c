#pragma once
// Helpers over engine objects that the framework and the downloaded gameplay share: hierarchy
// paths and base names, UI rectangle layout, overlay cameras and view sizes, graphic opacity,
// 2D box tests, component look-ups among direct children and siblings, and deep copies through
// the JSON serializer. A none argument gives the documented neutral result.
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/json/Json.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace GameCore {

class EngineExt {
public:
    EngineExt() = delete;

    // The names of `transform` and its ancestors joined with "/", the top-most first, stopping just
    // below `relativeTo`; up to the root when `relativeTo` is none or no ancestor.
    static std::string GetHierarchyPath(
        const engine::Transform* transform, const engine::Transform* relativeTo = nullptr);
    static void SetScale(engine::Transform* transform, float scale);

    static void StretchToFillParent(
        engine::ui::RectTransform& self, float horizontalPadding = 0, float verticalPadding = 0);
    static void SetPadding(engine::ui::RectTransform& self, float horizontal, float vertical);
    static void SetPadding(engine::ui::RectTransform& self, float left, float right, float top, float bottom);
    // Sets the pivot. Under a parent rectangle the rectangle stays where it is on screen (its
    // position moves with the pivot, under rotation and scale); under any other parent the world
    // position stays.
    static void SetPivot(engine::ui::RectTransform& rect, engine::Vector2 newPivot);

    // Adds `overlayCamera` to the overlay stack of the base camera `self` (once), copying the
    // orthographic size (when orthographic) and the viewport rectangle; warns without the
    // pipeline's camera data.
    static void AddOverlayCamera(engine::camera::Camera& self, engine::camera::Camera& overlayCamera);
    // The view's width and height in world units (at the near plane for a perspective camera).
    static engine::Vector2 GetViewSizeInWorldUnit(const engine::camera::Camera& self);

    // Alpha = opacity / 255, unclamped; the colour channels stay.
    static void SetOpacity(engine::ui::Graphic* graphic, int opacity);
    // The name with every "(Clone)" removed; empty for none.
    static std::string BaseName(const engine::GameObject* go);

    // Closed ranges on x and y; z is ignored.
    static bool Intersects2d(const engine::Bounds& self, const engine::Bounds& bounds);
    static bool Contains2d(const engine::Bounds& self, engine::Vector3 point);

    // The T of the first direct child (in child order) that has one.
    template<class T> static engine::Ref<T> GetComponentInChildrenNonRecursive(const engine::Transform& self)
    {
        for (int i = 0; i < self.ChildCount(); ++i)
            if (auto found = self.GetChild(i)->GetGameObject()->GetComponent<T>())
                return found;
        return {};
    }
    // Appends the T of each direct child that has one, in child order (the list is not cleared).
    template<class T>
    static void GetComponentsInChildrenNonRecursive(const engine::Transform& self, std::vector<engine::Ref<T>>& result)
    {
        for (int i = 0; i < self.ChildCount(); ++i)
            if (auto found = self.GetChild(i)->GetGameObject()->GetComponent<T>())
                result.push_back(found);
    }
    template<class T>
    static void GetComponentsInChildrenNonRecursive(const engine::Component& self, std::vector<engine::Ref<T>>& result)
    {
        GetComponentsInChildrenNonRecursive(self.GetTransform(), result);
    }
    template<class T>
    static void GetComponentsInChildrenNonRecursive(const engine::GameObject& self, std::vector<engine::Ref<T>>& result)
    {
        GetComponentsInChildrenNonRecursive(self.GetTransform(), result);
    }

    // The T on `self`'s own node, else on the first other child of its parent whose object is
    // active itself (any child with `includeInactive`); none without a parent.
    template<class T>
    static engine::Ref<T> GetComponentInSibling(const engine::Transform& self, bool includeInactive = false)
    {
        if (auto own = self.GetGameObject()->GetComponent<T>())
            return own;
        const engine::Transform* parent = self.GetParent();
        if (!parent)
            return {};
        for (int i = 0; i < parent->ChildCount(); ++i) {
            const engine::Transform* sibling = parent->GetChild(i);
            if (sibling == &self)
                continue;
            auto go = sibling->GetGameObject();
            if (!includeInactive && !go->ActiveSelf())
                continue;
            if (auto found = go->GetComponent<T>())
                return found;
        }
        return {};
    }
    template<class T>
    static engine::Ref<T> GetComponentInSibling(const engine::Component& self, bool includeInactive = false)
    {
        return GetComponentInSibling<T>(self.GetTransform(), includeInactive);
    }
    template<class T>
    static engine::Ref<T> GetComponentInSibling(const engine::GameObject& self, bool includeInactive = false)
    {
        return GetComponentInSibling<T>(self.GetTransform(), includeInactive);
    }

    // None gives the default T; otherwise a copy through the JSON serializer (which throws what it
    // throws for a type it cannot write or read).
    template<class T> static T DeepCopy(const T* obj)
    {
        if (!obj)
            return T {};
        T copy {};
        engine::json::FromJsonValueOverwrite(engine::json::ToJsonValue(*obj), copy);
        return copy;
    }
};

} // namespace GameCore
