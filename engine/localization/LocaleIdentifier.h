#pragma once
// What names a locale: its code ("en", "zh-TW"), compared exactly (case-sensitive).
#include <string>
#include <string_view>

namespace engine::localization {

class LocaleIdentifier {
public:
    LocaleIdentifier() = default;
    explicit LocaleIdentifier(std::string code) : code_(std::move(code)) { }

    const std::string& Code() const { return code_; }
    friend bool operator==(const LocaleIdentifier&, const LocaleIdentifier&) = default;

private:
    std::string code_;
};

} // namespace engine::localization
