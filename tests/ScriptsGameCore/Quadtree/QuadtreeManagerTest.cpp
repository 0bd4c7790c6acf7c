/*
 * Checks how the quadtree manager registers entities, re-files those that moved and tells them
 * whether they are in the camera's view, driven through engine ticks. Marker entities record what
 * their activation hook hears, so a test reads back a history such as {false, true} and not just a
 * final state. The fixture sets up a 10 by 10 view centred on the origin; tests then add entities,
 * move them, tick, and look at the history, the node and the log. One test runs a second tree
 * beside the manager and demands the same nodes, order and warnings from both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "ScriptsGameCore/Quadtree/QuadtreeManager.h"
#include "engine/core/GameObject.h"
#include "engine/debug/Gizmos.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace test_quadtree {

// An entity that records what its activation hook heard.
class Marker : public GameCore::QuadtreeEntity {
    friend class Destroyer;

public:
    // The first entry is the false heard at registration, so {false, true} means registered and
    // then activated once.
    std::vector<bool> heard;
    engine::Rect box {};
    bool useBox = false;

protected:
    void OnActivateStateChanged(bool isActivate) override { heard.push_back(isActivate); }
    engine::Rect CalculateBounds() const override { return useBox ? box : QuadtreeEntity::CalculateBounds(); }
};

// Destroys its victims the moment it is activated.
class Destroyer : public Marker {
public:
    std::vector<engine::Ref<engine::GameObject>> victims;

protected:
    void OnActivateStateChanged(bool isActivate) override
    {
        // Recorded before anything is destroyed, so the history already holds the activation when
        // the victims go.
        Marker::OnActivateStateChanged(isActivate);
        // Registration and deactivation call this hook too, with false; returning here ties the
        // destruction to activation alone.
        if (!isActivate)
            return;
        // The destruction is immediate, so the victims vanish while the manager is still in its
        // activation round, which is the situation the test needs.
        for (auto& v : victims)
            engine::Object::DestroyImmediate(v.Get());
    }
};

} // namespace test_quadtree

GC_REGISTER_COMPONENT(test_quadtree::Marker)
GC_REGISTER_COMPONENT(test_quadtree::Destroyer)

namespace GameCore {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::camera::Camera;
using test_quadtree::Marker;

// The set-up sits in the constructor body, which runs after the members are built, so the engine
// already exists when the first GameObject is created.
class QuadtreeManagerTest : public ::testing::Test {
protected:
    QuadtreeManagerTest()
    {
        Ref<GameObject> cameraObject = GameObject::Create("camera");
        camera = cameraObject->AddComponent<Camera>();
        camera->SetOrthographic(true);
        // The size is half the view's height, so with aspect 1 the view runs from -5 to 5 on both
        // axes.
        camera->SetOrthographicSize(5);
        camera->SetAspect(1);
        Ref<GameObject> managerObject = GameObject::Create("world");
        manager = managerObject->AddComponent<QuadtreeManager>();
        manager->gameCamera = camera;
        manager->cameraPadding = 0;
        // Comes after the settings. Tests that change the world bounds, capacity or depth call it
        // again, before adding entities, to get a tree built with the new values.
        manager->Initialize();
    }
    // Leaves the entity unregistered, so the test chooses when AddEntity runs. A static entity
    // does not report its own movement; a test that wants one re-filed calls NotifyEntityMoved
    // itself.
    Ref<Marker> MakeEntity(const std::string& name, engine::Vector3 at, bool isStatic = true)
    {
        Ref<GameObject> object = GameObject::Create(name);
        object->GetTransform().SetPosition(at);
        auto marker = object->AddComponent<Marker>();
        marker->_isStatic = isStatic;
        return marker;
    }
    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine.Tick(0.1f);
    }

    // The order matters: the engine's options take the directory's path, so dir is built first.
    // Members are destroyed in reverse, so both Refs go before the engine, and the directory goes
    // last.
    gctest::TempDir dir;
    engine::Engine engine {gctest::TestEngineOptions(dir.Path())};
    Ref<Camera> camera;
    Ref<QuadtreeManager> manager;
};

// The aspect scales the padded sum: half the height is 5 + 2 = 7 and half the width is 7 * 0.5 =
// 3.5. Padding added after the aspect would give a half width of 2.5 + 2 = 4.5 instead.
TEST_F(QuadtreeManagerTest, TheViewRectanglePadsTheHalfHeightBeforeTheAspect)
{
    camera->SetAspect(0.5f);
    manager->cameraPadding = 2;
    EXPECT_EQ(manager->ViewRect(), (engine::Rect {-3.5f, -7, 7, 14}));
}

// Default bounds are a unit square around the position. The entity at (1, 1) covers 0.5 to 1.5 and
// is in view; the one at x = 5.5 covers 5 to 6 and shares no area with a view that ends at 5.
TEST_F(QuadtreeManagerTest, EntitiesStartInactiveAndAreActivatedInTheSameFramesLateUpdate)
{
    auto inView = MakeEntity("in", {1, 1, 0});
    auto outOfView = MakeEntity("out", {20, 20, 0});
    auto touching = MakeEntity("touching", {5.5f, 0, 0}); // its square ends on the view's edge at x = 5
    for (auto* e : {inView.Get(), outOfView.Get(), touching.Get()}) {
        manager->AddEntity(e);
        EXPECT_EQ(e->heard, (std::vector<bool> {false})) << "told once at registration";
    }
    Tick();
    EXPECT_EQ(inView->heard, (std::vector<bool> {false, true}));
    EXPECT_EQ(outOfView->heard, (std::vector<bool> {false}));
    EXPECT_EQ(touching->heard, (std::vector<bool> {false})) << "an edge contact does not overlap";
    Tick();
    EXPECT_EQ(inView->heard.size(), 2u) << "an entity that stays in view is not told again";
}

TEST_F(QuadtreeManagerTest, MovementBeyondTheThresholdIsQueuedFromTheLastAcceptedPosition)
{
    // Not static, so it queues itself when it moves and the test never calls NotifyEntityMoved for
    // it.
    auto mover = MakeEntity("mover", {0, 0, 0}, false);
    manager->AddEntity(mover.Get());
    Tick();
    ASSERT_EQ(mover->heard.back(), true);
    mover->GetTransform().SetPosition({0.1f, 0, 0}); // exactly the threshold: not a movement
    Tick();
    mover->GetTransform().SetPosition({0.15f, 0, 0}); // 0.15 from the last accepted position
    mover->GetTransform().SetPosition({30, 30, 0});   // and far away: out of view
    Tick();
    EXPECT_EQ(mover->heard.back(), false) << "re-filed and deactivated in the frame it moved";

    auto statue = MakeEntity("statue", {1, 1, 0});
    manager->AddEntity(statue.Get());
    Tick();
    statue->GetTransform().SetPosition({30, 30, 0});
    Tick(3);
    // It never queues itself, so it stays in its old node; its bounds are fresh at the next read
    // though, so the view query no longer overlaps it.
    EXPECT_EQ(statue->heard.back(), false);
    EXPECT_TRUE(QuadtreeContains(statue->currentNode()->bounds(), {0, 0, 2, 2})) << "not re-filed";
}

// A departed object climbs out of a deep node step by step, so one frame may not be enough. The
// manager has to keep it queued until its node holds it, even when no further movement is
// reported.
TEST_F(QuadtreeManagerTest, AFarMoverThatStopsIsStillRefiledUntilItsNodeHoldsIt)
{
    manager->worldBounds = {-64, -64, 128, 128};
    // Capacity 1 makes the crowd split the tree around itself. The first square covers -60.5 to
    // -59.5 and straddles the centre line of the node from -64 to -56, so the traveller starts
    // there, at depth 4.
    manager->nodeCapacity = 1;
    manager->maxDepth = 6;
    manager->Initialize();
    std::vector<Ref<Marker>> crowd;
    for (int i = 0; i < 6; ++i) {
        crowd.push_back(MakeEntity("c" + std::to_string(i), {-60.0f + i * 0.4f, -60.0f + i * 0.4f, 0}));
        manager->AddEntity(crowd.back().Get());
    }
    auto traveller = crowd[0];
    traveller->_isStatic = false;
    traveller->GetTransform().SetPosition({2, 2, 0}); // into the camera's view, far from its deep node
    Tick();
    traveller->_isStatic = true; // it stops: it reports no movement any more
    // The tree is at most 6 levels deep, so even at one level per frame eight frames outlast the
    // climb to the root.
    Tick(8);
    const auto* node = static_cast<const QuadtreeNode<QuadtreeEntity>*>(traveller->currentNode());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(QuadtreeContains(node->bounds(), traveller->bounds())) << "it ends in a node that holds it";
    EXPECT_EQ(traveller->heard.back(), true) << "and a query of the view finds it";
}

// What the tree holds for a plain object of the same rectangle, re-filed by the steps the move
// processing is made of, one queued object after another: the reference the manager must match.
struct Box final : IQuadtreeObject {
    Box(std::string n, engine::Rect r) : name(std::move(n)), rect(r) { }
    engine::Rect bounds() const override { return rect; }
    IQuadtreeNode* currentNode() const override { return node; }
    void SetCurrentNode(IQuadtreeNode* n) override { node = n; }
    void OnQuadtreeActivate() override { }
    void OnQuadtreeDeactivate() override { }
    const std::string& GetName() const { return name; }
    std::string name;
    engine::Rect rect;
    IQuadtreeNode* node = nullptr;
};

// Plays the manager's part with plain calls: Notify queues a box, and Process re-files the queued
// boxes in order and queues again those that have not reached their place. It does not own the
// boxes.
struct ReferenceFiling {
    explicit ReferenceFiling(engine::Rect world, int capacity, int depth) : tree(world, capacity, depth, 1.0f) { }
    void Notify(Box* b)
    {
        // A box keeps the place of its first notification. Order counts, because re-filing in
        // another order can leave the node lists in another order.
        if (std::find(queue.begin(), queue.end(), b) == queue.end())
            queue.push_back(b);
    }
    // Tells whether a box has come to rest, so that re-filing it again would change nothing.
    static bool Sits(const Box& b)
    {
        auto* node = static_cast<const QuadtreeNode<Box>*>(b.node);
        // A box without a node counts as settled; otherwise Process would queue it again and
        // repeat its warning in every frame.
        if (node == nullptr)
            return true;
        // The root need not contain the box, since one that straddles the world's edge stays
        // there. It is settled when no child can take it whole.
        if (node->parent() == nullptr)
            return node->isLeaf() || node->GetChildIndexForBounds(b.rect) == -1;
        // Below the root both directions count: a box the node does not contain still has to
        // climb, and one that a child could hold still has to descend.
        return QuadtreeContains(node->bounds(), b.rect)
            && (node->isLeaf() || node->GetChildIndexForBounds(b.rect) == -1);
    }
    void Process()
    {
        std::vector<Box*> taken;
        // Emptying the live queue first sends a Notify made in the loop to the next call, so a box
        // gets one round of steps per frame and the walked list does not grow.
        taken.swap(queue);
        for (Box* b : taken) {
            tree.OnEntityMoved(b);
            // A box that has just left the world has no node any more, so it draws the warning
            // below on top of the tree's own.
            if (auto* node = static_cast<QuadtreeNode<Box>*>(b->node))
                node->UpdateObjectPosition(b);
            else
                engine::Log::Warning("Entity " + b->name + " flagged for move check but has null CurrentNode.");
            if (!Sits(*b))
                Notify(b);
        }
    }
    Quadtree<Box> tree;
    std::vector<Box*> queue;
};

std::vector<std::string> Warnings(const gctest::LogRecorder& log)
{
    // Keeps the logged order, so comparing two results checks the sequence of warnings as well as
    // their text.
    std::vector<std::string> out;
    for (const auto& entry : log.OfType(engine::LogType::Warning))
        out.push_back(entry.condition);
    return out;
}

// Applies the same random moves to the manager and the reference for 40 frames and compares them
// after each. The entities are static, so both queues are fed by the explicit notifications alone,
// in the same order. The fixed seed makes a failing frame repeatable.
TEST_F(QuadtreeManagerTest, MoveProcessingFilesEveryEntityAsTheQueuedStepsDo)
{
    // A small capacity makes a deep tree: moves within a leaf, to a sibling, far across the world
    // and out of it, subdivisions caused by arrivals, merges caused by removals.
    const engine::Rect world {-64, -64, 128, 128};
    manager->worldBounds = world;
    manager->nodeCapacity = 2;
    manager->maxDepth = 6;
    manager->Initialize();
    ReferenceFiling reference(world, 2, 6);
    std::mt19937 rng(5);
    // The world ends at 64, so the range up to 80 puts some targets past its edge.
    std::uniform_real_distribution<float> anywhere(-60, 60), step(-6, 6), outside(-80, 80);
    constexpr int kCount = 60;
    std::vector<Ref<Marker>> entities;
    // A deque, because the tree holds pointers to the boxes and emplace_back must not move the
    // earlier ones.
    std::deque<Box> boxes;
    std::vector<bool> registered(kCount, true);
    // Mirrors the entities' default bounds: the position (10, 20) gives the unit square that
    // starts at (9.5, 19.5).
    auto rectAt = [](engine::Vector3 p) { return engine::Rect {p.x - 0.5f, p.y - 0.5f, 1, 1}; };
    for (int i = 0; i < kCount; ++i) {
        engine::Vector3 p {anywhere(rng), anywhere(rng), 0};
        entities.push_back(MakeEntity("e" + std::to_string(i), p));
        boxes.emplace_back("e" + std::to_string(i), rectAt(p));
        manager->AddEntity(entities.back().Get());
        reference.tree.Insert(&boxes.back());
    }
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        std::vector<int> order(kCount);
        for (int i = 0; i < kCount; ++i)
            order[std::size_t(i)] = i;
        // The first 20 indices are this frame's movers and the last one is the candidate for
        // leaving, so the two never coincide within a frame.
        std::shuffle(order.begin(), order.end(), rng);
        for (int k = 0; k < kCount / 3; ++k) {
            const auto i = std::size_t(order[std::size_t(k)]);
            engine::Vector3 p = entities[i]->GetTransform().Position();
            // Of the ten values, 0 aims as far as 80, 1 jumps anywhere in the world, and 2 to 9
            // step at most 6 along each axis, so short moves prevail.
            const int kind = int(rng() % 10);
            p = kind == 0 ? engine::Vector3 {outside(rng), outside(rng), 0}
                : kind == 1 ? engine::Vector3 {anywhere(rng), anywhere(rng), 0}
                            : engine::Vector3 {p.x + step(rng), p.y + step(rng), 0};
            entities[i]->GetTransform().SetPosition(p);
            boxes[i].rect = rectAt(p);
            // An unregistered entity still changes place on both sides, but neither queue hears of
            // it; it is filed at its current place when it returns.
            if (!registered[i])
                continue;
            manager->NotifyEntityMoved(entities[i].Get());
            reference.Notify(&boxes[i]);
        }
        // Now and then one leaves the manager (its leaf may merge) and a while later comes back.
        const auto leaving = std::size_t(order[std::size_t(kCount - 1)]);
        if (frame % 4 == 1 && registered[leaving]) {
            manager->RemoveEntity(entities[leaving].Get());
            reference.tree.Remove(&boxes[leaving]);
            // The box may still be queued from an earlier frame that did not settle it, and the
            // tree's Remove knows nothing of this queue.
            std::erase(reference.queue, &boxes[leaving]);
            registered[leaving] = false;
        } else if (frame % 4 == 3) {
            // One that left in frame 1 misses the ticks of frames 1 and 2 and is back before the
            // tick of frame 3.
            for (int i = 0; i < kCount; ++i)
                if (!registered[std::size_t(i)]) {
                    manager->AddEntity(entities[std::size_t(i)].Get());
                    reference.tree.Insert(&boxes[std::size_t(i)]);
                    registered[std::size_t(i)] = true;
                }
        }

        // Each side logs within its own recorder's scope, so the two lists do not mix, and
        // warnings from the inserts above fall outside both.
        std::vector<std::string> managerWarnings, referenceWarnings;
        {
            gctest::LogRecorder log;
            Tick();
            managerWarnings = Warnings(log);
        }
        {
            gctest::LogRecorder log;
            reference.Process();
            referenceWarnings = Warnings(log);
        }
        EXPECT_EQ(managerWarnings, referenceWarnings);
        for (std::size_t i = 0; i < std::size_t(kCount); ++i) {
            const auto* mine = static_cast<const QuadtreeNode<QuadtreeEntity>*>(entities[i]->currentNode());
            const auto* theirs = static_cast<const QuadtreeNode<Box>*>(boxes[i].node);
            ASSERT_EQ(mine == nullptr, theirs == nullptr) << boxes[i].name;
            // Having no node on both sides is a valid match: the object is unregistered or outside
            // the world.
            if (mine == nullptr)
                continue;
            // The trees are separate, so nodes are compared by bounds and leaf state, not by
            // address.
            EXPECT_EQ(mine->bounds(), theirs->bounds()) << boxes[i].name;
            EXPECT_EQ(mine->isLeaf(), theirs->isLeaf()) << boxes[i].name;
        }
        // Bounds say nothing about the order within a node's list; walking both trees does.
        std::vector<std::string> walkMine, walkTheirs;
        manager->Tree()->ForEachEntities([&](QuadtreeEntity* e) { walkMine.push_back(e->GetGameObject()->GetName()); });
        reference.tree.ForEachEntities([&](Box* b) { walkTheirs.push_back(b->name); });
        ASSERT_EQ(walkMine, walkTheirs) << "the same lists in the same order";
    }
}

// The lost entity has no node, which turns the warning into a counter of move checks. The exact
// totals also show that a check which found no node is not repeated in the next frame.
TEST_F(QuadtreeManagerTest, TheMoveQueueHoldsEachOfItsOwnEntitiesOnce)
{
    gctest::LogRecorder log;
    const std::string noNode = "Entity lost flagged for move check but has null CurrentNode.";
    auto lost = MakeEntity("lost", {500, 500, 0}); // registered, never filed: each check warns
    manager->AddEntity(lost.Get());
    auto countNoNode = [&] {
        return int(std::count_if(
            log.entries.begin(), log.entries.end(), [&](const auto& e) { return e.condition == noNode; }));
    };
    {
        SCOPED_TRACE("queued twice in a frame");
        manager->NotifyEntityMoved(lost.Get());
        manager->NotifyEntityMoved(lost.Get());
        Tick();
        EXPECT_EQ(countNoNode(), 1);
    }
    {
        SCOPED_TRACE("queued, unregistered, registered again and queued");
        // The first notification belongs to a registration that then ends. The total may rise from
        // 1 to 2, not to 3, so the two notifications lead to one check.
        manager->NotifyEntityMoved(lost.Get());
        manager->RemoveEntity(lost.Get());
        manager->AddEntity(lost.Get());
        manager->NotifyEntityMoved(lost.Get());
        Tick();
        EXPECT_EQ(countNoNode(), 2);
    }
    {
        SCOPED_TRACE("another manager's entity, then destroyed before the late update");
        Ref<GameObject> otherObject = GameObject::Create("other manager");
        auto other = otherObject->AddComponent<QuadtreeManager>();
        other->Initialize();
        auto stranger = MakeEntity("stranger", {1, 1, 0});
        other->AddEntity(stranger.Get());
        auto loner = MakeEntity("loner", {1, 1, 0});
        // One entity belongs to another manager and one to none. Both are destroyed before the
        // queue is processed, so an entry kept for either would name a dead object at the tick.
        manager->NotifyEntityMoved(stranger.Get());
        manager->NotifyEntityMoved(loner.Get());
        engine::Object::DestroyImmediate(stranger->GetGameObject().Get());
        engine::Object::DestroyImmediate(loner->GetGameObject().Get());
        Tick(2); // nothing names them
    }
    {
        SCOPED_TRACE("queued and then destroyed");
        auto mover = MakeEntity("mover", {1, 1, 0});
        manager->AddEntity(mover.Get());
        manager->NotifyEntityMoved(mover.Get());
        engine::Object::DestroyImmediate(mover->GetGameObject().Get());
        Tick(2);
    }
}

// The history ends up with two entries per manager, false at registration and true at the tick;
// the first manager's destruction adds none.
TEST_F(QuadtreeManagerTest, EntitiesOfADestroyedManagerWorkWithTheNextOne)
{
    auto e = MakeEntity("e", {1, 1, 0});
    manager->AddEntity(e.Get());
    Tick();
    ASSERT_TRUE(e->IsQuadtreeActive());
    manager->NotifyEntityMoved(e.Get()); // left in the queue
    engine::Object::DestroyImmediate(manager->GetGameObject().Get());

    Ref<GameObject> nextObject = GameObject::Create("next");
    auto next = nextObject->AddComponent<QuadtreeManager>();
    next->gameCamera = camera;
    next->cameraPadding = 0;
    next->Initialize();
    next->AddEntity(e.Get());
    Tick();
    EXPECT_EQ(e->heard, (std::vector<bool> {false, true, false, true}));
    ASSERT_EQ(next->ActiveEntities().size(), 1u);
    e->GetTransform().SetPosition({30, 30, 0});
    // The entity is static, so its move is reported by hand. It was still queued in the old
    // manager, and that must not keep the new one from taking it.
    next->NotifyEntityMoved(e.Get());
    Tick();
    EXPECT_EQ(e->heard.back(), false);
    EXPECT_TRUE(next->ActiveEntities().empty());
}

TEST_F(QuadtreeManagerTest, RegistrationRules)
{
    gctest::LogRecorder log;
    auto e = MakeEntity("e", {1, 1, 0});
    manager->AddEntity(e.Get());
    Tick();
    // A second registration is refused even by the manager that already holds the entity, and the
    // refusal leaves the history as it was.
    manager->AddEntity(e.Get());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Entity e is already managed by another QuadtreeManager."));
    EXPECT_EQ(e->heard, (std::vector<bool> {false, true}));

    // Removal clears the manager but not the active state, so an entity can be active and
    // unmanaged until the next AddEntity tells it false.
    manager->RemoveEntity(e.Get());
    EXPECT_TRUE(e->IsQuadtreeActive()) << "removing leaves an active entity active and untold";
    EXPECT_EQ(e->quadtreeManager(), nullptr);
    manager->RemoveEntity(e.Get());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Entity e is not managed by this QuadtreeManager."));
    manager->AddEntity(e.Get());
    EXPECT_EQ(e->heard.back(), false) << "adding again resets it";
    EXPECT_FALSE(e->IsQuadtreeActive());

    auto outside = MakeEntity("outside", {500, 500, 0});
    manager->AddEntity(outside.Get());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Attempting to insert object outside Quadtree root bounds: outside"));
    EXPECT_EQ(outside->quadtreeManager(), manager.Get()) << "registered, never filed";
}

TEST_F(QuadtreeManagerTest, DestroyingAnEntityUnregistersItEvenWhenItNeverWoke)
{
    auto active = MakeEntity("active", {1, 1, 0});
    manager->AddEntity(active.Get());
    Ref<GameObject> sleeping = GameObject::Create("sleeping");
    // Switched off before the Marker is added, so the component never wakes. Unregistering on
    // destruction must therefore not depend on anything done at wake-up.
    sleeping->SetActive(false);
    auto dormant = sleeping->AddComponent<Marker>();
    manager->AddEntity(dormant.Get());
    Tick();
    engine::Object::DestroyImmediate(active->GetGameObject().Get());
    engine::Object::DestroyImmediate(sleeping.Get());
    EXPECT_TRUE(manager->ActiveEntities().empty());
    // ActiveEntities lists just the activated ones; the walk also shows that no node still holds a
    // destroyed entity.
    int filed = 0;
    manager->Tree()->ForEachEntities([&](QuadtreeEntity*) { ++filed; });
    EXPECT_EQ(filed, 0);
    Tick(2); // nothing names the destroyed entities
}

TEST_F(QuadtreeManagerTest, AHookThatDestroysAnotherEntityDuringActivationIsSafe)
{
    auto first = MakeEntity("first", {1, 1, 0});
    auto second = MakeEntity("second", {2, 2, 0});
    // Left at the origin, so the destroyer is in view together with both victims and all three are
    // due in the same round.
    Ref<GameObject> destroyerObject = GameObject::Create("destroyer");
    auto destroyer = destroyerObject->AddComponent<test_quadtree::Destroyer>();
    for (auto* e : {static_cast<QuadtreeEntity*>(first.Get()), static_cast<QuadtreeEntity*>(second.Get()),
             static_cast<QuadtreeEntity*>(destroyer.Get())})
        manager->AddEntity(e);
    // Whichever of the three is activated first, the destroyer takes both others with it.
    destroyer->victims = {first->GetGameObject(), second->GetGameObject()};
    Tick();
    // A Ref tests false once its object is destroyed.
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(destroyer->heard.back(), true);
    EXPECT_EQ(manager->ActiveEntities().size(), 1u);
    Tick(2);
}

TEST_F(QuadtreeManagerTest, ASecondInitializeAndTheManagersDestructionLeaveNoEntityNamingAFreedNode)
{
    std::vector<Ref<Marker>> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back(MakeEntity("m" + std::to_string(i), {-40.0f + i * 7, -40.0f + i * 7, 0}));
        manager->AddEntity(many.back().Get());
    }
    Tick();
    // Replaces the tree without filing the old entities in the new one. They stay registered
    // without a node, and a later move notification only draws a warning.
    manager->Initialize();
    for (auto& e : many) {
        EXPECT_EQ(e->currentNode(), nullptr);
        EXPECT_EQ(e->quadtreeManager(), manager.Get()) << "it keeps its manager";
    }
    gctest::LogRecorder log;
    manager->NotifyEntityMoved(many[0].Get());
    Tick();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Entity m0 flagged for move check but has null CurrentNode."));
    manager->RemoveEntity(many[1].Get()); // the no-node path

    auto fresh = MakeEntity("fresh", {1, 1, 0});
    manager->AddEntity(fresh.Get());
    Tick();
    // Copied before the manager goes, to show that an active entity does not hear a closing false.
    std::vector<bool> heardBefore = fresh->heard;
    engine::Object::DestroyImmediate(manager->GetGameObject().Get());
    EXPECT_EQ(fresh->quadtreeManager(), nullptr);
    EXPECT_EQ(fresh->currentNode(), nullptr);
    EXPECT_EQ(fresh->heard, heardBefore) << "nobody is told anything";
    EXPECT_EQ(many[2]->quadtreeManager(), nullptr) << "a destroyed manager counts as none";
    Tick(2);
}

TEST_F(QuadtreeManagerTest, WarningsForAPerspectiveCameraAndNoCamera)
{
    gctest::LogRecorder log;
    camera->SetOrthographic(false);
    Tick(2);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 2) << "once per frame";
    manager->gameCamera = nullptr;
    // It stands where the default view would show it, so the lone false comes from the missing
    // camera and not from its position.
    auto e = MakeEntity("e", {1, 1, 0});
    manager->AddEntity(e.Get());
    Tick(3);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "QuadtreeManager on world: no game camera, so every entity counts as out of view."));
    EXPECT_EQ(e->heard, (std::vector<bool> {false}));
}

TEST_F(QuadtreeManagerTest, TheEditorPassDrawsTheTreeOnlyWhenAskedTo)
{
    // The Ref is a temporary and does not own the object, so the entity stays in the scene and in
    // the tree.
    manager->AddEntity(MakeEntity("e", {1, 1, 0}).Get());
    engine::Gizmos::DrawAll();
    EXPECT_EQ(engine::Gizmos::Recorded().size(), 2u) << "the root and its one object";
    manager->drawGizmos = false;
    // DrawAll starts a new record, so the two shapes of the first pass are gone when the manager
    // draws nothing.
    engine::Gizmos::DrawAll();
    EXPECT_TRUE(engine::Gizmos::Recorded().empty());
    Tick(); // not an editor platform: the render phase draws nothing
    EXPECT_TRUE(engine::Gizmos::Recorded().empty());
}

} // namespace
} // namespace GameCore
