/*
 * Reads the deployment settings into one immutable snapshot and serves the public accessors from
 * it. The first accessor call goes through Get, which runs Load; Load checks the scheme and port,
 * fetches the remaining settings and joins the derived addresses. Later calls return members of
 * the same snapshot, so changing a setting after a successful load has no effect. One bad or
 * missing required setting fails the whole load.
 */
#include "ScriptsGameCore/Common/Configs.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>

#include "engine/core/DeploymentSettings.h"

namespace GameCore {
namespace {

// Filled only by Load and const afterwards, so the references that the accessors return stay valid
// while the snapshot lives.
struct Values {
    std::string serverScheme;
    int serverPort = 0;
    std::string serverUrl;
    std::string serverKey;
    std::string directHttpAuth;
    std::string directHttpUrl;
    std::string rpcExceptionUrl;
    std::string rpcSupportMessageUrl;
    std::string downloadAppUrlHuawei;
    std::string downloadAppUrlAndroid;
    std::string downloadAppUrlIos;
    std::string downloadAppUrlDesktop;
    std::string discordUrl;
    std::string facebookUrl;
    std::string twitterUrl;
    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
    std::string bannerUrl;
    std::uint32_t desktopStoreAppId = 0;
};

// Decimal digits only, no sign or spaces, at most `max`; nullopt otherwise.
std::optional<std::uint32_t> ParseDecimal(std::string_view text, std::uint32_t max)
{
    // from_chars alone would accept a number followed by anything, so digits are checked first.
    bool digitsOnly = !text.empty();
    for (char c : text) {
        digitsOnly = digitsOnly && c >= '0' && c <= '9';
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Each test rejects a different input: "80a" fails on digits, "4294967296" fails with an
    // out-of-range error, and "70000" converts cleanly but exceeds a `max` of 65535. Leading zeros
    // pass, so "007" gives 7.
    if (!digitsOnly || error != std::errc() || end != text.data() + text.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

std::string LoadScheme()
{
    std::string scheme = engine::DeploymentSettings::GetOr("server_scheme", Configs::SERVER_SCHEME);
    // The comparison is exact, so "HTTPS" in capitals raises too.
    if (scheme != "https" && scheme != "http") {
        throw ConfigError("Deployment setting \"server_scheme\" is neither \"https\" nor \"http\"");
    }
    return scheme;
}

int LoadPort()
{
    std::optional<std::string> text = engine::DeploymentSettings::Get("server_port");
    // Only an unset port takes the default. A port set to an empty text goes on to ParseDecimal
    // and raises.
    if (!text) {
        return Configs::SERVER_PORT;
    }
    std::optional<std::uint32_t> port = ParseDecimal(*text, 65535);
    // ParseDecimal accepts "0", so zero needs its own test.
    if (!port || *port == 0) {
        throw ConfigError("Deployment setting \"server_port\" is not a port number (1-65535)");
    }
    return static_cast<int>(*port);
}

Values Load()
{
    Values v;
    v.serverScheme = LoadScheme();
    v.serverPort = LoadPort();
    v.serverUrl = RequireSetting("server_url");
    v.serverKey = RequireSetting("server_key");
    v.directHttpAuth = RequireSetting("direct_http_auth");
    // Built after the scheme, port and host are assigned, as it reads all three. The setting
    // supplies only the host part: a scheme or port inside it would appear twice. The trailing
    // slash lets the next two lines append the RPC name directly.
    v.directHttpUrl = v.serverScheme + "://" + v.serverUrl + ":" + std::to_string(v.serverPort) + "/v2/rpc/";
    v.rpcExceptionUrl = v.directHttpUrl + "report_client_exception?unwrap";
    v.rpcSupportMessageUrl = v.directHttpUrl + "send_support_message?unwrap";
    v.downloadAppUrlHuawei = RequireSetting("download_app_url_huawei");
    v.downloadAppUrlAndroid = RequireSetting("download_app_url_android");
    v.downloadAppUrlIos = RequireSetting("download_app_url_ios");
    // Optional: a desktop build without a store page opens none.
    v.downloadAppUrlDesktop = engine::DeploymentSettings::GetOr("download_app_url_desktop", "");
    v.discordUrl = RequireSetting("discord_url");
    v.facebookUrl = RequireSetting("facebook_url");
    v.twitterUrl = RequireSetting("twitter_url");
    v.privacyPolicyUrl = RequireSetting("privacy_policy_url");
    v.termsOfServiceUrl = RequireSetting("terms_of_service_url");
    // No scheme is added here, unlike for the server address, so the host setting is used exactly
    // as written.
    v.bannerUrl = RequireSetting("banner_host") + "/Production/GameBanner/";
    v.desktopStoreAppId = Configs::ParseAppId(RequireSetting("desktop_store_app_id"));
    return v;
}

// A failed load leaves nothing assigned, so the next use tries again and raises again.
const Values& Get()
{
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait for the running Load.
    static const Values values = Load();
    return values;
}

} // namespace

// Each accessor loads everything on first use, so it can raise ConfigError for a setting other
// than the one it returns. Callers that must not throw have to allow for that.
const std::string& Configs::ServerScheme() { return Get().serverScheme; }
int Configs::ServerPort() { return Get().serverPort; }
const std::string& Configs::SERVER_URL() { return Get().serverUrl; }
const std::string& Configs::SERVER_KEY() { return Get().serverKey; }
const std::string& Configs::DIRECT_HTTP_AUTH() { return Get().directHttpAuth; }
const std::string& Configs::DIRECT_HTTP_URL() { return Get().directHttpUrl; }
const std::string& Configs::RPC_EXCEPTION_URL() { return Get().rpcExceptionUrl; }
const std::string& Configs::RPC_SUPPORT_MESSAGE_URL() { return Get().rpcSupportMessageUrl; }
const std::string& Configs::DOWNLOAD_APP_URL_HUAWEI() { return Get().downloadAppUrlHuawei; }
const std::string& Configs::DOWNLOAD_APP_URL_ANDROID() { return Get().downloadAppUrlAndroid; }
const std::string& Configs::DOWNLOAD_APP_URL_IOS() { return Get().downloadAppUrlIos; }
const std::string& Configs::DOWNLOAD_APP_URL_DESKTOP() { return Get().downloadAppUrlDesktop; }
const std::string& Configs::DISCORD_URL() { return Get().discordUrl; }
const std::string& Configs::FACEBOOK_URL() { return Get().facebookUrl; }
const std::string& Configs::TWITTER_URL() { return Get().twitterUrl; }
const std::string& Configs::PRIVACY_POLICY_URL() { return Get().privacyPolicyUrl; }
const std::string& Configs::TERMS_OF_SERVICE_URL() { return Get().termsOfServiceUrl; }
const std::string& Configs::BANNER_URL() { return Get().bannerUrl; }
std::uint32_t Configs::DESKTOP_STORE_APP_ID() { return Get().desktopStoreAppId; }

// Needs no loaded snapshot, so it can check a text on its own, and Load relies on it for the same
// rule. With the limit at the type's maximum, larger numbers are caught by the conversion's
// overflow error rather than by the comparison with `max`.
std::uint32_t Configs::ParseAppId(std::string_view text)
{
    std::optional<std::uint32_t> value = ParseDecimal(text, UINT32_MAX);
    if (!value) {
        throw ConfigError("Deployment setting \"desktop_store_app_id\" is not an unsigned 32-bit decimal number");
    }
    return *value;
}

} // namespace GameCore
