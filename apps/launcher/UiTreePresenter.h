#pragma once
// Shows the engine's UI tree on the terminal and takes its keyboard: the launcher's screen once
// the launch scene has a UI of its own (switch to it in main.cpp). Each frame, after the render
// phase, it reads the tree (UiTreeReader) and draws it when the picture changed: full-screen on
// an interactive terminal (TerminalScreen), one line per change with --plain (PlainLog). Keys
// are read in the input phase (raw keys from a terminal, else lines) and act through UiNavigator.
//
// It holds nothing of the engine but frame hooks and weak references, so it may outlive the
// engine it was attached to; going first, it takes its hooks out of that engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "apps/launcher/KeyDecoder.h"
#include "apps/launcher/PlainLog.h"
#include "apps/launcher/ScreenComposer.h"
#include "apps/launcher/TerminalScreen.h"
#include "apps/launcher/UiNavigator.h"
#include "apps/launcher/UiTreeReader.h"
#include "engine/core/Connection.h"

namespace engine {
class Engine;
}

namespace launcher {

class KeyboardInput;
class Launcher;

class UiTreePresenter {
public:
    struct Settings {
        // One line per change (logs, pipes); else the full-screen picture.
        bool plain = false;
        // Answer every dialog with its confirming button.
        bool assumeYes = false;
    };
    struct Io {
        std::ostream& out;
        // Null for no keyboard.
        KeyboardInput* input = nullptr;
        // The input is a terminal in raw mode (keys), else lines.
        bool rawKeys = false;
        std::function<ScreenComposer::Size()> size = [] { return ScreenComposer::Size {}; };
        PlainLog::Clock clock {};
        // Escape; by default a tap of the engine's keyboard's Escape key.
        std::function<void()> escape {};
        UiTreeReader::GuiLabels guiLabels = UiTreeReader::EngineGuiLabels();
        // The screen must be drawn anew (the process was stopped and continued).
        std::function<bool()> redrawAll {};
    };

    UiTreePresenter(Settings settings, Io io);
    // Its hooks and handlers point at it.
    UiTreePresenter(const UiTreePresenter&) = delete;
    UiTreePresenter& operator=(const UiTreePresenter&) = delete;
    ~UiTreePresenter();

    // Into the current engine's frames.
    void Attach(engine::Engine& engine);
    // Into the launcher's engine; the start-up flow's outcome (when the scene has one) is kept
    // for the exit code while the screen goes on.
    void Attach(Launcher& launcher);

    // The input phase: keys, then what --yes picked.
    void ReadKeys();
    // After the render phase: reads the tree and draws what changed.
    void Present();

private:
    Settings settings_;
    Io io_;
    UiTreeReader reader_;
    UiNavigator navigator_;
    KeyDecoder decoder_;
    TerminalScreen screen_;
    PlainLog log_;
    std::vector<engine::Connection> connections_;
    // The engine attached to and the hooks in it.
    engine::Engine* engine_ = nullptr;
    std::vector<std::uint64_t> hooks_;
};

} // namespace launcher
