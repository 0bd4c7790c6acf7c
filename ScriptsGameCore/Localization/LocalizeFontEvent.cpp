/*
 * Keeps a text's font, material and colour in step with the locale's font and the chosen effect. A
 * font change arrives in UpdateFont, which stores the font and a hold on it, then calls
 * UpdateFontEffect to apply everything to the text. Effect changes and cache clears go through
 * that same function, so it must be safe to run repeatedly. String handling is passed on to
 * LocalizedStringRules and the base class.
 */
#include "ScriptsGameCore/Localization/LocalizeFontEvent.h"

#include <utility>

#include "ScriptsGameCore/Common/EngineExt.h"
#include "ScriptsGameCore/Localization/FontMaterialCache.h"
#include "ScriptsGameCore/Localization/LocalizedStringRules.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

GC_REGISTER_COMPONENT(GameCore::LocalizeFontEvent)

namespace GameCore {

using engine::Ref;
using engine::text::FontAsset;
using engine::text::UIText;

void LocalizeFontEvent::RegisterFields(engine::FieldTable<LocalizeFontEvent>& table)
{
    table.Inherit<LocalizeStringEvent>()
        .Field("sharedFontMaterial", &LocalizeFontEvent::sharedFontMaterial)
        .Field("_fontReference", &LocalizeFontEvent::_fontReference)
        .Field("localizedFont", &LocalizeFontEvent::_fontReference)
        .Field("textEffect", &LocalizeFontEvent::textEffect);
}

void LocalizeFontEvent::UseDefaultFontReference()
{
    _fontReference.SetReference(std::string(kDefaultFontTable), std::string(kDefaultFontID));
}

// Unlike Awake, this overwrites a font reference or base material that is already set. Without a
// text on the object, only the font reference changes.
void LocalizeFontEvent::Reset()
{
    UseDefaultFontReference();
    if (auto text = GetComponent<UIText>()) {
        _textComponent = text;
        sharedFontMaterial = text->FontSharedMaterial();
    }
}

void LocalizeFontEvent::Awake()
{
    if (_fontReference.IsEmpty())
        UseDefaultFontReference();
    if (!_textComponent) {
        _textComponent = GetComponent<UIText>();
        // The component needs a text of the renderer beside it, as an authoring tool would add.
        if (!_textComponent)
            _textComponent = GetGameObject()->AddComponent<UIText>();
    }
    // Taken before any localized font is applied. Read later, it could be a copy owned by
    // FontMaterialCache, which ClearCache destroys, instead of a lasting base material.
    if (!sharedFontMaterial && _textComponent)
        sharedFontMaterial = _textComponent->FontSharedMaterial();
    LocalizeStringEvent::Awake();
}

void LocalizeFontEvent::OnEnable()
{
    _fontChanged = _fontReference.AssetChanged().Connect(
        engine::Delegate<void(Ref<FontAsset>)>::Bind(this, &LocalizeFontEvent::UpdateFont));
    _cacheCleared = FontMaterialCache::Cleared().Connect(
        engine::Delegate<void()>::Bind(this, &LocalizeFontEvent::OnMaterialCacheCleared));
    LocalizeStringEvent::OnEnable();
}

void LocalizeFontEvent::OnDisable()
{
    _fontChanged.Disconnect();
    _cacheCleared.Disconnect();
    LocalizeStringEvent::OnDisable();
}

void LocalizeFontEvent::OnDestroy()
{
    if (_fontHold.IsValid())
        _fontHold.Release();
    _fontHold = {};
    LocalizeStringEvent::OnDestroy();
}

void LocalizeFontEvent::UpdateFont(Ref<FontAsset> font)
{
    // An empty font changes nothing: the previous font, its hold and its material all stay in use.
    if (!font) {
        engine::Log::Error(
            "[LocalizeFontEvent] LocalizedFont is empty " + EngineExt::GetHierarchyPath(&GetTransform()));
        return;
    }
    // The new hold is acquired before the old one is released, so a font that is the same in both
    // is held throughout.
    auto previous = std::exchange(_fontHold, _fontReference.AcquireCurrentAsset());
    if (previous.IsValid())
        previous.Release();
    _fontValue = font;
    UpdateFontEffect();
}

void LocalizeFontEvent::UpdateFontEffect()
{
    UIText* text = _textComponent.Get();
    if (!_fontValue || !text)
        return;
    if (sharedFontMaterial) {
        if (auto material = FontMaterialCache::GetMaterial(sharedFontMaterial, _fontValue, textEffect))
            text->SetFontMaterial(material);
    }
    // Repeating this on each font change does no harm: a grey (y, y, y) maps to itself because the
    // weights add up to 1, apart from rounding.
    if (textEffect == ETextEffect::GrayScale)
        text->SetColor(FontMaterialCache::GrayOut(text->GetColor()));
    text->SetFont(_fontValue);
}

// The cache is already empty when this runs, so the update gets a newly made material, or the base
// material where that fits.
void LocalizeFontEvent::OnMaterialCacheCleared()
{
    // Only a text drawing with a cleared material needs a new one; the base material itself stays.
    UIText* text = _textComponent.Get();
    if (text && !text->FontSharedMaterial())
        UpdateFontEffect();
}

// Before the first font arrives this only stores the effect, as UpdateFontEffect returns early
// without a font. UpdateFont applies it later.
void LocalizeFontEvent::SetTextEffect(ETextEffect effect)
{
    if (effect == textEffect)
        return;
    textEffect = effect;
    UpdateFontEffect();
}

void LocalizeFontEvent::Set(const std::string& value, const std::vector<engine::Value>& variables)
{
    // The key goes first because it may give the component a new string reference, and the
    // variables must be set on the one that stays.
    LocalizedStringRules::SetEntryKey(*this, value);
    SetVariable(variables);
}

void LocalizeFontEvent::SetVariable(const std::vector<engine::Value>& variables)
{
    LocalizedStringRules::SetVariables(StringReference(), variables);
}

void LocalizeFontEvent::SetLocalizeString(engine::localization::LocalizedString& stringReference, const std::string& value)
{
    LocalizedStringRules::SetLocalizeString(stringReference, value);
}

void LocalizeFontEvent::SetTextDirectly(std::string value)
{
    if (UIText* text = _textComponent.Get())
        text->SetText(std::move(value));
}

} // namespace GameCore
