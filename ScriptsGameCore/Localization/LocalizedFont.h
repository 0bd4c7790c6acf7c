#pragma once
// A per-locale font: a table/entry reference to a font asset of the text renderer, empty at
// first, authored as {"tableReference": "UISpriteTable", "entryReference": "ID_FONT"}. Reading it
// does nothing beyond setting the two names.
#include <string>

#include "engine/localization/LocalizedAsset.h"
#include "engine/text/FontAsset.h"

namespace GameCore {

class LocalizedFont : public engine::localization::LocalizedAsset<engine::text::FontAsset> {
public:
    LocalizedFont() = default;
    LocalizedFont(std::string table, std::string entry) : LocalizedAsset(std::move(table), std::move(entry)) { }

    static void RegisterFields(engine::RecordFields<LocalizedFont>& table)
    {
        table.Field("tableReference", &LocalizedFont::table_).Field("entryReference", &LocalizedFont::entry_);
    }
};

} // namespace GameCore
