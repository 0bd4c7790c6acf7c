#pragma once
// Files its registered entities in a quadtree, re-files the ones that moved, and once per frame,
// after every update, activates the entities whose rectangles overlap the camera's padded view and
// deactivates the ones that left it (all deactivations of a frame before its activations).
//
//     manager->gameCamera = camera;
//     manager->Initialize();               // once, before adding entities
//     manager->AddEntity(entity);          // told "inactive" at once, activated when in view
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ScriptsGameCore/Quadtree/Quadtree.h"
#include "ScriptsGameCore/Quadtree/QuadtreeEntity.h"
#include "engine/camera/Camera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Connection.h"

namespace GameCore {

class QuadtreeManager : public engine::Behaviour {
public:
    engine::Rect worldBounds {-50, -50, 100, 100};
    int nodeCapacity = 4;
    int maxDepth = 8;
    float minNodeSize = 1;
    // Not read: moved entities are processed every frame.
    float updateInterval = 0.25f;
    engine::Ref<engine::camera::Camera> gameCamera;
    float cameraPadding = 2;
    bool drawGizmos = true;

    static void RegisterFields(engine::FieldTable<QuadtreeManager>& table);

    // Builds a new tree. Entities of an earlier tree keep their manager and active state but are
    // no longer filed (their node is none), so nothing names a node of the old tree.
    void Initialize();
    void AddEntity(QuadtreeEntity* entity);
    void RemoveEntity(QuadtreeEntity* entity);
    void NotifyEntityMoved(QuadtreeEntity* entity);

    const Quadtree<QuadtreeEntity>* Tree() const { return _quadtree.get(); }
    const std::unordered_set<QuadtreeEntity*>& ActiveEntities() const { return _activeEntities; }
    // The padded view of the camera: half height = orthographic size + padding, half width = that
    // times the aspect.
    engine::Rect ViewRect() const;

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ProcessMoves();
    void UpdateActivation();
    // Forgets every entity filed in the tree (no manager, no node) without telling them.
    void ReleaseFiledEntities(bool keepManager);
    static bool SitsWhereItBelongs(QuadtreeEntity& entity);

    std::unique_ptr<Quadtree<QuadtreeEntity>> _quadtree;
    std::unordered_set<QuadtreeEntity*> _activeEntities;
    std::unordered_set<QuadtreeEntity*> _potentiallyVisibleEntities;
    std::vector<QuadtreeEntity*> _entitiesToCheckForMovement;
    using Snapshot = std::vector<std::pair<QuadtreeEntity*, engine::Ref<QuadtreeEntity>>>;
    Snapshot deactivating_;
    Snapshot entering_;
    bool warnedNoCamera_ = false;
    engine::Connection gizmos_;
};

} // namespace GameCore
