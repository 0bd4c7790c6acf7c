/*
 * Turns decoded keys, typed lines and automatic answers into clicks on the UI. Update takes a
 * snapshot, rebuilds the choices with their labels, settles the focus and, with assumeYes_, queues
 * a confirming button. Key and Line then act on that list through Move, Press and Type, so the
 * numbers they accept are those of the latest Update. PressPending clicks the queued button
 * separately, which keeps Update itself from pressing anything.
 */
#include "apps/launcher/UiNavigator.h"

#include <algorithm>
#include <cctype>

#include "apps/launcher/TerminalPresenter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenRect.h"

namespace launcher {

namespace {

// What a dialog shows, to tell a new prompt in the same dialog from the one answered.
std::string Signature(const UiBlock& dialog)
{
    std::string signature;
    for (const UiElement& element : dialog.elements) {
        // A change in the kind, interactable state or text of one element gives another signature,
        // which makes Update answer the dialog again.
        signature += std::to_string(static_cast<int>(element.kind)) + (element.interactable ? "+" : "-") + element.text;
        signature += '\n';
    }
    return signature;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(
        lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

bool UiNavigator::Click(const engine::ui::Selectable& selectable)
{
    auto system = engine::ui::EventSystem::Current();
    auto rect = selectable.GetComponent<engine::ui::RectTransform>();
    const auto box = rect ? engine::ui::ScreenRectOf(*rect) : std::nullopt;
    if (!system || !box) {
        return false;
    }
    system->Click(box->Center());
    return true;
}

void UiNavigator::Update(const UiSnapshot& snapshot)
{
    choices_ = snapshot.Choices();
    labels_.clear();
    std::unordered_map<const engine::ui::Selectable*, std::string> labelOf;
    for (const UiBlock& block : snapshot.blocks)
        for (const UiElement& element : block.elements)
            if (auto selectable = element.Selectable())
                labelOf[selectable.Get()] = element.text;
    for (const auto& choice : choices_) {
        // A choice without an element in the blocks gets an empty label, so labels_ stays index
        // for index with choices_, as Press and Line need.
        labels_.push_back(labelOf[choice.Get()]);
    }

    std::unordered_set<std::uintptr_t> shown;
    const UiBlock* appeared = nullptr;
    const UiBlock* topDialog = nullptr;
    for (const UiBlock& block : snapshot.blocks) {
        if (!block.dialog) {
            continue;
        }
        shown.insert(block.key);
        // The last dialog in the snapshot wins, and likewise for the newly appeared one.
        topDialog = &block;
        if (!shownDialogs_.contains(block.key)) {
            appeared = &block;
        }
        if (assumeYes_ && block.confirm) {
            std::string signature = Signature(block);
            if (answered_[block.key] != signature) {
                answered_[block.key] = std::move(signature);
                pending_ = block.confirm;
                pendingLabel_ = labelOf[block.confirm.Get()];
            }
        }
    }
    // Forgetting closed dialogs lets one that comes back with the same text be answered again.
    std::erase_if(answered_, [&shown](const auto& entry) { return !shown.contains(entry.first); });
    shownDialogs_ = std::move(shown);

    // A new dialog takes the focus even from a choice that is still shown; otherwise the focus
    // changes only when its choice is gone from the list.
    if (appeared && appeared->confirm) {
        focus_ = appeared->confirm;
    } else if (FocusIndex() < 0) {
        focus_ = topDialog && topDialog->confirm ? topDialog->confirm
            : choices_.empty()                   ? engine::Ref<engine::ui::Selectable>()
                                                 : choices_.front();
    }
}

// Gives -1 when nothing is focused, the focused object is gone, or the latest snapshot no longer
// offers it.
std::ptrdiff_t UiNavigator::FocusIndex() const
{
    if (!focus_) {
        return -1;
    }
    const auto it = std::find(choices_.begin(), choices_.end(), focus_);
    return it == choices_.end() ? -1 : it - choices_.begin();
}

void UiNavigator::Move(int step)
{
    if (choices_.empty()) {
        return;
    }
    const auto count = static_cast<std::ptrdiff_t>(choices_.size());
    const std::ptrdiff_t at = FocusIndex();
    // The second modulo handles negative results: from index 0 of 3, step -1 gives (-1 + 3) % 3 =
    // 2. Without a focus, either direction starts at the first choice.
    const std::ptrdiff_t next = at < 0 ? 0 : ((at + step) % count + count) % count;
    focus_ = choices_[static_cast<std::size_t>(next)];
}

void UiNavigator::Press(std::size_t index, std::string_view how)
{
    // The index may come straight from a digit key, and a choice may have been destroyed since
    // Update.
    if (index >= choices_.size() || !choices_[index]) {
        return;
    }
    const engine::Ref<engine::ui::Selectable> choice = choices_[index];
    if (hooks_.pressing) {
        hooks_.pressing("[" + std::to_string(index + 1) + "] " + labels_[index] + std::string(how));
    }
    if (choice.Cast<engine::ui::InputField>()) {
        focus_ = choice; // so that what is typed next goes there
    }
    Click(*choice);
}

// Returns true when the key is used up. Arrows, Tab and Escape give false even in a field, so Key
// can still move the focus or call the escape hook.
bool UiNavigator::Type(const TerminalKey& key)
{
    using Kind = TerminalKey::Kind;
    auto field = focus_.Cast<engine::ui::InputField>();
    if (!field) {
        return false;
    }
    if (key.kind == Kind::Enter) {
        Move(1);
        return true;
    }
    if (key.kind != Kind::Char && key.kind != Kind::Digit && key.kind != Kind::Backspace) {
        return false;
    }
    auto system = engine::ui::EventSystem::Current();
    if (!system) {
        // Still used up, so that a digit meant for the field does not press a choice.
        return true;
    }
    // Keys go to the object the event system has selected: the field, as after a tap there.
    if (system->CurrentSelectedGameObject().Get() != field->GetGameObject().Get()) {
        Click(*field);
    }
    if (key.kind == Kind::Backspace) {
        system->DeleteBackward();
    } else {
        system->TypeText(key.kind == Kind::Char ? key.text : std::to_string(key.digit));
    }
    return true;
}

void UiNavigator::Key(const TerminalKey& key)
{
    using Kind = TerminalKey::Kind;
    // Typing comes first: in a focused field a digit is text, and Enter moves on instead of
    // pressing.
    if (Type(key)) {
        return;
    }
    switch (key.kind) {
    case Kind::Up:
    case Kind::Left:
    case Kind::BackTab:
        Move(-1);
        return;
    case Kind::Down:
    case Kind::Right:
    case Kind::Tab:
        Move(1);
        return;
    case Kind::Enter:
        if (const std::ptrdiff_t at = FocusIndex(); at >= 0) {
            Press(static_cast<std::size_t>(at), "");
        }
        return;
    case Kind::Digit:
        // Numbers shown to the user start at 1, so digit 1 is index 0 and digit 0 picks nothing.
        if (key.digit >= 1) {
            Press(static_cast<std::size_t>(key.digit - 1), "");
        }
        return;
    case Kind::Escape:
        if (hooks_.escape) {
            hooks_.escape();
        }
        return;
    case Kind::Backspace:
    case Kind::Char:
    case Kind::Other:
        return;
    }
}

void UiNavigator::Line(std::string_view line)
{
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) {
        line.remove_prefix(1);
    }
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
        line.remove_suffix(1);
    }
    if (line.empty()) {
        Key({TerminalKey::Kind::Enter});
        return;
    }
    const std::string lower = Lower(line);
    // Tested before the labels, so these two words mean Escape even if a button is called that.
    if (lower == "esc" || lower == "escape") {
        Key({TerminalKey::Kind::Escape});
        return;
    }
    // This goes to Press without passing through Type, so a number picks a choice even while a
    // field has the focus. A line that matches nothing is ignored.
    if (const auto choice = TerminalPresenter::ParseChoice(line, labels_)) {
        Press(static_cast<std::size_t>(*choice), "");
    }
}

void UiNavigator::PressPending()
{
    // Taken out before the click, so one queued answer is pressed at most once; a button destroyed
    // in the meantime is dropped.
    const engine::Ref<engine::ui::Button> button = std::exchange(pending_, {});
    if (!button) {
        return;
    }
    // The list serves only to find the number for the message; a button no longer in it is
    // reported as "-" and still clicked.
    const auto it = std::find(choices_.begin(), choices_.end(), button);
    if (hooks_.pressing) {
        const std::string number = it == choices_.end() ? "-" : std::to_string(it - choices_.begin() + 1);
        hooks_.pressing("[" + number + "] " + pendingLabel_ + " (--yes)");
    }
    Click(*button);
}

} // namespace launcher
