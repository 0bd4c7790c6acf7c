#pragma once
// A smart string parsed once into literal runs and placeholders, then formatted as often as
// needed. Placeholders:
//   {0} {1:D2} {2:N0} {3:F1}     positional arguments, with an optional .NET-like number format
//   {name} {name:D2}             a variable: the string's own first, then a global group's
//   {global.player.name}         a path through groups ("global" is a group registered on
//                                LocalizationSettings; nested groups and localized strings nest)
//   {count:plural:one|other}     the first form for 1, the second otherwise
//   {flag:choose(a|b):A|B|other} the form whose option equals the value's text, else the last
//   {{ and }}                    literal braces
// A placeholder that names nothing, a format that does not fit its value, or a brace that does
// not close is kept as written and reported through the context; formatting never throws.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "engine/localization/IVariable.h"

namespace engine::localization {

class VariablesGroupAsset;

struct SmartFormatContext {
    std::span<const engine::Value> arguments;
    // The string's own variables, searched before the global groups.
    const IVariableGroup* locals = nullptr;
    // The culture of number formats ("" means "en").
    std::string_view culture;
    // When set, every variable a placeholder read is appended (once per placeholder), so the
    // caller can listen to it; the groups walked through are appended to
    // `usedGroups` (to hear of variables added or removed).
    std::vector<IVariable*>* usedVariables = nullptr;
    std::vector<VariablesGroupAsset*>* usedGroups = nullptr;
    // When set, the tables of the nested localized strings shown (to keep them loaded).
    std::vector<std::string>* usedTables = nullptr;
    // When set, what could not be shown ("unknown variable 'x'", "format 'D2' does not fit 1.5").
    std::vector<std::string>* problems = nullptr;
    // Nesting of localized strings inside localized strings stops at SmartFormat::kMaxDepth.
    int depth = 0;
    // The value "{}" shows inside a plural or choose form.
    const engine::Value* current = nullptr;
};

class SmartFormat {
public:
    static constexpr int kMaxDepth = 8;

    ~SmartFormat();

    static std::shared_ptr<const SmartFormat> Parse(std::string_view text);
    // Parse and format in one go.
    static std::string Format(std::string_view text, const SmartFormatContext& context);

    const std::string& Source() const { return source_; }
    // No placeholders: the text is Literal(), the source with braces unescaped.
    bool IsLiteral() const { return placeholders_ == 0; }
    const std::string& Literal() const { return literal_; }
    // Parse problems (an unclosed '{'); the text keeps such parts as written.
    const std::vector<std::string>& ParseProblems() const { return parseProblems_; }

    std::string Format(const SmartFormatContext& context) const;
    void FormatTo(std::string& out, const SmartFormatContext& context) const;

    struct Segment;

private:
    SmartFormat() = default;

    std::string source_;
    std::vector<Segment> segments_;
    std::size_t placeholders_ = 0;
    std::string literal_;
    std::vector<std::string> parseProblems_;
};

} // namespace engine::localization
