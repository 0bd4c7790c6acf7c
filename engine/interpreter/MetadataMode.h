#pragma once
// How strictly module metadata must fit the host's script API (see ModuleMetadata.h).
#include <string_view>

namespace engine::interpreter {

enum class MetadataMode {
    // The metadata was built against exactly this host: it names every host function there is.
    Consistent,
    // The host may offer more than the metadata names (a newer client running older content);
    // every function the metadata names must exist.
    SuperSet,
};

inline std::string_view MetadataModeName(MetadataMode mode)
{
    switch (mode) {
    case MetadataMode::Consistent:
        return "Consistent";
    case MetadataMode::SuperSet:
        return "SuperSet";
    }
    return "Invalid";
}

} // namespace engine::interpreter
