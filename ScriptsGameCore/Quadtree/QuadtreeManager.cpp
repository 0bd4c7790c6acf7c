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
    _activeEntities.clear();
    _potentiallyVisibleEntities.clear();
    _entitiesToCheckForMovement.clear();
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
    if (entity->quadtreeManager() != this) {
        engine::Log::Warning("Entity " + entity->GetGameObject()->GetName() + " is not managed by this QuadtreeManager.");
        return;
    }
    entity->SetQuadtreeManager(nullptr);
    if (_quadtree)
        _quadtree->Remove(entity);
    entity->SetCurrentNode(nullptr);
    std::erase(_entitiesToCheckForMovement, entity);
    _activeEntities.erase(entity);
    _potentiallyVisibleEntities.erase(entity);
}

void QuadtreeManager::NotifyEntityMoved(QuadtreeEntity* entity)
{
    if (entity == nullptr || entity->IsDestroyed())
        return;
    if (std::find(_entitiesToCheckForMovement.begin(), _entitiesToCheckForMovement.end(), entity)
        != _entitiesToCheckForMovement.end())
        return;
    _entitiesToCheckForMovement.push_back(entity);
}

void QuadtreeManager::LateUpdate()
{
    if (!_quadtree)
        return;
    ProcessMoves();
    UpdateActivation();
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

void QuadtreeManager::ProcessMoves()
{
    if (_entitiesToCheckForMovement.empty())
        return;
    std::vector<QuadtreeEntity*> queue;
    queue.swap(_entitiesToCheckForMovement);
    for (QuadtreeEntity* entity : queue) {
        // An entity removed meanwhile (a destroyed one removes itself) is no longer ours.
        if (entity->quadtreeManager() != this)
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

void QuadtreeManager::UpdateActivation()
{
    _potentiallyVisibleEntities.clear();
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

    // Snapshots with Refs: an activation hook is gameplay code and may remove or destroy entities.
    deactivating_.clear();
    for (QuadtreeEntity* entity : _activeEntities)
        if (!_potentiallyVisibleEntities.count(entity))
            deactivating_.push_back({entity, engine::Ref<QuadtreeEntity>(entity)});
    for (const auto& [raw, entity] : deactivating_) {
        _activeEntities.erase(raw);
        if (entity)
            entity->OnQuadtreeDeactivate();
    }
    entering_.clear();
    for (QuadtreeEntity* entity : _potentiallyVisibleEntities)
        entering_.push_back({entity, engine::Ref<QuadtreeEntity>(entity)});
    for (const auto& [raw, entity] : entering_) {
        if (!entity || entity->quadtreeManager() != this)
            continue;
        if (_activeEntities.insert(raw).second)
            entity->OnQuadtreeActivate();
    }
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
    _activeEntities.clear();
    _potentiallyVisibleEntities.clear();
    _entitiesToCheckForMovement.clear();
    gizmos_.Disconnect();
}

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::QuadtreeManager)
