/*
 * Keeps an entity's cached rectangle current and reports its movement to its manager. Joining a
 * manager resets the entity to inactive; from then on Update queues it after a large enough move,
 * and the manager switches it on and off as the camera's view changes. Destruction takes it out of
 * the manager.
 */
#include "ScriptsGameCore/Quadtree/QuadtreeEntity.h"

#include "ScriptsGameCore/Quadtree/QuadtreeManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace GameCore {

QuadtreeEntity::QuadtreeEntity()
{
    destroyed_ = OnDestroyed([this] { LeaveManager(); });
}

void QuadtreeEntity::RegisterFields(engine::FieldTable<QuadtreeEntity>& table)
{
    table.Field("_isStatic", &QuadtreeEntity::_isStatic);
    table.Field("moveThreshold", &QuadtreeEntity::moveThreshold);
}

engine::Transform& QuadtreeEntity::CachedTransform() const
{
    if (transform_ == nullptr)
        transform_ = &GetTransform();
    return *transform_;
}

void QuadtreeEntity::RefreshBounds() const
{
    engine::Transform& transform = CachedTransform();
    _cachedBounds = CalculateBounds();
    _boundsDirty = false;
    // Left set, this flag would make bounds() recompute on every read.
    transform.SetHasChanged(false);
}

engine::Rect QuadtreeEntity::CalculateBounds() const
{
    engine::Vector3 p = CachedTransform().Position();
    return {p.x - 0.5f, p.y - 0.5f, 1, 1};
}

void QuadtreeEntity::OnQuadtreeActivate()
{
    if (_isQuadtreeActive)
        return;
    _isQuadtreeActive = true;
    OnActivateStateChanged(true);
}

void QuadtreeEntity::OnQuadtreeDeactivate()
{
    if (!_isQuadtreeActive)
        return;
    _isQuadtreeActive = false;
    seenInQuery_ = 0;
    activeSlot_ = kNoSlot;
    queuedForMoveCheck_ = false;
    OnActivateStateChanged(false);
}

void QuadtreeEntity::SetQuadtreeManager(QuadtreeManager* manager)
{
    _quadtreeManager = engine::Ref<QuadtreeManager>(manager);
    if (manager == nullptr)
        return;
    _lastPositionChecked = GetTransform().Position();
    _cachedBounds = CalculateBounds();
    _boundsDirty = false;
    GetTransform().SetHasChanged(false);
    _isQuadtreeActive = false;
    seenInQuery_ = 0;
    activeSlot_ = kNoSlot;
    queuedForMoveCheck_ = false;
    // Called directly because OnQuadtreeDeactivate returns early for an entity that is already
    // inactive.
    OnActivateStateChanged(false);
}

void QuadtreeEntity::Update()
{
    QuadtreeManager* manager = quadtreeManager();
    if (_isStatic || manager == nullptr)
        return;
    engine::Vector3 position = CachedTransform().Position();
    // Smaller moves leave _lastPositionChecked alone, so slow drift adds up: with a threshold of
    // 0.1, two steps of 0.06 the same way give 0.0144 against 0.01 and pass.
    if ((position - _lastPositionChecked).SqrMagnitude() <= moveThreshold * moveThreshold)
        return;
    _boundsDirty = true;
    _lastPositionChecked = position;
    manager->NotifyEntityMoved(this);
}

void QuadtreeEntity::LeaveManager()
{
    // OnDestroy and the destroyed_ connection can both get here; RemoveEntity clears the manager,
    // so a second call does nothing.
    if (QuadtreeManager* manager = quadtreeManager())
        manager->RemoveEntity(this);
}

void QuadtreeEntity::OnDestroy()
{
    LeaveManager();
}

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::QuadtreeEntity)
