/*
 * Checks the registered field tables and what is built on them: copying object trees, reading and
 * writing them as JSON documents, and saving and loading scenes. Mover carries a field of many
 * kinds and notes its speed in Awake, which shows whether fields were filled in before the hooks
 * ran. Tests build a tree, send it through a copy or a document, then compare references, values
 * and hooks with the source. Probe components log to a static list that the fixture clears.
 */
#include "CoreTestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSerializer.h"

namespace GameCore {

// Run is 3 rather than 1, so storing the position instead of the value would show up in the round
// trip.
enum class Mode { Idle = 0, Run = 3 };

// Besides plain values it has references to an object and to a component, lists of both numbers
// and references, and free-form JSON, so one component exercises the different field kinds.
class Mover : public engine::Behaviour {
public:
    float speed = 1.5f;
    int count = 0;
    std::int64_t big = 0;
    bool flag = false;
    std::string label = "mover";
    Mode mode = Mode::Idle;
    engine::Vector3 offset;
    engine::Color tint = engine::Color::White();
    engine::Ref<engine::GameObject> target;
    engine::Ref<Mover> peer;
    std::vector<engine::Ref<engine::GameObject>> targets;
    std::vector<int> numbers;
    nlohmann::ordered_json extra;
    // What Awake saw, to show fields are set before the lifecycle.
    float speedAtAwake = -1;

    // speedAtAwake is left out on purpose of the test: copies and documents don't carry it, so its
    // value always comes from the instance's own Awake or from the initial -1.
    static void RegisterFields(engine::FieldTable<Mover>& t)
    {
        t.Field("speed", &Mover::speed)
            .Field("count", &Mover::count)
            .Field("big", &Mover::big)
            .Field("flag", &Mover::flag)
            .Field("label", &Mover::label)
            .Field("mode", &Mover::mode)
            .Field("offset", &Mover::offset)
            .Field("tint", &Mover::tint)
            .Field("target", &Mover::target)
            .Field("peer", &Mover::peer)
            .Field("targets", &Mover::targets)
            .Field("numbers", &Mover::numbers)
            .Field("extra", &Mover::extra);
    }

protected:
    // Runs on live objects but not on templates, so -1 in speedAtAwake means that Awake never ran.
    void Awake() override { speedAtAwake = speed; }
};

// Gets its base's fields without declaring its own table.
class FastMover : public Mover { };

// Derives from Component directly and has no field table; its one field is named in the
// registration line instead.
class Marker : public engine::Component {
public:
    int value = 0;
};

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::Mover)
GC_REGISTER_COMPONENT(GameCore::FastMover)
GC_REGISTER_COMPONENT(GameCore::Marker, "value", &GameCore::Marker::value)

using namespace engine;
using coretest::AddProbe;
using coretest::Probe;
using GameCore::Mover;
using Json = nlohmann::ordered_json;

namespace {

class ReflectionTest : public coretest::EngineTest {
protected:
    ReflectionTest() { Probe::Calls().clear(); }
    std::vector<std::string>& Calls() { return Probe::Calls(); }
};

TEST_F(ReflectionTest, RegistryEntries)
{
    EXPECT_EQ(TypeName<Mover>(), "GameCore.Mover");
    EXPECT_EQ(ShortTypeName<Mover>(), "Mover");
    // The short name starts after the last dot before the '<'. Cutting at the very last dot would
    // leave "UIManager>".
    EXPECT_EQ(ShortTypeName("GameCore.Singleton<GameCore.UIManager>"), "Singleton<GameCore.UIManager>");
    const ComponentType* type = ComponentRegistry::Find("GameCore.Mover");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(ComponentRegistry::FindByShortName("Mover"), type);
    ASSERT_NE(type->FindField("targets"), nullptr);
    EXPECT_EQ(type->FindField("targets")->kind, FieldKind::List);
    // A list has a kind of its own plus the kind of its elements, so code handling references has
    // to look at both.
    EXPECT_EQ(type->FindField("targets")->elementKind, FieldKind::ObjectRef);
    EXPECT_EQ(type->FindField("peer")->refTypeName, "GameCore.Mover");
    // Enums are stored as integers, so changing an enumerator's number changes the meaning of
    // saved documents.
    EXPECT_EQ(type->FindField("mode")->kind, FieldKind::Int);
    // Defaults come from the member initialisers. 1.5 is exact in both float and double, so a
    // plain comparison works.
    EXPECT_EQ(type->Defaults()["speed"], 1.5);
    EXPECT_EQ(type->Defaults()["label"], "mover");
    // FastMover declares no table, so an equal field count shows that it uses Mover's.
    EXPECT_EQ(ComponentRegistry::Find("GameCore.FastMover")->Fields().size(), type->Fields().size());
    EXPECT_EQ(ComponentRegistry::Find("GameCore.Marker")->Fields().size(), 1u);

    auto go = GameObject::Create("a");
    // Creates the component by its registered type alone, without naming Mover in C++, and
    // attaches it to the given object.
    Component* made = type->Create(*go);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeName(), "GameCore.Mover");
    EXPECT_EQ(go->GetComponent<Mover>().Get(), made);
}

TEST_F(ReflectionTest, InstantiateRemapsInsideReferencesAndKeepsOutsideOnes)
{
    auto outside = GameObject::Create("outside");
    auto tmpl = GameObject::CreateTemplate("Enemy");
    auto child = GameObject::Create("Weapon", tmpl->GetTransform());
    auto rootMover = tmpl->AddComponent<Mover>();
    auto childMover = child->AddComponent<Mover>();
    rootMover->target = child;
    rootMover->peer = childMover;
    // One list mixes the three cases: a child inside the tree, an object outside it, and the root
    // itself.
    rootMover->targets = {child, outside, tmpl};
    rootMover->speed = 7;
    childMover->target = outside;
    childMover->SetEnabled(false);
    child->GetTransform().SetLocalPosition({1, 2, 3});

    auto copy = Instantiate(*tmpl);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), "Enemy(Clone)");
    EXPECT_FALSE(copy->IsTemplate());
    // The source is a template without a scene, so the copy goes to the active one.
    EXPECT_EQ(copy->GetScene(), &E().Scenes().GetActiveScene());
    Transform* copyChildT = copy->GetTransform().Find("Weapon");
    ASSERT_NE(copyChildT, nullptr);
    auto copyChild = copyChildT->GetGameObject();
    auto copyRoot = copy->GetComponent<Mover>();
    auto copyChildMover = copyChild->GetComponent<Mover>();
    EXPECT_EQ(copyRoot->target, copyChild);
    EXPECT_EQ(copyRoot->peer, copyChildMover);
    // References into the tree now lead to the copy's objects, while the outside one is unchanged
    // and shared by both.
    EXPECT_EQ(copyRoot->targets, (std::vector<Ref<GameObject>> {copyChild, outside, copy}));
    EXPECT_EQ(copyChildMover->target, outside);
    EXPECT_FLOAT_EQ(copyRoot->speed, 7);
    // The 7 was set on the template, so seeing it in Awake proves that fields are copied before
    // hooks run.
    EXPECT_FLOAT_EQ(copyRoot->speedAtAwake, 7);
    EXPECT_FALSE(copyChildMover->IsEnabled());
    EXPECT_EQ(copyChild->GetTransform().LocalPosition(), (Vector3 {1, 2, 3}));
    // The template is untouched.
    EXPECT_EQ(rootMover->target, child);
    EXPECT_FLOAT_EQ(rootMover->speedAtAwake, -1);

    // A live object can be copied too. Its references point inside itself by now, so they're
    // remapped again, and the suffix is added a second time.
    auto again = Instantiate(*copy);
    EXPECT_EQ(again->GetName(), "Enemy(Clone)(Clone)");
    EXPECT_EQ(again->GetComponent<Mover>()->target.Get(), again->GetTransform().Find("Weapon")->GetGameObject().Get());

    // Given a component, Instantiate copies its whole object and returns the matching component of
    // the copy, here on "Weapon(Clone)".
    auto fromComponent = Instantiate(*childMover);
    ASSERT_TRUE(fromComponent);
    EXPECT_EQ(fromComponent->GetGameObject()->GetName(), "Weapon(Clone)");
    EXPECT_NE(fromComponent, childMover);
    EXPECT_FALSE(fromComponent->IsEnabled());
}

TEST_F(ReflectionTest, TemplatesGetNoHooksAndCopiesGetThemInTreeOrder)
{
    auto tmpl = GameObject::CreateTemplate("T");
    AddProbe(*tmpl, "T");
    auto child = GameObject::Create("C", tmpl->GetTransform());
    AddProbe(*child, "C");
    auto hidden = GameObject::Create("H", tmpl->GetTransform());
    hidden->SetActive(false);
    AddProbe(*hidden, "H");
    // Neither toggling the root nor ticking the engine may wake anything inside a template.
    tmpl->SetActive(false);
    tmpl->SetActive(true);
    E().Tick(0.1f);
    EXPECT_TRUE(child->IsTemplate());
    EXPECT_EQ(child->GetScene(), nullptr);
    EXPECT_EQ(Calls(), std::vector<std::string> {});
    EXPECT_TRUE(FindObjectsOfType<Probe>().empty());

    auto copy = Instantiate(*tmpl);
    // H is missing because it was inactive in the template and stays so in the copy; its Awake
    // waits for activation.
    EXPECT_EQ(Calls(), (std::vector<std::string> {"T.Awake", "T.OnEnable", "C.Awake", "C.OnEnable"}));
    Calls().clear();
    // A copy placed under a template becomes part of that template, so no hook runs. Its children
    // were C and H, and the copy makes three, even though it was put into the very tree being
    // copied.
    Instantiate(*tmpl, &tmpl->GetTransform());
    EXPECT_EQ(Calls(), std::vector<std::string> {});
    EXPECT_EQ(tmpl->GetTransform().ChildCount(), 3);
    Object::Destroy(tmpl.Get());
    // Destroy is carried out in the course of the Tick, unlike DestroyImmediate. The earlier copy
    // owns its objects and survives.
    E().Tick(0.1f);
    EXPECT_FALSE(tmpl);
    EXPECT_TRUE(copy);
}

TEST_F(ReflectionTest, DocumentRoundTrip)
{
    auto tmpl = GameObject::CreateTemplate("Root");
    auto child = GameObject::Create("Child", tmpl->GetTransform());
    child->SetActive(false);
    auto m = tmpl->AddComponent<Mover>();
    m->speed = 2.5f;
    m->count = -4;
    // 2 to the power of 40 doesn't fit in 32 bits, so any narrowing on the way through JSON would
    // change it.
    m->big = std::int64_t {1} << 40;
    m->flag = true;
    m->label = "hello";
    m->mode = GameCore::Mode::Run;
    m->offset = {1, 2, 3};
    m->tint = {0.5f, 0.25f, 0, 1};
    m->target = child;
    m->numbers = {1, 2, 3};
    m->extra = {{"nested", {1, "two"}}};
    auto marker = child->AddComponent<GameCore::Marker>();
    marker->value = 9;
    m->peer = nullptr;
    m->targets = {tmpl, child};
    tmpl->GetTransform().SetLocalScale({2, 2, 2});

    Json doc = ObjectDocument::Write(*tmpl);
    auto read = ObjectDocument::ReadTemplate(doc);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsTemplate());
    // Comparing documents covers fields not checked one by one below. It also requires ids to be
    // given out the same way for the same tree.
    EXPECT_EQ(ObjectDocument::Write(*read), doc);
    auto rm = read->GetComponent<Mover>();
    auto readChild = read->GetTransform().GetChild(0)->GetGameObject();
    EXPECT_EQ(rm->target, readChild);
    EXPECT_EQ(rm->targets, (std::vector<Ref<GameObject>> {read, readChild}));
    EXPECT_EQ(rm->mode, GameCore::Mode::Run);
    EXPECT_EQ(rm->big, std::int64_t {1} << 40);
    EXPECT_FALSE(readChild->ActiveSelf());
    EXPECT_EQ(readChild->GetComponent<GameCore::Marker>()->value, 9);
    EXPECT_EQ(read->GetTransform().LocalScale(), (Vector3 {2, 2, 2}));
}

TEST_F(ReflectionTest, HandWrittenDocumentInstantiatesWithLifecycleAfterFields)
{
    // Ids may be strings or numbers and are optional. "peer" names the sidekick before it is read,
    // so references have to be resolved after the whole tree exists.
    Json doc = Json::parse(R"({
      "name": "Hero", "id": "hero",
      "components": [
        {"type": "engine.Transform", "fields": {"localPosition": [0, 5, 0]}},
        {"type": "GameCore.Mover", "id": 10, "fields": {"speed": 4, "peer": "sidekick", "target": 10, "unknownField": 1}}
      ],
      "children": [{"name": "Sidekick", "id": "sidekick", "components": [{"type": "GameCore.Mover", "enabled": false}]}]
    })");
    coretest::LogRecorder log;
    auto hero = ObjectDocument::Instantiate(doc);
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->GetName(), "Hero");
    auto m = hero->GetComponent<Mover>();
    // Awake saw the document's 4 and not the default 1.5.
    EXPECT_FLOAT_EQ(m->speedAtAwake, 4);
    // A GameObject id in a component reference means that object's component; a component id in a
    // GameObject reference means its object.
    auto sidekick = hero->GetTransform().GetChild(0)->GetGameObject();
    EXPECT_EQ(m->peer, sidekick->GetComponent<Mover>());
    EXPECT_EQ(m->target, hero);
    EXPECT_FALSE(sidekick->GetComponent<Mover>()->IsEnabled());
    EXPECT_EQ(hero->GetTransform().Position(), (Vector3 {0, 5, 0}));
    // The one warning is for "unknownField": an unknown key is reported and skipped, while a wrong
    // value for a known key throws.
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}

TEST_F(ReflectionTest, BadDocumentsThrowAndCreateNothing)
{
    // A faulty document and a word the error must contain: the path, field, element index or id
    // that leads to the mistake.
    struct Case {
        const char* name;
        const char* doc;
        const char* mentions;
    };
    // The limits are tested just beyond the range: 4294967296 is 2 to the power of 32, too large
    // for an int, and 1e39 exceeds the largest float, about 3.4e38.
    const Case cases[] = {
        {"unknown type", R"({"name": "A", "components": [{"type": "GameCore.Nope"}]})", "GameCore.Nope"},
        {"wrong value kind",
            R"({"name": "A", "children": [{"name": "B", "components": [{"type": "GameCore.Mover", "fields": {"speed": "fast"}}]}]})",
            "A/B"},
        {"integer out of range",
            R"({"name": "A", "components": [{"type": "GameCore.Mover", "fields": {"count": 4294967296}}]})", "count"},
        {"float beyond the float range",
            R"({"name": "A", "components": [{"type": "GameCore.Mover", "fields": {"speed": 1e39}}]})", "speed"},
        {"vector element beyond the float range",
            R"({"name": "A", "components": [{"type": "GameCore.Mover", "fields": {"offset": [1, 2, -1e39]}}]})",
            "offset"},
        {"fraction for an integer",
            R"({"name": "A", "components": [{"type": "GameCore.Mover", "fields": {"count": 1.5}}]})", "count"},
        {"fraction in an integer list",
            R"({"name": "A", "components": [{"type": "GameCore.Mover", "fields": {"numbers": [1, 2.5]}}]})", "[1]"},
        {"wrong vector size",
            R"({"name": "A", "components": [{"type": "GameCore.Mover", "fields": {"offset": [1, 2]}}]})", "offset"},
        {"dangling id", R"({"name": "A", "components": [{"type": "GameCore.Mover", "fields": {"target": 99}}]})", "99"},
        {"bad list element",
            R"({"name": "A", "components": [{"type": "GameCore.Mover", "fields": {"numbers": [1, "x"]}}]})", "[1]"},
        {"duplicate id", R"({"name": "A", "id": 1, "children": [{"name": "B", "id": 1}]})", "twice"},
        {"missing name", R"({"components": []})", "name"},
        {"reference to the wrong type",
            R"({"name": "A", "id": 1, "components": [{"type": "GameCore.Marker", "id": 2}, {"type": "GameCore.Mover", "fields": {"peer": 2}}]})",
            "GameCore.Mover"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json doc = Json::parse(c.doc);
        try {
            ObjectDocument::Instantiate(doc);
            ADD_FAILURE() << "no error";
        } catch (const SerializationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        // An error deep in the tree, such as a dangling id, must not leave the objects around it
        // behind. An empty scene is also what the next case starts from.
        EXPECT_EQ(E().Scenes().GetActiveScene().RootCount(), 0u);
    }
}

TEST_F(ReflectionTest, SceneDocuments)
{
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    auto ma = a->AddComponent<Mover>();
    ma->target = b;
    AddProbe(*b, "B");
    Json doc = SceneSerializer::Write(E().Scenes().GetActiveScene());
    // The new name tells the loaded scene apart from the one it was written from.
    doc["name"] = "Loaded";
    Calls().clear();

    Json bad = doc;
    // Object 0 is A, and its component 1 is the Mover, after the Transform; no object has the id
    // 1234.
    bad["objects"][0]["components"][1]["fields"]["target"] = 1234;
    EXPECT_THROW(SceneSerializer::Load(bad), SerializationError);
    // The failed load left the current scene standing. The hook list at the end confirms it, as B
    // is torn down and woken just once.
    EXPECT_TRUE(a);

    SceneSerializer::Load(doc);
    EXPECT_FALSE(a);
    Scene& scene = E().Scenes().GetActiveScene();
    EXPECT_EQ(scene.GetName(), "Loaded");
    auto roots = scene.GetRootGameObjects();
    ASSERT_EQ(roots.size(), 2u);
    // The reference was written as an id and now leads to the new B, not to the destroyed one.
    EXPECT_EQ(roots[0]->GetComponent<Mover>()->target, roots[1]);
    // The old scene is taken down completely before the new B wakes, so the two never overlap.
    EXPECT_EQ(Calls(), (std::vector<std::string> {"B.OnDisable", "B.OnDestroy", "B.Awake", "B.OnEnable"}));
}

} // namespace
