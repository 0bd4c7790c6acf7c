#pragma once
// The manager component of the patch canvas. It fits the canvas to the game view through
// ResolutionManager::UpdateUIRect at creation (when the resolution manager has already published
// its first layout) and after every resolution change; the border bars stay hidden until the
// first layout. It is no registered singleton: its own creation hook replaces the manager base's,
// so the launch scene's object is neither registered, initialised nor kept across scene loads.
#include <vector>

#include "ScriptsGameCore/Common/IUIManager.h"
#include "ScriptsGameCore/Common/Singleton.h"
#include "engine/camera/Camera.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace GameCore {

class PatchUIManager : public Singleton<PatchUIManager>, public IUIManager {
public:
    // Authored in the launch scene.
    engine::Ref<engine::camera::Camera> uiCamera;
    engine::Ref<engine::Transform> canvasRoot;
    engine::Ref<engine::ui::RectTransform> viewRoot;
    engine::Ref<engine::ui::RectTransform> borderRoot;

    engine::Ref<engine::Transform> CanvasRoot() override { return canvasRoot; }
    std::vector<engine::Ref<engine::ui::RectTransform>> ViewRootList() override { return {viewRoot}; }
    engine::Ref<engine::ui::RectTransform> BorderRoot() override { return borderRoot; }

    void OnResolutionChanged();

    static void RegisterFields(engine::FieldTable<PatchUIManager>& table);

protected:
    void OnDestroy() override;

private:
    void Awake() override;
};

} // namespace GameCore
