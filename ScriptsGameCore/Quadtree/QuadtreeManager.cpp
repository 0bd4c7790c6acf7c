#include "ScriptsGameCore/Quadtree/QuadtreeManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/debug/Gizmos.h"

namespace GameCore {

void QuadtreeManager::RegisterFields(engine::FieldTable<QuadtreeManager>& table)
{
    table.Field("worldBounds", &QuadtreeManager::worldBounds);
    table.Field("nodeCapacity", &QuadtreeManager::nodeCapacity);
    table.Field("maxDepth", &QuadtreeManager::maxDepth);
    table.Field("minNodeSize", &QuadtreeManager::minNodeSize);
    table.Field("updateInterval", &QuadtreeManager::updateInterval);
    table.Field("gameCamera", &QuadtreeManager::gameCamera);
    table.Field("cameraPadding", &QuadtreeManager::cameraPadding);
    table.Field("drawGizmos", &QuadtreeManager::drawGizmos);
}

void QuadtreeManager::Awake()
{
    gizmos_ = engine::Gizmos::AddDrawer([this] {
        if (drawGizmos && _quadtree)
            _quadtree->DrawGizmos();
    });
}

void QuadtreeManager::Initialize()
{
    if (_quadtree)
        ReleaseFiledEntities(true);
    _quadtree = std::make_unique<Quadtree<QuadtreeEntity>>(worldBounds, nodeCapacity, maxDepth, minNodeSize);
    ForgetLists();
}

bool QuadtreeManager::Holds(const QuadtreeEntity& entity) const
{
    // Compares control blocks, which stay distinct even after a manager is destroyed and another is
    // made at the same address; this manager is running, so it is alive.
    return entity._quadtreeManager.Identity() == Control().get();
}

void QuadtreeManager::AddEntity(QuadtreeEntity* entity)
{
    if (entity == nullptr || entity->IsDestroyed())
        return;
    if (entity->quadtreeManager() != nullptr) {
        engine::Log::Warning("Entity " + entity->GetGameObject()->GetName() + " is already managed by another QuadtreeManager.");
        return;
    }
    if (!_quadtree) {
        engine::Log::Warning("QuadtreeManager.AddEntity: Initialize has not been called; " + entity->GetGameObject()->GetName()
            + " is not registered.");
        return;
    }
    entity->SetQuadtreeManager(this);
    _quadtree->Insert(entity);
}

void QuadtreeManager::RemoveEntity(QuadtreeEntity* entity)
{
    if (entity == nullptr)
        return;
    if (!Holds(*entity)) {
        engine::Log::Warning("Entity " + entity->GetGameObject()->GetName() + " is not managed by this QuadtreeManager.");
        return;
    }
    entity->SetQuadtreeManager(nullptr);
    if (_quadtree)
        _quadtree->Remove(entity);
    entity->SetCurrentNode(nullptr);
    if (entity->queuedForMoveCheck_) {
        std::erase(_entitiesToCheckForMovement, entity);
        entity->queuedForMoveCheck_ = false;
    }
    // Not empty only while the late update re-files (a message's listener may get here).
    std::replace(movesInProgress_.begin(), movesInProgress_.end(), entity, static_cast<QuadtreeEntity*>(nullptr));
    RemoveActive(*entity);
    _potentiallyVisibleEntities.Forget(*entity);
}

void QuadtreeManager::NotifyEntityMoved(QuadtreeEntity* entity)
{
    if (entity == nullptr || entity->IsDestroyed())
        return;
    // The queue holds only this manager's entities: those leave it when they leave the manager (a
    // destroyed one does so as it is destroyed), so the queue never names a freed entity and the late
    // update need not check whose entity it holds.
    if (!Holds(*entity) || entity->queuedForMoveCheck_)
        return;
    entity->queuedForMoveCheck_ = true;
    _entitiesToCheckForMovement.push_back(entity);
}

void QuadtreeManager::LateUpdate()
{
    if (!_quadtree)
        return;
    ProcessMoves();
    UpdateActivation();
}

bool QuadtreeManager::StaysInItsNode(const QuadtreeEntity& entity)
{
    // Then the tree's move check stops at once, the second re-filing changes nothing and the entity
    // sits where it belongs: all three are answered from what the entity keeps of its node. A node
    // taken for inner that has become a leaf by a merge only sends the entity the long way.
    if (entity.currentNode_ == nullptr)
        return false;
    const engine::Rect b = entity.bounds();
    return QuadtreeContains(entity.nodeBounds_, b)
        && (entity.nodeIsLeaf_ || QuadtreeChildIndex(entity.nodeBounds_, b) == -1);
}

bool QuadtreeManager::SitsWhereItBelongs(QuadtreeEntity& entity)
{
    auto* node = static_cast<QuadtreeNode<QuadtreeEntity>*>(entity.currentNode());
    if (node == nullptr)
        return true; // out of the tree: nothing more to re-file
    engine::Rect b = entity.bounds();
    if (node->parent() == nullptr)
        return node->isLeaf() || node->GetChildIndexForBounds(b) == -1;
    return QuadtreeContains(node->bounds(), b) && (node->isLeaf() || node->GetChildIndexForBounds(b) == -1);
}

// Prefetches every cache line of an object.
template<class T> static void PrefetchObject(const T* object)
{
    const char* bytes = reinterpret_cast<const char*>(object);
    for (std::size_t offset = 0; offset < sizeof(T); offset += 64)
        __builtin_prefetch(bytes + offset);
}

// A move check waits mostly on memory: each entity and its transform sit in lines of their own,
// scattered over the heap. Asking for the entity some steps ahead, and for its transform once the
// entity has arrived, lets those waits overlap instead of following one another.
void QuadtreeManager::PrefetchMoveCheck(const std::vector<QuadtreeEntity*>& queue, std::size_t i)
{
    constexpr std::size_t kEntityAhead = 8;
    constexpr std::size_t kTransformAhead = 4;
    if (i + kEntityAhead < queue.size())
        __builtin_prefetch(&queue[i + kEntityAhead]->transform_);
    if (i + kTransformAhead < queue.size())
        if (const engine::Transform* transform = queue[i + kTransformAhead]->transform_)
            PrefetchObject(transform);
}

// Re-filing reads the node's list, its parent, the parent's child that takes the entity and that
// child's list, each a line of its own; asked for ahead, in the order they depend on one another.
void QuadtreeManager::PrefetchRefiling(const std::vector<QuadtreeEntity*>& queue, std::size_t i)
{
    constexpr std::size_t kAhead[] = {6, 3, 1};
    for (int step = 0; step < 3; ++step) {
        const std::size_t at = i + kAhead[step];
        if (at >= queue.size() || queue[at] == nullptr || queue[at]->currentNode_ == nullptr)
            continue;
        const QuadtreeEntity& ahead = *queue[at];
        const auto* node = static_cast<const QuadtreeNode<QuadtreeEntity>*>(ahead.currentNode_);
        node->PrefetchRefiling(step, ahead._cachedBounds);
    }
}

void QuadtreeManager::ProcessMoves()
{
    if (_entitiesToCheckForMovement.empty())
        return;
    // Both lists keep their buffers from frame to frame; entities that must go on climbing queue
    // themselves again into the emptied one.
    movesInProgress_.swap(_entitiesToCheckForMovement);

    // First the entities that still lie where they are filed are set aside: for them the tree's move
    // check, the second re-filing and the check below change nothing, whatever the others do
    // (re-filing never merges, and a subdivision files by the current bounds), so they need not wait
    // for their turn in the queue. Their reads do not depend on one another and overlap.
    std::size_t refiled = 0;
    for (std::size_t i = 0; i < movesInProgress_.size(); ++i) {
        PrefetchMoveCheck(movesInProgress_, i);
        QuadtreeEntity* entity = movesInProgress_[i];
        entity->queuedForMoveCheck_ = false;
        if (StaysInItsNode(*entity))
            continue;
        if (entity->currentNode_ != nullptr)
            __builtin_prefetch(entity->currentNode_);
        movesInProgress_[refiled++] = entity;
    }
    movesInProgress_.resize(refiled);

    // The others in queue order. One that leaves the manager meanwhile is blanked out.
    for (std::size_t i = 0; i < movesInProgress_.size(); ++i) {
        PrefetchRefiling(movesInProgress_, i);
        QuadtreeEntity* entity = movesInProgress_[i];
        if (entity == nullptr)
            continue;
        _quadtree->OnEntityMoved(entity);
        if (auto* node = static_cast<QuadtreeNode<QuadtreeEntity>*>(entity->currentNode()))
            node->UpdateObjectPosition(entity);
        else
            engine::Log::Warning(
                "Entity " + entity->GetGameObject()->GetName() + " flagged for move check but has null CurrentNode.");
        // One that moved far climbs at most two levels a frame; keep it queued until it sits in a
        // node that holds it, even when it has stopped moving.
        if (!SitsWhereItBelongs(*entity))
            NotifyEntityMoved(entity);
    }
    movesInProgress_.clear();
}

engine::Rect QuadtreeManager::ViewRect() const
{
    engine::camera::Camera* camera = gameCamera.Get();
    if (camera == nullptr)
        return {};
    float halfHeight = camera->OrthographicSize() + cameraPadding;
    float halfWidth = halfHeight * camera->Aspect();
    engine::Vector3 c = camera->WorldPosition();
    return {c.x - halfWidth, c.y - halfHeight, halfWidth + halfWidth, halfHeight + halfHeight};
}

void QuadtreeManager::VisibleList::insert(QuadtreeEntity* entity)
{
    if (Holds(*entity))
        return; // reached twice: listed once
    entity->seenInQuery_ = query;
    entities.push_back(entity);
}

void QuadtreeManager::VisibleList::Forget(QuadtreeEntity& entity)
{
    if (!Holds(entity))
        return;
    entity.seenInQuery_ = 0;
    std::replace(entities.begin(), entities.end(), &entity, static_cast<QuadtreeEntity*>(nullptr));
}

void QuadtreeManager::VisibleList::Clear()
{
    entities.clear();
    ++query; // 64 bits: never wraps, so an old stamp never passes for this query's
}

void QuadtreeManager::AddActive(QuadtreeEntity& entity)
{
    entity.activeSlot_ = static_cast<std::uint32_t>(_activeEntities.size());
    _activeEntities.push_back(&entity);
}

void QuadtreeManager::RemoveActive(QuadtreeEntity& entity)
{
    const std::uint32_t slot = entity.activeSlot_;
    entity.activeSlot_ = QuadtreeEntity::kNoSlot;
    if (slot >= _activeEntities.size() || _activeEntities[slot] != &entity)
        return;
    QuadtreeEntity* last = _activeEntities.back();
    _activeEntities[slot] = last;
    last->activeSlot_ = slot;
    _activeEntities.pop_back();
}

void QuadtreeManager::UpdateActivation()
{
    _potentiallyVisibleEntities.Clear();
    engine::camera::Camera* camera = gameCamera.Get();
    if (camera == nullptr) {
        if (!warnedNoCamera_)
            engine::Log::Warning("QuadtreeManager on " + GetGameObject()->GetName()
                + ": no game camera, so every entity counts as out of view.");
        warnedNoCamera_ = true;
    } else {
        warnedNoCamera_ = false;
        if (!camera->Orthographic())
            engine::Log::Warning("QuadtreeManager works best with an orthographic camera for simple bounds calculation.");
        _quadtree->Query(ViewRect(), _potentiallyVisibleEntities);
    }

    // A hook is gameplay code and may remove or destroy entities: the ones leaving are held by Refs,
    // and one that leaves the manager is blanked out of the view result, which is walked by index.
    deactivating_.clear();
    for (QuadtreeEntity* entity : _activeEntities)
        if (!_potentiallyVisibleEntities.Holds(*entity))
            deactivating_.emplace_back(entity);
    for (const auto& ref : deactivating_) {
        QuadtreeEntity* entity = ref.Get();
        if (entity == nullptr)
            continue; // destroyed by an earlier hook, which took it off the lists
        RemoveActive(*entity);
        entity->OnQuadtreeDeactivate();
    }
    const std::vector<QuadtreeEntity*>& visible = _potentiallyVisibleEntities.entities;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        QuadtreeEntity* entity = visible[i];
        if (entity == nullptr || entity->activeSlot_ != QuadtreeEntity::kNoSlot)
            continue;
        AddActive(*entity);
        entity->OnQuadtreeActivate();
    }
    // Walked: emptied (keeping its buffer), so an entity that leaves between frames has nothing to
    // be blanked out of.
    _potentiallyVisibleEntities.entities.clear();
}

void QuadtreeManager::ForgetLists()
{
    for (QuadtreeEntity* entity : _activeEntities)
        entity->activeSlot_ = QuadtreeEntity::kNoSlot;
    _activeEntities.clear();
    _potentiallyVisibleEntities.Clear();
    for (QuadtreeEntity* entity : _entitiesToCheckForMovement)
        entity->queuedForMoveCheck_ = false;
    _entitiesToCheckForMovement.clear();
}

void QuadtreeManager::ReleaseFiledEntities(bool keepManager)
{
    std::vector<QuadtreeEntity*> filed;
    _quadtree->ForEachEntities([&](QuadtreeEntity* e) { filed.push_back(e); });
    for (QuadtreeEntity* e : filed) {
        if (!keepManager)
            e->SetQuadtreeManager(nullptr);
        e->SetCurrentNode(nullptr);
    }
    _quadtree->Clear();
}

void QuadtreeManager::OnDestroy()
{
    if (_quadtree)
        ReleaseFiledEntities(false);
    ForgetLists();
    gizmos_.Disconnect();
}

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::QuadtreeManager)
