/*
 * Checks a manager that copies the first template of its list under a layer root. One entry point
 * keeps the template's world position, the other puts the copy at the root's origin. Root and
 * template stand at different places away from zero, so the two results cannot be confused.
 */
#include "ScriptsGameCore/Widgets/NotificationMgr.h"

#include <gtest/gtest.h>

#include "WidgetsTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/LogRecorder.h"

namespace GameCore::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

class NotificationMgrTest : public ::testing::Test {
protected:
    NotificationMgrTest()
    {
        root_ = GameObject::Create("layer root");
        // With the root here, a copy that keeps world (1, 2, 3) has local (-9, -18, 3), while one
        // at local zero stands at world (10, 20, 0).
        root_->GetTransform().SetPosition({10, 20, 0});
        template_ = GameObject::Create("notification");
        template_->GetTransform().SetPosition({1, 2, 3});
        auto managerObject = GameObject::Create("manager");
        manager_ = managerObject->AddComponent<NotificationMgr>();
        manager_->layerRoot = engine::Ref<engine::Transform>(&root_->GetTransform());
        manager_->notifitionList = {template_, GameObject::Create("never used")};
    }

    WidgetsTestWorld world_;
    engine::Ref<GameObject> root_;
    engine::Ref<GameObject> template_;
    engine::Ref<NotificationMgr> manager_;
};

TEST_F(NotificationMgrTest, EachCallPlacesTheFirstTemplateUnderTheRoot)
{
    ASSERT_EQ(Singleton<NotificationMgr>::Instance(), manager_) << "found in the scene";
    manager_->ShowMapNotificationWithDelay("ignored", 7, 2.0f, 0.5f);
    manager_->ShowMapNotificationWithDelay("ignored", 7, 2.0f, 0.5f);
    auto& root = root_->GetTransform();
    // No frame was ticked, so both copies were placed during the calls themselves.
    ASSERT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.GetChild(0)->GetGameObject()->GetName(), "notification(Clone)");
    EXPECT_EQ(root.GetChild(0)->Position(), (Vector3 {1, 2, 3})) << "the world position stays";

    manager_->Test();
    ASSERT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(root.GetChild(2)->LocalPosition(), (Vector3 {0, 0, 0}));
}

TEST_F(NotificationMgrTest, MissingTemplateOrRootPlacesNothing)
{
    gctest::LogRecorder log;
    // The list still has an entry, but the object it refers to is gone.
    engine::Object::DestroyImmediate(template_.Get());
    manager_->Test();
    manager_->notifitionList.clear();
    manager_->ShowMapNotificationWithDelay("", 0, 0, 1);
    // A live template again, so that only the root is missing. Each of the three cases logs one
    // error.
    manager_->notifitionList = {GameObject::Create("other")};
    manager_->layerRoot = nullptr;
    manager_->Test();
    EXPECT_EQ(log.Count(engine::LogType::Error), 3);
    EXPECT_EQ(root_->GetTransform().ChildCount(), 0);
}

} // namespace
} // namespace GameCore::testing
