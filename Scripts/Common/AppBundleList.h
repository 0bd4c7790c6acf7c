#pragma once
// The list of bundles that ship inside the application package, "bundle_list.json" at the top
// of the package's streaming-assets folder. The names are bundle file names, compared exactly
// with the primary keys of the catalog's bundle locations.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/json/Json.h"

namespace GameCore {

// "bundle_list.json" is there but is no bundle list (not JSON, not an object, a member of the
// wrong type). The message names the file and what is wrong with it.
class AppBundleListError : public engine::TracedError {
public:
    using engine::TracedError::TracedError;
};

class AppBundleList {
public:
    static constexpr std::string_view kFileName = "bundle_list.json";

    // Version text of the list; the client does not read it.
    std::string version;
    std::vector<std::string> bundles;

    // Reads the list through the packaged-file reader (which must be initialised). Members the
    // file lacks stay empty. Raises the reader's PackagedFileError when the file cannot be read
    // and AppBundleListError when it does not parse as a list.
    static AppBundleList LoadBuiltInBundleList();
    // The parsing half, for text that did not come from the package.
    static AppBundleList Parse(std::string_view text);
};

GC_JSON_FIELDS(AppBundleList, version, bundles)

} // namespace GameCore
