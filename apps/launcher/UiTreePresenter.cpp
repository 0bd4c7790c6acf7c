/*
 * Ties an engine's frames to the terminal through two hooks. The input hook turns raw bytes or
 * whole lines into navigator calls; the render hook takes a snapshot, gives it to the navigator
 * and then draws it. The navigator therefore acts on the picture of the latest render, one phase
 * behind the tree.
 */
#include "apps/launcher/UiTreePresenter.h"

#include "Scripts/Manager/PatchManager.h"
#include "apps/launcher/KeyboardInput.h"
#include "apps/launcher/Launcher.h"
#include "apps/launcher/TerminalPresenter.h"
#include "engine/core/Engine.h"
#include "engine/input/Keyboard.h"

namespace launcher {

// reader_ takes its labels from io_, as the parameter has been moved from by then. The note
// callback uses log_, which is built after navigator_, so it must not be called during
// construction.
UiTreePresenter::UiTreePresenter(Settings settings, Io io)
    : settings_(settings),
      io_(std::move(io)),
      reader_(io_.guiLabels),
      navigator_(settings.assumeYes,
          {io_.escape ? io_.escape : [] { engine::input::Keyboard::Press(engine::input::Key::Escape); },
              [this](const std::string& line) {
                  if (settings_.plain) {
                      log_.Note("> " + line);
                  }
              }}),
      screen_(io_.out),
      log_(io_.out, io_.clock ? io_.clock : TerminalPresenter::SteadySeconds())
{
}

UiTreePresenter::~UiTreePresenter()
{
    // Only while that engine still runs: one engine exists at a time.
    if (engine_ && engine::Engine::HasCurrent() && &engine::Engine::Current() == engine_) {
        for (const std::uint64_t hook : hooks_) {
            engine_->RemoveFrameHook(hook);
        }
    }
}

void UiTreePresenter::Attach(engine::Engine& engine)
{
    engine_ = &engine;
    hooks_.push_back(engine.AddFrameHook(engine::FramePhase::Input, [this] { ReadKeys(); }));
    hooks_.push_back(engine.AddFrameHook(engine::FramePhase::Render, [this] { Present(); }));
}

void UiTreePresenter::Attach(Launcher& launcher)
{
    Attach(engine::Engine::Current());
    if (auto flow = GameCore::PatchManager::TryGetInstance(true)) {
        // The handler holds the launcher by reference, so the launcher must still exist whenever
        // the signal fires.
        connections_.push_back(flow->OnPatchComplete.Connect(
            [&launcher](bool success, const std::optional<std::string>& error, bool needReboot) {
                launcher.RecordOutcome({success, error.value_or(""), needReboot});
            },
            "RecordOutcome"));
    }
}

void UiTreePresenter::ReadKeys()
{
    if (io_.input) {
        if (io_.rawKeys) {
            const std::string bytes = io_.input->TakeBytes();
            // A frame without new bytes calls Flush instead of Feed, which tells the decoder that
            // input has paused.
            const std::vector<TerminalKey> keys = bytes.empty() ? decoder_.Flush() : decoder_.Feed(bytes);
            for (const TerminalKey& key : keys) {
                navigator_.Key(key);
            }
        } else {
            while (auto line = io_.input->TryReadLine()) {
                navigator_.Line(*line);
            }
        }
    }
    // Outside the input check, so pending presses go through even with no keyboard.
    navigator_.PressPending();
}

void UiTreePresenter::Present()
{
    const UiSnapshot snapshot = reader_.Read();
    // Comes before drawing, so that Focused() below already answers for this snapshot.
    navigator_.Update(snapshot);
    if (settings_.plain) {
        log_.Write(ScreenComposer::PlainItems(snapshot));
        return;
    }
    if (io_.redrawAll && io_.redrawAll()) {
        screen_.Invalidate();
    }
    const ScreenComposer::Size size = io_.size();
    screen_.Draw(ScreenComposer::Compose(snapshot, size, navigator_.Focused()), size.columns, size.rows);
}

} // namespace launcher
