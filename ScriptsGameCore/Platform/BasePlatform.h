#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Task.h"

namespace GameCore {

// The services of the device's platform the gameplay reaches: device information, account sign-in,
// events from native code, the device id and push notifications. The default bodies serve where no
// real platform is (the editor, this host): they log what they do and answer with fixed placeholder
// data, so the game runs end to end. Platform subclasses override them; the gameplay chooses and
// makes the platform object and calls Init once. Main thread only.
class BasePlatform {
public:
    // success, account id, a second text (null from the defaults), an e-mail address or display name.
    using LoginCallback = std::function<void(
        bool success, const std::string& accountId, const std::optional<std::string>& extra, const std::string& name)>;

    static constexpr const char* kFakeGoogleId = "fake_google_account_0001";
    static constexpr const char* kFakeGoogleEmail = "fake.google.account@example.com";
    static constexpr const char* kFakePlatformId = "fake_platform_account_0001";
    static constexpr const char* kFakeAppleEmail = "fake.apple.account@example.com";

    BasePlatform() = default;
    BasePlatform(const BasePlatform&) = delete;
    BasePlatform& operator=(const BasePlatform&) = delete;
    virtual ~BasePlatform() = default;

    virtual void Init();
    virtual std::vector<std::string> GetUserDeviceInfo();
    virtual void StartGoogleLogin(LoginCallback endCallback);
    // Answers one second of game time later, from the per-frame update (not at once).
    virtual void StartPGSLogin(LoginCallback endCallback);
    virtual std::optional<std::string> GetPGSPlayerName();
    virtual void StartAppleIdLogin(LoginCallback endCallback);
    virtual void OnGetNativeEvent(const std::string& paramJson);
    virtual std::string GetNativeDeviceId();
    virtual std::string GetPushNotificationDeviceToken();
    virtual void CheckIfHasPNPermission();
    virtual void LaunchPNPermissionSettings();

    bool HasPushNotificationPermission() const { return _hasPushNotificationPermission; }

    // Raised by a platform when the push permission changes; the defaults never raise it.
    std::function<void()> PNPermissionChangedCallback;

protected:
    bool _hasPushNotificationPermission = false;
    std::string _cachedDeviceId;

private:
    // Takes only the callback, not the platform, so a platform dropped meanwhile is never touched.
    static engine::Task<void> AnswerPGSLoginLater(LoginCallback endCallback);
};

} // namespace GameCore
