/*
 * Fits the patch canvas to the game view and shows its border bars once a layout exists. Awake
 * tries a first layout and then subscribes OnResolutionChanged, so later changes run the same
 * code, and OnDestroy takes the subscription back.
 */
#include "Scripts/UI/PatchUIManager.h"

#include "ScriptsGameCore/Common/ResolutionManager.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

GC_REGISTER_COMPONENT(GameCore::PatchUIManager)

namespace GameCore {

namespace {
void SetActive(const engine::Ref<engine::ui::RectTransform>& rect, bool active)
{
    if (rect && rect->GetGameObject())
        rect->GetGameObject()->SetActive(active);
}
} // namespace

void PatchUIManager::RegisterFields(engine::FieldTable<PatchUIManager>& table)
{
    table.Inherit<Singleton<PatchUIManager>>();
    table.Field("uiCamera", &PatchUIManager::uiCamera)
        .Field("canvasRoot", &PatchUIManager::canvasRoot)
        .Field("viewRoot", &PatchUIManager::viewRoot)
        .Field("borderRoot", &PatchUIManager::borderRoot);
}

void PatchUIManager::Awake()
{
    engine::Log::Info("PatchUIManager Awake");
    // Hidden before the layout attempt, since a successful attempt shows the bars again.
    SetActive(borderRoot, false);
    OnResolutionChanged();
    // The access creates the resolution manager when none exists yet.
    if (engine::Ref<ResolutionManager> resolution = Singleton<ResolutionManager>::Instance())
        resolution->AddResolutionChangedCallback(
            engine::Delegate<void()>::Bind(this, &PatchUIManager::OnResolutionChanged), 0);
}

void PatchUIManager::OnResolutionChanged()
{
    engine::Log::Info("PatchUIManager OnResolutionChanged");
    // Returning here leaves the bars hidden; the subscribed callback then does the first fit.
    if (!ResolutionManager::IsInited())
        return;
    engine::Log::Info("Updating UI Rect in PatchUIManager");
    ResolutionManager::UpdateUIRect(*this);
    SetActive(borderRoot, true);
}

void PatchUIManager::OnDestroy()
{
    Singleton<PatchUIManager>::OnDestroy();
    // IsValid is asked first because Instance would create a manager when none is left. The
    // delegate names the same object and method as in Awake, so it identifies that subscription.
    if (Singleton<ResolutionManager>::IsValid())
        Singleton<ResolutionManager>::Instance()->RemoveResolutionChangedCallback(
            engine::Delegate<void()>::Bind(this, &PatchUIManager::OnResolutionChanged));
}

} // namespace GameCore
