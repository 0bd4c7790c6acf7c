#pragma once
// A world object the camera-view activation files in its manager's quadtree: a bounding rectangle
// (cached, recomputed after a movement or a transform change), a movement check every frame for
// objects that are not static, and the activation hook that gameplay subclasses override to show
// or hide what they own. An entity leaves its manager when it is destroyed.
#include <cstdint>

#include "ScriptsGameCore/Quadtree/IQuadtreeObject.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace GameCore {

class QuadtreeManager;

class QuadtreeEntity : public engine::Behaviour, public IQuadtreeObject {
public:
    QuadtreeEntity();

    engine::Rect bounds() const final
    {
        if (transform_ == nullptr || _boundsDirty || transform_->HasChanged())
            RefreshBounds();
        return _cachedBounds;
    }
    IQuadtreeNode* currentNode() const final { return currentNode_; }
    void SetCurrentNode(IQuadtreeNode* node) final
    {
        currentNode_ = node;
        if (node == nullptr)
            return;
        nodeBounds_ = node->bounds();
        nodeIsLeaf_ = node->isLeaf();
    }
    void OnQuadtreeActivate() final;
    void OnQuadtreeDeactivate() final;

    bool IsQuadtreeActive() const { return _isQuadtreeActive; }
    // None when no manager holds it (a destroyed manager counts as none).
    QuadtreeManager* quadtreeManager() const { return _quadtreeManager.Get(); }

    static void RegisterFields(engine::FieldTable<QuadtreeEntity>& table);

protected:
    void Update() override;
    void OnDestroy() override;
    virtual void OnActivateStateChanged(bool isActivate) { (void)isActivate; }
    // The base: the 1 x 1 square centred on the object's world position.
    virtual engine::Rect CalculateBounds() const;

private:
    friend class QuadtreeManager;
    static constexpr std::uint32_t kNoSlot = static_cast<std::uint32_t>(-1);

    // A manager that is not none also resets the entity: inactive, told so once, fresh bounds.
    void SetQuadtreeManager(QuadtreeManager* manager);
    void LeaveManager();
    void RefreshBounds() const;
    engine::Transform& CachedTransform() const;

    // What the bounds read, the re-filing and the activation update touch fills one cache line: a
    // frame reads it for every entity in view and every entity that moved.
    //
    // The object's transform, looked up once.
    alignas(64) mutable engine::Transform* transform_ = nullptr;
    mutable engine::Rect _cachedBounds;
    IQuadtreeNode* currentNode_ = nullptr;
    // The node's rectangle and whether it was a leaf when the entity was filed there, so a move that
    // stays where it is filed is recognised without reading the node. A node's rectangle never
    // changes, and a leaf becomes an inner node only by subdividing, which files every object it
    // lists anew.
    engine::Rect nodeBounds_;
    // The manager's bookkeeping: the number of the view query that last found the entity, its place
    // in the active list, and whether it waits in the move queue.
    std::uint64_t seenInQuery_ = 0;
    std::uint32_t activeSlot_ = kNoSlot;
    mutable bool _boundsDirty = true;
    bool _isQuadtreeActive = false;
    bool queuedForMoveCheck_ = false;
    bool nodeIsLeaf_ = false;

public:
    // Static entities never check themselves for movement.
    bool _isStatic = true;
    float moveThreshold = 0.1f;

private:
    engine::Vector3 _lastPositionChecked;
    engine::Ref<QuadtreeManager> _quadtreeManager;
    // Also unregisters an entity whose object never became active (its OnDestroy never runs).
    engine::Connection destroyed_;
};

} // namespace GameCore
