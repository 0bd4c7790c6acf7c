/*
 * Builds a DisplayModel from a short text, a preset name or a deployment setting. Parse splits the
 * text at commas, takes the first part as a size or a preset, then lets ApplyOverride change that
 * model with the remaining parts from left to right, so a later override wins over an earlier one
 * for the same field. The small parsers either return a value or end in Fail, which throws
 * DisplayModelError. Only FromDeploymentSettings catches that error and falls back to the desktop
 * preset.
 */
#include "engine/screen/DisplayModel.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/DeploymentSettings.h"
#include "engine/core/Log.h"

namespace engine::screen {
namespace {

// Returns at least one part, even for empty text, so callers may use front() unchecked. Empty
// parts are kept: "a,,b" gives "a", "" and "b". The parts are views into `text` and must not
// outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

template<class I> std::optional<I> ParseInteger(std::string_view s)
{
    I value {};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be consumed, so "12a" is refused, as are empty text and numbers that
    // overflow I.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return value;
}

[[noreturn]] void Fail(const std::string& what) { throw DisplayModelError("Display model: " + what); }

std::optional<Resolution> ParseSize(std::string_view s)
{
    auto parts = Split(s, 'x');
    // Exactly one 'x' is accepted: "1920x1080" gives two parts, "1x2x3" gives three and is
    // refused. The sign is not checked here but in RequireSize.
    if (parts.size() != 2)
        return std::nullopt;
    auto w = ParseInteger<int>(parts[0]);
    auto h = ParseInteger<int>(parts[1]);
    if (!w || !h)
        return std::nullopt;
    return Resolution {*w, *h, {}};
}

Resolution RequireSize(std::string_view s, std::string_view what)
{
    auto size = ParseSize(s);
    if (!size)
        Fail(std::string(what) + " '" + std::string(s) + "' is not WIDTHxHEIGHT");
    if (size->width <= 0 || size->height <= 0)
        Fail(std::string(what) + " '" + std::string(s) + "' must be positive");
    return *size;
}

RefreshRate ParseRate(std::string_view s)
{
    auto slash = s.find('/');
    if (slash != std::string_view::npos) {
        auto n = ParseInteger<std::uint32_t>(s.substr(0, slash));
        auto d = ParseInteger<std::uint32_t>(s.substr(slash + 1));
        if (!n || !d)
            Fail("refresh rate '" + std::string(s) + "' is not NUMERATOR/DENOMINATOR");
        return {*n, *d};
    }
    double hz = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), hz);
    // from_chars also accepts "inf" and "nan", hence the isfinite test. The upper limit keeps hz *
    // 1000 at 100,000,000 or less, which fits in 32 bits.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(hz) || hz < 0 || hz > 100000)
        Fail("refresh rate '" + std::string(s) + "' is not a number of hertz");
    // Whole hertz stay n/1; fractions keep three decimals as n/1000.
    if (hz == std::floor(hz))
        return {static_cast<std::uint32_t>(hz), 1};
    // 59.94 becomes 59940/1000. Rounding matters because the product may land just below the whole
    // number.
    return {static_cast<std::uint32_t>(std::lround(hz * 1000)), 1000};
}

bool ParseBool(std::string_view s)
{
    if (s == "true" || s == "1")
        return true;
    if (s == "false" || s == "0")
        return false;
    Fail("'" + std::string(s) + "' is not true or false");
}

int ParseInset(std::string_view s)
{
    auto v = ParseInteger<int>(s);
    if (!v || *v < 0)
        Fail("inset '" + std::string(s) + "' is not a whole number of pixels");
    return *v;
}

void ApplyOverride(DisplayModel& model, std::string_view key, std::string_view value)
{
    if (key == "hz") {
        model.native.refreshRateRatio = ParseRate(value);
        // Modes already in the list take the new rate, and modes read later copy it from `native`,
        // so "hz" and "modes" may come in either order.
        for (auto& mode : model.modes)
            mode.refreshRateRatio = model.native.refreshRateRatio;
    } else if (key == "modes") {
        // The list replaces the modes of the preset or native size instead of adding to them;
        // "none" leaves it empty.
        model.modes.clear();
        if (value == "none")
            return;
        for (auto part : Split(value, ';')) {
            Resolution mode = RequireSize(Trim(part), "mode");
            mode.refreshRateRatio = model.native.refreshRateRatio;
            model.modes.push_back(mode);
        }
    } else if (key == "window") {
        Resolution w = RequireSize(value, "window");
        model.windowWidth = w.width;
        model.windowHeight = w.height;
    } else if (key == "fullscreen") {
        model.fullScreen = ParseBool(value);
    } else if (key == "notch") {
        // Sets all four insets, so it also clears the sides given by an earlier "insets".
        // "notch=100" gives left 0, top 100, right 0, bottom 0.
        model.insets = {0, ParseInset(value), 0, 0};
    } else if (key == "insets") {
        auto parts = Split(value, ':');
        if (parts.size() != 4)
            Fail("insets '" + std::string(value) + "' is not LEFT:TOP:RIGHT:BOTTOM");
        model.insets = {ParseInset(parts[0]), ParseInset(parts[1]), ParseInset(parts[2]), ParseInset(parts[3])};
    } else if (key == "settle") {
        if (value == "never") {
            model.settleFrames = DisplayModel::kNeverSettles;
            return;
        }
        auto frames = ParseInteger<int>(value);
        // Negative numbers are refused, so the kNeverSettles value of -1 can only be reached
        // through the word "never".
        if (!frames || *frames < 0)
            Fail("settle '" + std::string(value) + "' is not a number of frames or never");
        model.settleFrames = *frames;
    } else {
        Fail("unknown override '" + std::string(key) + "'");
    }
}

} // namespace

// Keep this list in step with the branches of Preset and with the names in its error message.
std::vector<std::string> DisplayModel::PresetNames() { return {"desktop", "phone", "tablet"}; }

DisplayModel DisplayModel::Preset(std::string_view name)
{
    // Fields that a branch does not set keep the defaults of the struct, such as one settle frame
    // and, for the desktop, windowed mode and no insets.
    DisplayModel model;
    model.name = std::string(name);
    if (name == "desktop") {
        model.native = {1920, 1080, {60, 1}};
        model.modes = {{1280, 720, {60, 1}}, {1600, 900, {60, 1}}, {1920, 1080, {60, 1}}};
        model.windowWidth = 1280;
        model.windowHeight = 720;
        return model;
    }
    if (name == "phone") {
        model.native = {1080, 2400, {60, 1}};
        model.modes = {model.native};
        model.windowWidth = 1080;
        model.windowHeight = 2400;
        model.fullScreen = true;
        model.insets = {0, 100, 0, 0};
        return model;
    }
    if (name == "tablet") {
        model.native = {1536, 2048, {60, 1}};
        model.modes = {model.native};
        model.windowWidth = 1536;
        model.windowHeight = 2048;
        model.fullScreen = true;
        return model;
    }
    Fail("unknown preset '" + std::string(name) + "' (known: desktop, phone, tablet)");
}

DisplayModel DisplayModel::Parse(std::string_view text)
{
    auto tokens = Split(text, ',');
    std::string_view head = Trim(tokens.front());
    if (head.empty())
        Fail("empty text");
    DisplayModel model;
    // A leading digit and an 'x' mark a size. Other text is looked up as a preset, so "1920" is
    // reported as an unknown preset, not as a malformed size.
    if (head.find('x') != std::string_view::npos && head.front() >= '0' && head.front() <= '9') {
        model.name = std::string(head);
        model.native = RequireSize(head, "native size");
        model.modes = {model.native};
        model.windowWidth = model.native.width;
        model.windowHeight = model.native.height;
    } else {
        model = Preset(head);
    }
    // A trailing comma leaves an empty last token, which has no '=' and therefore raises. If an
    // override throws, the half-changed model is local and is dropped.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        std::string_view token = Trim(tokens[i]);
        auto eq = token.find('=');
        if (eq == std::string_view::npos)
            Fail("override '" + std::string(token) + "' is not KEY=VALUE");
        ApplyOverride(model, Trim(token.substr(0, eq)), Trim(token.substr(eq + 1)));
    }
    return model;
}

DisplayModel DisplayModel::FromDeploymentSettings()
{
    auto text = DeploymentSettings::Get("display_model");
    // An empty setting counts as absent and gives the desktop model without logging an error.
    if (!text || text->empty())
        return Preset("desktop");
    try {
        return Parse(*text);
    } catch (const DisplayModelError& error) {
        Log::Error(std::string(error.what()) + " (setting \"display_model\"); the desktop model is used.");
        return Preset("desktop");
    }
}

} // namespace engine::screen
