/*
 * Checks that labels are accepted only during the GUI pass and that the record of drawn labels
 * describes the last such pass alone. A behaviour draws its texts from OnGUI, the test ticks the
 * engine, and the record is then read back through Gui::DrawnLabels().
 */
#include "engine/gui/Gui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::gui {

// Draws the labels it is given in each GUI pass, and tries to draw in Update too.
class LabelDrawer : public Behaviour {
public:
    std::vector<std::string> texts;
    bool drawInUpdate = false;

protected:
    void Update() override
    {
        if (drawInUpdate)
            Gui::Label({0, 0, 10, 10}, "from update");
    }
    void OnGUI() override
    {
        GuiStyle style;
        style.fontSize = 42;
        style.fontStyle = FontStyle::Bold;
        style.normal.textColor = Color::Red();
        // Labels are stacked 25 apart, so the first lies at y 50 and the second at y 75.
        float y = 50;
        for (const auto& text : texts) {
            Gui::Label({50, y, 100, 25}, text, style);
            y += 25;
        }
    }
};

namespace {

class GuiTest : public ::testing::Test {
protected:
    GuiTest() : engine(gctest::TestEngineOptions(dir.Path()))
    {
        drawer = GameObject::Create("overlay")->AddComponent<LabelDrawer>();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& label : Gui::DrawnLabels())
            out.push_back(label.text);
        return out;
    }

    // Declared before the engine, which is built from its path. Members are destroyed in reverse
    // order, so the directory also outlasts the engine.
    gctest::TempDir dir;
    Engine engine;
    Ref<LabelDrawer> drawer;
};

TEST_F(GuiTest, TheRecordHoldsTheLabelsOfTheLastGuiPass)
{
    drawer->texts = {"59.8FPS", "second"};
    engine.Tick(0.1f);
    ASSERT_EQ(Gui::DrawnLabels().size(), 2u);
    // Read before the next Tick, which replaces the record.
    const DrawnLabel& first = Gui::DrawnLabels()[0];
    EXPECT_EQ(first.text, "59.8FPS");
    EXPECT_FLOAT_EQ(first.rect.x, 50);
    EXPECT_FLOAT_EQ(first.rect.y, 50);
    EXPECT_FLOAT_EQ(first.rect.width, 100);
    EXPECT_FLOAT_EQ(first.rect.height, 25);
    EXPECT_EQ(first.style.fontSize, 42);
    EXPECT_EQ(first.style.fontStyle, FontStyle::Bold);
    EXPECT_EQ(first.style.normal.textColor, Color::Red());
    EXPECT_FLOAT_EQ(Gui::DrawnLabels()[1].rect.y, 75);

    // Each pass replaces the last; one that draws nothing leaves nothing.
    drawer->texts = {"60.0FPS"};
    engine.Tick(0.1f);
    EXPECT_EQ(Texts(), (std::vector<std::string> {"60.0FPS"}));
    // A disabled behaviour gets no OnGUI, so this pass is empty and must clear the label of the
    // one before.
    drawer->SetEnabled(false);
    engine.Tick(0.1f);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(GuiTest, ALabelOutsideTheGuiPassIsRefused)
{
    gctest::LogRecorder logs;
    drawer->texts = {"kept"};
    drawer->drawInUpdate = true;
    engine.Tick(0.1f);
    Gui::Label({0, 0, 10, 10}, "between frames");
    EXPECT_EQ(Texts(), (std::vector<std::string> {"kept"}));
    // One error for the call in Update and one for the call after Tick; neither label reached the
    // record.
    EXPECT_EQ(logs.Count(LogType::Error), 2);
    EXPECT_TRUE(logs.Contains(LogType::Error, "Gui::Label may only be called during the GUI pass (OnGUI)."));
}

TEST_F(GuiTest, GuiPhaseHooksDrawIntoTheSamePass)
{
    drawer->texts = {"behaviour"};
    // Runs in the same pass but after the behaviours, so its label comes last.
    engine.AddFrameHook(FramePhase::Gui, [] { Gui::Label({0, 0, 1, 1}, "hook"); });
    engine.Tick(0.1f);
    EXPECT_EQ(Texts(), (std::vector<std::string> {"behaviour", "hook"}));
}

} // namespace
} // namespace engine::gui
