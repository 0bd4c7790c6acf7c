#pragma once
// A world object the camera-view activation files in its manager's quadtree: a bounding rectangle
// (cached, recomputed after a movement or a transform change), a movement check every frame for
// objects that are not static, and the activation hook that gameplay subclasses override to show
// or hide what they own. An entity leaves its manager when it is destroyed.
#include "ScriptsGameCore/Quadtree/IQuadtreeObject.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace GameCore {

class QuadtreeManager;

class QuadtreeEntity : public engine::Behaviour, public IQuadtreeObject {
public:
    QuadtreeEntity();

    // Static entities never check themselves for movement.
    bool _isStatic = true;
    float moveThreshold = 0.1f;

    engine::Rect bounds() const final;
    IQuadtreeNode* currentNode() const final { return currentNode_; }
    void SetCurrentNode(IQuadtreeNode* node) final { currentNode_ = node; }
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

    // A manager that is not none also resets the entity: inactive, told so once, fresh bounds.
    void SetQuadtreeManager(QuadtreeManager* manager);
    void LeaveManager();

    bool _isQuadtreeActive = false;
    engine::Vector3 _lastPositionChecked;
    mutable engine::Rect _cachedBounds;
    mutable bool _boundsDirty = true;
    engine::Ref<QuadtreeManager> _quadtreeManager;
    IQuadtreeNode* currentNode_ = nullptr;
    // The object's transform, looked up once: bounds are read many times a frame.
    engine::Transform& CachedTransform() const;
    mutable engine::Transform* transform_ = nullptr;
    // Also unregisters an entity whose object never became active (its OnDestroy never runs).
    engine::Connection destroyed_;
};

} // namespace GameCore
