#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::json {

// Raised for text that is not JSON and for JSON whose shape does not fit the record it is read
// into. The message is complete on its own (it names the key path or the position), so callers
// can log what() without adding context; Key() and Offset() let code react to the details.
class JsonError : public std::runtime_error {
public:
    // `key` is the dotted path of the member that failed ("outer.inner"), empty when the fault is
    // not tied to a member; `offset` is the byte offset of a parse error in the input text.
    explicit JsonError(std::string detail, std::string key = {}, std::optional<std::size_t> offset = std::nullopt);

    const std::string& Detail() const noexcept { return _detail; }
    const std::string& Key() const noexcept { return _key; }
    std::optional<std::size_t> Offset() const noexcept { return _offset; }

    // The same fault seen from the enclosing record: `outerKey` is put in front of the key path,
    // so a failure three records deep still names the whole path from the document root.
    JsonError WithOuterKey(std::string_view outerKey) const;

private:
    std::string _detail;
    std::string _key;
    std::optional<std::size_t> _offset;
};

} // namespace engine::json
