#pragma once

#include "ScriptsGameCore/Platform/BasePlatform.h"

namespace GameCore {

// The base of the iOS platform services; it overrides nothing yet.
class BaseIOSPlatform : public BasePlatform { };

} // namespace GameCore
