#include "engine/localization/LocalizeStringEvent.h"

#include "engine/core/GameObject.h"
#include "engine/text/UIText.h"
#include "engine/ui/Text.h"

namespace engine::localization {

void LocalizeStringEvent::SetStringReference(LocalizedString value)
{
    referenceSet_ = true;
    // Assignment keeps the handler connected, and the string refreshes itself while it is live.
    stringReference_ = std::move(value);
    if (!stringReference_.IsLive())
        RefreshString();
}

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
    if (Ref<GameObject> go = GetGameObject()) {
        if (Ref<text::UIText> text = go->GetComponent<text::UIText>())
            text->SetText(value);
        else if (Ref<ui::Text> legacy = go->GetComponent<ui::Text>())
            legacy->SetText(value);
    }
    onUpdateString_.Invoke(value);
}

void LocalizeStringEvent::RegisterChangeHandler()
{
    if (changeHandler_.Connected())
        return;
    changeHandler_ = stringReference_.StringChanged().Connect([this](const std::string& value) { UpdateString(value); });
}

void LocalizeStringEvent::ClearChangeHandler() { changeHandler_.Disconnect(); }

void LocalizeStringEvent::RegisterFields(FieldTable<LocalizeStringEvent>& t)
{
    t.Field("stringReference", &LocalizeStringEvent::stringReference_);
}

} // namespace engine::localization

GC_REGISTER_COMPONENT(engine::localization::LocalizeStringEvent)
