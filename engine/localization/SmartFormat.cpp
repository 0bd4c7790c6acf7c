/*
 * Parses a smart string once into literal and placeholder segments, then walks that list to append
 * text for a given context. Parse cuts the text at its outer braces and passes each placeholder to
 * MakePlaceholder, which parses plural and choose forms recursively into formats of their own.
 * FormatTo resolves each placeholder to a value, from the arguments, the current value or a path
 * of variables, and applies its formatter. Parsed objects are shared as const, so whatever varies
 * per call travels in SmartFormatContext.
 */
#include "engine/localization/SmartFormat.h"

#include <charconv>

#include "engine/localization/CultureFormat.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/Variables.h"
#include "engine/localization/VariablesGroupAsset.h"

namespace engine::localization {

// Which fields count depends on `kind` and `formatter`: "{0:D2}" has index 0, path "0", formatter
// Number and numberFormat "D2".
struct SmartFormat::Segment {
    enum class Kind { Literal, Placeholder };
    enum class Formatter { None, Number, Plural, Choose };

    Kind kind = Kind::Literal;
    // Literal: the text. Placeholder: the placeholder as written, braces included (kept when it
    // cannot be shown).
    std::string text;
    // -1: a named path (or "{}", the current value, when empty).
    int index = -1;
    std::string path;
    Formatter formatter = Formatter::None;
    std::string numberFormat;
    std::vector<std::string> options; // choose(a|b)
    // Not empty for Plural and Choose, because SplitForms returns at least one part; FormatTo
    // relies on this when it takes the last form.
    std::vector<std::shared_ptr<const SmartFormat>> forms; // plural / choose forms
};

namespace {

using Segment = SmartFormat::Segment;

// The '|'-separated parts of `text` at brace depth 0.
std::vector<std::string_view> SplitForms(std::string_view text)
{
    std::vector<std::string_view> parts;
    // Bars inside a nested placeholder belong to that placeholder: "a|{x:plural:b|c}|d" splits
    // into three parts, not four.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{')
            ++depth;
        else if (c == '}')
            depth = depth > 0 ? depth - 1 : 0;
        else if (c == '|' && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The tail is added even when empty, so "" gives one empty part and "one|" gives "one" and "".
    // The parts are views into `text`, which must outlive them.
    parts.push_back(text.substr(start));
    return parts;
}

bool ParseIndex(std::string_view text, int& index)
{
    // Six digits at most keep the number within 999999, so it fits an int and the result of
    // from_chars needs no check. On failure `index` is left as it was, which keeps a named path at
    // -1.
    if (text.empty() || text.size() > 6)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    std::from_chars(text.data(), text.data() + text.size(), index);
    return true;
}

Segment MakePlaceholder(std::string_view inner, std::string written)
{
    Segment s;
    s.kind = Segment::Kind::Placeholder;
    s.text = std::move(written);
    // Only the first colon separates: "count:plural:one|other" gives the selector "count" and the
    // format "plural:one|other". Without a colon the selector is the whole of `inner`.
    const std::size_t colon = inner.find(':');
    const std::string_view selector = inner.substr(0, colon);
    // A number is a positional argument, or, when the string has none at that place, the variable
    // of that name (a string's local variable "0" fills "{0}").
    s.path = std::string(selector);
    ParseIndex(selector, s.index);
    if (colon == std::string_view::npos)
        return s;
    std::string_view format = inner.substr(colon + 1);
    if (format.starts_with("plural:")) {
        s.formatter = Segment::Formatter::Plural;
        for (std::string_view form : SplitForms(format.substr(7)))
            s.forms.push_back(SmartFormat::Parse(form));
    } else if (format.starts_with("choose(") && format.find("):") != std::string_view::npos) {
        s.formatter = Segment::Formatter::Choose;
        // For "choose(a|b):A|B|other" `close` is 10: the options are the 3 characters from 7,
        // "a|b", and the forms start at 12. The first "):" ends the options, so no option can
        // contain that pair.
        const std::size_t close = format.find("):");
        for (std::string_view option : SplitForms(format.substr(7, close - 7)))
            s.options.emplace_back(option);
        for (std::string_view form : SplitForms(format.substr(close + 2)))
            s.forms.push_back(SmartFormat::Parse(form));
    } else {
        // Whatever is neither plural nor a complete choose lands here, an empty format included;
        // whether it fits is only found out when a value is formatted.
        s.formatter = Segment::Formatter::Number;
        s.numberFormat = std::string(format);
    }
    return s;
}

void Report(const SmartFormatContext& context, std::string problem)
{
    if (context.problems)
        context.problems->push_back(std::move(problem));
}

void NoteVariable(const SmartFormatContext& context, IVariable* variable)
{
    // Only variables that can announce a change are worth listening to. Duplicates are not
    // filtered, so a variable shown by two placeholders is appended twice.
    if (context.usedVariables && dynamic_cast<IVariableValueChanged*>(variable))
        context.usedVariables->push_back(variable);
}

void NoteGroup(const SmartFormatContext& context, VariablesGroupAsset* group)
{
    if (context.usedGroups && group)
        context.usedGroups->push_back(group);
}

// The text a value shows without a format ("True", the shortest form of a number).
void AppendPlain(std::string& out, const engine::Value& value)
{
    if (value.Is<std::string>())
        out += value.AsString();
    else
        out += value.ToString();
}

// `found` is separate from the value because a null argument still counts as found, while
// FromVariable treats a null source value as not found.
struct Resolved {
    bool found = false;
    engine::Value value;
};

// A nested localized string formats with the outer context, so the outer string listens to the
// variables the inner one shows.
Resolved FromVariable(IVariable& variable, std::string_view rest, const SmartFormatContext& context)
{
    if (auto* nested = dynamic_cast<LocalizedString*>(&variable); nested && rest.empty()) {
        // Stops strings that contain each other. `depth` is only compared here, and FormatNested
        // receives the context unchanged. The empty result makes FormatTo keep the placeholder as
        // written and add its own report.
        if (context.depth >= SmartFormat::kMaxDepth) {
            Report(context, "localized strings nest deeper than " + std::to_string(SmartFormat::kMaxDepth));
            return {};
        }
        return {true, engine::Value(nested->FormatNested(context))};
    }
    engine::Value value = variable.GetSourceValue(rest);
    if (value.IsNull())
        return {};
    return {true, std::move(value)};
}

Resolved ResolvePath(std::string_view path, const SmartFormatContext& context)
{
    const std::size_t firstDot = path.find('.');
    std::string_view name = path.substr(0, firstDot);
    std::string_view rest = firstDot == std::string_view::npos ? std::string_view() : path.substr(firstDot + 1);

    // A local variable hides a global group of the same name, and there is no second try with the
    // group if the rest of the path fails.
    IVariable* variable = context.locals ? context.locals->TryGetVariable(name) : nullptr;
    const IVariableGroup* group = nullptr;
    if (!variable) {
        VariablesGroupAsset* global = LocalizationSettings::GlobalVariablesGroup(name);
        // A global group has no text of its own, so a path that is just its name is not found.
        if (!global || rest.empty())
            return {};
        NoteGroup(context, global);
        group = global;
    }
    // Walk: a variable that is a group takes the next name; any other takes the rest as its
    // selector.
    while (true) {
        // On each pass either `variable` or `group` is set. For "global.player.name" the first
        // pass takes "player" and leaves "name"; if "player" is a group, the second pass takes
        // "name" and ends with an empty rest.
        if (!variable) {
            const std::size_t dot = rest.find('.');
            name = rest.substr(0, dot);
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
            variable = group->TryGetVariable(name);
            if (!variable)
                return {};
        }
        NoteVariable(context, variable);
        if (rest.empty())
            return FromVariable(*variable, rest, context);
        auto* inner = dynamic_cast<const IVariableGroup*>(variable);
        // A LocalizedString is a group too, but the walk stops at it and hands the remaining path
        // to its GetSourceValue.
        if (!inner || dynamic_cast<LocalizedString*>(variable))
            return FromVariable(*variable, rest, context);
        // Noted before the next lookup, so the caller can hear of a variable added to this group
        // later even when the lookup fails now.
        if (auto* nested = dynamic_cast<NestedVariablesGroup*>(variable))
            NoteGroup(context, nested->Group().Get());
        group = inner;
        variable = nullptr;
    }
}

// Decides the first plural form by exact comparison: 1 and 1.0 count as one, but of strings only
// "1" does, not "01" or "1.0". Kinds without a case take the last form.
bool IsOne(const engine::Value& value)
{
    switch (value.GetKind()) {
    case engine::Value::Kind::Int:
        return value.AsInt() == 1;
    case engine::Value::Kind::Int64:
        return value.AsInt64() == 1;
    case engine::Value::Kind::Float:
        return value.AsFloat() == 1.0f;
    case engine::Value::Kind::Double:
        return value.AsDouble() == 1.0;
    case engine::Value::Kind::String:
        return value.AsString() == "1";
    default:
        return false;
    }
}

} // namespace

// Defined here because destroying the vector of segments needs the complete Segment.
SmartFormat::~SmartFormat() = default;

// Does not fail on malformed text: problems are recorded, the text is kept and the result is not
// null. Everything is copied out of `text`, so the view need not outlive the call.
std::shared_ptr<const SmartFormat> SmartFormat::Parse(std::string_view text)
{
    auto made = std::shared_ptr<SmartFormat>(new SmartFormat());
    made->source_ = std::string(text);
    std::string literal;
    auto flush = [&] {
        if (literal.empty())
            return;
        Segment s;
        s.text = std::move(literal);
        made->segments_.push_back(std::move(s));
        // A moved-from string has unspecified content, so it is cleared before the next run is
        // collected.
        literal.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}')
                ++i;
            else
                made->parseProblems_.push_back("a '}' at " + std::to_string(i) + " closes nothing");
            literal += '}';
            continue;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            literal += '{';
            ++i;
            continue;
        }
        // The matching '}', counting the braces of nested forms.
        int depth = 1;
        std::size_t end = i + 1;
        // `end` stops one past the closing brace. For "a{b}" `i` is 1 and `end` becomes 4, so
        // `inner` is the 1 character at 2 and the written form the 3 characters from 1.
        for (; end < text.size() && depth > 0; ++end) {
            if (text[end] == '{')
                ++depth;
            else if (text[end] == '}')
                --depth;
        }
        if (depth > 0) {
            made->parseProblems_.push_back("the '{' at " + std::to_string(i) + " is not closed");
            // The whole rest becomes literal, including complete placeholders in it: "x {a {b}"
            // shows unchanged.
            literal += text.substr(i);
            break;
        }
        // The literal run collected so far must go in before the placeholder, or the segments
        // would change order.
        flush();
        const std::string_view inner = text.substr(i + 1, end - i - 2);
        made->segments_.push_back(MakePlaceholder(inner, std::string(text.substr(i, end - i))));
        ++made->placeholders_;
        i = end - 1;
    }
    flush();
    if (made->placeholders_ == 0)
        for (const Segment& segment : made->segments_)
            made->literal_ += segment.text;
    return made;
}

std::string SmartFormat::Format(std::string_view text, const SmartFormatContext& context)
{
    return Parse(text)->Format(context);
}

std::string SmartFormat::Format(const SmartFormatContext& context) const
{
    std::string out;
    FormatTo(out, context);
    return out;
}

// Appends to `out` without clearing it, which lets forms write straight into the outer text. Parse
// problems are reported on every call, but those of a form only when that form is chosen.
void SmartFormat::FormatTo(std::string& out, const SmartFormatContext& context) const
{
    for (const std::string& problem : parseProblems_)
        Report(context, problem + " in \"" + source_ + "\"");
    for (const Segment& s : segments_) {
        if (s.kind == Segment::Kind::Literal) {
            out += s.text;
            continue;
        }
        Resolved resolved;
        if (s.index >= 0) {
            if (static_cast<std::size_t>(s.index) < context.arguments.size())
                resolved = {true, context.arguments[static_cast<std::size_t>(s.index)]};
            else if (!(resolved = ResolvePath(s.path, context)).found)
                Report(context, "no argument " + std::to_string(s.index) + " for " + s.text);
        } else if (s.path.empty()) {
            if (context.current)
                resolved = {true, *context.current};
            else
                Report(context, "the placeholder " + s.text + " names nothing");
        } else {
            resolved = ResolvePath(s.path, context);
            if (!resolved.found)
                Report(context, "unknown variable '" + s.path + "' in " + s.text);
        }
        if (!resolved.found) {
            out += s.text;
            continue;
        }
        switch (s.formatter) {
        case Segment::Formatter::None:
            AppendPlain(out, resolved.value);
            break;
        case Segment::Formatter::Number: {
            std::optional<std::string> text
                = CultureFormat::FormatNumber(resolved.value, s.numberFormat, context.culture);
            if (text) {
                out += *text;
            } else {
                Report(context,
                    "the format '" + s.numberFormat + "' does not fit the value '" + resolved.value.ToString() + "' in "
                        + s.text);
                out += s.text;
            }
            break;
        }
        case Segment::Formatter::Plural:
        case Segment::Formatter::Choose: {
            // The last form is the fallback. With plural, 1 picks the first and other values the
            // last, so any forms between them are not used.
            std::size_t form = s.forms.size() - 1;
            if (s.formatter == Segment::Formatter::Plural) {
                if (IsOne(resolved.value))
                    form = 0;
            } else {
                const std::string shown
                    = resolved.value.Is<std::string>() ? resolved.value.AsString() : resolved.value.ToString();
                // For choose(a|b):A|B|other the value "b" picks form 1 and "c" stays at 2. The
                // loop does not stop at a match, so the later of two equal options wins.
                for (std::size_t k = 0; k < s.options.size() && k < s.forms.size(); ++k)
                    if (s.options[k] == shown)
                        form = k;
            }
            // The copy still points to the caller's lists, so forms report into the same place.
            // `current` points at the local `resolved`, which outlives the call below.
            SmartFormatContext inner = context;
            inner.current = &resolved.value;
            s.forms[form]->FormatTo(out, inner);
            break;
        }
        }
    }
}

} // namespace engine::localization
