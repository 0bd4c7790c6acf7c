/*
 * Turns a snapshot of the interface into either a full screen of lines or a list of plain items.
 * Both forms number the choices first and render single elements through SingleLine, so a button
 * carries the same number in each. For the screen, labels and canvas blocks are stacked from the
 * top and cut to the budget, then dialogs overwrite the middle, and a typing hint takes the bottom
 * line if it is still free. Highlights are byte offsets into a line's text, so code that puts text
 * in front of a span must shift it.
 */
#include "apps/launcher/ScreenComposer.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "apps/launcher/ProgressFormat.h"
#include "apps/launcher/TerminalText.h"
#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"

namespace launcher {

namespace {

using Numbers = std::unordered_map<const engine::ui::Selectable*, int>;

constexpr int kMaxBarWidth = 40;
constexpr std::string_view kGap = "  ";

// Numbers start at 1 and follow the order of Choices. Whatever turns a typed number back into a
// button must use that same order.
Numbers NumberChoices(const UiSnapshot& snapshot)
{
    Numbers numbers;
    int next = 1;
    for (const auto& choice : snapshot.Choices()) {
        numbers.emplace(choice.Get(), next++);
    }
    return numbers;
}

struct Context {
    const Numbers& numbers;
    const engine::ui::Selectable* focused;
};

// An element on one line of at most `width` columns; a focused button's or field's span is
// highlighted.
ScreenLine SingleLine(const UiElement& element, int width, const Context& context)
{
    ScreenLine line;
    switch (element.kind) {
    case UiElement::Kind::Text:
    case UiElement::Kind::Label:
        line.text = TerminalText::Fit(element.text, width, element.textCut);
        break;
    case UiElement::Kind::Progress: {
        // The 7 columns are two brackets, a space and a four-character percentage. At width 30 the
        // bar gets 23 cells and the line fills exactly 30; from width 47 on it stays at 40 cells.
        const int bar = std::clamp(width - 7, 1, kMaxBarWidth);
        char percent[8];
        std::snprintf(
            percent, sizeof percent, "%3d%%", static_cast<int>(std::clamp(element.fraction, 0.0f, 1.0f) * 100));
        line.text = TerminalText::Fit(ProgressBar(element.fraction, bar) + " " + percent, width);
        break;
    }
    case UiElement::Kind::Button:
    case UiElement::Kind::Field: {
        const engine::ui::Selectable* selectable = element.Selectable().Get();
        const auto number = context.numbers.find(selectable);
        // An element that has a number but is not interactable still shows "[-]". Its number stays
        // used, so the choices after it keep theirs.
        const std::string prefix = number != context.numbers.end() && element.interactable
            ? "[" + std::to_string(number->second) + "] "
            : "[-] ";
        const bool focused = selectable && selectable == context.focused && element.interactable;
        // A focused field keeps the end of its text in view, where typing goes.
        std::string cursor;
        if (focused && element.kind == UiElement::Kind::Field) {
            // A text ending in a colon gets a space before the cursor: "Name:" becomes "Name: _",
            // while "Name: Al" becomes "Name: Al_".
            cursor = !element.text.empty() && element.text.back() == ':' ? " _" : "_";
        }
        line.text = element.kind == UiElement::Kind::Field && focused
            ? prefix + TerminalText::FitEnd(element.text + cursor, width - static_cast<int>(prefix.size()))
            : TerminalText::Fit(prefix + element.text + cursor, width, element.textCut);
        if (focused) {
            line.highlightFrom = 0;
            // Taken after fitting, so the span never reaches past text that was cut.
            line.highlightTo = line.text.size();
        }
        break;
    }
    }
    return line;
}

// Elements that share a height, in reading order.
std::vector<std::vector<const UiElement*>> Rows(const std::vector<UiElement>& elements)
{
    std::vector<std::vector<const UiElement*>> rows;
    for (const UiElement& element : elements) {
        if (!rows.empty()) {
            // Only the first element of the latest row is compared, so the elements must come in
            // order of height. Two share a row when the centre of either lies within the other's
            // vertical extent: with a first element from 0 to 40, one from 30 to 50 has its centre
            // at 40 and joins, while one from 35 to 55 has it at 45, and 20 lies outside it, so it
            // starts a new row.
            const engine::Rect& first = rows.back().front()->screenRect;
            const engine::Rect& rect = element.screenRect;
            const float centre = rect.y + rect.height / 2;
            const float firstCentre = first.y + first.height / 2;
            if ((centre >= first.YMin() && centre <= first.YMax())
                || (firstCentre >= rect.YMin() && firstCentre <= rect.YMax())) {
                rows.back().push_back(&element);
                continue;
            }
        }
        rows.push_back({&element});
    }
    for (auto& row : rows) {
        // The stable sort keeps the snapshot's order for elements with the same left edge.
        std::stable_sort(row.begin(), row.end(),
            [](const UiElement* a, const UiElement* b) { return a->screenRect.XMin() < b->screenRect.XMin(); });
    }
    return rows;
}

void AppendJoined(ScreenLine& into, const ScreenLine& part)
{
    if (!into.text.empty()) {
        into.text += kGap;
    }
    // The span moves by the text and gap already in the line. Joining a focused "[2] No" to "[1]
    // Yes" gives 7 + 2 = 9, so 0 to 6 becomes 9 to 15. The line holds one span, so a later
    // highlighted part would replace an earlier one.
    if (part.highlightFrom != ScreenLine::kNone) {
        into.highlightFrom = into.text.size() + part.highlightFrom;
        into.highlightTo = into.text.size() + part.highlightTo;
    }
    into.text += part.text;
}

// The lines of a block's elements within `width`, each text at most `maxLines` lines.
std::vector<ScreenLine> BlockLines(
    const std::vector<UiElement>& elements, int width, int maxLines, const Context& context)
{
    std::vector<ScreenLine> lines;
    for (const auto& row : Rows(elements)) {
        if (row.size() > 1) {
            ScreenLine joined;
            int used = 0;
            for (const UiElement* element : row) {
                const ScreenLine part = SingleLine(*element, width, context);
                // Counts columns, not bytes, since the two differ for non-ASCII text; the gap is
                // added only when something already precedes the part.
                used += TerminalText::Width(part.text) + (joined.text.empty() ? 0 : static_cast<int>(kGap.size()));
                AppendJoined(joined, part);
            }
            if (used <= width) {
                lines.push_back(std::move(joined));
                continue;
            }
        }
        // Reached by a row of one element, or by a row too wide to join, whose elements then go
        // below each other from left to right. Only the Text kind wraps here; the others are cut
        // to a single line.
        for (const UiElement* element : row) {
            if (element->kind == UiElement::Kind::Text) {
                for (std::string& text : TerminalText::Wrap(element->text, width, maxLines, element->textCut).lines) {
                    lines.push_back({std::move(text)});
                }
            } else {
                lines.push_back(SingleLine(*element, width, context));
            }
        }
    }
    return lines;
}

void Indent(ScreenLine& line, const std::string& left, const std::string& right)
{
    line.text = left + line.text + right;
    if (line.highlightFrom != ScreenLine::kNone) {
        line.highlightFrom += left.size();
        line.highlightTo += left.size();
    }
}

// A framed panel, centred across `columns`, of at most `maxLines` lines; on a terminal too small
// for a frame, the dialog's lines alone.
std::vector<ScreenLine> Panel(const UiBlock& dialog, ScreenComposer::Size size, int maxLines, const Context& context)
{
    // Two columns on each side, for the border and a space; the two frame lines are the top and
    // bottom borders.
    constexpr int kFrameWidth = 4;
    constexpr int kFrameLines = 2;
    const bool framed = size.columns > kFrameWidth && maxLines > kFrameLines;
    const int inner = framed ? size.columns - kFrameWidth : size.columns;
    const int innerLines = framed ? maxLines - kFrameLines : maxLines;
    std::vector<ScreenLine> body = BlockLines(dialog.elements, inner, innerLines, context);
    // The line limit in BlockLines holds per text, so several elements together can still exceed
    // the panel.
    if (static_cast<int>(body.size()) > innerLines) {
        body.resize(static_cast<std::size_t>(innerLines));
    }
    if (!framed) {
        return body;
    }
    int contentWidth = 0;
    for (const ScreenLine& line : body) {
        contentWidth = std::max(contentWidth, TerminalText::Width(line.text));
    }
    // The box shrinks to its widest line. With 80 columns and 20 columns of content it is 24 wide,
    // the margin is 28 and the border has 22 dashes.
    const int boxWidth = std::min(size.columns, contentWidth + 4);
    const std::string margin(static_cast<std::size_t>(std::max(0, (size.columns - boxWidth) / 2)), ' ');
    const std::string border
        = margin + "+" + std::string(static_cast<std::size_t>(std::max(0, boxWidth - 2)), '-') + "+";
    std::vector<ScreenLine> panel;
    panel.push_back({border});
    for (ScreenLine& line : body) {
        // Padding each line to the widest one keeps the right border straight.
        const int pad = std::max(0, contentWidth - TerminalText::Width(line.text));
        Indent(line, margin + "| ", std::string(static_cast<std::size_t>(pad), ' ') + " |");
        panel.push_back(std::move(line));
    }
    panel.push_back({border});
    return panel;
}

} // namespace

ScreenFrame ScreenComposer::Compose(const UiSnapshot& snapshot, Size size, const engine::ui::Selectable* focused)
{
    ScreenFrame frame;
    const int budget = size.rows - 1;
    if (size.columns <= 0 || budget <= 0) {
        return frame;
    }
    const Numbers numbers = NumberChoices(snapshot);
    const Context context {numbers, focused};
    std::vector<ScreenLine>& lines = frame.lines;
    if (!snapshot.labels.empty()) {
        ScreenLine row;
        for (const UiElement& label : snapshot.labels) {
            AppendJoined(row, SingleLine(label, size.columns, context));
        }
        row.text = TerminalText::Fit(row.text, size.columns);
        lines.push_back(std::move(row));
    }
    for (const UiBlock& block : snapshot.blocks) {
        if (!block.dialog) {
            for (ScreenLine& line : BlockLines(block.elements, size.columns, budget, context)) {
                lines.push_back(std::move(line));
            }
        }
    }
    // Cut before the dialogs are drawn, so a long page cannot push a dialog off the screen. The
    // last kept line gives way to an ellipsis that shows there was more.
    if (static_cast<int>(lines.size()) > budget) {
        lines.resize(static_cast<std::size_t>(budget));
        lines.back() = {std::string(TerminalText::kEllipsis)};
    }
    for (const UiBlock& block : snapshot.blocks) {
        if (!block.dialog) {
            continue;
        }
        std::vector<ScreenLine> panel = Panel(block, size, budget, context);
        // A panel of 5 lines in a budget of 23 starts at index 9. Whole lines are replaced, so
        // nothing of the page shows beside the panel, and a later dialog covers an earlier one
        // where they overlap.
        const auto top = static_cast<std::size_t>(std::max(0, (budget - static_cast<int>(panel.size())) / 2));
        // A page shorter than the panel's lower edge is filled up with empty lines, so the move
        // below has elements to write to.
        if (lines.size() < top + panel.size()) {
            lines.resize(top + panel.size());
        }
        std::move(panel.begin(), panel.end(), lines.begin() + static_cast<std::ptrdiff_t>(top));
    }
    // While a field takes the keys, digits type instead of pressing: say so on the bottom line
    // when it is free.
    if (const auto* field = dynamic_cast<const engine::ui::InputField*>(focused);
        field && static_cast<int>(lines.size()) < budget) {
        // Pads with empty lines so that the hint lands on the last line of the budget: with 24
        // rows the budget is 23, the lines grow to 22 and the hint becomes the 23rd.
        lines.resize(static_cast<std::size_t>(budget - 1));
        const std::string name = TerminalText::Clean(field->GetGameObject()->GetName()).text;
        lines.push_back({TerminalText::Fit("Typing into " + name + ": Tab or Enter moves on", size.columns)});
    }
    return frame;
}

std::vector<PlainItem> ScreenComposer::PlainItems(const UiSnapshot& snapshot, int width)
{
    const Numbers numbers = NumberChoices(snapshot);
    // No focus is passed, so these lines carry no cursor mark and a change of focus alone does not
    // alter them.
    const Context context {numbers, nullptr};
    std::vector<PlainItem> items;
    if (!snapshot.labels.empty()) {
        ScreenLine row;
        for (const UiElement& label : snapshot.labels) {
            AppendJoined(row, SingleLine(label, width, context));
        }
        // All labels share key 0, so PlainLog follows them as one line and repeats the whole row
        // when one of them changes.
        items.push_back({0, false, TerminalText::Fit(row.text, width)});
    }
    for (const UiBlock& block : snapshot.blocks) {
        if (!block.dialog) {
            for (const UiElement& element : block.elements) {
                items.push_back({element.key, false, SingleLine(element, width, context).text});
            }
            continue;
        }
        ScreenLine joined;
        for (const UiElement& element : block.elements) {
            AppendJoined(joined, SingleLine(element, width, context));
        }
        // A dialog is one item under its block's key, so a change in any element that shows in the
        // cut line writes the whole question again.
        items.push_back({block.key, true, TerminalText::Fit("? " + joined.text, width)});
    }
    return items;
}

} // namespace launcher
