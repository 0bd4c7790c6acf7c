#pragma once
// The built-in variable kinds of smart strings. Each value kind stores its value and raises
// ValueChanged only when a new value differs, so an unchanged write refreshes nothing. Authored
// as {"type": "engine.localization.IntVariable", "fields": {"value": 3}}.
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/localization/IVariable.h"
#include "engine/localization/VariableList.h"

namespace engine::localization {

class VariablesGroupAsset;

template<class T> class ValueVariable : public IVariable, public IVariableValueChanged {
public:
    using ValueType = T;

    ValueVariable() = default;
    explicit ValueVariable(T value) : value_(std::move(value)) { }

    const T& Value() const { return value_; }
    void SetValue(T value)
    {
        if (value == value_)
            return;
        value_ = std::move(value);
        changed_.Invoke(*this);
    }

    engine::Value GetSourceValue(std::string_view) const override { return engine::Value(value_); }
    Event<IVariable&>& ValueChanged() override { return changed_; }

protected:
    T value_ {};

private:
    Event<IVariable&> changed_;
};

class StringVariable final : public ValueVariable<std::string> {
public:
    using ValueVariable::ValueVariable;
    static void RegisterFields(RecordFields<StringVariable>& t);
};

class IntVariable final : public ValueVariable<std::int32_t> {
public:
    using ValueVariable::ValueVariable;
    static void RegisterFields(RecordFields<IntVariable>& t);
};

class FloatVariable final : public ValueVariable<float> {
public:
    using ValueVariable::ValueVariable;
    static void RegisterFields(RecordFields<FloatVariable>& t);
};

class BoolVariable final : public ValueVariable<bool> {
public:
    using ValueVariable::ValueVariable;
    static void RegisterFields(RecordFields<BoolVariable>& t);
};

// A group inside a group: "{player.name}" reads "name" of the group under "player". It names a
// persistent group asset ("group"), or holds its variables inline ("variables", for groups
// authored inside a configuration asset, where no object can be named); the asset wins when set.
class NestedVariablesGroup final : public IVariable, public IVariableGroup, public IVariableValueChanged {
public:
    NestedVariablesGroup() = default;
    explicit NestedVariablesGroup(Ref<VariablesGroupAsset> group);

    const Ref<VariablesGroupAsset>& Group() const { return group_; }
    // Raises ValueChanged when the group differs.
    void SetGroup(Ref<VariablesGroupAsset> group);
    VariableList& InlineVariables() { return inline_; }
    const VariableList& InlineVariables() const { return inline_; }

    IVariable* TryGetVariable(std::string_view name) const override;
    // The selector is a path into the group ("name" or "stats.level"); "" gives none.
    engine::Value GetSourceValue(std::string_view selector) const override;
    Event<IVariable&>& ValueChanged() override { return changed_; }

    static void RegisterFields(RecordFields<NestedVariablesGroup>& t);

private:
    Ref<VariablesGroupAsset> group_;
    VariableList inline_;
    Event<IVariable&> changed_;
};

} // namespace engine::localization
