#pragma once
// A per-locale font: a table/entry reference to a font asset of the text renderer, empty at
// first. Unlike the generic localized asset it does nothing after it is read from a document.
#include "engine/localization/LocalizedAsset.h"
#include "engine/text/FontAsset.h"

namespace GameCore {

class LocalizedFont : public engine::localization::LocalizedAsset<engine::text::FontAsset> {
public:
    using LocalizedAsset::LocalizedAsset;
};

} // namespace GameCore
