#pragma once
// A raw text or bytes asset (source files, code modules, metadata). The bytes are kept as they
// were built; Text() reads them as UTF-8 text.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine::content {

class TextAsset : public Object {
public:
    TextAsset(std::string name, std::string bytes) : Object(std::move(name)), bytes_(std::move(bytes)) { }

    const std::string& Text() const { return bytes_; }
    std::span<const std::byte> Bytes() const { return std::as_bytes(std::span(bytes_.data(), bytes_.size())); }
    std::size_t Length() const { return bytes_.size(); }

private:
    std::string bytes_;
};

} // namespace engine::content
