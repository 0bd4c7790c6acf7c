/*
 * Starts an asynchronous load of the console template and instantiates it from the completion
 * callback, while an engine service holds the load handle.
 */
#include "ScriptsGameCore/Common/DebugConsoleInitializer.h"

#include <vector>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/sdk/DebugConsole.h"

namespace GameCore {
namespace {

// The console's loads, kept for the run: the template stays loaded.
struct ConsoleLoads {
    explicit ConsoleLoads(engine::Engine&) { }
    std::vector<engine::content::AsyncOperationHandle<engine::GameObject>> handles;
};

} // namespace

void DebugConsoleInitializer::Init()
{
    if (engine::sdk::DebugConsole::Instance())
        return;
    auto handle = engine::content::Content::LoadAssetAsync<engine::GameObject>(kConsoleAddress);
    // The local handle ends with this call, so the list is what keeps the load held; nothing here
    // removes entries.
    engine::Engine::Current().Service<ConsoleLoads>().handles.push_back(handle);
    handle.Completed([](engine::content::AsyncOperationHandle<engine::GameObject> done) {
        // A failed load creates no console, so a later Init passes the instance check and loads
        // again.
        if (done.Status() != engine::content::AsyncOperationStatus::Succeeded)
            return;
        if (auto prefab = done.Result())
            engine::Instantiate(*prefab);
    });
}

} // namespace GameCore
