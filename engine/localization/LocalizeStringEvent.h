#pragma once
// Shows one localized string on the text of its object: while enabled it listens to its string
// reference and writes every new text to the engine::text::UIText or engine::ui::Text on the same
// object, then raises OnUpdateString. Authored field: "stringReference" (a LocalizedString record).
//
// A subclass (a per-locale font event) extends the enable and disable hooks; the base's slots,
// in order: OnEnable, OnDisable, UpdateString, RegisterChangeHandler, ClearChangeHandler.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Connection.h"
#include "engine/core/Event.h"
#include "engine/localization/LocalizedString.h"
#include "engine/text/UIText.h"
#include "engine/ui/Text.h"

namespace engine::localization {

class LocalizeStringEvent : public Behaviour {
public:
    LocalizeStringEvent() = default;

    LocalizedString& StringReference() { return stringReference_; }
    const LocalizedString& StringReference() const { return stringReference_; }
    // Replaces the reference (its table, entry, variables and arguments), then refreshes.
    void SetStringReference(LocalizedString value);
    // Whether a reference was authored or set ("none" otherwise): a reference with a table, an
    // entry or variables counts as set.
    bool HasStringReference() const;
    // The entry of the current table.
    void SetEntry(std::string entry);
    void RefreshString();

    // Raised with every new text, after the target has it.
    Event<const std::string&>& OnUpdateString() { return onUpdateString_; }

    static void RegisterFields(FieldTable<LocalizeStringEvent>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Writes the target text and raises OnUpdateString.
    virtual void UpdateString(const std::string& value);
    virtual void RegisterChangeHandler();
    virtual void ClearChangeHandler();

private:
    LocalizedString stringReference_;
    bool referenceSet_ = false;
    Event<const std::string&> onUpdateString_;
    Connection changeHandler_;
    Ref<text::UIText> uiText_;
    Ref<ui::Text> legacyText_;
};

} // namespace engine::localization
