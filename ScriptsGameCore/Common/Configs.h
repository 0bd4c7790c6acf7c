#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ScriptsGameCore/Common/ConfigError.h"

namespace GameCore {

// The deployment constants: game-server address and credential, store, community, legal and
// banner links, and the desktop store's application id.
//
// Every host, link, key, credential and id comes from the deployment settings
// (engine::DeploymentSettings: the settings file, each key overridable by the environment), so
// none is compiled in. All values are read together on the first use of any of them, in the
// order below, and stay fixed for the process; the derived addresses are built from the first
// ones at that moment. A missing setting, or an application id that is not an unsigned 32-bit
// number, raises ConfigError on that first use (and on every later one, since nothing was
// assigned). Nothing here is logged.
class Configs {
public:
    Configs() = delete;

    static constexpr std::string_view SERVER_SCHEME = "https";
    static const std::string& SERVER_URL();
    static constexpr int SERVER_PORT = 7350;
    // The scheme and port the RPC addresses are built with: the deployment settings
    // "server_scheme" ("https" or "http") and "server_port" (1-65535) when they are set, so tests
    // and the demo can point the client at a local plain-HTTP server; SERVER_SCHEME and
    // SERVER_PORT otherwise. Any other value raises ConfigError.
    static const std::string& ServerScheme();
    static int ServerPort();
    // Offered to the downloaded gameplay; the framework itself does not read it.
    static const std::string& SERVER_KEY();
    // The "Authorization" header value of direct RPC calls ("Basic " + credential).
    static const std::string& DIRECT_HTTP_AUTH();
    // ServerScheme() + "://" + SERVER_URL + ":" + ServerPort() + "/v2/rpc/".
    static const std::string& DIRECT_HTTP_URL();
    static const std::string& RPC_EXCEPTION_URL();
    static const std::string& RPC_SUPPORT_MESSAGE_URL();
    static const std::string& DOWNLOAD_APP_URL_HUAWEI();
    static const std::string& DOWNLOAD_APP_URL_ANDROID();
    static const std::string& DOWNLOAD_APP_URL_IOS();
    // The store page of desktop builds; "" when the deployment sets none.
    static const std::string& DOWNLOAD_APP_URL_DESKTOP();
    static const std::string& DISCORD_URL();
    static const std::string& FACEBOOK_URL();
    static const std::string& TWITTER_URL();
    static const std::string& PRIVACY_POLICY_URL();
    static const std::string& TERMS_OF_SERVICE_URL();
    // The banner host + "/Production/GameBanner/".
    static const std::string& BANNER_URL();
    static std::uint32_t DESKTOP_STORE_APP_ID();

    // The application id as the deployment settings spell it: decimal digits only, no sign or
    // spaces, at most 4294967295. Raises ConfigError otherwise.
    static std::uint32_t ParseAppId(std::string_view text);
};

} // namespace GameCore
