/*
 * Answers platform requests with placeholders, reporting sign-in results through callbacks. The
 * Google and Apple sign-ins call back before they return, whereas the PGS one hands its callback
 * to a detached coroutine that answers later. Init also runs the permission check, which sets the
 * flag behind HasPushNotificationPermission.
 */
#include "ScriptsGameCore/Platform/BasePlatform.h"

#include "engine/async/Awaiters.h"
#include "engine/async/FireAndForget.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace GameCore {

using engine::Log;

void BasePlatform::Init()
{
    Log::Info("BasePlatform Init");
    // The call is virtual, so a subclass's own check runs here even if it keeps this Init.
    CheckIfHasPNPermission();
}

std::vector<std::string> BasePlatform::GetUserDeviceInfo()
{
    Log::Info("BasePlatform GetUserDeviceInfo");
    return {"dummy_app_version", "dummy_os_version", "dummy_device_name", "dummy_carrier"};
}

void BasePlatform::StartGoogleLogin(LoginCallback endCallback)
{
    Log::Info("BasePlatform StartGoogleLogin, use fake google id");
    // Calling an empty std::function throws, so a caller may pass no callback and simply gets no
    // answer.
    if (endCallback)
        endCallback(true, kFakeGoogleId, std::nullopt, kFakeGoogleEmail);
}

void BasePlatform::StartPGSLogin(LoginCallback endCallback)
{
    Log::Info("BasePlatform StartPGSLogin, use fake pgs id");
    engine::FireAndForget(AnswerPGSLoginLater(std::move(endCallback)));
}

// The callback is taken by value so that the coroutine's frame owns it across the wait, after
// StartPGSLogin has returned.
engine::Task<void> BasePlatform::AnswerPGSLoginLater(LoginCallback endCallback)
{
    co_await engine::WaitForSeconds(1.0f);
    if (endCallback)
        endCallback(true, kFakePlatformId, std::nullopt, "fake_pgs_account");
}

std::optional<std::string> BasePlatform::GetPGSPlayerName() { return std::nullopt; }

void BasePlatform::StartAppleIdLogin(LoginCallback endCallback)
{
    Log::Info("BasePlatform StartAppleIdLogin, use fake apple id");
    if (endCallback)
        endCallback(true, kFakePlatformId, std::nullopt, kFakeAppleEmail);
}

void BasePlatform::OnGetNativeEvent(const std::string& paramJson)
{
    Log::Info("BasePlatform OnGetNativeEvent:" + paramJson);
}

std::string BasePlatform::GetNativeDeviceId() { return engine::Application::DeviceUniqueIdentifier(); }

std::string BasePlatform::GetPushNotificationDeviceToken() { return {}; }

void BasePlatform::CheckIfHasPNPermission()
{
    Log::Info("BasePlatform CheckIfHasPNPermission");
    // This overwrites whatever a subclass stored in the flag, and does so without raising
    // PNPermissionChangedCallback.
    _hasPushNotificationPermission = false;
}

void BasePlatform::LaunchPNPermissionSettings()
{
    Log::Warning("BasePlatform LaunchPNPermissionSettings: opening the notification settings is not supported in "
                 "the editor.");
}

} // namespace GameCore
