/*
 * Ties a folder under the system temp path to an object's lifetime, with two random numbers in its
 * name to keep instances apart.
 */
#pragma once
// A fresh folder per test, removed afterwards.
#include <filesystem>
#include <random>
#include <string>

namespace engine::content::testing {

class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("gc_content_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        // canonical needs an existing path, so it follows the creation; it also resolves symlinks.
        path_ = std::filesystem::canonical(path_);
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace engine::content::testing
