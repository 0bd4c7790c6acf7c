#pragma once
// The name a profiling scope records its work under.
#include <string>
#include <utility>

namespace engine::render {

class ProfilingSampler {
public:
    explicit ProfilingSampler(std::string name) : name_(std::move(name)) { }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

} // namespace engine::render
