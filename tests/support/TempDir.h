#pragma once
// A fresh folder per test (its canonical path, so confinement checks compare like with like),
// removed with everything in it when the object goes.
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace gctest {

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "gc_test")
    {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path()
            / (std::string(prefix) + "_" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
        path_ = std::filesystem::canonical(path_);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace gctest
