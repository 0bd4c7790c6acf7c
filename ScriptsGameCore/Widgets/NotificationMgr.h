#pragma once
// The manager that places notification objects: each call instantiates the first authored
// notification template under the authored root. Nothing removes them. Made on first use from the
// UI manager's object template, which carries its root and templates.
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptsGameCore/Common/Singleton.h"
#include "ScriptsGameCore/Common/SingletonPrefabAttribute.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace GameCore {

class NotificationMgr : public Singleton<NotificationMgr> {
public:
    // Places a notification under layerRoot, keeping its world position. The message, sprite id,
    // delay and icon scale do not change what is placed yet.
    void ShowMapNotificationWithDelay(const std::string& str, std::int32_t spId, float delay, float iconScale);
    // Places one and puts it at the root's origin.
    void Test();

    // Serialized fields: layerRoot, notifitionList (and the singleton base's).
    static void RegisterFields(engine::FieldTable<NotificationMgr>& table);

    engine::Ref<engine::Transform> layerRoot;
    std::vector<engine::Ref<engine::GameObject>> notifitionList;

private:
    // The placed copy; none, after an error, without a template or a root.
    engine::Ref<engine::GameObject> Place();
};

} // namespace GameCore

GC_SINGLETON_PREFAB(GameCore::NotificationMgr, "Assets/Art/scene/main/prefab/ui_manager.prefab");
