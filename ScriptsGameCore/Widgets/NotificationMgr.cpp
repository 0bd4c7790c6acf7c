/*
 * Places copies of a notification template under a root transform. Both public calls go through
 * Place, which returns the new copy or logs an error and returns none.
 */
#include "ScriptsGameCore/Widgets/NotificationMgr.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

GC_REGISTER_COMPONENT(GameCore::NotificationMgr)

namespace GameCore {

void NotificationMgr::RegisterFields(engine::FieldTable<NotificationMgr>& table)
{
    table.Inherit<Singleton<NotificationMgr>>()
        .Field("layerRoot", &NotificationMgr::layerRoot)
        .Field("notifitionList", &NotificationMgr::notifitionList);
}

void NotificationMgr::ShowMapNotificationWithDelay(const std::string&, std::int32_t, float, float) { Place(); }

void NotificationMgr::Test()
{
    if (auto placed = Place())
        placed->GetTransform().SetLocalPosition({0, 0, 0});
}

engine::Ref<engine::GameObject> NotificationMgr::Place()
{
    // Only the first entry is considered: an empty first slot counts as no template even if later
    // slots are filled.
    if (notifitionList.empty() || !notifitionList.front()) {
        engine::Log::Error("NotificationMgr has no notification template to place");
        return nullptr;
    }
    // Checked before instantiating, so a missing root does not leave a stray copy without its
    // parent.
    if (!layerRoot) {
        engine::Log::Error("NotificationMgr has no layerRoot to place notifications under");
        return nullptr;
    }
    engine::Ref<engine::GameObject> placed = engine::Instantiate(*notifitionList.front());
    if (placed)
        placed->GetTransform().SetParent(layerRoot.Get(), true);
    return placed;
}

} // namespace GameCore
