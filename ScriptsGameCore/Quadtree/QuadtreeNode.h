#pragma once
// One node of a region quadtree: the objects filed at this level and, once subdivided, four
// children (0: greater x and y, 1: smaller x greater y, 2: smaller x and y, 3: greater x smaller y).
// A leaf subdivides when it holds more than its capacity, while it is above the minimum size and
// below the maximum depth; an inner node keeps the objects that fit none of its children. Object
// lists come from a pool shared by every tree of one element type, so subdivisions, merges and
// clears allocate no lists once the pool is warm. Objects are held by address and never owned:
// whoever destroys one removes it first.
//
// Re-filing a moved object reads its node's rectangle, list, parent and children: those share the
// node's first cache line (nodes start on a line), the list is held in place rather than behind a
// pointer, and the four children of a node live in one block.
//
// Edges: "contains" is half-open (the lower and left edges belong to a node, the upper and right
// edges do not); "overlaps" is strict (touching rectangles do not overlap).
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "ScriptsGameCore/Quadtree/IQuadtreeNode.h"
#include "ScriptsGameCore/Quadtree/IQuadtreeObject.h"
#include "ScriptsGameCore/Quadtree/QuadtreeText.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/debug/Gizmos.h"

namespace GameCore {

// Both corners of `r` inside the half-open box of `node`.
inline bool QuadtreeContains(const engine::Rect& node, const engine::Rect& r)
{
    auto inside = [&](float x, float y) { return x >= node.x && x < node.XMax() && y >= node.y && y < node.YMax(); };
    return inside(r.x, r.y) && inside(r.XMax(), r.YMax());
}

// Quarter `index` of a node's rectangle, the rectangle of its child `index`.
inline engine::Rect QuadtreeQuarter(const engine::Rect& node, int index)
{
    const float hw = node.width * 0.5f;
    const float hh = node.height * 0.5f;
    switch (index) {
    case 0:
        return {node.x + hw, node.y + hh, hw, hh};
    case 1:
        return {node.x, node.y + hh, hw, hh};
    case 2:
        return {node.x, node.y, hw, hh};
    default:
        return {node.x + hw, node.y, hw, hh};
    }
}

// The child of an inner node with rectangle `node` that takes a rectangle `b`, or -1. Computed from
// the node's rectangle alone (its children's rectangles follow from it), so the answer needs no read
// of the children.
inline int QuadtreeChildIndex(const engine::Rect& node, const engine::Rect& b)
{
    const float midX = node.x + node.width * 0.5f;
    const float midY = node.y + node.height * 0.5f;
    if (b.x >= midX && b.y >= midY && QuadtreeContains(QuadtreeQuarter(node, 0), b))
        return 0;
    if (b.XMax() <= midX && b.y >= midY && QuadtreeContains(QuadtreeQuarter(node, 1), b))
        return 1;
    if (b.XMax() <= midX && b.YMax() <= midY && QuadtreeContains(QuadtreeQuarter(node, 2), b))
        return 2;
    if (b.x >= midX && b.YMax() <= midY && QuadtreeContains(QuadtreeQuarter(node, 3), b))
        return 3;
    return -1;
}

template<class T> class alignas(64) QuadtreeNode final : public IQuadtreeNode {
    static_assert(std::is_base_of_v<IQuadtreeObject, T>, "a quadtree files IQuadtreeObject implementations");

public:
    using List = std::vector<T*>;

    QuadtreeNode(engine::Rect bounds, int capacity, int maxDepth, float minSize, int currentDepth,
        QuadtreeNode* parent)
        : bounds_(bounds)
        , _objects(GetPooledList())
        , _parent(parent)
        , _capacity(capacity)
        , _maxDepth(maxDepth)
        , _minSize(minSize)
        , _currentDepth(currentDepth)
    {
    }
    ~QuadtreeNode() { ReturnPooledList(std::move(_objects)); }
    QuadtreeNode(const QuadtreeNode&) = delete;
    QuadtreeNode& operator=(const QuadtreeNode&) = delete;

    engine::Rect bounds() const override { return bounds_; }
    bool isLeaf() const override { return !_children; }
    int objectCount() const { return static_cast<int>(_objects.size()); }
    int currentDepth() const { return _currentDepth; }
    QuadtreeNode* parent() const { return _parent; }
    // Child 0-3 of an inner node; none for a leaf.
    QuadtreeNode* child(int index) const
    {
        return _children ? &(*_children)[static_cast<std::size_t>(index)] : nullptr;
    }
    const List& objects() const { return _objects; }

    void Insert(T* obj)
    {
        if (!isLeaf()) {
            int i = GetChildIndexForBounds(obj->bounds());
            if (i != -1) {
                child(i)->Insert(obj);
                return;
            }
        }
        _objects.push_back(obj);
        obj->SetCurrentNode(this);
        if (isLeaf() && static_cast<int>(_objects.size()) > _capacity && _currentDepth < _maxDepth
            && bounds_.width > _minSize && bounds_.height > _minSize)
            Subdivide();
    }

    // Adds every object whose bounds strictly overlap `queryArea`; `results` needs insert(T*).
    template<class Set> void Query(const engine::Rect& queryArea, Set& results) const
    {
        for (T* obj : _objects)
            if (obj->bounds().Overlaps(queryArea))
                results.insert(obj);
        if (isLeaf())
            return;
        for (const QuadtreeNode& c : *_children)
            if (c.bounds_.Overlaps(queryArea))
                c.Query(queryArea, results);
    }

    // True when `obj` was in this node's own list.
    bool Remove(T* obj, bool tryMerge)
    {
        auto it = std::find(_objects.begin(), _objects.end(), obj);
        if (it == _objects.end())
            return false;
        _objects.erase(it);
        obj->SetCurrentNode(nullptr);
        if (tryMerge && isLeaf() && _parent != nullptr && _objects.empty())
            _parent->TryMergeChildren();
        return true;
    }

    void UpdateObjectPosition(T* obj);

    // A hint for a caller about to re-file an object with rectangle `b` out of this node, given in
    // steps a little apart, each reading only what the step before asked for: 0, this node's list and
    // its parent; 1, the parent's child that takes `b` (or the parent's list); 2, that child's list.
    // Changes nothing.
    void PrefetchRefiling(int step, const engine::Rect& b) const
    {
        if (step == 0) {
            __builtin_prefetch(_objects.data());
            if (_parent != nullptr)
                __builtin_prefetch(_parent);
            return;
        }
        if (_parent == nullptr)
            return;
        const int i = _parent->GetChildIndexForBounds(b);
        if (i == -1) {
            if (step == 1)
                __builtin_prefetch(_parent->_objects.data() + _parent->_objects.size());
            return;
        }
        const QuadtreeNode* target = _parent->child(i);
        if (step == 1)
            __builtin_prefetch(target);
        else
            __builtin_prefetch(target->_objects.data() + target->_objects.size());
    }

    int GetChildIndexForBounds(const engine::Rect& b) const
    {
        return isLeaf() ? -1 : QuadtreeChildIndex(bounds_, b);
    }

    // Empties this subtree to a leaf. The objects it held are in no node afterwards (their
    // currentNode is none), so none of them names a node that no longer exists.
    void Clear()
    {
        for (T* obj : _objects)
            obj->SetCurrentNode(nullptr);
        ReturnPooledList(std::move(_objects));
        _objects = GetPooledList();
        if (isLeaf())
            return;
        for (QuadtreeNode& c : *_children)
            c.Clear();
        _children.reset();
    }

    // Depth first; the action must not change the tree.
    void ForEachEntities(const std::function<void(T*)>& action) const
    {
        for (T* obj : _objects)
            action(obj);
        if (isLeaf())
            return;
        for (const QuadtreeNode& c : *_children)
            c.ForEachEntities(action);
    }

    void DrawGizmos(engine::Color nodeColor) const
    {
        using engine::Vector3;
        engine::Gizmos::SetColor(nodeColor);
        engine::Gizmos::DrawWireCube(Vector3 {bounds_.x + bounds_.width * 0.5f, bounds_.y + bounds_.height * 0.5f, 0},
            Vector3 {bounds_.width, bounds_.height, 0});
        engine::Gizmos::SetColor(engine::Color::Lerp(nodeColor, engine::Color {1, 0.92156863f, 0.015686275f, 1}, 0.5f));
        for (T* obj : _objects) {
            engine::Rect b = obj->bounds();
            engine::Gizmos::DrawWireCube(
                Vector3 {b.x + b.width * 0.5f, b.y + b.height * 0.5f, 0}, Vector3 {b.width * 0.9f, b.height * 0.9f, 0});
        }
        if (isLeaf())
            return;
        engine::Color childColor = engine::Color::Lerp(nodeColor, engine::Color {1, 0, 0, 1}, 0.4f);
        for (const QuadtreeNode& c : *_children)
            c.DrawGizmos(childColor);
    }

private:
    using Children = std::array<QuadtreeNode, 4>;

    void Subdivide()
    {
        const int d = _currentDepth + 1;
        _children.reset(new Children {{
            QuadtreeNode(QuadtreeQuarter(bounds_, 0), _capacity, _maxDepth, _minSize, d, this),
            QuadtreeNode(QuadtreeQuarter(bounds_, 1), _capacity, _maxDepth, _minSize, d, this),
            QuadtreeNode(QuadtreeQuarter(bounds_, 2), _capacity, _maxDepth, _minSize, d, this),
            QuadtreeNode(QuadtreeQuarter(bounds_, 3), _capacity, _maxDepth, _minSize, d, this),
        }});
        List old = std::move(_objects);
        _objects = GetPooledList();
        for (T* obj : old) {
            int i = GetChildIndexForBounds(obj->bounds());
            if (i != -1) {
                child(i)->Insert(obj);
                continue;
            }
            _objects.push_back(obj);
            obj->SetCurrentNode(this);
        }
        ReturnPooledList(std::move(old));
    }

    void TryMergeChildren()
    {
        if (isLeaf())
            return;
        for (const QuadtreeNode& c : *_children)
            if (!c.isLeaf() || !c._objects.empty())
                return;
        _children.reset(); // each child returns its list to the pool
    }

    // A pooled list keeps its buffer: moving it in and out of the pool allocates nothing.
    static std::vector<List>& Pool()
    {
        static std::vector<List> pool;
        return pool;
    }
    static List GetPooledList()
    {
        auto& pool = Pool();
        if (pool.empty())
            return {};
        List list = std::move(pool.back());
        pool.pop_back();
        list.clear();
        return list;
    }
    static void ReturnPooledList(List&& list)
    {
        if (list.capacity() == 0)
            return; // a list that never held anything (or was moved from) has no buffer to keep
        list.clear();
        Pool().push_back(std::move(list));
    }

    // With the interface's table pointer, the first cache line: what queries and re-filing read.
    engine::Rect bounds_;
    List _objects;
    QuadtreeNode* _parent;
    std::unique_ptr<Children> _children;
    int _capacity;
    int _maxDepth;
    float _minSize;
    int _currentDepth;
};

template<class T> void QuadtreeNode<T>::UpdateObjectPosition(T* obj)
{
    const engine::Rect b = obj->bounds();
    if (QuadtreeContains(bounds_, b)) {
        int i = GetChildIndexForBounds(b);
        if (isLeaf() || i == -1)
            return;
        Remove(obj, false);
        child(i)->Insert(obj);
        return;
    }
    if (_parent != nullptr) {
        Remove(obj, false);
        _parent->Insert(obj);
        return;
    }
    if (b.Overlaps(bounds_))
        return;
    engine::Log::Warning("Object " + QuadtreeObjectText(*obj) + " moved outside root bounds!");
    Remove(obj, false);
}

} // namespace GameCore
