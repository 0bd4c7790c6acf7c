#include "engine/content/ContentCatalog.h"

#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <future>
#include <map>

#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentHash.h"
#include "engine/json/FileIo.h"
#include "engine/json/Json.h"

namespace engine::content {

namespace fs = std::filesystem;
namespace od = simdjson::ondemand;

namespace {

// The texts a loaded catalog's locations point into.
struct CatalogStorage {
    std::string arena; // reserved to the input size up front, so views into it stay valid
    std::deque<std::string> expanded; // internal ids after token expansion (can outgrow the input)

    std::string_view Keep(std::string_view text)
    {
        const std::size_t at = arena.size();
        arena.append(text);
        return std::string_view(arena.data() + at, text.size());
    }
};

// Locations in chunks of fixed capacity: addresses stay put while the catalog is read, without
// counting an array first (which is one more pass over the input).
class LocationChunks {
public:
    ResourceLocation& Emplace(
        std::string_view primaryKey, std::string_view internalId, std::string_view providerId, const ResourceType& type)
    {
        if (chunks_.empty() || chunks_.back().size() == kChunkSize) {
            chunks_.emplace_back().reserve(kChunkSize);
        }
        return chunks_.back().emplace_back(nullptr, primaryKey, internalId, providerId, type);
    }

private:
    static constexpr std::size_t kChunkSize = 4096;
    std::vector<std::vector<ResourceLocation>> chunks_;
};

// A catalog's locations live in two blocks, bundles and assets, each shared through aliasing
// pointers. Assets' dependency lists point into the bundle block; the catalog block holds the
// bundle block and owns everything the locator hands out, so nothing points back at it from
// inside (no cycle).
struct BundleBlock {
    std::shared_ptr<const CatalogStorage> texts;
    LocationChunks locations;
};

struct CatalogBlock {
    std::shared_ptr<const CatalogStorage> texts;
    std::shared_ptr<const BundleBlock> bundles;
    LocationChunks assets;
};

// What a thread keeps between catalog loads: the ondemand parser and the padded input buffer.
// Both are large (the buffer is the whole file; the parser's structural index and string
// copies add a few bytes per input byte), and fresh memory costs a page fault per 4 KiB on
// first touch, which is most of what a cold parse takes. Kept, they are allocated and faulted
// in once per thread instead of at every load. Scratch grown past kKeptCapacity is dropped
// after use, so one huge catalog does not stay in memory. A load nested in another on the same
// thread (a token expander that loads a catalog) gets scratch of its own.
class ParseScratch {
public:
    od::parser parser;

    // `size` bytes of input, padded as simdjson needs; the caller fills them. The buffer starts
    // on a cache line: reading a file into one that starts 16 bytes past it (where large
    // allocations land) made the kernel's copy about seven times slower where we measured it.
    simdjson::padded_string_view Input(std::size_t size)
    {
        const std::size_t needed = size + simdjson::SIMDJSON_PADDING;
        if (needed > inputCapacity_) {
            input_.reset(static_cast<char*>(::operator new[](needed, kInputAlignment)));
            inputCapacity_ = needed;
        }
        std::fill_n(input_.get() + size, simdjson::SIMDJSON_PADDING, '\0');
        return simdjson::padded_string_view(input_.get(), size, inputCapacity_);
    }
    char* InputData() const { return input_.get(); }

    class Lease {
    public:
        Lease() : scratch_(Slot() ? std::move(Slot()) : std::make_unique<ParseScratch>()) { }
        ~Lease()
        {
            if (scratch_->parser.capacity() <= kKeptCapacity && scratch_->inputCapacity_ <= kKeptCapacity) {
                Slot() = std::move(scratch_);
            }
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ParseScratch* operator->() const { return scratch_.get(); }

    private:
        std::unique_ptr<ParseScratch> scratch_;
    };

    static void ReleaseKept() { Slot().reset(); }

private:
    static constexpr std::size_t kKeptCapacity = std::size_t {32} << 20;
    static constexpr std::align_val_t kInputAlignment {64};
    static std::unique_ptr<ParseScratch>& Slot()
    {
        thread_local std::unique_ptr<ParseScratch> slot;
        return slot;
    }
    struct AlignedDelete {
        void operator()(char* p) const { ::operator delete[](p, kInputAlignment); }
    };
    std::unique_ptr<char[], AlignedDelete> input_;
    std::size_t inputCapacity_ = 0;
};

// Reads a catalog with simdjson's ondemand API: one pass that picks the members this reader
// knows straight out of the input, with no document tree in between. Member names are compared
// in their raw form (our writer never escapes them); members it does not know are skipped
// without a look inside, and the ".hash" check stands for the integrity of the whole file.
class CatalogReader {
public:
    CatalogReader(std::string_view sourceName, const ContentCatalog::TokenExpander& expand, std::size_t inputSize)
        : source_(sourceName),
          expand_(expand),
          storage_(std::make_shared<CatalogStorage>()),
          bundleBlock_(std::make_shared<BundleBlock>()),
          block_(std::make_shared<CatalogBlock>()),
          map_(std::make_shared<ResourceLocationMap>(std::string(sourceName)))
    {
        storage_->arena.reserve(inputSize + 1);
        bundleBlock_->texts = storage_;
        block_->texts = storage_;
        block_->bundles = bundleBlock_;
    }

    std::shared_ptr<ResourceLocationMap> Read(od::parser& parser, simdjson::padded_string_view json)
    {
        od::document document = parser.iterate(json);
        bool sawFormat = false;
        for (auto member : document.get_object()) {
            const od::raw_json_string name = member.key();
            od::value value = member.value();
            if (name == "format") {
                if (std::string_view(value.get_string()) != ContentCatalog::kFormat) {
                    Fail(
                        "it is not a content catalog (format is not \"" + std::string(ContentCatalog::kFormat) + "\")");
                }
                sawFormat = true;
            } else if (name == "version") {
                const std::int64_t version = value.get_int64();
                if (version != ContentCatalog::kFormatVersion) {
                    Fail("unsupported catalog version " + std::to_string(version));
                }
            } else if (name == "locatorId") {
                locatorId_ = std::string(std::string_view(value.get_string()));
            } else if (name == "providers") {
                for (auto item : value.get_array()) {
                    providers_.push_back(Intern(std::string_view(item.get_string())));
                }
            } else if (name == "types") {
                for (auto item : value.get_array()) {
                    types_.emplace_back(std::string_view(item.get_string()));
                }
            } else if (name == "bundles") {
                ReadBundles(value.get_array());
            } else if (name == "assets") {
                ReadAssets(value.get_array());
            }
        }
        // ondemand stops at the root's closing brace; anything after it is not a catalog.
        if (document.current_location().error() != simdjson::OUT_OF_BOUNDS) {
            Fail("it does not parse (content after the catalog object)");
        }
        if (!sawFormat) {
            Fail("it is not a content catalog (no \"format\" member)");
        }
        if (!locatorId_.empty()) {
            map_->SetLocatorId(std::move(locatorId_));
        }
        map_->AddBulk(std::move(block_), std::move(pending_));
        return std::move(map_);
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw CatalogError("Content catalog \"" + std::string(source_) + "\" is invalid: " + what);
    }

private:
    std::string_view Provider(std::uint64_t index) const
    {
        if (index >= providers_.size()) {
            Fail("provider index " + std::to_string(index) + " is out of range");
        }
        return providers_[index];
    }

    const ResourceType& Type(std::uint64_t index) const
    {
        if (index >= types_.size()) {
            Fail("type index " + std::to_string(index) + " is out of range");
        }
        return types_[index];
    }

    void ReadBundles(od::array array)
    {
        if (assetsSeen_ || bundlesSeen_) {
            Fail("\"bundles\" must come once, before \"assets\"");
        }
        bundlesSeen_ = true;
        for (auto item : array) {
            std::string_view key, internalId, bundleName, hash;
            std::uint64_t provider = UINT64_MAX;
            std::uint64_t crc = 0;
            std::int64_t size = 0;
            for (auto member : item.get_object()) {
                const od::raw_json_string name = member.key();
                od::value value = member.value();
                if (name == "key") {
                    key = storage_->Keep(value.get_string());
                } else if (name == "internalId") {
                    const std::string_view raw = value.get_string();
                    internalId = expand_ ? std::string_view(storage_->expanded.emplace_back(expand_(raw)))
                                         : storage_->Keep(raw);
                } else if (name == "provider") {
                    provider = value.get_uint64();
                } else if (name == "bundleName") {
                    bundleName = storage_->Keep(value.get_string());
                } else if (name == "hash") {
                    hash = storage_->Keep(value.get_string());
                } else if (name == "crc") {
                    crc = value.get_uint64();
                } else if (name == "size") {
                    size = value.get_int64();
                }
            }
            if (key.empty() || internalId.empty()) {
                Fail("bundle " + std::to_string(bundles_.size()) + " has no key or internal id");
            }
            if (!ContentHash::IsHash128Hex(hash)) {
                Fail("bundle \"" + std::string(key) + "\" has no 32-character hex hash");
            }
            if (crc > UINT32_MAX || size < 0) {
                Fail("bundle \"" + std::string(key) + "\" has an invalid CRC or size");
            }
            ResourceLocation& location
                = bundleBlock_->locations.Emplace(key, internalId, Provider(provider), ResourceType::AssetBundle());
            location.SetData(
                std::make_shared<AssetBundleRequestOptions>(std::string(bundleName.empty() ? key : bundleName),
                    std::string(hash), static_cast<std::uint32_t>(crc), size));
            bundles_.emplace_back(bundleBlock_, &location);
            pending_.push_back({key, &location});
        }
        singleDeps_.assign(bundles_.size(), Dependencies {});
    }

    struct Dependencies {
        std::shared_ptr<const LocationList> list;
        std::size_t hash = 0;
    };

    static Dependencies MakeDependencies(LocationList list)
    {
        const std::size_t hash = ResourceLocation::DependencyHash(list);
        return {std::make_shared<const LocationList>(std::move(list)), hash};
    }

    const Dependencies& DependenciesFor(const std::vector<std::uint32_t>& indices)
    {
        for (const auto index : indices) {
            if (index >= bundles_.size()) {
                Fail("bundle index " + std::to_string(index) + " is out of range");
            }
        }
        if (indices.size() == 1) {
            auto& slot = singleDeps_[indices[0]];
            if (!slot.list) {
                slot = MakeDependencies(LocationList {bundles_[indices[0]]});
            }
            return slot;
        }
        auto& slot = multiDeps_[indices];
        if (!slot.list) {
            LocationList list;
            for (const auto index : indices) {
                list.push_back(bundles_[index]);
            }
            slot = MakeDependencies(std::move(list));
        }
        return slot;
    }

    void ReadAssets(od::array array)
    {
        if (assetsSeen_) {
            Fail("\"assets\" must come once");
        }
        assetsSeen_ = true;
        std::vector<std::string_view> keys;
        std::vector<std::uint32_t> bundleIndices;
        for (auto item : array) {
            keys.clear();
            bundleIndices.clear();
            std::string_view internalId;
            std::uint64_t provider = UINT64_MAX;
            std::uint64_t type = UINT64_MAX;
            for (auto member : item.get_object()) {
                const od::raw_json_string name = member.key();
                od::value value = member.value();
                if (name == "keys") {
                    for (auto k : value.get_array()) {
                        keys.push_back(storage_->Keep(k.get_string()));
                    }
                } else if (name == "internalId") {
                    internalId = storage_->Keep(value.get_string());
                } else if (name == "provider") {
                    provider = value.get_uint64();
                } else if (name == "type") {
                    type = value.get_uint64();
                } else if (name == "bundles") {
                    for (auto b : value.get_array()) {
                        const std::uint64_t index = b.get_uint64();
                        bundleIndices.push_back(index > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(index));
                    }
                }
            }
            if (keys.empty() || keys.front().empty()) {
                Fail("asset " + std::to_string(assetCount_) + " has no address");
            }
            ResourceLocation& location
                = block_->assets.Emplace(keys.front(), internalId, Provider(provider), Type(type));
            if (!bundleIndices.empty()) {
                const Dependencies& deps = DependenciesFor(bundleIndices);
                location.SetDependencies(deps.list, deps.hash);
            }
            for (const auto key : keys) {
                pending_.push_back({key, &location});
            }
            ++assetCount_;
        }
    }

    std::string_view source_;
    const ContentCatalog::TokenExpander& expand_;
    std::shared_ptr<CatalogStorage> storage_;
    std::shared_ptr<BundleBlock> bundleBlock_;
    std::shared_ptr<CatalogBlock> block_;
    std::string locatorId_;
    std::vector<std::string_view> providers_;
    std::vector<ResourceType> types_;
    LocationList bundles_;
    std::vector<Dependencies> singleDeps_;
    std::map<std::vector<std::uint32_t>, Dependencies> multiDeps_;
    std::shared_ptr<ResourceLocationMap> map_;
    std::vector<ResourceLocationMap::BulkEntry> pending_;
    bool bundlesSeen_ = false;
    bool assetsSeen_ = false;
    std::size_t assetCount_ = 0;
};

std::shared_ptr<ResourceLocationMap> IndexPadded(od::parser& parser, simdjson::padded_string_view json,
    const ContentCatalog::TokenExpander& expand, std::string_view sourceName)
{
    CatalogReader reader(sourceName, expand, json.size());
    try {
        return reader.Read(parser, json);
    } catch (const simdjson::simdjson_error& error) {
        reader.Fail(std::string("it does not parse (") + error.what() + ")");
    }
}

std::string Trimmed(std::string text)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

} // namespace

std::string ContentCatalog::Serialize() const
{
    using engine::json::Json;
    std::vector<std::string> providers;
    std::vector<std::string> types;
    const auto indexOf = [](std::vector<std::string>& table, const std::string& value) {
        const auto it = std::find(table.begin(), table.end(), value);
        if (it != table.end()) {
            return static_cast<std::size_t>(it - table.begin());
        }
        table.push_back(value);
        return table.size() - 1;
    };

    Json bundlesJson = Json::array();
    for (const auto& bundle : bundles) {
        Json entry = Json::object();
        entry["key"] = bundle.key;
        entry["internalId"] = bundle.internalId;
        entry["provider"] = indexOf(providers, bundle.providerId);
        entry["bundleName"] = bundle.bundleName;
        entry["hash"] = bundle.hash;
        entry["crc"] = bundle.crc;
        entry["size"] = bundle.size;
        bundlesJson.push_back(std::move(entry));
    }
    Json assetsJson = Json::array();
    for (const auto& asset : assets) {
        Json entry = Json::object();
        entry["keys"] = asset.keys;
        if (!asset.internalId.empty() && (asset.keys.empty() || asset.internalId != asset.keys.front())) {
            entry["internalId"] = asset.internalId;
        }
        entry["provider"] = indexOf(providers, asset.providerId);
        entry["type"] = indexOf(types, asset.type);
        entry["bundles"] = asset.bundles;
        assetsJson.push_back(std::move(entry));
    }
    Json root = Json::object();
    root["format"] = kFormat;
    root["version"] = kFormatVersion;
    root["locatorId"] = locatorId;
    root["buildTarget"] = buildTarget;
    root["providers"] = providers;
    root["types"] = types;
    root["bundles"] = std::move(bundlesJson);
    root["assets"] = std::move(assetsJson);
    return engine::json::WriteCompact(root);
}

void ContentCatalog::WriteFile(const fs::path& catalogPath) const
{
    const std::string bytes = Serialize();
    engine::json::WriteFileAtomically(catalogPath, bytes);
    engine::json::WriteFileAtomically(HashPathFor(catalogPath), ContentHash::Hash128Hex(bytes));
}

fs::path ContentCatalog::HashPathFor(const fs::path& catalogPath)
{
    fs::path hashPath = catalogPath;
    hashPath.replace_extension(kHashExtension);
    return hashPath;
}

std::shared_ptr<ResourceLocationMap> ContentCatalog::Index(
    std::string_view json, const TokenExpander& expand, std::string_view sourceName)
{
    const ParseScratch::Lease scratch;
    const simdjson::padded_string_view input = scratch->Input(json.size());
    std::copy(json.begin(), json.end(), scratch->InputData());
    return IndexPadded(scratch->parser, input, expand, sourceName);
}

void ContentCatalog::ReleaseReaderMemory() { ParseScratch::ReleaseKept(); }

std::shared_ptr<ResourceLocationMap> ContentCatalog::LoadFile(const fs::path& catalogPath, const TokenExpander& expand)
{
    const std::string name = catalogPath.generic_string();
    std::error_code ec;
    if (!fs::is_regular_file(catalogPath, ec)) {
        throw CatalogError("Content catalog \"" + name + "\" cannot be read: no such file");
    }
    const fs::path hashPath = HashPathFor(catalogPath);
    std::string expected;
    try {
        expected = Trimmed(engine::json::ReadFile(hashPath));
    } catch (const std::exception&) {
        throw CatalogError(
            "Content catalog \"" + name + "\" has no readable hash file \"" + hashPath.generic_string() + "\"");
    }
    std::transform(expected.begin(), expected.end(), expected.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    // Straight into the parser's padded input: no second copy.
    std::ifstream in(catalogPath, std::ios::binary | std::ios::ate);
    if (!in) {
        throw CatalogError("Content catalog \"" + name + "\" cannot be read");
    }
    const auto size = static_cast<std::size_t>(in.tellg());
    const ParseScratch::Lease scratch;
    const simdjson::padded_string_view input = scratch->Input(size);
    in.seekg(0);
    if (!in.read(scratch->InputData(), static_cast<std::streamsize>(size))) {
        throw CatalogError("Content catalog \"" + name + "\" cannot be read");
    }
    const std::string_view bytes(input.data(), size);

    // The digest (a few ms for a large catalog) runs beside the parse; both only read the
    // buffer. Where no thread can be started it runs deferred, after the parse. The hash is
    // judged first, so a file that is not the one its ".hash" names is reported as such even
    // when it does not parse either.
    auto digest
        = std::async(std::launch::async | std::launch::deferred, [bytes] { return ContentHash::Hash128Hex(bytes); });
    std::shared_ptr<ResourceLocationMap> map;
    std::exception_ptr indexError;
    try {
        map = IndexPadded(scratch->parser, input, expand, name);
    } catch (...) {
        indexError = std::current_exception();
    }
    const std::string actual = digest.get();
    if (expected != actual) {
        throw CatalogError("Content catalog \"" + name + "\" does not match its hash file (expected " + expected
            + ", the catalog hashes to " + actual + ")");
    }
    if (indexError) {
        std::rethrow_exception(indexError);
    }
    return map;
}

} // namespace engine::content
