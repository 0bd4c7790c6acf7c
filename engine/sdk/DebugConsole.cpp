/*
 * Registers the console component and copies log messages into a bounded list of lines while the
 * component lives. A per-engine slot remembers which console is the shared instance.
 */
#include "engine/sdk/DebugConsole.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

GC_REGISTER_COMPONENT(engine::sdk::DebugConsole)

namespace engine::sdk {
namespace {

struct ConsoleInstance {
    explicit ConsoleInstance(Engine&) { }
    Ref<DebugConsole> instance;
};

} // namespace

Ref<DebugConsole> DebugConsole::Instance()
{
    if (!Engine::HasCurrent())
        return {};
    return Engine::Current().Service<ConsoleInstance>().instance;
}

void DebugConsole::RegisterFields(FieldTable<DebugConsole>& table) { table.Field("visible", &DebugConsole::visible_); }

void DebugConsole::Awake()
{
    auto& slot = Engine::Current().Service<ConsoleInstance>().instance;
    // A further console leaves the slot alone but still collects its own lines.
    if (!slot)
        slot = Ref<DebugConsole>(this);
    logConnection_
        = Log::MessageReceived().Connect(Delegate<void(const std::string&, const std::string&, LogType)>::WithIdentity(
            this, 0, [this](const std::string& condition, const std::string&, LogType type) {
                lines_.push_back(std::string(LogTypeName(type)) + ": " + condition);
                if (lines_.size() > kMaxLines)
                    lines_.pop_front();
            }));
}

// The log callback captures this object, so the subscription must end here.
void DebugConsole::OnDestroy() { logConnection_ = {}; }

} // namespace engine::sdk
