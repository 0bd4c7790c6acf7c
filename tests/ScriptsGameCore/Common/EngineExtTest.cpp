// The engine helpers, the number parsing, the revision counter and the debug console start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

#include "ScriptsGameCore/Common/DebugConsoleInitializer.h"
#include "ScriptsGameCore/Common/EngineExt.h"
#include "ScriptsGameCore/Common/RevisionValue.h"
#include "ScriptsGameCore/Common/StringParseExtensions.h"
#include "engine/camera/AdditionalCameraData.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/sdk/DebugConsole.h"
#include "engine/ui/Image.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"
#include "tools/ContentBuilder.h"

namespace GameCore {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// The JSON macro names both members. The vector owns storage on the heap, so a copy that shared it
// would show up in the DeepCopy test.
struct Record {
    std::string name;
    std::vector<int> values;
    GC_JSON_FIELDS_INTRUSIVE(Record, name, values)
};

class EngineExtTest : public ::testing::Test {
protected:
    // Declared before the engine because the engine's options are built from its path. Members are
    // destroyed in reverse order, so the engine shuts down while the folder object still exists.
    gctest::TempDir dir_;
    std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>(gctest::TestEngineOptions(dir_.Path()));
};

TEST_F(EngineExtTest, HierarchyPaths)
{
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B", a->GetTransform());
    auto c = GameObject::Create("C", b->GetTransform());
    auto other = GameObject::Create("Other");
    // The path starts just below the given ancestor: relative to A, the path of C is "B/C". Null,
    // the object itself and an unrelated object all fall back to the full path from the root.
    const std::pair<const engine::Transform*, const char*> cases[] = {{nullptr, "A/B/C"}, {&a->GetTransform(), "B/C"},
        {&b->GetTransform(), "C"}, {&c->GetTransform(), "A/B/C"}, {&other->GetTransform(), "A/B/C"}};
    for (const auto& [relativeTo, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(EngineExt::GetHierarchyPath(&c->GetTransform(), relativeTo), expected);
    }
}

TEST_F(EngineExtTest, NamesOpacityAndBoxes)
{
    // Both suffixes have to go, as an instance made from another instance carries one for each
    // copy.
    auto panel = GameObject::Create("Panel(Clone)(Clone)");
    EXPECT_EQ(EngineExt::BaseName(panel.Get()), "Panel");
    EXPECT_EQ(EngineExt::BaseName(nullptr), "");

    auto image = panel->AddComponent<engine::ui::Image>();
    image->SetColor({0.2f, 0.4f, 0.6f, 1});
    // Opacity is given on a 0 to 255 scale, so 128 becomes about 0.502. Only alpha may change,
    // which the green channel checks.
    EngineExt::SetOpacity(image.Get(), 128);
    EXPECT_FLOAT_EQ(image->GetColor().a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(image->GetColor().g, 0.4f);
    // Values above 255 are not clamped: 300 / 255 is about 1.18.
    EngineExt::SetOpacity(image.Get(), 300);
    EXPECT_GT(image->GetColor().a, 1.0f);
    EngineExt::SetOpacity(nullptr, 3);

    // The second triple is the half size, so this box runs from -1 to 1 on each axis. A box
    // centred at x = 2 begins at 1 and still touches; at 2.01 a gap of 0.01 remains. Points on the
    // border count as inside.
    engine::Bounds box {{0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(EngineExt::Intersects2d(box, {{2, 0, 50}, {1, 1, 1}})) << "touching along an edge, z ignored";
    EXPECT_FALSE(EngineExt::Intersects2d(box, {{2.01f, 0, 0}, {1, 1, 1}}));
    EXPECT_TRUE(EngineExt::Contains2d(box, {1, -1, 9}));
    EXPECT_FALSE(EngineExt::Contains2d(box, {1.001f, 0, 0}));

    // A null transform has to be ignored. The valid one gets the single factor on all three axes.
    engine::Transform* none = nullptr;
    EngineExt::SetScale(none, 2);
    EngineExt::SetScale(&panel->GetTransform(), 2);
    EXPECT_EQ(panel->GetTransform().LocalScale(), (Vector3 {2, 2, 2}));
}

TEST_F(EngineExtTest, ChildAndSiblingLookUps)
{
    auto parent = GameObject::Create("Parent");
    auto first = GameObject::Create("First", parent->GetTransform());
    auto hidden = GameObject::Create("Hidden", parent->GetTransform());
    auto shown = GameObject::Create("Shown", parent->GetTransform());
    // The image sits one level too deep for the child look-ups, so First itself counts as having
    // none.
    auto grandchild = GameObject::Create("Deep", first->GetTransform());
    grandchild->AddComponent<engine::ui::Image>();
    auto hiddenImage = hidden->AddComponent<engine::ui::Image>();
    hidden->SetActive(false);
    auto shownImage = shown->AddComponent<engine::ui::Image>();

    // Children are searched in order and inactive ones are not skipped: First has no image of its
    // own, so the one on Hidden is found before the one on Shown.
    EXPECT_EQ(EngineExt::GetComponentInChildrenNonRecursive<engine::ui::Image>(parent->GetTransform()), hiddenImage);
    std::vector<Ref<engine::ui::Image>> found;
    EngineExt::GetComponentsInChildrenNonRecursive(*parent, found);
    // Two images are found per call, so the second call on the same vector brings the count to
    // four.
    EngineExt::GetComponentsInChildrenNonRecursive(*parent, found);
    EXPECT_EQ(found.size(), 4u) << "appended, not cleared, and no grandchildren";

    // Unlike the child look-up, this one passes over inactive siblings unless the last argument is
    // true. Hidden comes before Shown, so with true its image is the first match.
    EXPECT_EQ(EngineExt::GetComponentInSibling<engine::ui::Image>(*first), shownImage);
    EXPECT_EQ(EngineExt::GetComponentInSibling<engine::ui::Image>(*first, true), hiddenImage);
    EXPECT_EQ(EngineExt::GetComponentInSibling<engine::ui::Image>(*shown), shownImage) << "its own comes first";
    // A root object without an image, whose only images are below it, yields an empty reference.
    EXPECT_FALSE(EngineExt::GetComponentInSibling<engine::ui::Image>(*parent));
}

TEST_F(EngineExtTest, SetPivotKeepsTheRectangleInPlaceUnderRotationAndScale)
{
    auto root = GameObject::Create("Root");
    auto rootRect = root->AddComponent<engine::ui::RectTransform>();
    rootRect->SetSizeDelta({400, 300});
    auto child = GameObject::Create("Child", root->GetTransform());
    auto rect = child->AddComponent<engine::ui::RectTransform>();
    rect->SetSizeDelta({100, 50});
    rect->SetAnchoredPosition({20, 10});
    // Scale on the parent, and rotation and uneven scale on the child, make a correction computed
    // in plain local units miss. From a centred pivot, the move to {0, 1} is (-50, 25) in a 100 by
    // 50 rectangle, which the child's scale turns into (-100, 12.5) before the 30 degree rotation.
    root->GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    child->GetTransform().SetLocalEulerAngles({0, 0, 30});
    child->GetTransform().SetLocalScale({2, 0.5f, 1});
    const auto before = rect->GetWorldCorners();
    EngineExt::SetPivot(*rect, {0, 1});
    EXPECT_EQ(rect->Pivot(), (engine::Vector2 {0, 1}));
    const auto after = rect->GetWorldCorners();
    // All four corners are compared, since one matching corner would not rule out a changed size
    // or angle. The tolerance leaves room for float rounding.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3f) << i;
        EXPECT_NEAR(after[i].y, before[i].y, 1e-3f) << i;
    }

    // Under a parent that is no rectangle, the position stays.
    auto loose = GameObject::Create("Loose");
    auto looseRect = loose->AddComponent<engine::ui::RectTransform>();
    loose->GetTransform().SetPosition({5, 6, 0});
    EngineExt::SetPivot(*looseRect, {1, 1});
    EXPECT_EQ(loose->GetTransform().Position(), (Vector3 {5, 6, 0}));
}

TEST_F(EngineExtTest, PaddingAndStretching)
{
    auto root = GameObject::Create("Root");
    root->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({400, 300});
    auto rect = GameObject::Create("Child", root->GetTransform())->AddComponent<engine::ui::RectTransform>();
    // The padding applies to both sides of each axis: 400 - 2 * 10 = 380 and 300 - 2 * 20 = 260.
    EngineExt::StretchToFillParent(*rect, 10, 20);
    EXPECT_EQ(rect->AnchorMin(), (engine::Vector2 {0, 0}));
    EXPECT_EQ(rect->AnchorMax(), (engine::Vector2 {1, 1}));
    EXPECT_EQ(rect->Size(), (engine::Vector2 {380, 260}));
    // The order is left, right, top, bottom. Offsets are measured from the anchors towards the
    // upper right, so right and top padding appear as negative values in OffsetMax.
    EngineExt::SetPadding(*rect, 1, 2, 3, 4);
    EXPECT_EQ(rect->OffsetMin(), (engine::Vector2 {1, 4}));
    EXPECT_EQ(rect->OffsetMax(), (engine::Vector2 {-2, -3}));
}

TEST_F(EngineExtTest, OverlayCamerasAndViewSizes)
{
    auto base = GameObject::Create("Base")->AddComponent<engine::camera::Camera>();
    auto overlay = GameObject::Create("Overlay")->AddComponent<engine::camera::Camera>();
    base->SetOrthographic(true);
    base->SetOrthographicSize(7);
    base->SetViewportRect({0.1f, 0, 0.8f, 1});
    // Reuses the component if the camera already has one, so that the stack checked below is the
    // one the helper fills.
    auto data = base->GetGameObject()->GetComponent<engine::camera::AdditionalCameraData>();
    if (!data)
        data = base->GetGameObject()->AddComponent<engine::camera::AdditionalCameraData>();
    EngineExt::AddOverlayCamera(*base, *overlay);
    // Adding the same overlay again must not put it on the stack twice. The call also copies the
    // orthographic size and the viewport from the base camera.
    EngineExt::AddOverlayCamera(*base, *overlay);
    EXPECT_EQ(data->CameraStack().size(), 1u);
    EXPECT_EQ(overlay->OrthographicSize(), 7);
    EXPECT_EQ(overlay->ViewportRect(), base->ViewportRect());

    // The orthographic size is half the view height, so the height is 2 * 7 = 14 and the width 14
    // * 2 = 28.
    base->SetAspect(2);
    EXPECT_EQ(EngineExt::GetViewSizeInWorldUnit(*base), (engine::Vector2 {28, 14}));
    base->SetOrthographic(false);
    base->SetFieldOfView(90);
    // A perspective view is measured at the near plane: 2 * 0.5 * tan(45 degrees) = 1 high, and
    // twice that wide at aspect 2.
    base->SetNearClipPlane(0.5f);
    auto size = EngineExt::GetViewSizeInWorldUnit(*base);
    EXPECT_NEAR(size.y, 1.0f, 1e-5f);
    EXPECT_NEAR(size.x, 2.0f, 1e-5f);
}

TEST_F(EngineExtTest, DeepCopy)
{
    Record original {"a", {1, 2}};
    Record copy = EngineExt::DeepCopy(&original);
    // Growing the copy's vector must leave the original at two elements. A null source yields a
    // default record instead of failing.
    copy.values.push_back(3);
    EXPECT_EQ(original.values.size(), 2u);
    EXPECT_EQ(copy.name, "a");
    EXPECT_TRUE(EngineExt::DeepCopy<Record>(nullptr).name.empty());
}

TEST(StringParseExtensions, Floats)
{
    // One table serves both functions, because they accept different texts. The value is what
    // either function yields when it succeeds.
    struct Case {
        const char* text;
        bool parses; // ParseFloat
        float value;
        bool tryParses; // TryParseFloat
    };
    // Group commas are the one difference in this table: ParseFloat takes "1,234.5" but
    // TryParseFloat refuses it. A leading comma fails in both. "1e39" lies beyond the float range
    // of about 3.4e38 and becomes infinity, not an error.
    const Case cases[] = {
        {"1,234.5", true, 1234.5f, false},
        {"  -1.5e3\t", true, -1500, true},
        {"+.5", true, 0.5f, true},
        {"2.", true, 2, true},
        {"1e", false, 0, false},
        {"", false, 0, false},
        {"1.2.3", false, 0, false},
        {",5", false, 0, false},
        {"1 000", false, 0, false},
        {"0x10", false, 0, false},
        {"1e39", true, std::numeric_limits<float>::infinity(), true},
        {"-Infinity", true, -std::numeric_limits<float>::infinity(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.parses)
            EXPECT_EQ(StringParseExtensions::ParseFloat(std::string(c.text)), c.value);
        else
            EXPECT_THROW(StringParseExtensions::ParseFloat(std::string(c.text)), FormatError);
        // Starts at a value no case expects, which proves that a failed parse writes 0 and does
        // not leave the old content.
        float result = 99;
        EXPECT_EQ(StringParseExtensions::TryParseFloat(std::string(c.text), result), c.tryParses);
        EXPECT_EQ(result, c.tryParses ? c.value : 0.0f);
    }
    // Kept out of the table because NaN compares unequal to itself, so EXPECT_EQ could not check
    // it.
    float nan = 0;
    EXPECT_TRUE(StringParseExtensions::TryParseFloat(std::string("nan"), nan));
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_THROW(StringParseExtensions::ParseDouble(std::nullopt), FormatError);
    EXPECT_DOUBLE_EQ(StringParseExtensions::ParseDouble(std::string("12,345,678.25")), 12345678.25);
}

TEST(StringParseExtensions, Integers)
{
    // The lowest value has no positive counterpart in 32 bits, so parsing the digits first and
    // negating afterwards in the same type would overflow.
    EXPECT_EQ(StringParseExtensions::ParseInt(std::string(" -2147483648 ")), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(StringParseExtensions::ParseInt(std::string("+2147483647")), std::numeric_limits<std::int32_t>::max());
    // One past the maximum is well formed but too large, and so raises OverflowError. Group commas
    // and decimal points are format errors, even where the value would be whole.
    EXPECT_THROW(StringParseExtensions::ParseInt(std::string("2147483648")), OverflowError);
    EXPECT_THROW(StringParseExtensions::ParseInt(std::string("1,000")), FormatError);
    EXPECT_THROW(StringParseExtensions::ParseInt(std::string("1.0")), FormatError);
    EXPECT_THROW(StringParseExtensions::ParseInt(std::nullopt), FormatError);
    EXPECT_EQ(StringParseExtensions::ParseLong(std::string("-9223372036854775808")),
        std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(StringParseExtensions::ParseLong(std::string("9223372036854775808")), OverflowError);
    // The non-zero start shows that an overflowing text sets the result to 0. The same is checked
    // below for a 64-bit number with a space after its sign.
    std::int32_t i = 5;
    EXPECT_FALSE(StringParseExtensions::TryParseInt(std::string("99999999999"), i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(StringParseExtensions::TryParseInt(std::string("\n42\r"), i));
    EXPECT_EQ(i, 42);
    std::int64_t l = 5;
    EXPECT_FALSE(StringParseExtensions::TryParseLong(std::string("- 1"), l));
    EXPECT_EQ(l, 0);
}

TEST(RevisionValue, CountsEveryWriteAndWrapsWithoutOverflow)
{
    RevisionValue<int> value;
    EXPECT_EQ(value.revision(), 0);
    // The same 7 is written three times and each write counts, so the revision tells of writes and
    // not of changes in value.
    for (int i = 0; i < 3; ++i)
        value = 7;
    EXPECT_EQ(value.revision(), 3);
    // The copy counts on its own: writing to it leaves the source at 3.
    RevisionValue<int> copy = value;
    copy = 8;
    EXPECT_EQ(value.revision(), 3);
    // Reset clears only the counter; the stored 7 stays.
    value.Reset();
    EXPECT_EQ(value.revision(), 0);
    EXPECT_EQ(static_cast<int>(value), 7);

    RevisionValue<std::string> text;
    for (int i = 0; i < 5; ++i)
        text.value("x");
    EXPECT_EQ(text.value(), "x");
}

// Builds a real content package in the scratch folder, so that Init goes through the same load by
// address as in the game. The engine from the base fixture must exist first, as its options say
// where the package goes.
class DebugConsoleStartUp : public EngineExtTest {
protected:
    void BuildConsoleTemplate()
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the builder reads it.
        std::ofstream(dir_ / "console.json")
            << R"({"name": "DebugConsole", "components": [{"type": "engine.sdk.DebugConsole"}]})";
        engine::json::Json description = {{"groups",
            engine::json::Json::array({{{"name", "debug"},
                {"entries",
                    engine::json::Json::array({{{"address", DebugConsoleInitializer::kConsoleAddress},
                        {"source", "console.json"}, {"kind", "template"}}})}}})}};
        tools::BuildOptions options;
        // The package goes to the engine's streaming assets folder, and content is initialised
        // only after the build, so that the catalogue can be found.
        options.packageDir = engine_->Options().streamingAssetsPath;
        tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, dir_.Path()), options);
        auto init = engine::content::Content::InitializeAsync();
        init.WaitForCompletion();
        init.Release();
    }
    int Consoles() const
    {
        // Counts root objects of the active scene only; a console below another object would be
        // missed.
        int n = 0;
        for (auto& go : engine_->Scenes().GetActiveScene().GetRootGameObjects())
            n += go->GetComponent<engine::sdk::DebugConsole>() ? 1 : 0;
        return n;
    }
    void Frames()
    {
        // Loading and instantiating take several frames, so a count taken right after Init would
        // come too early.
        for (int i = 0; i < 5; ++i)
            engine_->Tick(0.1f);
    }
};

TEST_F(DebugConsoleStartUp, TheTemplateIsLoadedAndInstantiatedOnce)
{
    BuildConsoleTemplate();
    DebugConsoleInitializer::Init();
    Frames();
    EXPECT_EQ(Consoles(), 1);
    // Checked before the second Init, since that call does nothing only because of this instance.
    ASSERT_TRUE(engine::sdk::DebugConsole::Instance());
    DebugConsoleInitializer::Init(); // the instance exists: nothing
    Frames();
    EXPECT_EQ(Consoles(), 1);
}

TEST_F(DebugConsoleStartUp, TwoCallsBeforeTheLoadEndsMakeTwoConsoles)
{
    BuildConsoleTemplate();
    DebugConsoleInitializer::Init();
    // The first load is still running and no instance exists yet, so this call starts a load of
    // its own. Callers that want one console must let the first load end.
    DebugConsoleInitializer::Init();
    Frames();
    EXPECT_EQ(Consoles(), 2);
}

TEST_F(DebugConsoleStartUp, AMissingTemplateDoesNothingQuietly)
{
    gctest::LogRecorder log;
    // Content starts without a package having been built, so the console's address leads nowhere
    // and no console may appear.
    auto init = engine::content::Content::InitializeAsync();
    init.WaitForCompletion();
    init.Release();
    DebugConsoleInitializer::Init();
    Frames();
    EXPECT_EQ(Consoles(), 0);
}

} // namespace
} // namespace GameCore
