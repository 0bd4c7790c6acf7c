/*
 * Sets the screen size and frame rate at start-up, computes the centred game view and the safe
 * area inside it, and tells listeners when that layout changes. Start-up lists the sizes on offer,
 * applies the saved or the default one, waits for the screen to follow and then publishes the
 * first layout. Later size and fullscreen changes take a similar path: set the size, wait,
 * recompute, notify, save. The new layout is stored in _current before the listeners run, so they
 * read the new one. UpdateUIRect turns a layout into anchors for the view roots and the two side
 * bars.
 */
#include "ScriptsGameCore/Common/ResolutionManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "ScriptsGameCore/Common/PlatformConfigs.h"
#include "engine/async/Awaiters.h"
#include "engine/async/DestroyCancellationToken.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/screen/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

GC_REGISTER_COMPONENT(GameCore::ResolutionManager)

namespace GameCore {
namespace {

using engine::Log;
using engine::Rect;
using engine::Vector2;

// A text longer than 63 characters would be cut, since snprintf keeps within the buffer and ends
// it with a null.
std::string Fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// The engine's default text forms of 2-vectors and rectangles.
std::string Text(Vector2 v) { return "(" + Fixed(v.x, 2) + ", " + Fixed(v.y, 2) + ")"; }
std::string Text(const Rect& r)
{
    return "(x:" + Fixed(r.x, 2) + ", y:" + Fixed(r.y, 2) + ", width:" + Fixed(r.width, 2)
        + ", height:" + Fixed(r.height, 2) + ")";
}

// A float the way the system's log writes one: the shortest text that reads back the same.
std::string Text(float value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the string is built from the two ends of what was
    // written.
    return std::string(buffer, result.ptr);
}

std::string Bool(bool value) { return value ? "True" : "False"; }

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Nearest integer, halves to even (the default rounding mode).
int RoundHalfEven(float value) { return static_cast<int>(std::nearbyint(value)); }

// Works on each component separately. CalcSafeArea intersects two rectangles by taking the Max of
// their lower corners and the Min of their upper ones.
Vector2 Max(Vector2 a, Vector2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
Vector2 Min(Vector2 a, Vector2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }

bool IsDesktop() { return PlatformConfigs::IsStandalonePlatform(); }

} // namespace

ResolutionManager::ResolutionManager() = default;

// ---- Listeners ----------------------------------------------------------------------------------

void ResolutionManager::AddResolutionChangedCallback(engine::Delegate<void()> callback, int priority)
{
    _callbacks.push_back(CallbackEntry {priority, std::move(callback)});
    // Higher priorities come first, and the stable sort keeps listeners of equal priority in the
    // order they were added.
    std::stable_sort(_callbacks.begin(), _callbacks.end(),
        [](const CallbackEntry& a, const CallbackEntry& b) { return a.Priority > b.Priority; });
    // InvokeResolutionChanged compares this number to notice that the list changed under its loop.
    ++_callbacksVersion;
}

// Removes all entries with this callback, whatever their priority. When none matches, the version
// number stays the same, so such a call is allowed during a notification.
void ResolutionManager::RemoveResolutionChangedCallback(const engine::Delegate<void()>& callback)
{
    auto removed = std::remove_if(
        _callbacks.begin(), _callbacks.end(), [&](const CallbackEntry& e) { return e.Callback == callback; });
    if (removed == _callbacks.end())
        return;
    _callbacks.erase(removed, _callbacks.end());
    ++_callbacksVersion;
}

void ResolutionManager::InvokeResolutionChanged()
{
    engine::Ref<ResolutionManager> self(this);
    const unsigned version = _callbacksVersion;
    for (std::size_t i = 0; i < _callbacks.size(); ++i) {
        // The copy keeps the callable alive if the listener changes the list and so frees the
        // entry it was called from.
        engine::Delegate<void()> callback = _callbacks[i].Callback;
        if (callback)
            callback();
        // A listener that destroyed the manager at once leaves no list to walk.
        if (!self)
            return;
        // Tested after each listener, so a change raises right behind the listener that made it
        // and the remaining ones are not called.
        if (_callbacksVersion != version)
            throw std::logic_error("ResolutionManager: the listener list changed during a resolution notification.");
    }
}

// ---- Game view and safe area --------------------------------------------------------------------

std::shared_ptr<const ResolutionInfo> ResolutionManager::CalcResolutionInfo(float expectedAspect)
{
    // The published layout serves two ends: its aspect stands in for an argument of -1, and it is
    // returned whole when the screen has no area. It stays null before start-up has finished.
    std::shared_ptr<const ResolutionInfo> published;
    if (IsValid() && IsInited())
        published = TryGetInstance(false)->Current();
    // -1 asks to keep the aspect in use. The exact comparison works because callers pass the
    // literal, which a float holds exactly.
    if (expectedAspect == -1)
        expectedAspect = published ? published->expectedAspect : BASE_SCREEN_ASPECT;

    const int width = engine::screen::Screen::Width();
    const int height = engine::screen::Screen::Height();
    if (width <= 0 || height <= 0) {
        // A minimised window, or a start before the size is known: an aspect of 0/0 would put NaN
        // anchors on every view, so the layout already published stands.
        Log::Warning(
            "CalcResolutionInfo: screen " + Size(width, height) + " has no area; the previous layout is kept.");
        if (published)
            return published;
        // With no earlier layout to keep, the whole screen becomes the game view, the safe area
        // keeps its default of 0 to 1, and the expected aspect stands in for the one that cannot
        // be computed.
        auto fallback = std::make_shared<ResolutionInfo>();
        fallback->screenWidth = width;
        fallback->screenHeight = height;
        fallback->screenAspect = expectedAspect;
        fallback->gameViewAspect = expectedAspect;
        fallback->gameViewRect = {0, 0, 1, 1};
        fallback->expectedAspect = expectedAspect;
        return fallback;
    }

    auto info = std::make_shared<ResolutionInfo>();
    info->expectedAspect = expectedAspect;
    // This order is required: CalcSafeArea reads the screen size and the game view corners that
    // CalcGameViewRect stores.
    CalcGameViewRect(*info);
    CalcSafeArea(*info);
    return info;
}

// Fits a full-height band of the expected aspect into the screen. It divides by both screen sides,
// so its caller first returns for a size without area.
void ResolutionManager::CalcGameViewRect(ResolutionInfo& info)
{
    const int w = engine::screen::Screen::Width();
    const int h = engine::screen::Screen::Height();
    info.screenWidth = w;
    info.screenHeight = h;
    info.screenAspect = static_cast<float>(w) / static_cast<float>(h);
    Log::Info("CalcGameViewRect: screen " + Size(w, h) + ", aspect: " + Fixed(info.screenAspect, 3)
        + ", expectedAspect: " + Fixed(info.expectedAspect, 3));

    // Only a screen wider than expected gets side margins. Expected 1.6 on a 2000 x 1000 screen
    // (aspect 2) gives f = 0.8 and a band that starts at 0.1; the margin below is then 200 pixels
    // and the corners lie at 0.1 and 0.9. A screen of equal or narrower shape is used whole, and
    // the game view takes the screen's own aspect.
    if (info.expectedAspect < info.screenAspect) {
        info.gameViewAspect = info.expectedAspect;
        float f = info.expectedAspect / info.screenAspect;
        info.gameViewRect = {(1 - f) * 0.5f, 0, f, 1};
    } else {
        info.gameViewAspect = info.screenAspect;
        info.gameViewRect = {0, 0, 1, 1};
    }

    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    float left = 0, right = fw, bottom = 0, top = fh;
    if (info.gameViewRect.width < 1) {
        float margin = (1 - info.gameViewRect.width) * 0.5f * fw;
        left = margin;
        right = fw - margin;
    }
    info.gameViewMin = {left / fw, bottom / fh};
    info.gameViewMax = {right / fw, top / fh};
}

// Converts the safe area from pixels to screen fractions, cuts it to the game view and rescales it
// to fractions of that view. On a 2000-pixel-wide screen with a game view from 0.1 to 0.9, a safe
// area from 300 to 1900 becomes 0.15 to 0.95, is cut to 0.15 to 0.9, and ends as 0.0625 to 1.
void ResolutionManager::CalcSafeArea(ResolutionInfo& info)
{
    const Rect safe = engine::screen::Screen::SafeArea();
    const float sw = static_cast<float>(info.screenWidth);
    const float sh = static_cast<float>(info.screenHeight);
    Vector2 sMin {safe.x / sw, safe.y / sh};
    Vector2 sMax {(safe.x + safe.width) / sw, (safe.y + safe.height) / sh};
    Vector2 cMin = Max(sMin, info.gameViewMin);
    Vector2 cMax = Min(sMax, info.gameViewMax);

    const float wf = info.gameViewMax.x - info.gameViewMin.x;
    const float hf = info.gameViewMax.y - info.gameViewMin.y;
    // A view without width or height would mean a division by zero, so it gets the full range
    // instead.
    if (wf > 0 && hf > 0) {
        info.safeAreaMin = {(cMin.x - info.gameViewMin.x) / wf, (cMin.y - info.gameViewMin.y) / hf};
        info.safeAreaMax = {(cMax.x - info.gameViewMin.x) / wf, (cMax.y - info.gameViewMin.y) / hf};
    } else {
        info.safeAreaMin = {0, 0};
        info.safeAreaMax = {1, 1};
    }
    // This limits the lower corner from below and the upper one from above. When the two areas do
    // not overlap, a lower value above 1 or an upper value below 0 can remain, which the checks
    // that follow settle.
    info.safeAreaMin = Max(info.safeAreaMin, {0, 0});
    info.safeAreaMax = Min(info.safeAreaMax, {1, 1});
    // A safe area that lies wholly outside the game view along an axis leaves nothing usable there;
    // the whole game view along that axis serves instead of a rectangle turned inside out.
    if (info.safeAreaMin.x > info.safeAreaMax.x) {
        info.safeAreaMin.x = 0;
        info.safeAreaMax.x = 1;
    }
    if (info.safeAreaMin.y > info.safeAreaMax.y) {
        info.safeAreaMin.y = 0;
        info.safeAreaMax.y = 1;
    }
    Log::Info("SafeArea calculated: min=" + Text(info.safeAreaMin) + ", max=" + Text(info.safeAreaMax)
        + ", gameViewRect=" + Text(info.gameViewRect));
}

void ResolutionManager::UpdateResolutionInfoForRuntime(bool isWorldMap)
{
    // The world map on a phone build expects the aspect of the default size, which is the
    // display's own, so the view can fill the screen. This reads _defaultHeight as a divisor, so
    // the list of resolutions must have been calculated before.
    float expected = BASE_SCREEN_ASPECT;
    if (!IsDesktop() && isWorldMap)
        expected = static_cast<float>(_defaultWidth) / static_cast<float>(_defaultHeight);
    // Only the expected aspect is compared, not the screen size: 1.778 and 1.770 differ by 0.008
    // and count as the same. SetFullScreen and SetResolutionAsync therefore recompute the layout
    // directly instead of calling this method.
    if (_current && std::fabs(_current->expectedAspect - expected) < 0.01f) {
        Log::Info("UpdateResolutionInfo: expectedAspect unchanged, skipping update.");
        return;
    }
    _current = CalcResolutionInfo(expected);
    if (auto instance = TryGetInstance(false))
        instance->InvokeResolutionChanged();
}

// Lays out the given UI manager at once: the computed layout goes straight to UpdateUIRect, while
// _current stays as it was and no listener is called.
void ResolutionManager::UpdateResolutionInfoForEditor(IUIManager& uiManager)
{
    float expected = BASE_SCREEN_ASPECT;
    if (!IsDesktop()) {
        engine::screen::Resolution display = engine::screen::Screen::CurrentResolution();
        expected = display.height > 0 ? static_cast<float>(display.width) / static_cast<float>(display.height)
                                      : BASE_SCREEN_ASPECT;
    }
    UpdateUIRect(uiManager, CalcResolutionInfo(expected));
}

// ---- UI layout ----------------------------------------------------------------------------------

void ResolutionManager::UpdateUIRect(IUIManager& uiManager, std::shared_ptr<const ResolutionInfo> info)
{
    // No layout from the caller means the published one, which exists only after start-up; before
    // that the call changes nothing.
    if (!info) {
        if (!IsValid() || !IsInited()) {
            Log::Warning("UpdateUIRect: ResolutionManager is not valid or not inited, cannot update UI rect.");
            return;
        }
        info = TryGetInstance(false)->Current();
        if (!info)
            return;
    }
    engine::Ref<engine::Transform> canvasRoot = uiManager.CanvasRoot();
    std::vector<engine::Ref<engine::ui::RectTransform>> viewRoots = uiManager.ViewRootList();
    engine::Ref<engine::ui::RectTransform> borderRoot = uiManager.BorderRoot();

    // The pieces are authored with the UI manager's template; a missing one is a content fault that
    // is reported, and the rest of the layout still happens.
    auto scaler = canvasRoot ? canvasRoot->GetComponentInChildren<engine::ui::CanvasScaler>()
                             : engine::Ref<engine::ui::CanvasScaler>();
    // The aspect of the whole screen decides, not that of the game view, and a screen at exactly
    // BASE_SCREEN_ASPECT gets 1.
    if (scaler)
        scaler->SetMatchWidthOrHeight(info->screenAspect >= BASE_SCREEN_ASPECT ? 1.0f : 0.0f);
    else
        Log::Warning("UpdateUIRect: no canvas scaler under the canvas root.");

    // Runs after the scaler has its new value and before the layout work below, whose last step
    // reads the bar widths back.
    engine::ui::Canvas::ForceUpdateCanvases();

    for (auto& root : viewRoots) {
        if (!root)
            continue;
        root->SetAnchorMin(info->gameViewMin);
        root->SetAnchorMax(info->gameViewMax);
        // Zero offsets put the edges exactly on the anchors, so the root covers the game view at
        // whatever size the canvas has.
        root->SetOffsetMin({0, 0});
        root->SetOffsetMax({0, 0});
    }
    UpdateBorderSize(borderRoot.Get(), *info);
}

void ResolutionManager::UpdateBorderSize(engine::ui::RectTransform* borderRoot, const ResolutionInfo& info)
{
    if (!borderRoot) {
        Log::Warning("UpdateBorderSize: no border root.");
        return;
    }
    // Gives null both for a missing child and for one without a RectTransform, so a single check
    // below covers the two cases.
    auto bar = [&](const char* name) -> engine::ui::RectTransform* {
        engine::Transform* child = borderRoot->GetTransform().Find(name);
        return child ? child->GetComponent<engine::ui::RectTransform>().Get() : nullptr;
    };
    engine::ui::RectTransform* left = bar("border_left");
    engine::ui::RectTransform* right = bar("border_right");
    if (!left || !right) {
        Log::Warning("UpdateBorderSize: the border root lacks border_left or border_right.");
        return;
    }
    // The left bar reaches from the screen's edge to the start of the game view, the right one
    // from its end to the other edge. With a view from 0.1 to 0.9 each bar takes a tenth of the
    // width.
    left->SetAnchorMin({0, 0});
    left->SetAnchorMax({info.gameViewMin.x, 1});
    left->SetOffsetMin({0, 0});
    left->SetOffsetMax({0, 0});
    right->SetAnchorMin({info.gameViewMax.x, 0});
    right->SetAnchorMax({1, 1});
    right->SetOffsetMin({0, 0});
    right->SetOffsetMax({0, 0});
    Log::Info("UpdateBorderSize: left=" + Text(left->AnchorMin()) + "-" + Text(left->AnchorMax())
        + ", right=" + Text(right->AnchorMin()) + "-" + Text(right->AnchorMax()));
    // Read only now, because the widths result from the anchors and offsets set above.
    const float leftWidth = left->GetRect().width;
    const float rightWidth = right->GetRect().width;
    Log::Info("UpdateBorderSize: left width=" + Text(leftWidth) + ", right width=" + Text(rightWidth));
    // A game view of full width leaves bars of width 0, which are switched off. The call is made
    // in both cases, so a bar hidden earlier comes back when there is a margin again.
    left->GetGameObject()->SetActive(leftWidth > 0);
    right->GetGameObject()->SetActive(rightWidth > 0);
}

// ---- Start-up -----------------------------------------------------------------------------------

bool ResolutionManager::Initialize()
{
    // Start-up spans several frames, so it runs as a detached task. The true returned here does
    // not mean that it has finished; IsInited tells that.
    engine::FireAndForget(InitilizeAsync(engine::Ref<ResolutionManager>(this)));
    return true;
}

// Takes the manager as a Ref, so that after the wait it can tell whether the manager still exists
// before touching it.
engine::Task<void> ResolutionManager::InitilizeAsync(engine::Ref<ResolutionManager> self)
{
    Log::Info("ResolutionManager Initialize");
    _isInited = false;

    const engine::screen::RefreshRate rate = engine::screen::Screen::CurrentResolution().refreshRateRatio;
    const double hertz = rate.Value();
    // Written as a negation so that a NaN rate also lands here, which a test for hertz <= 0 would
    // let through.
    if (rate.denominator == 0 || !(hertz > 0)) {
        // A display that reports no usable rate: the platform's own pacing beats a rate of 0.
        Log::Warning("Screen refresh rate: " + std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator)
            + " is not a rate; the target frame rate stays at the platform default.");
    } else {
        // The cast drops the fraction, so a rate of 59.94 gives a target of 59.
        const int frameRate = static_cast<int>(hertz);
        engine::screen::Screen::SetTargetFrameRate(frameRate);
        Log::Info("Screen refresh rate: " + std::to_string(frameRate));
    }

    // Must come before InitializeCurrentResolution, which picks from the list and the default
    // index filled here.
    self->CalculateAvailableResolutions();
    co_await InitializeCurrentResolution(self);
    if (!self)
        co_return;

    // Raised before the first layout is published, because UpdateUIRect refuses to use the
    // published layout while this is false, and the listeners called from the next line may want
    // it.
    _isInited = true;
    self->UpdateResolutionInfoForRuntime(true);
    Log::Info("ResolutionManager initialized, _isInited = true");
}

void ResolutionManager::CalculateAvailableResolutions()
{
    if (IsDesktop())
        CalculateAvailableResolutionsForStandalone();
    else
        CalculateAvailableResolutionsForMobile();
    Log::Info("CalculateAvailableResolutions: Found " + std::to_string(_availableResolutions.size())
        + " resolutions based on BASE_SCREEN_ASPECT (" + Fixed(BASE_SCREEN_ASPECT, 3) + "):");
    for (Vector2 r : _availableResolutions)
        Log::Info(Text(r.x) + "x" + Text(r.y));
}

void ResolutionManager::CalculateAvailableResolutionsForStandalone()
{
    _availableResolutions.clear();
    // Heights alone are collected, each once, since the widths are derived from
    // BASE_SCREEN_ASPECT; two modes that share a height would give the same entry twice.
    std::vector<int> heights;
    int greatest = 0;
    for (const engine::screen::Resolution& mode : engine::screen::Screen::Resolutions()) {
        // Modes lower than 720 are not offered, but they still count towards the greatest height
        // below.
        if (mode.height >= 720 && std::find(heights.begin(), heights.end(), mode.height) == heights.end())
            heights.push_back(mode.height);
        greatest = std::max(greatest, mode.height);
    }
    // A display that reports no modes still has its own resolution; 0 would make a 0 x 0 window.
    if (greatest <= 0)
        greatest = engine::screen::Screen::CurrentResolution().height;
    if (greatest <= 0)
        greatest = DESIGN_VIEW_HEIGHT;

    // The default is 60 percent of the greatest height: 1080 gives 648, and 720 gives 432. It
    // joins the list even when it is below the limit of 720, so that the default index has an
    // entry to point to.
    _defaultHeight = RoundHalfEven(static_cast<float>(greatest) * 0.6f);
    _defaultWidth = RoundHalfEven(static_cast<float>(_defaultHeight) * BASE_SCREEN_ASPECT);
    if (std::find(heights.begin(), heights.end(), _defaultHeight) == heights.end())
        heights.push_back(_defaultHeight);
    for (int h : heights)
        _availableResolutions.push_back(
            {static_cast<float>(RoundHalfEven(static_cast<float>(h) * BASE_SCREEN_ASPECT)), static_cast<float>(h)});
    std::sort(
        _availableResolutions.begin(), _availableResolutions.end(), [](Vector2 a, Vector2 b) { return a.y < b.y; });
    // Searched after the sort, which moves the entries. The exact comparison holds because both
    // sides are whole numbers converted from int.
    for (std::size_t i = 0; i < _availableResolutions.size(); ++i)
        if (_availableResolutions[i].y == static_cast<float>(_defaultHeight))
            _defaultResolutionIndex = static_cast<int>(i);
}

void ResolutionManager::CalculateAvailableResolutionsForMobile()
{
    const engine::screen::Resolution display = engine::screen::Screen::CurrentResolution();
    _defaultWidth = display.width;
    _defaultHeight = display.height;
    const float w = static_cast<float>(display.width);
    const float h = static_cast<float>(display.height);
    // The display's full size comes first and is the default, followed by 60 and 30 percent of it.
    // The products are not rounded, so a height of 1125 gives 337.5 in the last entry.
    _availableResolutions = {{w, h}, {w * 0.6f, h * 0.6f}, {w * 0.3f, h * 0.3f}};
    _defaultResolutionIndex = 0;
}

// False for the -1 that marks a missing choice as well as for a size larger than the display; a
// size equal to the display fits.
bool ResolutionManager::SavedSizeFits() const
{
    const engine::screen::Resolution display = engine::screen::Screen::CurrentResolution();
    return _savedScreenWidth >= 1 && _savedScreenHeight >= 1 && _savedScreenWidth <= display.width
        && _savedScreenHeight <= display.height;
}

engine::Task<void> ResolutionManager::InitializeCurrentResolution(engine::Ref<ResolutionManager> self)
{
    // Valid only up to a co_await. After each wait below the code uses nothing but locals, because
    // the manager may have been destroyed meanwhile.
    ResolutionManager& m = *self;
    if (IsDesktop()) {
        m._savedScreenWidth = engine::PlayerPrefs::GetInt(PREF_SCREEN_WIDTH, -1);
        m._savedScreenHeight = engine::PlayerPrefs::GetInt(PREF_SCREEN_HEIGHT, -1);
        // A missing preference reads as -1 and so counts as windowed.
        m._savedFullscreen = engine::PlayerPrefs::GetInt(PREF_FULLSCREEN, -1) == 1;
        m._savedResolutionIndex = engine::PlayerPrefs::GetInt(PREF_RESOLUTION_INDEX, -1);
    } else {
        // A size of -1 fails SavedSizeFits, so a phone build goes on to the default entry at the
        // end, in full screen.
        m._savedScreenWidth = -1;
        m._savedScreenHeight = -1;
        m._savedFullscreen = true;
        m._savedResolutionIndex = -1;
    }
    Log::Info("InitializeCurrentResolution: Loaded saved resolution: " + Size(m._savedScreenWidth, m._savedScreenHeight)
        + ", fullscreen: " + Bool(m._savedFullscreen) + ", index: " + std::to_string(m._savedResolutionIndex));

    // An index saved when the list was longer could point past the end of this one.
    if (m._savedResolutionIndex < 0 || m._savedResolutionIndex >= static_cast<int>(m._availableResolutions.size()))
        m._savedResolutionIndex = m._defaultResolutionIndex;

    // The first two tests keep the warning for sizes that were really saved; a missing choice goes
    // to the default without it.
    if (m._savedScreenWidth >= 1 && m._savedScreenHeight >= 1 && !m.SavedSizeFits())
        Log::Warning("InitializeCurrentResolution: saved resolution " + Size(m._savedScreenWidth, m._savedScreenHeight)
            + " does not fit the display "
            + Size(
                engine::screen::Screen::CurrentResolution().width, engine::screen::Screen::CurrentResolution().height)
            + "; the default is used.");

    if (m.SavedSizeFits()) {
        if (m._savedFullscreen) {
            // In full screen only the saved height counts; the width follows the shape of the
            // display.
            Vector2 real = GetRealResolutionForFullScreen(m._savedScreenHeight);
            const int fw = static_cast<int>(real.x);
            const int fh = static_cast<int>(real.y);
            co_await WaitForResolution(fw, fh, true);
            Log::Info("InitializeCurrentResolution: (real " + Size(fw, fh) + ") fullscreen: true");
        } else {
            const int w = m._savedScreenWidth;
            const int h = m._savedScreenHeight;
            co_await WaitForResolution(w, h, false);
            Log::Info("InitializeCurrentResolution: " + Size(w, h) + ", fullscreen: false");
        }
        co_return;
    }

    // Replaced even when the saved index was in range, since the size saved with it is not used.
    m._savedResolutionIndex = m._defaultResolutionIndex;
    const Vector2 entry = m._availableResolutions[static_cast<std::size_t>(m._savedResolutionIndex)];
    const int w = static_cast<int>(entry.x);
    const int h = static_cast<int>(entry.y);
    // Saved before the wait, while m is certain to be valid. On a phone build both saves return
    // early with a warning and write no preference.
    m.SaveResolution(w, h, m._savedResolutionIndex);
    m.SaveFullscreen(m._savedFullscreen);
    co_await WaitForResolution(w, h, m._savedFullscreen);
    Log::Info("InitializeCurrentResolution: No saved resolution, set to max available " + Text(entry.x) + "x"
        + Text(entry.y) + ", fullscreen: false");
}

engine::Vector2 ResolutionManager::GetRealResolutionForFullScreen(int height)
{
    const engine::screen::Resolution display = engine::screen::Screen::CurrentResolution();
    const float aspect = display.height > 0 ? static_cast<float>(display.width) / static_cast<float>(display.height)
                                            : BASE_SCREEN_ASPECT;
    Log::Info("GetRealResolutionForFullScreen: cur " + Size(display.width, display.height)
        + ", screen aspect: " + Fixed(aspect, 3));
    // The cast drops the fraction: a 2560 x 1080 display with a height of 720 gives 1706.67, so
    // the width is 1706.
    const int width = static_cast<int>(aspect * static_cast<float>(height));
    Log::Info("GetRealResolutionForFullScreen: calculated real resolution for fullscreen: " + Size(width, height));
    return {static_cast<float>(width), static_cast<float>(height)};
}

// ---- Saved choices ------------------------------------------------------------------------------

void ResolutionManager::SaveResolution(int width, int height, int index)
{
    if (!IsDesktop()) {
        Log::Warning("SaveResolution: Not a standalone platform, skipping save.");
        return;
    }
    // The members change along with the preferences because SetFullScreen takes its size from them
    // and does not read the preferences again.
    _savedScreenWidth = width;
    _savedScreenHeight = height;
    _savedResolutionIndex = index;
    engine::PlayerPrefs::SetInt(PREF_SCREEN_WIDTH, width);
    engine::PlayerPrefs::SetInt(PREF_SCREEN_HEIGHT, height);
    engine::PlayerPrefs::SetInt(PREF_RESOLUTION_INDEX, index);
    engine::PlayerPrefs::Save();
    Log::Info("SaveResolution: Saved resolution " + Size(width, height));
}

void ResolutionManager::SaveFullscreen(bool fullscreen)
{
    if (!IsDesktop()) {
        Log::Warning("SaveFullscreen: Not a standalone platform, skipping save.");
        return;
    }
    _savedFullscreen = fullscreen;
    engine::PlayerPrefs::SetInt(PREF_FULLSCREEN, fullscreen ? 1 : 0);
    engine::PlayerPrefs::Save();
    Log::Info("SaveFullscreen: Saved fullscreen: " + Bool(fullscreen));
}

// ---- Changes ------------------------------------------------------------------------------------

engine::Task<void> ResolutionManager::WaitForResolution(int targetWidth, int targetHeight, bool fullscreen)
{
    const double start = engine::Time::RealtimeSinceStartup();
    Log::Info("WaitForResolution: Setting resolution to " + Size(targetWidth, targetHeight)
        + ", fullscreen: " + Bool(fullscreen));
    engine::screen::Screen::SetResolution(targetWidth, targetHeight, fullscreen);
    constexpr float kTimeout = 5.0f;
    float timer = 0;
    // The new size may arrive some frames after the request, so the screen is polled once a frame
    // until both sides match or about 5 seconds have passed. Running out of time is no error: the
    // caller goes on, and a layout computed afterwards uses the size the screen really has.
    while (true) {
        if (engine::screen::Screen::Width() == targetWidth && engine::screen::Screen::Height() == targetHeight)
            break;
        if (!(timer < kTimeout))
            break;
        co_await engine::NextFrame();
        // Unscaled time lets the timeout run on while the game's time scale is 0.
        timer += engine::Time::UnscaledDeltaTime();
    }
    Log::Info("WaitForResolution: Resolution set to "
        + Size(engine::screen::Screen::Width(), engine::screen::Screen::Height()) + " in "
        + Fixed(engine::Time::RealtimeSinceStartup() - start, 3) + " seconds");
}

engine::Task<void> ResolutionManager::SetFullScreen(bool fullscreen)
{
    if (!IsDesktop()) {
        Log::Warning("SetFullScreen: Not a standalone platform, skipping fullscreen change.");
        co_return;
    }
    engine::Ref<ResolutionManager> self = TryGetInstance(false);
    if (!self)
        co_return;
    // When the mode is already the wanted one, there is no wait, no notification and no save.
    if (engine::screen::Screen::FullScreen() == fullscreen)
        co_return;

    // The cameras stay off until ten frames after the listeners have run, so they do not draw
    // while the screen size and the layout disagree. The list is kept so that the same cameras are
    // enabled again.
    std::vector<engine::Ref<engine::camera::Camera>> cameras = engine::camera::Camera::AllCameras();
    for (auto& camera : cameras)
        camera->SetEnabled(false);

    // Taken while the manager is known to exist; both ten-frame waits use it, so its destruction
    // can end them.
    engine::CancellationToken destroyed = engine::GetDestroyCancellationToken(*self);
    for (int i = 0; i < 10; ++i)
        co_await engine::NextFrame(destroyed);

    Log::Info("SetFullScreen: Changing fullscreen to " + Bool(fullscreen)
        + ", last resolution: " + Size(engine::screen::Screen::Width(), engine::screen::Screen::Height()));
    // Both branches start from the saved size, not from the current one, so a switch to full
    // screen and back returns to the chosen window size.
    if (fullscreen) {
        Vector2 real = GetRealResolutionForFullScreen(self->_savedScreenHeight);
        const int fw = static_cast<int>(real.x);
        const int fh = static_cast<int>(real.y);
        co_await WaitForResolution(fw, fh, true);
        Log::Info("SetFullScreen: Set resolution to " + Size(fw, fh) + " for fullscreen");
    } else {
        const int w = self->_savedScreenWidth;
        const int h = self->_savedScreenHeight;
        co_await WaitForResolution(w, h, false);
        Log::Info("SetFullScreen: Set resolution to " + Size(w, h) + " for windowed");
    }
    // The resolution wait itself is not tied to the manager; one destroyed meanwhile is not touched.
    if (!self)
        throw engine::OperationCanceledError();

    // The -1 keeps the expected aspect while the screen it is fitted to has changed. The direct
    // call avoids the unchanged-aspect check in UpdateResolutionInfoForRuntime, which would skip
    // this update.
    self->_current = CalcResolutionInfo(-1);
    self->InvokeResolutionChanged();

    for (int i = 0; i < 10; ++i)
        co_await engine::NextFrame(destroyed);
    // A camera may have been destroyed during the waits, so each one is tested again.
    for (auto& camera : cameras)
        if (camera)
            camera->SetEnabled(true);
    // Saved last, so a change that ended early through a cancellation or a listener's exception
    // does not alter the stored choice.
    self->SaveFullscreen(fullscreen);
}

engine::Task<void> ResolutionManager::SetResolutionAsync(int width, int height, int index)
{
    engine::Ref<ResolutionManager> self = TryGetInstance(false);
    if (!self)
        co_return;
    Log::Info("SetResolution: Changing resolution to " + Size(width, height) + ", index: " + std::to_string(index));
    // In full screen only the requested height is applied, with the width taken from the display's
    // shape. The requested size is still the one saved at the end, so a later switch to a window
    // uses it.
    if (engine::screen::Screen::FullScreen()) {
        Vector2 real = GetRealResolutionForFullScreen(height);
        co_await WaitForResolution(static_cast<int>(real.x), static_cast<int>(real.y), true);
    } else {
        co_await WaitForResolution(width, height, false);
    }
    // A manager that vanished during the wait ends the task with a cancellation, while one that
    // was absent from the start makes the call return quietly.
    if (!self)
        throw engine::OperationCanceledError();
    self->_current = CalcResolutionInfo(-1);
    self->InvokeResolutionChanged();
    self->SaveResolution(width, height, index);
}

} // namespace GameCore
