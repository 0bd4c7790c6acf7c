/*
 * Checks how configs, scenes, templates and texts become live objects, and how long load handles
 * keep them. The path is mostly the same: content is built into bundles or registered in memory, a
 * load is started, ticks or a synchronous wait complete it, and the test reads the result and
 * releases the handle. Two small types at the top, a config with a derived index and a component
 * that records what it saw on waking, make the order of steps visible. Other tests pass broken
 * documents straight to the functions that read them and check the error text.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/Task.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetObjects.h"
#include "engine/content/AssetReference.h"
#include "engine/content/ConfigAsset.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/IAssetBundleResource.h"
#include "engine/content/MemoryAssets.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ObjectDocument.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace test_assets {

// The prefab field is written in JSON as a plain address or as null; null gives a reference
// without a valid key.
struct Row {
    std::string name;
    int layer = 0;
    engine::content::AssetReference prefab;
};
GC_JSON_FIELDS(Row, name, layer, prefab)

// A config type that indexes its rows after reading, as a preset does.
class Preset : public engine::content::ConfigAsset {
public:
    std::vector<Row> rows;
    // Left out of the JSON fields below, so it is filled only from rows, once they have been read.
    std::map<std::string, int> byName;
    GC_JSON_FIELDS_INTRUSIVE(Preset, rows)

    void OnAfterDeserialize() override
    {
        // Cleared first, so that reading into the same object again leaves no names from the
        // earlier rows.
        byName.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A repeated name keeps its last position: rows shop, bag, shop would give shop 2.
            byName[rows[i].name] = static_cast<int>(i);
        }
    }
};
GC_REGISTER_CONFIG(test_assets::Preset)

// Records the field value it saw when it woke: scene objects must wake with their fields set.
class Probe : public engine::Behaviour {
public:
    int value = 0;
    // Starts at a value the test documents do not use, so an Awake that never ran shows up. It is
    // not registered as a field, so a document cannot fill it.
    int valueAtAwake = -1;
    engine::content::AssetReference icon;
    static void RegisterFields(engine::FieldTable<Probe>& t)
    {
        t.Field("value", &Probe::value).Field("icon", &Probe::icon);
    }

protected:
    // Copies the value at this moment; comparing value itself later would not show whether it was
    // set before or after waking.
    void Awake() override { valueAtAwake = value; }
};
GC_REGISTER_COMPONENT(test_assets::Probe)

} // namespace test_assets

namespace engine::content {
namespace {

using engine::json::Json;
using test_assets::Preset;
using test_assets::Probe;

class ContentAssetsTest : public testing::ContentFixture { };

// A document for one object with a Probe on it. The object and the component have different ids,
// since a repeated id is refused. Json::array spells out the list, because the JSON library turns
// nested braces into an object when each element is a pair starting with a string.
Json ProbeObject(const std::string& name, int value, const std::string& icon)
{
    return {{"name", name}, {"id", 1},
        {"components",
            Json::array({{{"type", "test_assets.Probe"}, {"id", 2}, {"fields", {{"value", value}, {"icon", icon}}}}})}};
}

TEST(ContentTypeNamesTest, WellKnownTypesAreSpelledAsTheEngineNamesThem)
{
    EXPECT_EQ(ResourceType::GameObject(), ResourceTypeOf<GameObject>());
    EXPECT_EQ(ResourceType::TextAsset(), ResourceTypeOf<TextAsset>());
    EXPECT_EQ(ResourceType::SceneAsset(), ResourceTypeOf<SceneAsset>());
    EXPECT_EQ(ResourceType::AssetBundle().Name(), TypeName<IAssetBundleResource>());
    // The config base stands for any type, which is what lets a preset be loaded through it
    // further down.
    EXPECT_TRUE(ResourceTypeOf<ConfigAsset>().IsAny());
    EXPECT_EQ(ResourceTypeOf<Preset>().Name(), "test_assets.Preset");
}

TEST_F(ContentAssetsTest, ADamagedSceneFailsItsLoadAndKeepsTheCurrentScene)
{
    // Well-formed JSON that names a component type nobody registered, so the fault appears only
    // when the scene is loaded, after building and initialising have succeeded.
    const Json scene = {{"name", "Broken"},
        {"objects", Json::array({{{"name", "x"}, {"components", Json::array({{{"type", "nope.Missing"}}})}}})}};
    Build({{"groups",
        Json::array({{{"name", "main"},
            {"entries",
                Json::array({{{"address", "Assets/broken.scene"}, {"source", Source("broken.json", scene)},
                    {"kind", "scene"}}})}}})}});
    auto init = Content::InitializeAsync();
    init.WaitForCompletion();
    ASSERT_EQ(init.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(init);
    // Stands for whatever the current scene holds; it must outlive the failed load.
    Ref<GameObject> kept = GameObject::Create("kept");

    auto sceneHandle = Content::LoadSceneAsync("Assets/broken.scene");
    Tick(2);
    EXPECT_EQ(sceneHandle.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(ErrorOf(sceneHandle).find("nope.Missing"), std::string::npos) << ErrorOf(sceneHandle);
    // The damaged scene must not become active, not even under its name with some of its objects
    // missing.
    EXPECT_NE(engine_->Scenes().GetActiveScene().GetName(), "Broken");
    EXPECT_TRUE(kept);
    // A failed load still has a handle to give back.
    sceneHandle.Release();
}

TEST_F(ContentAssetsTest, ConfigsScenesAndReferencesComeOutOfBundles)
{
    // The shop prefab is not among the built entries. Reading the preset only stores the address
    // and does not load what it points to.
    const Json preset = {{"type", "test_assets.Preset"},
        {"fields",
            {{"rows",
                Json::array({{{"name", "shop"}, {"layer", 1}, {"prefab", "Assets/shop.prefab"}},
                    {{"name", "bag"}, {"layer", 2}, {"prefab", nullptr}}})}}}};
    const Json scene = {{"name", "Level"}, {"objects", Json::array({ProbeObject("probe", 7, "Assets/icon.txt")})}};
    Build({{"groups",
        Json::array({{{"name", "main"},
            {"entries",
                Json::array({
                    {{"address", "Assets/preset.asset"}, {"source", Source("preset.json", preset)}, {"kind", "config"}},
                    {{"address", "Assets/level.scene"}, {"source", Source("level.json", scene)}, {"kind", "scene"}},
                    {{"address", "Assets/icon.txt"}, {"source", Source("icon.txt", std::string("icon"))},
                        {"kind", "text"}},
                })}}})}});
    auto init = Content::InitializeAsync();
    init.WaitForCompletion();
    ASSERT_EQ(init.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(init);

    auto presetHandle = Content::LoadAssetAsync<Preset>("Assets/preset.asset");
    Ref<Preset> loaded = presetHandle.WaitForCompletion();
    ASSERT_TRUE(loaded) << ErrorOf(presetHandle);
    ASSERT_EQ(loaded->rows.size(), 2u);
    EXPECT_EQ(loaded->rows[0].prefab.RuntimeKey(), "Assets/shop.prefab");
    EXPECT_FALSE(loaded->rows[1].prefab.RuntimeKeyIsValid());
    // Position 1 shows that the name index was built after both rows had been read.
    EXPECT_EQ(loaded->byName.at("bag"), 1);
    // Loaded as the config base, it is the same object.
    auto asBase = Content::LoadAssetAsync<ConfigAsset>("Assets/preset.asset");
    EXPECT_EQ(asBase.WaitForCompletion(), Ref<ConfigAsset>(loaded.Get()));

    auto sceneHandle = Content::LoadSceneAsync("Assets/level.scene");
    Tick(2);
    ASSERT_EQ(sceneHandle.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(sceneHandle);
    EXPECT_EQ(engine_->Scenes().GetActiveScene().GetName(), "Level");
    Ref<GameObject> probeObject = GameObject::Find("probe");
    ASSERT_TRUE(probeObject);
    Ref<Probe> probe = probeObject->GetComponent<Probe>();
    ASSERT_TRUE(probe);
    // 7 means the fields were set first; 0 would mean Awake came before them, and -1 that it did
    // not run.
    EXPECT_EQ(probe->valueAtAwake, 7);

    // The reference in the scene object loads its own asset and gives it back.
    auto iconLoad = probe->icon.LoadAssetAsync<TextAsset>();
    EXPECT_TRUE(probe->icon.IsValid());
    // The refused call hands back a handle with status None, not Failed, and leaves the first load
    // untouched.
    EXPECT_EQ(probe->icon.LoadAssetAsync<TextAsset>().Status(), AsyncOperationStatus::None)
        << "a second load through the same reference is refused";
    iconLoad.WaitForCompletion();
    ASSERT_TRUE(probe->icon.Asset<TextAsset>());
    EXPECT_EQ(probe->icon.Asset<TextAsset>()->Text(), "icon");
    // The reference owns this load, so iconLoad is left out of the releases below.
    probe->icon.ReleaseAsset();
    EXPECT_FALSE(probe->icon.IsValid());

    // Converted to the untyped handle, so that three different result types fit in one list.
    for (auto h :
        {AsyncOperationHandle<>(presetHandle), AsyncOperationHandle<>(asBase), AsyncOperationHandle<>(sceneHandle)}) {
        h.Release();
    }
}

TEST_F(ContentAssetsTest, BundleObjectsAreMadeOnceAndUnloadedWithTheBundle)
{
    // The third asset is valid JSON with the wrong shape. The bundle still opens, and the fault
    // shows only when that asset is asked for.
    const std::string bytes = AssetBundle::Build("b",
        {{"Assets/probe.prefab", AssetKind::Template, "engine.GameObject",
             engine::json::WriteCompact(ProbeObject("probe", 5, ""))},
            {"Assets/a.txt", AssetKind::Text, "engine.content.TextAsset", "aaa"},
            {"Assets/bad.prefab", AssetKind::Template, "engine.GameObject", "{\"components\": 3}"}});
    for (const bool unloadObjects : {true, false}) {
        SCOPED_TRACE(unloadObjects ? "unload with objects" : "unload data only");
        // Loaded anew in each pass, because an unloaded bundle refuses further loads.
        auto bundle = AssetBundle::LoadFromMemory(bytes);
        ASSERT_TRUE(bundle);
        Ref<Object> probe = bundle->LoadAsset("Assets/probe.prefab");
        Ref<Object> text = bundle->LoadAsset("Assets/a.txt");
        ASSERT_TRUE(probe.Cast<GameObject>());
        EXPECT_TRUE(probe.Cast<GameObject>()->IsTemplate());
        EXPECT_EQ(probe.Cast<GameObject>()->GetComponent<Probe>()->value, 5);
        // A second load returns the object made by the first, not another copy.
        EXPECT_EQ(bundle->LoadAsset("Assets/probe.prefab"), probe);
        EXPECT_EQ(text.Cast<TextAsset>()->Text(), "aaa");
        EXPECT_THROW(bundle->LoadAsset("Assets/bad.prefab"), ContentError);
        // A key the bundle does not hold is a BundleError, as is a load after unloading; content
        // that cannot be turned into an object is a ContentError.
        EXPECT_THROW(bundle->LoadAsset("Assets/none.txt"), BundleError);

        bundle->Unload(unloadObjects);
        EXPECT_TRUE(bundle->IsUnloaded());
        // A Ref turns false once its object is destroyed, so unloading with objects empties both,
        // and unloading only the data leaves both usable.
        EXPECT_EQ(static_cast<bool>(probe), !unloadObjects);
        EXPECT_EQ(static_cast<bool>(text), !unloadObjects);
        EXPECT_THROW(bundle->LoadAsset("Assets/a.txt"), BundleError);
        if (!unloadObjects) {
            // After a data-only unload the template lives on without its bundle, so the test
            // destroys it here.
            Object::DestroyImmediate(probe.Get());
        }
    }
}

TEST_F(ContentAssetsTest, MemoryAssetsServeTemplatesThroughTheSameCalls)
{
    // No bundles are built and nothing is initialised here: the same Content calls are served from
    // memory.
    auto assets = MemoryAssets::Create();
    assets->AddTemplateDocument("Assets/probe.prefab", ProbeObject("probe", 3, ""), {"ui"});
    assets->AddText("Assets/a.txt", "aaa", {"ui"});

    auto first = Content::InstantiateAsync("Assets/probe.prefab");
    // Started before any tick, so both requests are open together and can share one load of the
    // template.
    auto second = Content::InstantiateAsync("Assets/probe.prefab");
    Tick();
    ASSERT_EQ(first.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(first);
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(first.Result()->GetName(), "probe(Clone)");
    // Instances wake with their fields set too, just like objects in a scene.
    EXPECT_EQ(first.Result()->GetComponent<Probe>()->valueAtAwake, 3);
    EXPECT_NE(first.Result(), second.Result());
    EXPECT_EQ(assets->ProvideCount("Assets/probe.prefab"), 1) << "one load for both instances";

    Ref<GameObject> instance = first.Result();
    EXPECT_TRUE(Content::ReleaseInstance(instance));
    Tick();
    // The object is checked after a tick, not straight after the release.
    EXPECT_FALSE(instance);
    // The second instance still uses the template, so it is not given back yet; releasing that one
    // brings the count to 1.
    EXPECT_EQ(assets->ReleaseCount("Assets/probe.prefab"), 0);
    second.Release();
    EXPECT_EQ(assets->ReleaseCount("Assets/probe.prefab"), 1);
    // The instance is already gone, so a second release is answered with false.
    EXPECT_FALSE(Content::ReleaseInstance(instance));

    auto labelled = Content::LoadResourceLocationsAsync("ui", ResourceType::TextAsset());
    Tick();
    // Both assets carry the label ui, but the template is no text asset, so the type filter leaves
    // one.
    ASSERT_EQ(labelled.Result().size(), 1u);
    EXPECT_EQ(labelled.Result()[0]->PrimaryKey(), "Assets/a.txt");
    labelled.Release();
}

TEST_F(ContentAssetsTest, HeldAndDelayedLoadsCompleteWhenTheTestSays)
{
    auto assets = MemoryAssets::Create();
    assets->AddText("Assets/slow.txt", "slow");
    assets->AddText("Assets/held.txt", "held");
    assets->AddText("Assets/broken.txt", "broken");
    assets->SetLoadDelay("Assets/slow.txt", 3.0f);
    // A held load has no time limit; it stays open until the test finishes or fails it, or a
    // synchronous wait completes it.
    assets->Hold("Assets/held.txt");
    assets->Hold("Assets/broken.txt");

    auto slow = Content::LoadAssetAsync<TextAsset>("Assets/slow.txt");
    auto held = Content::LoadAssetAsync<TextAsset>("Assets/held.txt");
    auto broken = Content::LoadAssetAsync<TextAsset>("Assets/broken.txt");
    Tick(29); // 2.9 s after the load started
    EXPECT_FALSE(slow.IsDone());
    // 29 + 3 ticks make 3.2 s, past the delay of 3 s.
    Tick(3);
    EXPECT_TRUE(slow.IsDone());
    EXPECT_FALSE(held.IsDone());
    assets->Finish("Assets/held.txt");
    // Read with no tick in between: Finish completes the load before it returns.
    EXPECT_EQ(held.Result()->Text(), "held");
    assets->Fail("Assets/broken.txt", "server said no");
    EXPECT_EQ(broken.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(ErrorOf(broken), "server said no");

    // A synchronous wait does not wait for the delay.
    assets->Hold("Assets/held.txt");
    // Gives up the finished load first, so that the next one starts over and meets the new hold.
    held.Release();
    auto again = Content::LoadAssetAsync<TextAsset>("Assets/held.txt");
    // Nobody calls Finish this time, so the wait itself has to get past the hold.
    ASSERT_TRUE(again.WaitForCompletion());
    // The first held handle is left out, since it was released above.
    for (auto h : {slow, broken, again}) {
        h.Release();
    }
}

TEST_F(ContentAssetsTest, ReleasingWhileLoadingReleasesOnCompletion)
{
    auto assets = MemoryAssets::Create();
    assets->AddText("Assets/held.txt", "held");
    assets->Hold("Assets/held.txt");
    auto handle = Content::LoadAssetAsync<TextAsset>("Assets/held.txt");
    Tick();
    handle.Release();
    // The asset has not arrived yet, so there is nothing to give back.
    EXPECT_EQ(assets->ReleaseCount("Assets/held.txt"), 0);
    assets->Finish("Assets/held.txt");
    // The early release is remembered: as soon as the load completes, its result is given back,
    // once, with no tick needed.
    EXPECT_EQ(assets->ReleaseCount("Assets/held.txt"), 1);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(Content::GetResourceManager().ActiveLoadCount(), 0u);
}

TEST_F(ContentAssetsTest, TemplateDocumentsWithFaultsAreRefusedWithThePlace)
{
    struct Case {
        const char* name;
        Json document;
        const char* expected;
    };
    // The duplicate id sits on a parent and its child, so ids have to be unique across the whole
    // document and not just among siblings.
    const Case cases[] = {
        {"unknown type", {{"name", "a"}, {"components", Json::array({{{"type", "nope.Missing"}}})}},
            "no component type is registered as 'nope.Missing'"},
        {"wrong value",
            {{"name", "a"},
                {"components", Json::array({{{"type", "test_assets.Probe"}, {"fields", {{"value", "x"}}}}})}},
            "value"},
        {"duplicate id", {{"name", "a"}, {"id", 1}, {"children", Json::array({{{"name", "b"}, {"id", 1}}})}},
            "used twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ObjectDocument::ReadTemplate(c.document);
            // Records the failure and goes on, so one case that is wrongly accepted does not hide
            // the rest.
            ADD_FAILURE() << "read";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace engine::content

namespace engine::content {
namespace {

TEST_F(ContentAssetsTest, MalformedConfigDocumentsFailWithTheContentErrorNamingTheAsset)
{
    // Filled in by hand, so the document reaches the object maker without a bundle around it.
    BundleAssetInfo info;
    info.key = "Assets/presets/main.asset";
    info.kind = AssetKind::Config;
    info.type = "test_assets.Preset";
    // Wrong shapes first, then values that do not fit. Row::layer is an int, so 1e10 is above its
    // usual limit of 2147483647, 1.5 is not whole, and 1e400 does not even fit a double. The rest
    // are a byte that is not UTF-8, a cut-off document and an empty one.
    const char* cases[] = {
        "[1, 2]",
        "\"text\"",
        R"({"type": 5, "fields": {}})",
        R"({"fields": [1]})",
        R"({"fields": {"rows": [{"name": "a", "layer": 1e10}]}})",
        R"({"fields": {"rows": [{"name": "a", "layer": 1.5}]}})",
        R"({"fields": {"rows": [{"name": "a", "layer": 1e400}]}})",
        "{\"fields\": {\"rows\": [{\"name\": \"\xff\"}]}}",
        R"({"fields": {"rows": [)",
        "",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            MakeAssetObject(info, text);
            ADD_FAILURE() << "no error";
        } catch (const ContentError& error) {
            EXPECT_NE(std::string(error.what()).find("main"), std::string::npos) << error.what();
        } catch (const std::exception& error) {
            // An exception from the JSON library or a field conversion must arrive wrapped in a
            // ContentError, or the caller would not learn which asset was at fault.
            ADD_FAILURE() << "not a content error: " << error.what();
        }
    }
}

TEST_F(ContentAssetsTest, HostileObjectAndSceneDocumentsFailWithTheContentErrorNamingTheAsset)
{
    struct Case {
        AssetKind kind;
        std::string text;
    };
    // Stops right before the value, so a case adds a number and the closing brackets: with
    // 1e10}}]} the fields, the component, the list and the object are closed in turn.
    const std::string probe = R"({"name": "p", "components": [{"type": "test_assets.Probe", "fields": {"value": )";
    // Templates and scenes get similar faults, since both must end in the same kind of error. The
    // 600 nested brackets are balanced, so there it is the depth or the shape that has to be
    // refused, not the syntax.
    const Case cases[] = {
        {AssetKind::Template, probe + "1e10}}]}"},
        {AssetKind::Template, probe + "-1.5}}]}"},
        {AssetKind::Template, probe + "1e400}}]}"},
        {AssetKind::Template, R"({"name": 5})"},
        {AssetKind::Template, "{\"name\": \"\xff\"}"},
        {AssetKind::Template, "{\"name\": \"p\", \"children\": " + std::string(600, '[') + std::string(600, ']') + "}"},
        {AssetKind::Template, R"({"name": "p", "children": [)"},
        {AssetKind::Template, ""},
        {AssetKind::Scene, R"({"name": "Level", "objects": [{"name": "a", "x": 1e400}]})"},
        {AssetKind::Scene, "{\"name\": \"\xff\"}"},
        {AssetKind::Scene, "{\"objects\": " + std::string(600, '[') + std::string(600, ']') + "}"},
        {AssetKind::Scene, ""},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters, which keeps the 1200 brackets of the nesting cases out of the test
        // output.
        SCOPED_TRACE(c.text.substr(0, 60));
        BundleAssetInfo info;
        info.key = c.kind == AssetKind::Scene ? "Assets/levels/level.scene" : "Assets/probe.prefab";
        info.kind = c.kind;
        info.type = c.kind == AssetKind::Scene ? "engine.content.SceneAsset" : "engine.GameObject";
        try {
            MakeAssetObject(info, c.text);
            ADD_FAILURE() << "no error";
        } catch (const ContentError& error) {
            // The full key is expected here, for templates and scenes alike.
            EXPECT_NE(std::string(error.what()).find(info.key), std::string::npos) << error.what();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not a content error: " << error.what();
        }
    }
}

// The first callback releases the last reference; the ones after it must still run, with a handle
// that still reads the result, and the operation goes after the last of them.
TEST_F(ContentAssetsTest, EveryCallbackRunsWhenAnEarlierOneReleasesTheLastReference)
{
    for (const bool addedAfterCompletion : {false, true}) {
        SCOPED_TRACE(addedAfterCompletion ? "added to a done handle" : "waiting for the completion");
        // An address per case: the memory assets of the first case stay registered.
        const std::string address = addedAfterCompletion ? "Assets/late.txt" : "Assets/early.txt";
        auto assets = MemoryAssets::Create();
        assets->AddText(address, "held");
        assets->Hold(address);
        auto handle = Content::LoadAssetAsync<TextAsset>(address);
        Tick();
        if (addedAfterCompletion) {
            // In this pass the load is done before a callback is added; in the other it completes
            // further down, with the callbacks already waiting.
            assets->Finish(address);
        }
        std::vector<std::string> calls;
        // The callback gets a copy of the handle, but copies share one reference, so releasing
        // done here also gives up the one that handle holds.
        handle.Completed([&](AsyncOperationHandle<TextAsset> done) {
            calls.push_back("first");
            done.Release();
        });
        handle.Completed([&](AsyncOperationHandle<TextAsset> done) {
            // Checks the handle before reading through it, so a result dropped too early shows up
            // as "second:invalid" in the list.
            calls.push_back(done.IsValid() && done.Result() ? "second:" + done.Result()->Text() : "second:invalid");
        });
        bool awaited = false;
        // The lambda captures nothing and takes what it needs as parameters. Those are copied into
        // the coroutine, while captures would live in the temporary lambda, which is gone by the
        // time the routine resumes.
        FireAndForget([](AsyncOperationHandle<TextAsset> h, bool* out) -> Task<void> {
            co_await h;
            *out = true;
        }(handle, &awaited));
        if (!addedAfterCompletion) {
            assets->Finish(address);
        }
        // The ticks give callbacks and the awaiting routine time to run in both passes before the
        // results are compared.
        Tick();
        Tick();
        EXPECT_EQ(calls, (std::vector<std::string> {"first", "second:held"}));
        EXPECT_TRUE(awaited) << "a routine awaiting the handle resumes";
        EXPECT_FALSE(handle.IsValid()) << "released once every callback ran";
        // Given back exactly once, even though two callbacks and a routine had used the handle.
        EXPECT_EQ(assets->ReleaseCount(address), 1);
        EXPECT_EQ(Content::GetResourceManager().ActiveLoadCount(), 0u);
    }
}

} // namespace
} // namespace engine::content
