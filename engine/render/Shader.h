#pragma once
// A shader as the pipeline sees it: a name and the tags of its passes. Drawing settings pick the
// renderers whose shader has a pass with one of their tags.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/ShaderTagId.h"

namespace engine::render {

class Shader {
public:
    Shader(std::string name, std::vector<ShaderTagId> passTags) : name_(std::move(name)), passTags_(std::move(passTags))
    {
    }

    const std::string& Name() const { return name_; }
    const std::vector<ShaderTagId>& PassTags() const { return passTags_; }
    bool HasPass(const ShaderTagId& tag) const
    {
        return std::find(passTags_.begin(), passTags_.end(), tag) != passTags_.end();
    }

private:
    std::string name_;
    std::vector<ShaderTagId> passTags_;
};

} // namespace engine::render
