#pragma once
// The bundle locations behind a list of locations: a bundle location stands for itself, an asset
// for the bundles it lives in. Each bundle comes once, in the order first met.
#include "engine/content/ResourceLocation.h"

namespace engine::content {

LocationList BundlesOf(const LocationList& locations);

} // namespace engine::content
