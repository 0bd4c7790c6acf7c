/*
 * Enters the variable records, the table and group assets and the string event component in their
 * three registries, and supplies the reader that refuses object references in configuration
 * assets.
 */
#include "engine/localization/LocalizationRecords.h"

#include "engine/localization/AssetTable.h"
#include "engine/localization/LocalizeStringEvent.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/StringTable.h"
#include "engine/localization/Variables.h"
#include "engine/localization/VariablesGroupAsset.h"

namespace engine::localization {

// LocalizationState calls this from its constructor, so the types are known before any table is
// requested through it.
void RegisterLocalizationTypes()
{
    RecordRegistry::Register<StringVariable>();
    RecordRegistry::Register<IntVariable>();
    RecordRegistry::Register<FloatVariable>();
    RecordRegistry::Register<BoolVariable>();
    RecordRegistry::Register<NestedVariablesGroup>();
    RecordRegistry::Register<LocalizedString>();
    content::ConfigRegistry::Register<StringTable>();
    content::ConfigRegistry::Register<AssetTable>();
    content::ConfigRegistry::Register<VariablesGroupAsset>();
    ComponentRegistry::Register<LocalizeStringEvent>();
}

RefReader ConfigRefReader()
{
    // The return type is spelled out because a body that only throws would deduce void.
    return [](const nlohmann::ordered_json&) -> Object* {
        throw SerializationError("a configuration asset names no objects; put the variables inline");
    };
}

} // namespace engine::localization
