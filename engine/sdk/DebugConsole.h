#pragma once
// The in-game debug console: a component that a content template carries ("DebugConsole.prefab").
// The first live one is the console's manager instance; it shows the log it has received while it
// lives (kept headless as lines, at most kMaxLines). Hidden until shown.
#include <deque>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::sdk {

class DebugConsole : public Behaviour {
public:
    static constexpr std::size_t kMaxLines = 500;

    // The manager instance, or none.
    static Ref<DebugConsole> Instance();

    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    const std::deque<std::string>& Lines() const { return lines_; }

    // Serialized fields: visible.
    static void RegisterFields(FieldTable<DebugConsole>& table);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool visible_ = false;
    std::deque<std::string> lines_;
    Connection logConnection_;
};

} // namespace engine::sdk
