#pragma once
// A localized text that also takes the font of the selected locale from an asset table (by
// default the entry "ID_FONT" of "UISpriteTable") and can be drawn grey-scaled. A new font needs a
// material bound to its atlas: the component takes it from FontMaterialCache, made from its base
// material (`sharedFontMaterial`, by default the text's material when the component is created),
// and sets it before the font so the text never draws a font with another atlas's material.
//
// It listens for fonts only while enabled; until the first font is loaded the text shows its
// authored one, and a disabled component keeps its text's font loaded. Greying a text greys its colour too, and the colour before is not remembered:
// going back to Normal swaps the material back and leaves the text grey.
//
// Component "GameCore.LocalizeFontEvent"; fields: those of the localized text, "sharedFontMaterial",
// "_fontReference" (also read under its former name "localizedFont"), "textEffect".
#include <string>
#include <string_view>
#include <vector>

#include "ScriptsGameCore/Localization/ETextEffect.h"
#include "ScriptsGameCore/Localization/LocalizedFont.h"
#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/localization/LocalizeStringEvent.h"
#include "engine/text/FontAsset.h"
#include "engine/text/Material.h"
#include "engine/text/UIText.h"

namespace engine {
template<class T> class FieldTable;
}

namespace GameCore {

class LocalizeFontEvent : public engine::localization::LocalizeStringEvent {
public:
    static constexpr std::string_view kDefaultFontTable = "UISpriteTable";
    static constexpr std::string_view kDefaultFontID = "ID_FONT";

    const LocalizedFont& FontReference() const { return _fontReference; }
    ETextEffect TextEffect() const { return textEffect; }
    // Switches the effect and redraws; the effect already in force does nothing.
    void SetTextEffect(ETextEffect effect);

    // Points the text at `value` by the entry-key rule, then sets `variables` by the pair rule.
    void Set(const std::string& value, const std::vector<engine::Value>& variables = {});
    // Sets existing variables of the text from name/value pairs.
    void SetVariable(const std::vector<engine::Value>& variables);
    // The entry-key rule on any localized string.
    static void SetLocalizeString(engine::localization::LocalizedString& stringReference, const std::string& value);

    [[deprecated("Should not set localized text directly")]] void SetTextDirectly(std::string value);

    // What an authoring tool does when it adds or resets the component: the default font
    // reference, and the text and base material of the same object.
    void Reset();

    static void RegisterFields(engine::FieldTable<LocalizeFontEvent>& table);

    engine::Ref<engine::text::Material> sharedFontMaterial;
    ETextEffect textEffect = ETextEffect::Normal;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void UseDefaultFontReference();
    void UpdateFont(engine::Ref<engine::text::FontAsset> font);
    void UpdateFontEffect();
    void OnMaterialCacheCleared();

    LocalizedFont _fontReference {std::string(kDefaultFontTable), std::string(kDefaultFontID)};
    engine::Ref<engine::text::UIText> _textComponent;
    engine::Ref<engine::text::FontAsset> _fontValue;
    // Keeps the font the text shows loaded while the component does not listen (disabled, or
    // after a locale switch it has not followed).
    engine::content::AsyncOperationHandle<> _fontHold;
    engine::Connection _fontChanged;
    engine::Connection _cacheCleared;
};

} // namespace GameCore
