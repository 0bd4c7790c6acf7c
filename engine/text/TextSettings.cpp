/*
 * Loads the text settings through Resources, keeps them in a service of the current engine, and
 * resolves the default font from them.
 */
#include "engine/text/TextSettings.h"

#include "engine/core/Engine.h"
#include "engine/text/FontAsset.h"
#include "engine/text/Resources.h"

GC_REGISTER_CONFIG(engine::text::TextSettings)

namespace engine::text {
namespace {

struct LoadedSettings {
    explicit LoadedSettings(Engine&) { }
    Ref<TextSettings> settings;
};

} // namespace

Ref<TextSettings> TextSettings::Instance()
{
    auto& loaded = Engine::Current().Service<LoadedSettings>();
    if (!loaded.settings)
        loaded.settings = Resources::Load<TextSettings>(kResourcePath);
    return loaded.settings;
}

Ref<FontAsset> TextSettings::DefaultFont()
{
    Ref<TextSettings> settings = Instance();
    if (!settings || settings->defaultFontAssetName.empty())
        return {};
    // Path and name are joined as they stand, so the path needs its trailing slash: "Fonts &
    // Materials/" and "Alpha" request "Fonts & Materials/Alpha".
    return Resources::Load<FontAsset>(settings->defaultFontAssetPath + settings->defaultFontAssetName);
}

} // namespace engine::text
