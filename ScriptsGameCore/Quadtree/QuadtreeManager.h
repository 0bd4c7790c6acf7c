#pragma once
// Files its registered entities in a quadtree, re-files the ones that moved, and once per frame,
// after every update, activates the entities whose rectangles overlap the camera's padded view and
// deactivates the ones that left it (all deactivations of a frame before its activations).
//
//     manager->gameCamera = camera;
//     manager->Initialize();               // once, before adding entities
//     manager->AddEntity(entity);          // told "inactive" at once, activated when in view
#include <cstdint>
#include <memory>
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
    // The active entities, in no particular order.
    const std::vector<QuadtreeEntity*>& ActiveEntities() const { return _activeEntities; }
    // The padded view of the camera: half height = orthographic size + padding, half width = that
    // times the aspect.
    engine::Rect ViewRect() const;

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The view query's result: each entity found is stamped with the query's number, so "was it
    // found this frame" is a field read instead of a hash look-up; an entity that leaves the manager
    // meanwhile is blanked out of the list in place.
    struct VisibleList {
        std::vector<QuadtreeEntity*> entities;
        std::uint64_t query = 1;
        void insert(QuadtreeEntity* entity);
        bool Holds(const QuadtreeEntity& entity) const { return entity.seenInQuery_ == query; }
        void Forget(QuadtreeEntity& entity);
        void Clear();
    };

    bool Holds(const QuadtreeEntity& entity) const;
    static void PrefetchMoveCheck(const std::vector<QuadtreeEntity*>& queue, std::size_t i);
    static void PrefetchRefiling(const std::vector<QuadtreeEntity*>& queue, std::size_t i);
    void ProcessMoves();
    void UpdateActivation();
    void AddActive(QuadtreeEntity& entity);
    void RemoveActive(QuadtreeEntity& entity);
    // Empties the active list, the view result and the move queue; the entities keep their state.
    void ForgetLists();
    // Forgets every entity filed in the tree (no manager, no node) without telling them.
    void ReleaseFiledEntities(bool keepManager);
    // A moved entity that still lies in the node that holds it and fits none of its children.
    static bool StaysInItsNode(const QuadtreeEntity& entity);
    static bool SitsWhereItBelongs(QuadtreeEntity& entity);

    std::unique_ptr<Quadtree<QuadtreeEntity>> _quadtree;
    // Each active entity knows its place here, so it leaves in constant time.
    std::vector<QuadtreeEntity*> _activeEntities;
    VisibleList _potentiallyVisibleEntities;
    // Only entities of this manager, each once (the entity's flag says it is queued).
    std::vector<QuadtreeEntity*> _entitiesToCheckForMovement;
    std::vector<QuadtreeEntity*> movesInProgress_;
    std::vector<engine::Ref<QuadtreeEntity>> deactivating_;
    bool warnedNoCamera_ = false;
    engine::Connection gizmos_;
};

} // namespace GameCore
