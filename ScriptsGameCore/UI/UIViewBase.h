#pragma once
// The base of every view: a screen or dialog instantiated from an object template whose root
// carries a UIViewBase (or a subclass). On top of the attribute binder it gives the UI manager's
// life-cycle hooks, closing with and without the exit clip, the enter clip with touch input
// blocked while it plays, the Escape key, the localization tables to load before the view is
// created, and the manager's shared smart-string variables.
//
//     class ShopView : public GameCore::UIViewBase {
//     public:
//         void OnOpen(const OpenArgs& args) override { Bind("gold", [this] { return gold_; }); }
//     };
//     ...
//     Close();                                   // raises onCloseEvent, then the exit clip, then closes
//
// A managed view (opened through UIManager) has a record, InternalHandle(); a view placed in a
// scene by hand has none and closes only by being destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ScriptsGameCore/Components/AttributeBinderComponent.h"
#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {
template<class T> class FieldTable;
namespace animation {
class AnimationClip;
}
namespace ui {
class LayoutGroup;
}
} // namespace engine

namespace GameCore {

class RuntimeViewHandle;
class UIManager;
class VariableGroupHandle;

class UIViewBase : public AttributeBinderComponent {
public:
    // What the opener of a view passes to OnOpen and OnShow; empty stands for none as well.
    using OpenArgs = std::vector<engine::Value>;

    UIViewBase();
    ~UIViewBase() override;

    // Authored clips (inline clip documents); none: no enter animation / close at once.
    std::shared_ptr<engine::animation::AnimationClip> enterAnimClip;
    std::shared_ptr<engine::animation::AnimationClip> exitAnimClip;
    // Raised when the view closes: by Close, and again by the manager when it closes the view.
    std::function<void()> onCloseEvent;

    const std::vector<std::string>& PreloadLocalizeTables() const { return _preloadLocalizeTables; }
    std::int32_t PreloadLocalizeTablesCount() const { return static_cast<std::int32_t>(_preloadLocalizeTables.size()); }
    // The open or close animation routine is running.
    bool IsAnimating() const { return _isAnimating; }
    bool CanCloseWithEscape() const { return _canCloseWithEscape; }

    // The manager's record of this view and its variable groups; none unless the manager created
    // the view and has not closed it yet.
    const std::shared_ptr<RuntimeViewHandle>& InternalHandle() const { return internalHandle; }
    const std::shared_ptr<VariableGroupHandle>& VariableHandle() const { return variableHandle; }

    // Raises onCloseEvent, then starts CloseWithAnim without an end callback. Ignored while the
    // exit animation of an earlier close plays.
    virtual void Close();
    // Closes the view through the manager at once.
    virtual void CloseWithoutAnim();
    // Plays the exit clip (unscaled time, input blocked), closes through the manager, then calls
    // endCallback. Never throws: a failure or the view's destruction during the clip is logged as a
    // warning, and then the view is not closed by it and endCallback is not called. Like every task
    // here it runs when awaited (or started with engine::FireAndForget).
    virtual engine::Task<void> CloseWithAnim(std::function<void()> endCallback = {});
    virtual void OnOpen(const OpenArgs& openArgs);
    // Starts the enter animation (input blocked, unscaled time) and marks the record opened when it
    // ends; the caller does not wait.
    virtual void PlayOpenAnim();
    virtual void OnClose();
    // Shows the enter clip's end pose at once (a view revealed again does not animate).
    virtual void OnShow(const OpenArgs& openArgs);
    virtual void OnHide();
    // Close() when the view is opened and not animating.
    virtual void OnEscapePressed();

    // The manager's shared variables; nothing for a view without them.
    using AttributeBinderComponent::SetVariable;
    void SetVariable(const std::string& variableName, const std::string& value);
    void SetVariable(const std::string& variableName, const char* value);
    void SetVariable(const std::string& variableName, std::int32_t value);
    void SetVariable(const std::string& variableName, float value);
    void SetVariable(const std::string& variableName, bool value);

    // Serialized fields: the binder's lists, enterAnimClip, exitAnimClip, _preloadLocalizeTables.
    static void RegisterFields(engine::FieldTable<UIViewBase>& table);

protected:
    // Lays out the first active flexible layout among the descendants now.
    void InstantUpdateLayout();
    // The per-frame binder pass, after every per-frame update.
    void LateUpdate() override;

    // True: PlayOpenAnim of the base plays no clip (a subclass plays its own).
    bool customEnterAnim = false;
    // False keeps the view from taking the Escape key on the popup layer.
    bool _canCloseWithEscape = true;

private:
    friend class UIManager;
    friend struct UIViewBaseTestPeer;

    void RebuildLayoutGroupsImmediate(std::span<const engine::Ref<engine::ui::LayoutGroup>> layoutGroups);
    // Rebuilds the preload list from the view's own localized texts (an authoring aid).
    void RefreshPreloadLocalizeTables();

    static engine::Task<void> RunCloseWithAnim(engine::Ref<UIViewBase> self, std::function<void()> endCallback);
    static engine::Task<void> RunOpenAnim(engine::Ref<UIViewBase> self);

    std::shared_ptr<RuntimeViewHandle> internalHandle;
    std::shared_ptr<VariableGroupHandle> variableHandle;
    std::vector<std::string> _preloadLocalizeTables;
    bool _isAnimating = false;
    // The exit animation of a close is playing.
    bool _isClosing = false;
};

} // namespace GameCore
