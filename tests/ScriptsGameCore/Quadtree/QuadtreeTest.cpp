/*
 * Checks the quadtree on its own, with plain boxes in place of game entities: where objects are
 * filed, when nodes split and merge, what a query finds and how a moved object travels. Tests make
 * boxes through the fixture, insert them, and read the result back through the node pointer the
 * tree stores in each box. A changed rect does not re-file a box until OnEntityMoved is called. In
 * the world of 0 to 100 the quarters meet at (50, 50); child 0 has greater x and y, 1 smaller x, 2
 * both smaller, 3 smaller y.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "ScriptsGameCore/Quadtree/Quadtree.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore {
namespace {

using engine::Rect;

// The tree reads rect through bounds and writes node through SetCurrentNode. The activation hooks
// stay empty because no manager takes part here.
struct Box final : IQuadtreeObject {
    Box(std::string n, Rect r) : name(std::move(n)), rect(r) { }
    Rect bounds() const override { return rect; }
    IQuadtreeNode* currentNode() const override { return node; }
    void SetCurrentNode(IQuadtreeNode* n) override { node = n; }
    void OnQuadtreeActivate() override { }
    void OnQuadtreeDeactivate() override { }
    const std::string& GetName() const { return name; }

    std::string name;
    Rect rect;
    IQuadtreeNode* node = nullptr;
};

using Tree = Quadtree<Box>;
using Node = QuadtreeNode<Box>;

class QuadtreeTest : public ::testing::Test {
protected:
    // A growing deque leaves earlier boxes in place, so the returned reference and the tree's
    // pointers stay valid through the test.
    Box& Make(std::string name, Rect r) { return boxes.emplace_back(std::move(name), r); }
    std::unordered_set<Box*> Query(const Tree& tree, Rect area)
    {
        std::unordered_set<Box*> found;
        tree.Query(area, found);
        return found;
    }
    // The cast holds because boxes are filed in a Quadtree<Box>; a box without a node gives null.
    const Node* NodeOf(const Box& b) { return static_cast<const Node*>(b.node); }

    gctest::TempDir dir;
    engine::Engine engine {gctest::TestEngineOptions(dir.Path())};
    std::deque<Box> boxes;
};

// World 0..100 on both axes, capacity 4, depth 3, minimum size 1.
Tree World() { return Tree({0, 0, 100, 100}, 4, 3, 1.0f); }

// Four boxes fill the capacity, and the fifth splits the root. Each box fits whole into a quarter,
// so the root keeps none.
TEST_F(QuadtreeTest, CapacityFourKeepsOneLeafAndTheFifthSubdividesAndRefilesAll)
{
    Tree tree = World();
    for (int i = 0; i < 4; ++i)
        tree.Insert(&Make("b" + std::to_string(i), {10.0f + i, 60, 1, 1}));
    EXPECT_TRUE(tree.Root().isLeaf());
    EXPECT_EQ(tree.Root().objectCount(), 4);
    tree.Insert(&Make("b4", {80, 80, 1, 1}));
    ASSERT_FALSE(tree.Root().isLeaf());
    EXPECT_EQ(tree.Root().objectCount(), 0);
    EXPECT_EQ(tree.Root().child(1)->objectCount(), 4) << "smaller x, greater y";
    EXPECT_EQ(tree.Root().child(0)->objectCount(), 1);
    for (const Box& b : boxes)
        EXPECT_EQ(NodeOf(b)->currentDepth(), 1) << b.name;
}

// An upper bound has to stay below the line, while a lower bound may lie on it: 40 + 10 = 50 gives
// -1, a width of 9.99 gives child 1, and the zero-size box on the centre gives 0. The world's edge
// counts alike, so 90 + 10 = 100 gives -1.
TEST_F(QuadtreeTest, ChildIndexAtTheCentreLinesAndTheWorldEdges)
{
    Tree tree = World();
    for (int i = 0; i < 5; ++i)
        tree.Insert(&Make("filler" + std::to_string(i), {60, 10, 1, 1})); // subdivides the root
    ASSERT_FALSE(tree.Root().isLeaf());
    struct Row {
        const char* name;
        Rect r;
        int expected;
    };
    const Row rows[] = {
        {"greater x and y", {60, 60, 10, 10}, 0},
        {"ends exactly on midX", {40, 60, 10, 10}, -1},
        {"ends just below midX", {40, 60, 9.99f, 10}, 1},
        {"smaller x and y", {10, 10, 10, 10}, 2},
        {"ends exactly on midY", {10, 40, 10, 10}, -1},
        {"greater x, smaller y", {60, 10, 10, 10}, 3},
        {"straddles the centre", {45, 45, 10, 10}, -1},
        {"top edge on the world's top edge", {10, 90, 10, 10}, -1},
        {"right edge on the world's right edge", {90, 10, 10, 10}, -1},
        {"zero size on the centre point", {50, 50, 0, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tree.Root().GetChildIndexForBounds(row.r), row.expected);
    }
    // The fillers all went to child 3, so child 2 is still a leaf and has no quarters to choose
    // from.
    EXPECT_EQ(tree.Root().child(2)->GetChildIndexForBounds({1, 1, 1, 1}), -1) << "a leaf answers -1";
}

TEST_F(QuadtreeTest, InsertRefusesWhatOnlyTouchesTheWorldAndKeepsWhatStraddlesIt)
{
    gctest::LogRecorder log;
    Tree tree = World();
    Box& touching = Make("touching", {100, 10, 5, 5});
    tree.Insert(&touching);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Attempting to insert object outside Quadtree root bounds: touching"));
    EXPECT_EQ(touching.node, nullptr);
    // Spans 95 to 105, so it overlaps the world but no quarter contains it, and it stays at the
    // root.
    Box& straddling = Make("straddling", {95, 10, 10, 5});
    tree.Insert(&straddling);
    EXPECT_EQ(NodeOf(straddling), &tree.Root());
}

// Twenty boxes are far over the capacity of 4, yet the root may not split: depth 0 is already the
// limit, or its width of 100 is not greater than the minimum size.
TEST_F(QuadtreeTest, DepthAndMinimumSizeStopSubdivision)
{
    struct Row {
        const char* name;
        int maxDepth;
        float minSize;
    };
    const Row rows[] = {{"maximum depth 0", 0, 1}, {"width equals the minimum size", 3, 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tree tree({0, 0, 100, 100}, 4, row.maxDepth, row.minSize);
        std::deque<Box> many;
        for (int i = 0; i < 20; ++i) {
            many.emplace_back("m", Rect {float(i), float(i), 1, 1});
            tree.Insert(&many.back());
        }
        EXPECT_TRUE(tree.Root().isLeaf());
        EXPECT_EQ(tree.Root().objectCount(), 20);
    }
}

// Box a spans 10 to 20, so a query that starts at x = 20 or ends at (10, 10) shares no area with
// it.
TEST_F(QuadtreeTest, QueriesAreStrictAndOnlyAdd)
{
    Tree tree = World();
    Box& a = Make("a", {10, 10, 10, 10});
    Box& dot = Make("dot", {50, 50, 0, 0});
    Box& far = Make("far", {80, 80, 5, 5});
    for (Box* b : {&a, &dot, &far})
        tree.Insert(b);
    struct Row {
        const char* name;
        Rect area;
        std::unordered_set<Box*> expected;
    };
    const Row rows[] = {
        {"edge contact only", {20, 10, 5, 5}, {}},
        {"corner contact only", {0, 0, 10, 10}, {}},
        {"overlapping", {15, 15, 1, 1}, {&a}},
        {"zero-size object on the query's edge", {50, 40, 10, 10}, {}},
        {"zero-size object strictly inside", {45, 45, 10, 10}, {&dot}},
        {"everything", {-1, -1, 102, 102}, {&a, &dot, &far}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Query(tree, row.area), row.expected);
    }
    std::unordered_set<Box*> kept {&far};
    tree.Query({15, 15, 1, 1}, kept);
    EXPECT_EQ(kept, (std::unordered_set<Box*> {&a, &far})) << "the query adds to what the set holds";
}

TEST_F(QuadtreeTest, RemovalMergesOneLevelWhenTheSiblingsAreEmpty)
{
    {
        SCOPED_TRACE("two quarters");
        Tree tree({0, 0, 100, 100}, 1, 4, 1.0f);
        Box& a = Make("a", {10, 10, 1, 1}); // child 2
        Box& c = Make("c", {70, 70, 1, 1}); // child 0
        tree.Insert(&a);
        tree.Insert(&c);
        ASSERT_FALSE(tree.Root().isLeaf());
        tree.Remove(&a);
        EXPECT_FALSE(tree.Root().isLeaf()) << "a sibling still holds an object";
        tree.Remove(&c);
        EXPECT_TRUE(tree.Root().isLeaf()) << "four empty leaves merge into their parent";
        tree.Remove(&c);
        EXPECT_EQ(c.node, nullptr) << "an object without a node is ignored";
    }
    {
        SCOPED_TRACE("a deep cluster");
        Tree tree({0, 0, 100, 100}, 1, 4, 1.0f);
        Box& a = Make("a", {10, 10, 1, 1});
        Box& b = Make("b", {20, 20, 1, 1});
        Box& c = Make("c", {70, 70, 1, 1});
        for (Box* x : {&a, &b, &c})
            tree.Insert(x);
        Node* q2 = tree.Root().child(2);
        Node* inner = q2->child(2);
        // Both boxes lie in the node from 0 to 25, whose centre line is 12.5: a ends at 11 and
        // goes to child 2, b starts at 20 and goes to child 0.
        ASSERT_FALSE(inner->isLeaf()) << "a and b split the smaller quarter twice";
        tree.Remove(&a);
        EXPECT_FALSE(inner->isLeaf()) << "b is in a sibling";
        tree.Remove(&b);
        EXPECT_TRUE(inner->isLeaf()) << "the emptied leaves merged into their parent";
        EXPECT_FALSE(q2->isLeaf()) << "but not into the grandparent";
        // This empties child 0, but q2 still has children, and a merge needs all four quarters to
        // be empty leaves.
        tree.Remove(&c);
        EXPECT_FALSE(tree.Root().isLeaf()) << "a quarter with children keeps the root split";
    }
}

TEST_F(QuadtreeTest, AFarMoveClimbsOneLevelPerRefilingThenDescends)
{
    Tree tree({0, 0, 100, 100}, 1, 4, 1.0f);
    Box& mover = Make("mover", {1, 1, 1, 1});
    Box& anchor = Make("anchor", {3, 3, 1, 1});
    Box& other = Make("other", {90, 90, 1, 1});
    for (Box* x : {&mover, &anchor, &other})
        tree.Insert(x);
    // With capacity 1 the corner splits into nodes 50, 25, 12.5 and 6.25 wide; at depth 4 the
    // limit lets mover and anchor share a leaf.
    ASSERT_EQ(NodeOf(mover)->currentDepth(), 4);
    mover.rect = {95, 95, 1, 1}; // the opposite corner
    std::vector<int> depths;
    // The cap of 8 ends the loop should the box never arrive. The target lies inside the world, so
    // the box keeps a node throughout.
    for (int i = 0; i < 8 && !QuadtreeContains(NodeOf(mover)->bounds(), mover.rect); ++i) {
        tree.OnEntityMoved(&mover);
        depths.push_back(NodeOf(mover)->currentDepth());
    }
    // From depth 4 it climbs to 3, 2 and 1; the root then files it into the far quarter, which
    // splits with `other` down to depth 4.
    EXPECT_EQ(depths, (std::vector<int> {3, 2, 1, 4}));
    // The far quarter splits at 75, 87.5 and 93.75. The last line parts other (90 to 91) from
    // mover (95 to 96), whose node runs from 93.75 to 100.
    EXPECT_TRUE(QuadtreeContains(NodeOf(mover)->bounds(), mover.rect));
    EXPECT_EQ(Query(tree, {94, 94, 3, 3}), (std::unordered_set<Box*> {&mover}));
    EXPECT_EQ(Query(tree, {0, 0, 10, 10}), (std::unordered_set<Box*> {&anchor}));
}

TEST_F(QuadtreeTest, LeavingTheWorldTakesTheObjectOut)
{
    gctest::LogRecorder log;
    Tree tree = World();
    Box& b = Make("runner", {10, 10, 5, 5});
    tree.Insert(&b);
    b.rect = {150, 150, 5, 5};
    tree.OnEntityMoved(&b);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Object runner moved outside root bounds!"));
    // The area covers the old place at 10 and the new one at 150, so an empty result means no node
    // holds the box.
    EXPECT_TRUE(Query(tree, {0, 0, 200, 200}).empty());
    tree.OnEntityMoved(&b);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Entity flagged for move check but has null CurrentNode."));
}

TEST_F(QuadtreeTest, ClearLeavesARootLeafWithTheSameSettings)
{
    Tree tree = World();
    for (int i = 0; i < 12; ++i)
        tree.Insert(&Make("c", {float(i * 8), 5, 1, 1}));
    ASSERT_FALSE(tree.Root().isLeaf());
    tree.Clear();
    for (const Box& b : boxes)
        EXPECT_EQ(b.node, nullptr) << "no object names a node the clear freed";
    EXPECT_TRUE(tree.Root().isLeaf());
    EXPECT_TRUE(Query(tree, {0, 0, 100, 100}).empty());
    int walked = 0;
    tree.ForEachEntities([&](Box*) { ++walked; });
    EXPECT_EQ(walked, 0);
    EXPECT_EQ(tree.Root().bounds(), (Rect {0, 0, 100, 100}));
    // Five boxes in one place exceed a capacity of 4 by one, so the split shows that Clear kept
    // the setting.
    for (int i = 0; i < 5; ++i)
        tree.Insert(&Make("again", {10, 10, 1, 1}));
    EXPECT_FALSE(tree.Root().isLeaf()) << "capacity 4 still applies";
}

// The boxes at x = 10 to 40 fill child 2 to its capacity, and the one starting on the line at 50
// goes to child 3. No child splits, which leaves one level of children to draw.
TEST_F(QuadtreeTest, WalkAndDebugShapesCoverEveryLevel)
{
    Tree tree = World();
    for (int i = 0; i < 5; ++i)
        tree.Insert(&Make("w" + std::to_string(i), {10.0f + i * 10, 10, 2, 2}));
    std::vector<std::string> walked;
    tree.ForEachEntities([&](Box* b) { walked.push_back(b->name); });
    EXPECT_EQ(walked.size(), 5u);
    // Emptied first, so that index 0 is the root. In a node's shape, a is the centre and b the
    // size.
    engine::Gizmos::Clear();
    tree.DrawGizmos();
    const auto& shapes = engine::Gizmos::Recorded();
    ASSERT_EQ(shapes.size(), 1u + 4u + 5u) << "root, four children, five objects";
    EXPECT_EQ(shapes[0].color, (engine::Color {0, 1, 1, 1}));
    EXPECT_EQ(shapes[0].a, (engine::Vector3 {50, 50, 0}));
    EXPECT_EQ(shapes[0].b, (engine::Vector3 {100, 100, 0}));
    EXPECT_EQ(shapes[1].color, (engine::Color {0.4f, 0.6f, 0.6f, 1})) << "each level redder";
}

} // namespace
} // namespace GameCore
