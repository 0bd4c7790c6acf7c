/*
 * Logs the quit under the object's runtime type, then raises the shared quitting flag.
 */
#include "ScriptsGameCore/Common/Singleton.h"

#include <typeinfo>

namespace GameCore {

void Singleton<void>::OnApplicationQuit()
{
    engine::Log::Info("[" + engine::ShortTypeNameOf(typeid(*this)) + "] OnApplicationQuit.");
    _quitting = true;
}

} // namespace GameCore
