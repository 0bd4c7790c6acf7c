/*
 * Passes the texts of one localized string to a text component while the behaviour is enabled.
 * Enabling connects UpdateString to the string's StringChanged, which makes the string live: it
 * delivers its text and later ones. Disabling drops that connection, and the live state ends once
 * no other handler is left.
 */
#include "engine/localization/LocalizeStringEvent.h"

#include "engine/core/GameObject.h"
#include "engine/text/UIText.h"
#include "engine/ui/Text.h"

namespace engine::localization {

void LocalizeStringEvent::SetStringReference(LocalizedString value)
{
    referenceSet_ = true;
    // Assignment keeps the handler connected; a live string refreshes itself.
    stringReference_ = std::move(value);
}

// An empty reference set by code counts through referenceSet_; an authored one is recognised by
// its content, as the record holds only stringReference_ and not the flag.
bool LocalizeStringEvent::HasStringReference() const
{
    return referenceSet_ || !stringReference_.TableReference().IsEmpty()
        || !stringReference_.TableEntryReference().IsEmpty() || !stringReference_.Variables().Empty();
}

void LocalizeStringEvent::SetEntry(std::string entry)
{
    referenceSet_ = true;
    stringReference_.SetTableEntryReference(std::move(entry));
}

void LocalizeStringEvent::RefreshString() { stringReference_.RefreshString(); }

void LocalizeStringEvent::OnEnable() { RegisterChangeHandler(); }

void LocalizeStringEvent::OnDisable() { ClearChangeHandler(); }

void LocalizeStringEvent::UpdateString(const std::string& value)
{
    // The target is looked up once and again only after it is gone: a locale switch writes
    // thousands of texts.
    if (!uiText_ && !legacyText_) {
        if (Ref<GameObject> go = GetGameObject()) {
            uiText_ = go->GetComponent<text::UIText>();
            if (!uiText_)
                legacyText_ = go->GetComponent<ui::Text>();
        }
    }
    // UIText wins where the object has both; the other is then not even looked up.
    if (text::UIText* text = uiText_.Get())
        text->SetText(value);
    else if (ui::Text* legacy = legacyText_.Get())
        legacy->SetText(value);
    if (onUpdateString_.Count() > 0)
        onUpdateString_.Invoke(value);
}

void LocalizeStringEvent::RegisterChangeHandler()
{
    // Connecting twice would write and raise every text twice.
    if (changeHandler_.Connected())
        return;
    changeHandler_
        = stringReference_.StringChanged().Connect([this](const std::string& value) { UpdateString(value); });
}

void LocalizeStringEvent::ClearChangeHandler() { changeHandler_.Disconnect(); }

void LocalizeStringEvent::RegisterFields(FieldTable<LocalizeStringEvent>& t)
{
    t.Field("stringReference", &LocalizeStringEvent::stringReference_);
}

} // namespace engine::localization

GC_REGISTER_COMPONENT(engine::localization::LocalizeStringEvent)
