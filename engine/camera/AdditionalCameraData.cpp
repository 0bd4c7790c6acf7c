/*
 * Registers the per-camera render data as a component and answers queries on its overlay stack.
 * The stack itself may keep entries whose camera is gone; LiveStack filters them on reading and
 * never prunes the stored list.
 */
#include "engine/camera/AdditionalCameraData.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::camera::AdditionalCameraData)

namespace engine::camera {

void AdditionalCameraData::RegisterFields(FieldTable<AdditionalCameraData>& table)
{
    table.Field("renderType", &AdditionalCameraData::renderType_)
        .Field("cameraStack", &AdditionalCameraData::cameraStack_);
}

bool AdditionalCameraData::StackContains(const Camera& camera) const
{
    // Compares identity, so another camera with equal settings does not match.
    return std::any_of(
        cameraStack_.begin(), cameraStack_.end(), [&](const Ref<Camera>& entry) { return entry == &camera; });
}

std::vector<Ref<Camera>> AdditionalCameraData::LiveStack() const
{
    // A separate list, so the caller may change the stack while walking it.
    std::vector<Ref<Camera>> out;
    std::copy_if(cameraStack_.begin(), cameraStack_.end(), std::back_inserter(out),
        [](const Ref<Camera>& entry) { return static_cast<bool>(entry); });
    return out;
}

} // namespace engine::camera
