#pragma once
// The view of the UI tests: it writes every hook it receives, with the preset name it was opened
// under, to one journal ("A.OnOpen(x)", "B.OnHide"), and runs the hooks a test gives it.
#include <functional>
#include <string>
#include <vector>

#include "ScriptsGameCore/UI/UIViewBase.h"

namespace GameCore {

class RecordingView : public UIViewBase {
public:
    static inline std::vector<std::string> journal;
    // Run after the hook is written down.
    static inline std::function<void(RecordingView&)> onOpenHook;
    static inline std::function<void(RecordingView&)> onCloseHook;

    void OnOpen(const OpenArgs& openArgs) override;
    void OnShow(const OpenArgs& openArgs) override;
    void OnHide() override;
    void OnClose() override;

    // Makes the view take no Escape key on the popup layer.
    void RefuseEscape() { _canCloseWithEscape = false; }
    void SetCustomEnterAnim(bool custom) { customEnterAnim = custom; }
    void LayoutNow() { InstantUpdateLayout(); }

    std::string label;

private:
    void Write(const std::string& hook, const OpenArgs& args = {});
};

} // namespace GameCore
