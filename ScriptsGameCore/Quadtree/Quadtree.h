#pragma once
// A region quadtree over one rectangle of the world's X-Y plane: files objects by their bounding
// rectangles, answers which overlap a rectangle, re-files an object after it moved (climbing one
// level per re-filing) and folds emptied leaves back into their parent. Every object knows its node,
// so removal and re-filing start there without a search.
//
//     Quadtree<Entity> tree({0, 0, 1000, 1000}, 8, 6, 10.0f);
//     tree.Insert(&entity);
//     std::unordered_set<Entity*> visible;
//     tree.Query(viewRect, visible);       // adds; the caller clears and reuses the set
//     tree.OnEntityMoved(&entity);         // after entity.bounds() changed
#include <functional>
#include <memory>

#include "ScriptsGameCore/Quadtree/QuadtreeNode.h"

namespace GameCore {

template<class T> class Quadtree {
public:
    Quadtree(engine::Rect worldBounds, int capacityPerNode, int maxDepth, float minNodeSize)
        : root_(std::make_unique<QuadtreeNode<T>>(worldBounds, capacityPerNode, maxDepth, minNodeSize, 0, nullptr))
        , _worldBounds(worldBounds)
    {
    }

    QuadtreeNode<T>& Root() const { return *root_; }
    const engine::Rect& worldBounds() const { return _worldBounds; }

    void Insert(T* obj)
    {
        if (!obj->bounds().Overlaps(_worldBounds)) {
            engine::Log::Warning("Attempting to insert object outside Quadtree root bounds: " + QuadtreeObjectText(*obj));
            return;
        }
        root_->Insert(obj);
    }

    void Remove(T* obj)
    {
        if (auto* node = static_cast<QuadtreeNode<T>*>(obj->currentNode()))
            node->Remove(obj, true);
    }

    template<class Set> void Query(const engine::Rect& queryArea, Set& results) const
    {
        root_->Query(queryArea, results);
    }

    void Clear() { root_->Clear(); }

    void OnEntityMoved(T* entity)
    {
        auto* node = static_cast<QuadtreeNode<T>*>(entity->currentNode());
        if (node == nullptr) {
            engine::Log::Warning("Entity flagged for move check but has null CurrentNode.");
            return;
        }
        const engine::Rect b = entity->bounds();
        if (QuadtreeContains(node->bounds(), b) && (node->isLeaf() || node->GetChildIndexForBounds(b) == -1))
            return;
        node->UpdateObjectPosition(entity);
    }

    void ForEachEntities(const std::function<void(T*)>& action) const { root_->ForEachEntities(action); }

    void DrawGizmos() const
    {
        if (root_)
            root_->DrawGizmos(engine::Color {0, 1, 1, 1});
    }

private:
    std::unique_ptr<QuadtreeNode<T>> root_;
    engine::Rect _worldBounds;
};

} // namespace GameCore
