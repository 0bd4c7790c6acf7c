// One frame of the launcher's terminal screen on a patch-screen-sized UI tree whose dialog holds
// an announcement of 5 MiB, against the least any frame must do to notice a change: walking the
// same texts and comparing each with its copy from the frame before, measured in the same run.
// An unchanged frame reads the tree, lays it out and draws nothing (goal: at most 10x the bare
// walk); a frame whose status text changes also redraws.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "BenchEngineOptions.h"
#include "RatioReporter.h"
#include "apps/launcher/UiTreePresenter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/screen/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DialogPanel.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

// Creates a named child of parent and gives it its rect before T goes on, so T is added to an
// object whose size and position are already set. Every element gets the same 300 by 40 size;
// callers vary only place, name and type.
template<class T> Ref<T> Add(Transform& parent, const std::string& name, float x, float y)
{
    auto go = GameObject::Create(name, parent);
    auto rect = go->AddComponent<ui::RectTransform>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetSizeDelta({300, 40});
    rect->SetAnchoredPosition({x, y});
    return go->AddComponent<T>();
}

// 40 texts, a progress bar, two buttons, and a dialog with the announcement and its button.
struct PatchScreenTree {
    // The engine parameter is unnamed and never read. It makes the caller have an engine first,
    // since the constructor creates objects straight away.
    explicit PatchScreenTree(Engine&)
    {
        screen::Screen::Configure(screen::DisplayModel::Parse("1920x1080"));
        auto canvasObject = GameObject::Create("canvas");
        canvasObject->AddComponent<ui::RectTransform>();
        canvasObject->AddComponent<ui::Canvas>();
        Transform& canvas = canvasObject->GetTransform();
        for (int i = 0; i < 40; ++i) {
            // Lays the texts out in four columns 400 apart and ten rows 50 apart. For i = 39 the
            // column is 3 and the row 9, which gives x = 1300 and y = 550.
            texts.push_back(Add<ui::Text>(canvas, "text", 100.0f + float(i % 4) * 400, 1000.0f - float(i / 4) * 50));
            texts.back()->SetText("Line " + std::to_string(i) + " of the patch screen");
        }
        // Refers to the same object as the first entry of texts, so changing the status changes
        // one of the 40 lines in place.
        status = texts.front();
        Add<ui::Slider>(canvas, "progress", 960, 400)->SetValue(0.4f);
        for (const char* label : {"Support", "Quit"}) {
            auto button = Add<ui::Button>(canvas, label, label[0] == 'S' ? 300.0f : 1600.0f, 100);
            button->GetGameObject()->AddComponent<ui::Image>();
        }
        auto dialog = Add<ui::DialogPanel>(canvas, "dialog", 960, 540);
        std::string announcement;
        // The sentence is 41 bytes long, so the loop appends it 127,876 times and stops at
        // 5,242,916 bytes, 36 past 5 MiB.
        while (announcement.size() < 5 * 1024 * 1024) {
            announcement += "Maintenance tonight from 02:00 to 04:00. ";
        }
        texts.push_back(Add<ui::Text>(dialog->GetTransform(), "announcement", 150, 200));
        texts.back()->SetText(std::move(announcement));
        Add<ui::Button>(dialog->GetTransform(), "OK", 150, 20)->GetGameObject()->AddComponent<ui::Image>();
        ui::Canvas::ForceUpdateCanvases();
    }
    std::vector<Ref<ui::Text>> texts;
    Ref<ui::Text> status;
};

// The baseline. Two strings of equal length and content must be compared to their last byte, so
// each iteration reads the whole announcement twice: once in the component and once in the copy.
// The search for the text objects is part of the timed work too.
void BM_BareTextWalk(benchmark::State& state)
{
    Engine engine(gcbench::BenchEngineOptions("gc_bench_terminal_screen"));
    PatchScreenTree tree(engine);
    std::vector<std::string> before;
    for (auto& text : FindObjectsOfType<ui::Text>()) {
        before.push_back(text->GetText());
    }
    for (auto _ : state) {
        int changed = 0;
        std::size_t i = 0;
        // Texts are matched with their copies by position alone. This relies on the search
        // returning the same objects in the same order as when the copies were made, so nothing
        // may create or destroy a text inside the loop.
        for (auto& text : FindObjectsOfType<ui::Text>()) {
            changed += text->GetText() != before[i++] ? 1 : 0;
        }
        benchmark::DoNotOptimize(changed);
    }
}

// Builds a presenter for a fixed terminal of 120 columns by 40 rows, with no GUI labels and an
// escape hook that does nothing. Callers declare the stream before the presenter, so the stream is
// destroyed after it.
launcher::UiTreePresenter MakePresenter(std::ostream& out)
{
    launcher::UiTreePresenter::Io io {out};
    io.size = [] { return launcher::ScreenComposer::Size {120, 40}; };
    io.escape = [] {};
    io.guiLabels = [] { return std::vector<gui::DrawnLabel> {}; };
    return launcher::UiTreePresenter({false, false}, std::move(io));
}

void BM_UnchangedFrame(benchmark::State& state)
{
    Engine engine(gcbench::BenchEngineOptions("gc_bench_terminal_screen"));
    PatchScreenTree tree(engine);
    std::ostringstream out;
    launcher::UiTreePresenter presenter = MakePresenter(out);
    // The first frame has to draw the whole screen, so it is presented before the timing starts.
    presenter.Present();
    for (auto _ : state) {
        presenter.Present();
    }
    // The stream is not cleared in this benchmark, so it holds the first draw plus whatever the
    // loop wrote. The screen has 120 x 40 = 4800 cells; output beyond 20000 bytes turns the result
    // into an error instead of a time.
    if (out.str().size() > 20000) {
        state.SkipWithError("an unchanged frame was drawn again");
    }
}

void BM_StatusChangeFrame(benchmark::State& state)
{
    Engine engine(gcbench::BenchEngineOptions("gc_bench_terminal_screen"));
    PatchScreenTree tree(engine);
    std::ostringstream out;
    launcher::UiTreePresenter presenter = MakePresenter(out);
    int frame = 0;
    for (auto _ : state) {
        // The counter goes up before it is used, giving "Downloading 1", "Downloading 2" and so
        // on. No two iterations set the same text, so each one has a change to show.
        tree.status->SetText("Downloading " + std::to_string(++frame));
        presenter.Present();
        // Drops the drawn bytes so that the stream doesn't grow with the number of iterations.
        out.str("");
    }
}

BENCHMARK(BM_BareTextWalk);
BENCHMARK(BM_UnchangedFrame);
BENCHMARK(BM_StatusChangeFrame);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The false flag asks for case time over baseline time, where lower is better: 50 us against a
    // walk of 5 us prints 10.00x and just meets the goal. A line is left out if its case or the
    // walk was not run, for instance because of a benchmark filter.
    gcbench::RatioReporter reporter({
        {"BM_UnchangedFrame", "BM_BareTextWalk", "unchanged terminal frame vs bare text walk", false, 10.0},
        {"BM_StatusChangeFrame", "BM_BareTextWalk", "frame with a changed status text vs bare text walk", false, 10.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
