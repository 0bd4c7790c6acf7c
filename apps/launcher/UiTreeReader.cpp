/*
 * Turns the live UI tree into a snapshot by collecting first and grouping afterwards. Read gathers
 * visible texts, sliders, buttons and fields into one flat list, each tagged with the dialog or
 * sorting canvas that owns it. It then builds a block per owner, sorts its elements into reading
 * order, and puts dialogs after canvases. Immediate-mode labels are added separately. The text
 * cache lives across calls: entries are marked as they are used, and those left unmarked are
 * dropped at the end of the pass.
 */
#include "apps/launcher/UiTreeReader.h"

#include <algorithm>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/gui/Gui.h"
#include "engine/screen/Screen.h"
#include "engine/text/UIText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DialogPanel.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace launcher {

namespace {

using engine::GameObject;
using engine::Ref;
namespace ui = engine::ui;

std::uintptr_t KeyOf(const void* address) { return reinterpret_cast<std::uintptr_t>(address); }

// The element's screen rectangle when it shows on the screen at all.
std::optional<engine::Rect> VisibleRect(const engine::Component& component)
{
    auto rect = component.GetComponent<ui::RectTransform>();
    if (!rect) {
        return std::nullopt;
    }
    const std::optional<engine::Rect> box = ui::ScreenRectOf(*rect);
    if (!box) {
        return std::nullopt;
    }
    const auto width = static_cast<float>(engine::screen::Screen::Width());
    const auto height = static_cast<float>(engine::screen::Screen::Height());
    // A box that only touches an edge still counts as visible: one spanning x from -50 to 0 is
    // kept, one from -50 to -1 is not. While the screen has no size the test is skipped, as it
    // would have nothing meaningful to compare with.
    if (width > 0 && height > 0
        && (box->XMax() < 0 || box->XMin() > width || box->YMax() < 0 || box->YMin() > height)) {
        return std::nullopt;
    }
    return box;
}

// Used for sliders, buttons and fields. Texts are judged by their effective alpha in textOf
// instead.
bool ShownBehaviour(const engine::Behaviour& behaviour)
{
    auto go = behaviour.GetGameObject();
    return go && behaviour.IsActiveAndEnabled() && ui::CanvasGroup::GroupAlpha(*go) > 0;
}

// Reading order: top edge first (screen y grows upwards), then the left edge.
bool ReadsBefore(const UiElement& a, const UiElement& b)
{
    // The comparison is exact on purpose of the sort: treating nearly equal edges as equal would
    // not be transitive, which std::stable_sort requires. Tops at 300 and 200 put the 300 first;
    // with equal tops the smaller left edge wins.
    if (a.screenRect.YMax() != b.screenRect.YMax()) {
        return a.screenRect.YMax() > b.screenRect.YMax();
    }
    return a.screenRect.XMin() < b.screenRect.XMin();
}

// An element on its way from the flat list to its block. With a null owner it matches no block and
// is not shown.
struct Placed {
    UiElement element;
    // The block it belongs to: a dialog's panel or a sorting canvas.
    const void* owner = nullptr;
};

} // namespace

UiTreeReader::GuiLabels UiTreeReader::EngineGuiLabels()
{
    // Returns a function, not the labels, so each Read asks for the labels of that moment.
    return [] { return engine::gui::Gui::DrawnLabels(); };
}

// The returned reference points into cache_. It survives later insertions, since
// std::unordered_map keeps its elements in place, but not the clean-up at the end of Read, so
// callers copy what they keep. `strip` is called only for rich text whose entry is out of date;
// plain callers may pass an empty function.
const TerminalText::Cleaned& UiTreeReader::Clean(
    std::uintptr_t key, const std::string& source, bool rich, const std::function<std::string()>& strip)
{
    CachedText& cached = cache_[key];
    cached.seen = true;
    // A new entry already matches an empty plain string, so that case returns the default Cleaned
    // without any work. The rich flag is compared too, because the same string cleans differently
    // with its tags stripped.
    if (cached.source != source || cached.rich != rich) {
        cached.source = source;
        cached.rich = rich;
        cached.cleaned = rich ? TerminalText::Clean(strip()) : TerminalText::Clean(source);
    }
    return cached.cleaned;
}

UiSnapshot UiTreeReader::Read()
{
    for (auto& [key, cached] : cache_) {
        cached.seen = false;
    }
    std::vector<Ref<ui::DialogPanel>> dialogs;
    for (auto& panel : engine::FindObjectsOfType<ui::DialogPanel>()) {
        // Must stay the same test as in ownerOf: a panel accepted there but missing here would
        // have no block, and its elements would be lost.
        if (panel->IsActiveAndEnabled()) {
            dialogs.push_back(panel);
        }
    }
    // The nearest active panel wins, so in nested dialogs an element belongs to the inner one.
    // Inactive or disabled panels are passed over on the way up.
    const auto ownerOf = [](const engine::Component& component) -> const void* {
        for (auto panel = component.GetComponentInParent<ui::DialogPanel>(); panel;) {
            if (panel->IsActiveAndEnabled()) {
                return panel.Get();
            }
            // Going on from the parent keeps the search from finding the same panel again and
            // looping for ever.
            engine::Transform* parent = panel->GetTransform().GetParent();
            panel = parent ? parent->GetComponentInParent<ui::DialogPanel>() : Ref<ui::DialogPanel>();
        }
        auto canvas = component.GetComponentInParent<ui::Canvas>();
        // The sorting canvas rather than the nearest one, because blocks are made only for
        // canvases that are their own sorting canvas.
        return canvas ? static_cast<const void*>(&canvas->SortingCanvas()) : nullptr;
    };

    // The text of a text component, when it shows: (cleaned text, whether cut).
    const auto textOf = [this](const ui::Graphic& graphic) -> std::optional<TerminalText::Cleaned> {
        if (graphic.EffectiveAlpha() <= 0) {
            return std::nullopt;
        }
        // Stays null for a graphic of neither text type, which a button's children may include;
        // such a graphic gives no text.
        const TerminalText::Cleaned* cleaned = nullptr;
        if (const auto* plain = dynamic_cast<const ui::Text*>(&graphic)) {
            cleaned = &Clean(KeyOf(plain), plain->GetText(), false, {});
        } else if (const auto* rich = dynamic_cast<const engine::text::UIText*>(&graphic)) {
            cleaned = &Clean(KeyOf(rich), rich->GetText(), rich->RichText(), [rich] { return rich->ParsedText(); });
        }
        if (!cleaned || cleaned->text.empty()) {
            return std::nullopt;
        }
        return *cleaned;
    };

    // Filled kind by kind. This order decides between elements with the same top and left edge, as
    // the later sorts are stable: a slider comes before a button there.
    std::vector<Placed> placed;
    const auto addText = [&](const ui::Graphic& graphic) {
        if (graphic.GetComponentInParent<ui::Button>() || graphic.GetComponentInParent<ui::InputField>()) {
            return;
        }
        const auto box = VisibleRect(graphic);
        // The rectangle is checked first, so a text off the screen is never cleaned.
        const auto text = box ? textOf(graphic) : std::nullopt;
        if (!text) {
            return;
        }
        UiElement element;
        element.kind = UiElement::Kind::Text;
        element.key = KeyOf(&graphic);
        element.screenRect = *box;
        element.text = text->text;
        element.textCut = text->cut;
        placed.push_back({std::move(element), ownerOf(graphic)});
    };
    for (auto& text : engine::FindObjectsOfType<ui::Text>()) {
        addText(*text);
    }
    for (auto& text : engine::FindObjectsOfType<engine::text::UIText>()) {
        addText(*text);
    }
    for (auto& slider : engine::FindObjectsOfType<ui::Slider>()) {
        const auto box = VisibleRect(*slider);
        if (!box || !ShownBehaviour(*slider)) {
            continue;
        }
        UiElement element;
        element.kind = UiElement::Kind::Progress;
        element.key = KeyOf(slider.Get());
        element.screenRect = *box;
        element.fraction = slider->NormalizedValue();
        placed.push_back({std::move(element), ownerOf(*slider)});
    }
    for (auto& button : engine::FindObjectsOfType<ui::Button>()) {
        const auto box = VisibleRect(*button);
        if (!box || !ShownBehaviour(*button)) {
            continue;
        }
        std::string label;
        bool cut = false;
        std::vector<Ref<ui::Graphic>> texts;
        for (auto& text : button->GetGameObject()->GetComponentsInChildren<ui::Graphic>()) {
            // A text counts for its nearest button only. With a button "Info" nested in a button
            // "Buy", the labels are "Buy" and "Info", not "Buy Info".
            if (text->GetComponentInParent<ui::Button>().Get() != button.Get()) {
                continue;
            }
            if (const auto part = textOf(*text)) {
                // Texts "Play" and "Now" become "Play Now". textOf gives nothing for empty texts,
                // so they add no stray spaces.
                label += (label.empty() ? "" : " ") + part->text;
                cut = cut || part->cut;
            }
        }
        if (label.empty()) {
            label = TerminalText::Clean(button->GetGameObject()->GetName()).text;
        }
        UiElement element;
        element.kind = UiElement::Kind::Button;
        element.key = KeyOf(button.Get());
        element.screenRect = *box;
        element.text = std::move(label);
        element.textCut = cut;
        element.button = button;
        // A button that cannot be pressed is still listed, but Choices() passes over it.
        element.interactable = button->IsInteractable();
        placed.push_back({std::move(element), ownerOf(*button)});
    }

    for (auto& field : engine::FindObjectsOfType<ui::InputField>()) {
        const auto box = VisibleRect(*field);
        if (!box || !ShownBehaviour(*field)) {
            continue;
        }
        const TerminalText::Cleaned name = TerminalText::Clean(field->GetGameObject()->GetName());
        // Cached under the field's own address, since the string comes from the field and not from
        // a text component inside it.
        const TerminalText::Cleaned& typed = Clean(KeyOf(field.Get()), field->GetText(), false, {});
        UiElement element;
        element.kind = UiElement::Kind::Field;
        element.key = KeyOf(field.Get());
        element.screenRect = *box;
        // A field named "Port" holding "80" reads "Port: 80", and "Port:" while nothing is typed.
        element.text = name.text + ":" + (typed.text.empty() ? "" : " " + typed.text);
        element.textCut = name.cut || typed.cut;
        element.field = field;
        element.interactable = field->IsInteractable();
        placed.push_back({std::move(element), ownerOf(*field)});
    }

    UiSnapshot snapshot;
    // Canvases in sorting order (tree order among equals), then the dialogs in the order of
    // their canvases, so a dialog on a higher canvas is drawn over one on a lower.
    std::vector<std::pair<int, const void*>> owners;
    for (auto& canvas : engine::FindObjectsOfType<ui::Canvas>()) {
        // Elements of a nested canvas that sorts with another are found under that other canvas,
        // so it gets no block of its own.
        if (canvas->IsEnabled() && &canvas->SortingCanvas() == canvas.Get()) {
            owners.emplace_back(canvas->EffectiveSortingOrder(), canvas.Get());
        }
    }
    std::stable_sort(owners.begin(), owners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<int, const ui::DialogPanel*>> dialogOrder;
    for (auto& panel : dialogs) {
        auto canvas = panel->GetComponentInParent<ui::Canvas>();
        // A dialog under no canvas sorts as order 0.
        dialogOrder.emplace_back(canvas ? canvas->EffectiveSortingOrder() : 0, panel.Get());
    }
    std::stable_sort(
        dialogOrder.begin(), dialogOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Moves the elements out of the list, so each owner can be gathered only once.
    const auto gather = [&placed](const void* owner) {
        std::vector<UiElement> elements;
        for (Placed& p : placed) {
            if (p.owner == owner) {
                elements.push_back(std::move(p.element));
            }
        }
        std::stable_sort(elements.begin(), elements.end(), ReadsBefore);
        return elements;
    };
    for (const auto& [order, canvas] : owners) {
        UiBlock block;
        block.key = KeyOf(canvas);
        block.elements = gather(canvas);
        if (!block.elements.empty()) {
            snapshot.blocks.push_back(std::move(block));
        }
    }
    for (const auto& [order, panel] : dialogOrder) {
        UiBlock block;
        block.key = KeyOf(panel);
        block.dialog = true;
        block.elements = gather(panel);
        // Looks for the button among the block's own elements, so one that is hidden, off the
        // screen, not interactable or owned by a nested dialog does not qualify.
        const auto pressable = [&block](const ui::Button* button) {
            return std::any_of(block.elements.begin(), block.elements.end(), [button](const UiElement& e) {
                return e.kind == UiElement::Kind::Button && e.interactable && e.button.Get() == button;
            });
        };
        if (auto chosen = panel->ConfirmButton(); chosen && pressable(chosen.Get())) {
            block.confirm = chosen;
        } else {
            // Without a usable choice from the panel, the first pressable button in reading order
            // confirms: on one row, the leftmost. If there is none, confirm stays null.
            for (const UiElement& e : block.elements) {
                if (e.kind == UiElement::Kind::Button && e.interactable) {
                    block.confirm = e.button;
                    break;
                }
            }
        }
        if (!block.elements.empty()) {
            snapshot.blocks.push_back(std::move(block));
        }
    }

    if (labels_) {
        std::vector<engine::gui::DrawnLabel> labels = labels_();
        // Smaller y comes first, the reverse of ReadsBefore: a label at y 10 is listed before one
        // at y 40.
        std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) {
            return a.rect.y != b.rect.y ? a.rect.y < b.rect.y : a.rect.x < b.rect.x;
        });
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const TerminalText::Cleaned cleaned = TerminalText::Clean(labels[i].text);
            if (cleaned.text.empty()) {
                continue;
            }
            UiElement element;
            element.kind = UiElement::Kind::Label;
            // The position in the sorted list, with empty labels counted: for "A", "" and "B" the
            // keys are 1 and 3.
            element.key = i + 1;
            element.screenRect = labels[i].rect;
            element.text = cleaned.text;
            element.textCut = cleaned.cut;
            snapshot.labels.push_back(std::move(element));
        }
    }
    // Drops the texts not cleaned in this pass, whether destroyed, faded out or off the screen.
    // One that shows again later is cleaned anew.
    std::erase_if(cache_, [](const auto& entry) { return !entry.second.seen; });
    return snapshot;
}

} // namespace launcher
