/*
 * Drives the content runtime end to end against a package that the test itself builds on disk. The
 * usual path is to build the package, initialise the content system, request something through the
 * static Content calls, let the engine tick or wait on the handle, then compare the result and
 * release it. Building has to come before initialisation, because initialisation reads the catalog
 * the build wrote. Several tests end by asking the resource manager for its active load count,
 * where zero shows that bundles as well as assets were let go. Two tests spoil their input, one by
 * damaging package files and one by redirecting bundle paths, and look for the reason in the error
 * text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ContentFixture.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/Task.h"
#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentHash.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/ResourceLocationMap.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/ObjectDocument.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace test_content {

// A component with fields of several kinds, one of them a reference inside the template.
class Spinner : public engine::Behaviour {
public:
    // The default differs from the 2.5 written into the template document, so a value lost on the
    // way through the bundle shows up as 1.0 instead of passing by accident.
    float speed = 1.0f;
    std::string label;
    // Refers to an object inside the same template. After instantiation it has to lead to the
    // copy's own child, which is the hardest of the four fields to carry over.
    engine::Ref<engine::GameObject> target;
    std::vector<int> steps;

    // Binds names to members for the engine. A field added to this class needs an entry here as
    // well before a test can expect it to survive the trip through the document and the bundle.
    static void RegisterFields(engine::FieldTable<Spinner>& t)
    {
        t.Field("speed", &Spinner::speed)
            .Field("label", &Spinner::label)
            .Field("target", &Spinner::target)
            .Field("steps", &Spinner::steps);
    }
};
GC_REGISTER_COMPONENT(test_content::Spinner)

} // namespace test_content

namespace engine::content {
namespace {

using engine::json::Json;
using test_content::Spinner;

class ContentRuntimeTest : public testing::ContentFixture {
protected:
    // A template "spinner" with a child "blade" that the Spinner targets, as an object document.
    Json SpinnerDocument()
    {
        // The objects exist only to be written out. The blade is created under the root's
        // transform so that writing the root takes the child along, and the reference from the
        // Spinner stays within the document.
        Ref<GameObject> root = GameObject::CreateTemplate("spinner");
        Ref<GameObject> blade = GameObject::Create("blade", root->GetTransform());
        Ref<Spinner> spinner = root->AddComponent<Spinner>();
        spinner->speed = 2.5f;
        spinner->label = "fast";
        spinner->target = blade;
        spinner->steps = {1, 2, 3};
        Json document = ObjectDocument::Write(*root);
        // The document already holds what the build needs. Removing the source objects leaves the
        // bundle as the one place from which a test can get a spinner.
        Object::DestroyImmediate(root.Get());
        return document;
    }

    // Two shipped groups: "ui" (the spinner template and a text, both labelled "ui") and
    // "extra" (a second text labelled "ui").
    void BuildSample()
    {
        // The label "ui" is put on entries in both groups on purpose: a lookup by that label has
        // to find three locations across two bundles, namely the spinner, the readme and the
        // notes. Neither group is marked remote, so both end up in the package. The group name
        // becomes the bundle's file name, which other tests rely on when they touch ui.bundle.
        const Json description = {
            {"buildTarget", "LinuxPlayer"},
            {"gameVersion", {{"bundleVersion", "1.0.0"}, {"platform", "LinuxPlayer"}}},
            {"groups",
                Json::array({
                    {{"name", "ui"},
                        {"entries",
                            Json::array({
                                {{"address", "Assets/ui/spinner.prefab"},
                                    {"source", Source("spinner.json", SpinnerDocument())}, {"kind", "template"},
                                    {"labels", {"ui"}}},
                                {{"address", "Assets/ui/readme.txt"},
                                    {"source", Source("readme.txt", std::string("hello"))}, {"kind", "text"},
                                    {"labels", {"ui"}}},
                            })}},
                    {{"name", "extra"},
                        {"entries",
                            Json::array({{{"address", "Assets/extra/notes.txt"},
                                {"source", Source("notes.txt", std::string("notes"))}, {"kind", "text"},
                                {"labels", {"ui", "notes"}}}})}},
                })},
        };
        Build(description);
    }

    // A failed ASSERT in here returns from this helper only, and the calling test then carries on
    // with a system that did not start. The first failure in the log is therefore the one to read.
    void Initialize()
    {
        auto init = Content::InitializeAsync();
        init.WaitForCompletion();
        ASSERT_EQ(init.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(init);
        init.Release();
    }
};

// Follows one prefab from the built bundle to a live copy and back to nothing, checking the
// fields, the inner reference and the clean-up.
TEST_F(ContentRuntimeTest, TemplateFromABuiltBundleInstantiatesWithItsFields)
{
    BuildSample();
    Initialize();

    auto handle = Content::InstantiateAsync("Assets/ui/spinner.prefab");
    // The call itself finishes nothing. The single Tick that follows has to complete the bundle
    // load, the asset load and the instantiation together.
    EXPECT_FALSE(handle.IsDone());
    Tick();
    ASSERT_TRUE(handle.IsDone());
    ASSERT_EQ(handle.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(handle);
    Ref<GameObject> instance = handle.Result();
    ASSERT_TRUE(instance);
    // The suffix and the cleared template flag tell the copy apart from the template it was made
    // from.
    EXPECT_EQ(instance->GetName(), "spinner(Clone)");
    EXPECT_FALSE(instance->IsTemplate());
    Ref<Spinner> spinner = instance->GetComponent<Spinner>();
    ASSERT_TRUE(spinner);
    EXPECT_FLOAT_EQ(spinner->speed, 2.5f);
    EXPECT_EQ(spinner->label, "fast");
    EXPECT_EQ(spinner->steps, (std::vector<int> {1, 2, 3}));
    ASSERT_TRUE(spinner->target);
    EXPECT_EQ(spinner->target->GetName(), "blade");
    // Comparing the parent matters because the name alone proves little: the template's own child
    // is also called "blade". Only a reference moved over to the copy has this instance's
    // transform as its parent.
    EXPECT_EQ(spinner->target->GetTransform().GetParent(), &instance->GetTransform());

    // The instance is checked after a further Tick. The load count of zero shows that the release
    // also gave up the template and the bundle behind it, not just the copy.
    Content::Release(handle);
    Tick();
    EXPECT_FALSE(instance);
    EXPECT_EQ(Content::GetResourceManager().ActiveLoadCount(), 0u);
}

// Checks the reference counting of a shared load: two requests, two releases, and the asset must
// live until the second one.
TEST_F(ContentRuntimeTest, TwoLoadsOfOneAssetShareTheLoadAndReleaseItOnce)
{
    BuildSample();
    Initialize();

    auto first = Content::LoadAssetAsync<GameObject>("Assets/ui/spinner.prefab");
    auto second = Content::LoadAssetAsync<GameObject>("Assets/ui/spinner.prefab");
    // Equal handles with a count of 2 mean that the second request joined the operation already
    // under way and did not start its own.
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.ReferenceCount(), 2);
    Tick();
    ASSERT_EQ(first.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(first);
    // This Ref does not keep the object alive. It turns false once the object is destroyed, which
    // makes it the probe for the checks below.
    Ref<GameObject> loaded = first.Result();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsTemplate());
    EXPECT_EQ(second.Result(), loaded);
    // The asset and its bundle.
    EXPECT_EQ(Content::GetResourceManager().ActiveLoadCount(), 2u);

    // The count goes from 2 to 1, so the other holder must notice nothing.
    Content::Release(first);
    EXPECT_TRUE(second.IsValid());
    EXPECT_TRUE(loaded);

    // The count goes from 1 to 0. Both handles name the same operation and so become invalid
    // together, and here the effects are expected at once, without a Tick.
    Content::Release(second);
    EXPECT_FALSE(second.IsValid());
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(loaded) << "unloading the bundle destroys what was loaded from it";
    EXPECT_EQ(Content::GetResourceManager().ActiveLoadCount(), 0u);

    // A later load starts afresh.
    auto again = Content::LoadAssetAsync<GameObject>("Assets/ui/spinner.prefab");
    again.WaitForCompletion();
    ASSERT_TRUE(again.Result());
    // The old Ref still stands for the destroyed object. Being unequal to it shows that a new
    // object was made and the old one was not revived.
    EXPECT_NE(again.Result(), loaded);
    again.Release();
}

// One label is looked up three times: without a type, with a type that matches some entries, and
// with a type that matches none.
TEST_F(ContentRuntimeTest, LocationsByLabelAreFilteredByType)
{
    BuildSample();
    Initialize();

    auto all = Content::LoadResourceLocationsAsync("ui");
    auto texts = Content::LoadResourceLocationsAsync("ui", ResourceType::TextAsset());
    // No scene carries this label. The lookup is still expected to succeed with an empty list,
    // unlike a load of an unknown address, which fails.
    auto none = Content::LoadResourceLocationsAsync("ui", ResourceType::SceneAsset());
    Tick();
    ASSERT_EQ(all.Result().size(), 3u);
    ASSERT_EQ(texts.Result().size(), 2u);
    // The order follows the build description: the readme belongs to the first group and the notes
    // to the second. The load below relies on index 1 being the notes.
    EXPECT_EQ(texts.Result()[0]->PrimaryKey(), "Assets/ui/readme.txt");
    EXPECT_EQ(texts.Result()[1]->PrimaryKey(), "Assets/extra/notes.txt");
    EXPECT_EQ(none.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_TRUE(none.Result().empty());

    // Loading by one of the locations gives that asset.
    auto text = Content::LoadAssetAsync<TextAsset>(texts.Result()[1]);
    text.WaitForCompletion();
    ASSERT_TRUE(text.Result());
    EXPECT_EQ(text.Result()->Text(), "notes");
    // The asset's name is the bare "notes", without the folder or the extension that its address
    // carries.
    EXPECT_EQ(text.Result()->GetName(), "notes");
    // The three handles share one type, so one loop can release them through copies. Each request
    // was made once and is released once.
    for (auto h : {all, texts, none}) {
        h.Release();
    }
    text.Release();
}

// Covers two ways to miss: an address that is in no catalog, and an address that exists but holds
// another type. Both have to end as InvalidKeyException with a message that tells them apart.
TEST_F(ContentRuntimeTest, MissingAddressGivesAFailedHandleWithAClearException)
{
    BuildSample();
    Initialize();

    auto handle = Content::LoadAssetAsync<GameObject>("Assets/ui/nothing.prefab");
    // The address is real but belongs to a template, so the message has to name the type that was
    // asked for.
    auto wrongType = Content::LoadAssetAsync<TextAsset>("Assets/ui/spinner.prefab");
    Tick();
    // The two handles have different asset types. Converting both to the untyped handle lets one
    // loop check them.
    for (const auto& [h, expected] :
        {std::pair {AsyncOperationHandle<>(handle), "No location found for key \"Assets/ui/nothing.prefab\""},
            std::pair {AsyncOperationHandle<>(wrongType), "of type engine.content.TextAsset"}}) {
        ASSERT_TRUE(h.IsDone());
        EXPECT_EQ(h.Status(), AsyncOperationStatus::Failed);
        EXPECT_FALSE(h.Result().has_value());
        EXPECT_THROW(std::rethrow_exception(h.OperationException()), InvalidKeyException);
        EXPECT_NE(ErrorOf(h).find(expected), std::string::npos) << ErrorOf(h);
    }
    EXPECT_FALSE(handle.Result());
    // A failed handle still counts as held, so it is released like a successful one.
    handle.Release();
    wrongType.Release();
}

// Checks when callbacks run: during the Tick that finishes the load if they were added before, and
// on a later Tick if the handle was already done.
TEST_F(ContentRuntimeTest, CompletedCallbacksRunOnCompletionAndLaterForDoneHandles)
{
    BuildSample();
    Initialize();

    auto handle = Content::LoadAssetAsync<TextAsset>("Assets/ui/readme.txt");
    std::vector<std::string> calls;
    handle.Completed([&](AsyncOperationHandle<TextAsset> done) { calls.push_back("early:" + done.Result()->Text()); });
    // The returned token is what RemoveCompleted needs. The callback taken out here must leave no
    // trace in the list of calls.
    const auto removed = handle.Completed([&](AsyncOperationHandle<TextAsset>) { calls.push_back("removed"); });
    EXPECT_TRUE(handle.RemoveCompleted(removed));
    EXPECT_TRUE(calls.empty());
    Tick();
    EXPECT_EQ(calls, (std::vector<std::string> {"early:hello"}));

    // The handle is done, yet the callback may not run inside this call. Code that registers one
    // can thus finish its own work first, whether or not the load is already complete.
    handle.Completed([&](AsyncOperationHandle<TextAsset> done) { calls.push_back("late:" + done.Result()->Text()); });
    EXPECT_EQ(calls.size(), 1u) << "a done handle's callback waits for the work queue";
    Tick();
    EXPECT_EQ(calls, (std::vector<std::string> {"early:hello", "late:hello"}));
    handle.Release();
}

// The list behind the pointer must outlive the coroutine, since it is written after each
// suspension. The second load is not requested until the first has been resumed, so the whole
// takes more than one round of waiting. Both assets stay held until both texts are copied out.
Task<void> LoadTwoTexts(std::vector<std::string>* out)
{
    auto first = Content::LoadAssetAsync<TextAsset>("Assets/ui/readme.txt");
    co_await first;
    out->push_back(first.Result()->Text());
    auto second = Content::LoadAssetAsync<TextAsset>("Assets/extra/notes.txt");
    co_await second;
    out->push_back(second.Result()->Text());
    first.Release();
    second.Release();
}

TEST_F(ContentRuntimeTest, HandlesCanBeAwaitedInTasks)
{
    BuildSample();
    Initialize();
    std::vector<std::string> texts;
    FireAndForget(LoadTwoTexts(&texts));
    // Ticks until both texts have arrived, with five rounds as the limit, so that a coroutine that
    // is never resumed ends in a failed comparison and not in an endless loop.
    for (int i = 0; i < 5 && texts.size() < 2; ++i) {
        Tick();
    }
    EXPECT_EQ(texts, (std::vector<std::string> {"hello", "notes"}));
    // Nothing suspends between storing the second text and the two releases. Once the loop has
    // seen two texts, the handles are already gone and the count can be zero.
    EXPECT_EQ(Content::GetResourceManager().ActiveLoadCount(), 0u);
}

// Each case damages one part of a good package and expects the failure at the step that first
// reads that part, with a message that says what is wrong.
TEST_F(ContentRuntimeTest, BrokenContentFailsWithTheReason)
{
    struct Case {
        const char* name;
        std::function<void(ContentRuntimeTest&)> spoil;
        // Chooses the step that has to fail: true for the initialisation, false for the later load
        // of the prefab.
        bool initFails;
        const char* expected;
    };
    const Case cases[] = {
        {"catalog does not parse",
            [](ContentRuntimeTest& t) {
                // The text is cut-off JSON, but the hash file still belongs to the old catalog.
                // The expected message is about the hash, which shows that the comparison comes
                // before parsing.
                std::ofstream(t.Package() / "content/catalog.json", std::ios::trunc) << "{\"format\":";
            },
            true, "does not match its hash file"},
        {"catalog and hash both replaced by garbage",
            [](ContentRuntimeTest& t) {
                std::ofstream(t.Package() / "content/catalog.json", std::ios::trunc) << "garbage";
                // With a hash that fits the garbage, the comparison passes and the parser is
                // reached. This is the counterpart of the case above.
                std::ofstream(t.Package() / "content/catalog.hash", std::ios::trunc)
                    << ContentHash::Hash128Hex("garbage");
            },
            true, "does not parse"},
        {"hash file removed",
            [](ContentRuntimeTest& t) { std::filesystem::remove(t.Package() / "content/catalog.hash"); }, true,
            "no readable hash file"},
        {"settings missing",
            [](ContentRuntimeTest& t) { std::filesystem::remove(t.Package() / "content/settings.json"); }, true,
            "settings.json\" cannot be read"},
        {"bundle is no bundle",
            [](ContentRuntimeTest& t) {
                // Initialisation is expected to succeed in spite of this, because the bundle's
                // contents are not looked at until something is loaded from it.
                std::ofstream(t.Package() / "content/LinuxPlayer/ui.bundle", std::ios::trunc) << "not a bundle";
            },
            false, "does not begin with the bundle signature"},
        {"bundle missing",
            [](ContentRuntimeTest& t) { std::filesystem::remove(t.Package() / "content/LinuxPlayer/ui.bundle"); },
            false, "cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from an empty package folder, so that the damage of the previous case does
        // not carry over into this one.
        std::filesystem::remove_all(Package());
        BuildSample();
        c.spoil(*this);
        // The old engine must be gone before the next one is constructed. Without this line the
        // assignment below would build the new engine while the old one is still alive.
        engine_.reset();
        engine_ = std::make_unique<Engine>([&] {
            EngineOptions options;
            options.persistentDataPath = Data();
            options.streamingAssetsPath = Package();
            options.echoLog = false;
            return options;
        }());
        auto init = Content::InitializeAsync();
        init.WaitForCompletion();
        if (c.initFails) {
            EXPECT_EQ(init.Status(), AsyncOperationStatus::Failed);
            EXPECT_NE(ErrorOf(init).find(c.expected), std::string::npos) << ErrorOf(init);
            continue;
        }
        ASSERT_EQ(init.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(init);
        auto load = Content::LoadAssetAsync<GameObject>("Assets/ui/spinner.prefab");
        load.WaitForCompletion();
        EXPECT_EQ(load.Status(), AsyncOperationStatus::Failed);
        EXPECT_NE(ErrorOf(load).find(c.expected), std::string::npos) << ErrorOf(load);
        // Besides the reason, the message has to name the file, so that a reader of the log knows
        // which bundle to look at.
        EXPECT_NE(ErrorOf(load).find("ui.bundle"), std::string::npos) << ErrorOf(load);
        load.Release();
        // A load that failed halfway must not leave its bundle or asset operation behind.
        EXPECT_EQ(Content::GetResourceManager().ActiveLoadCount(), 0u);
    }
}

// An id transform can point a bundle anywhere. These cases point it outside the package in three
// spellings, and the last part shows that a target inside the package still works.
TEST_F(ContentRuntimeTest, TransformedIdsThatEscapeThePackageAreRefusedUnread)
{
    BuildSample();
    Initialize();
    std::filesystem::create_directories(dir_ / "outside");
    // A real bundle outside the package: it must not be read even though it would load.
    std::filesystem::copy_file(Package() / "content/LinuxPlayer/ui.bundle", dir_ / "outside/ui.bundle");

    struct Case {
        const char* name;
        std::string id;
    };
    // In the last case the path begins inside the package, but its three steps up leave
    // LinuxPlayer, then content, then the package folder itself. A check of the path's beginning
    // alone would let it through, so the path has to be resolved first.
    const Case cases[] = {
        {"dot-dot", "../../outside/ui.bundle"},
        {"absolute", (dir_ / "outside/ui.bundle").string()},
        {"dot-dot after the build target", Package().string() + "/content/LinuxPlayer/../../../outside/ui.bundle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the bundle's id is replaced. The asset location keeps its own id, so the failure
        // can come from nothing but the bundle path. Each pass replaces the transform of the one
        // before.
        Content::SetInternalIdTransform([&c](const ResourceLocation& location) {
            return location.ResourceType() == ResourceType::AssetBundle() ? c.id : std::string(location.InternalId());
        });
        auto load = Content::LoadAssetAsync<GameObject>("Assets/ui/spinner.prefab");
        load.WaitForCompletion();
        EXPECT_EQ(load.Status(), AsyncOperationStatus::Failed);
        EXPECT_NE(ErrorOf(load).find("Refused content path"), std::string::npos) << ErrorOf(load);
        load.Release();
    }
    // A transform into the package itself is followed.
    Content::SetInternalIdTransform([this](const ResourceLocation& location) {
        // This is an absolute path like the refused one above. What decides is where the path
        // leads, not how it is written.
        return location.ResourceType() == ResourceType::AssetBundle()
            ? (Package() / "content/LinuxPlayer/ui.bundle").string()
            : std::string(location.InternalId());
    });
    auto load = Content::LoadAssetAsync<GameObject>("Assets/ui/spinner.prefab");
    load.WaitForCompletion();
    EXPECT_EQ(load.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(load);
    load.Release();
}

// Nothing is downloaded here, so no server has to listen at the address. The test looks only at
// the locations and the sizes computed for them.
TEST_F(ContentRuntimeTest, RemoteBundlesReportTheirSizeUntilCached)
{
    const Json description = {
        {"remoteLoadUrl", "http://127.0.0.1:8080/LinuxPlayer"},
        {"gameVersion", {{"bundleVersion", "1.0.0"}, {"platform", "LinuxPlayer"}}},
        {"groups",
            Json::array({{{"name", "shipped"},
                             {"entries",
                                 Json::array({{{"address", "a.txt"}, {"source", Source("a.txt", std::string("a"))},
                                     {"kind", "text"}}})}},
                {{"name", "remote"}, {"remote", true},
                    {"entries",
                        Json::array({{{"address", "b.txt"}, {"source", Source("b.txt", std::string("bbbb"))},
                            {"kind", "text"}}})}}})},
    };
    // The result is kept for the size of the built bundle. That figure, and not the four bytes of
    // text inside, is what a download would have to fetch.
    const auto built = Build(description);
    Initialize();

    LocationList bundles;
    // Walking over all locations is done through ResourceLocationMap, hence the cast from the
    // general locator.
    for (const auto& locator : Content::ResourceLocators()) {
        auto* map = dynamic_cast<ResourceLocationMap*>(locator.get());
        ASSERT_NE(map, nullptr);
        map->ForEachLocation([&](const ResourceLocationPtr& location) {
            if (location->ResourceType() == ResourceType::AssetBundle()) {
                bundles.push_back(location);
            }
        });
    }
    ASSERT_EQ(bundles.size(), 2u);
    ResourceManager& manager = Content::GetResourceManager();
    // The locations follow the order of the groups, so index 0 is the shipped bundle and index 1
    // the remote one.
    const auto remote = bundles[1];
    EXPECT_EQ(remote->InternalId(), "http://127.0.0.1:8080/LinuxPlayer/remote.bundle");
    EXPECT_EQ(manager.ComputeSize(*bundles[0]), 0);
    EXPECT_EQ(manager.ComputeSize(*remote), built.bundles[1].size);

    const std::string hash = remote->DataAs<AssetBundleRequestOptions>()->Hash();
    // The query answers whether a bundle of this name and hash is in the cache. It says yes for
    // exactly this pair, which must bring the remaining size from the full bundle down to 0.
    manager.SetBundleCacheQuery(
        [hash](const std::string& name, const std::string& h) { return name == "remote" && h == hash; });
    EXPECT_EQ(manager.ComputeSize(*remote), 0);
}

// No Tick is called after the request. The wait has to drive the load by itself, and a callback
// added earlier must have run exactly once by the time it returns.
TEST_F(ContentRuntimeTest, SynchronousWaitPumpsAndCallbacksStillRun)
{
    BuildSample();
    Initialize();
    auto handle = Content::LoadAssetAsync<TextAsset>("Assets/ui/readme.txt");
    int called = 0;
    handle.Completed([&](AsyncOperationHandle<TextAsset>) { ++called; });
    Ref<TextAsset> text = handle.WaitForCompletion();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "hello");
    EXPECT_EQ(called, 1);
    handle.Release();
}

} // namespace
} // namespace engine::content
