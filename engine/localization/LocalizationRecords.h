#pragma once
// Registration of the localization record and config types from code that is always linked: a
// type that only content names would otherwise miss its registration in a static link.
#include "engine/core/ComponentRegistry.h"

namespace engine::localization {

void RegisterLocalizationTypes();

// Configuration assets name no objects: a reference read there is refused with this message.
RefReader ConfigRefReader();

} // namespace engine::localization
