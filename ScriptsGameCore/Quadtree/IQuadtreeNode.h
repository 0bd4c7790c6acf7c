#pragma once
// What an object filed in a quadtree sees of the node that holds it.
#include "engine/core/Math.h"

namespace GameCore {

class IQuadtreeNode {
public:
    virtual engine::Rect bounds() const = 0;
    virtual bool isLeaf() const = 0;

protected:
    ~IQuadtreeNode() = default;
};

} // namespace GameCore
