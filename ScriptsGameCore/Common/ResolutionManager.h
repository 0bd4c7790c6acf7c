#pragma once

#include <memory>
#include <vector>

#include "ScriptsGameCore/Common/IUIManager.h"
#include "ScriptsGameCore/Common/ResolutionInfo.h"
#include "ScriptsGameCore/Common/Singleton.h"
#include "engine/async/Task.h"
#include "engine/core/Delegate.h"
#include "engine/core/Math.h"

namespace GameCore {

// The manager that owns the screen: at start-up it sets the target frame rate, builds the list of
// window sizes a desktop player may choose from, applies the saved choice (desktop) or the native
// size (phones) and publishes the first game-view layout; afterwards it applies the player's window
// size and full-screen choices, saves them (desktop), recomputes the layout and tells its listeners.
//
// The game view is the centred band of the expected aspect (9:16) on a wider screen, else the whole
// screen; the safe area is expressed inside it. UI managers lay their roots out through UpdateUIRect.
//
//     Singleton<ResolutionManager>::CreateInstanceAsync();   // start-up runs over the next frames
//     ...
//     if (ResolutionManager::IsInited())                       // the first layout is published
//         ResolutionManager::UpdateUIRect(myUiManager);
//     manager->AddResolutionChangedCallback(
//         engine::Delegate<void()>::Bind(this, &MyUi::OnResolutionChanged));
//
// A listener bound to an engine object does nothing once that object is destroyed; it should still
// remove itself in its destruction hook, so no dead entries accumulate.
class ResolutionManager : public Singleton<ResolutionManager> {
public:
    // One registration of a listener.
    class CallbackEntry {
    public:
        int Priority = 0;
        engine::Delegate<void()> Callback;
    };

    static constexpr int DESIGN_VIEW_WIDTH = 1080;
    static constexpr int DESIGN_VIEW_HEIGHT = 1920;
    static constexpr float BASE_SCREEN_ASPECT = 0.5625f;

    ResolutionManager();

    // The published layout; none before the first computation.
    std::shared_ptr<const ResolutionInfo> Current() const { return _current; }
    // The start-up has applied its resolution and published the first layout. Process-wide; it
    // stays set when the manager is destroyed.
    static bool IsInited() { return _isInited; }

    // Listeners are called in descending priority after every replacement of Current. The same
    // callback may be registered more than once; an empty one is kept and skipped.
    void AddResolutionChangedCallback(engine::Delegate<void()> callback, int priority = 0);
    // Drops every entry whose callback equals `callback`.
    void RemoveResolutionChangedCallback(const engine::Delegate<void()>& callback);
    const std::vector<CallbackEntry>& Callbacks() const { return _callbacks; }

    // A new layout for the screen as it is now; -1 reuses the published expected aspect once the
    // manager is ready, else 9:16. Changes nothing.
    static std::shared_ptr<const ResolutionInfo> CalcResolutionInfo(float expectedAspect = -1);
    // Chooses the expected aspect for the running game (the native one for a phone's world map),
    // and publishes and announces a new layout unless the expected aspect moved by less than 0.01.
    void UpdateResolutionInfoForRuntime(bool isWorldMap);
    // Lays out one UI manager from a fresh layout without publishing it (authoring tools).
    static void UpdateResolutionInfoForEditor(IUIManager& uiManager);
    // Lays out the UI manager's roots for `info`, or for Current when `info` is none.
    static void UpdateUIRect(IUIManager& uiManager, std::shared_ptr<const ResolutionInfo> info = nullptr);

    // Window sizes to choose from: desktop ascending by height, phone native, 60 % and 30 %.
    std::vector<engine::Vector2>& AvailableResolutions() { return _availableResolutions; }
    int SavedScreenWidth() const { return _savedScreenWidth; }
    int SavedScreenHeight() const { return _savedScreenHeight; }
    bool SavedFullscreen() const { return _savedFullscreen; }
    int SavedResolutionIndex() const { return _savedResolutionIndex; }

    // Desktop only: the fields and the player preferences, saved to storage at once.
    void SaveResolution(int width, int height, int index);
    void SaveFullscreen(bool fullscreen);

    // Desktop only: switches between full screen and a window of the saved size, with the cameras
    // off while the display changes. Ends at once when no manager lives (the application quits).
    // The manager's destruction during its frame waits ends it with OperationCanceledError, and no
    // later step runs.
    static engine::Task<void> SetFullScreen(bool fullscreen);
    // Applies a window size (in full screen: the monitor-shaped size of that height), publishes the
    // new layout and saves the size. Ends at once when no manager lives.
    static engine::Task<void> SetResolutionAsync(int width, int height, int index);

    static void RegisterFields(engine::FieldTable<ResolutionManager>& table)
    {
        table.Inherit<Singleton<ResolutionManager>>();
    }

protected:
    bool Initialize() override;

private:
    static constexpr const char* PREF_SCREEN_WIDTH = "screen_width";
    static constexpr const char* PREF_SCREEN_HEIGHT = "screen_height";
    static constexpr const char* PREF_FULLSCREEN = "fullscreen";
    static constexpr const char* PREF_RESOLUTION_INDEX = "resolution_index";

    void InvokeResolutionChanged();

    static void CalcGameViewRect(ResolutionInfo& info);
    static void CalcSafeArea(ResolutionInfo& info);
    static void UpdateBorderSize(engine::ui::RectTransform* borderRoot, const ResolutionInfo& info);

    static engine::Task<void> InitilizeAsync(engine::Ref<ResolutionManager> self);
    void CalculateAvailableResolutions();
    void CalculateAvailableResolutionsForStandalone();
    void CalculateAvailableResolutionsForMobile();
    static engine::Task<void> InitializeCurrentResolution(engine::Ref<ResolutionManager> self);
    static engine::Vector2 GetRealResolutionForFullScreen(int height);
    static engine::Task<void> WaitForResolution(int targetWidth, int targetHeight, bool fullscreen);
    // The saved window size fits the display (a size from another monitor, or a hand-edited one, does not).
    bool SavedSizeFits() const;

    std::shared_ptr<const ResolutionInfo> _current;
    std::vector<engine::Vector2> _availableResolutions;
    int _savedScreenWidth = -1;
    int _savedScreenHeight = -1;
    bool _savedFullscreen = false;
    int _savedResolutionIndex = -1;
    int _defaultHeight = -1;
    int _defaultWidth = -1;
    int _defaultResolutionIndex = -1;
    static inline bool _isInited = false;
    std::vector<CallbackEntry> _callbacks;
    // Counts changes of _callbacks, so a notification notices a list changed under it.
    unsigned _callbacksVersion = 0;
};

} // namespace GameCore
