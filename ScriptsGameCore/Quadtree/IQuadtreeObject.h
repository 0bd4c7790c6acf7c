#pragma once
// The contract of an object a quadtree files: its bounding rectangle (read often, so keep it
// cheap), the node that holds it (written by the tree), and the activation notices of the camera
// view activation, which the tree itself never sends.
#include "ScriptsGameCore/Quadtree/IQuadtreeNode.h"

namespace GameCore {

class IQuadtreeObject {
public:
    virtual engine::Rect bounds() const = 0;
    virtual IQuadtreeNode* currentNode() const = 0;
    virtual void SetCurrentNode(IQuadtreeNode* node) = 0;
    virtual void OnQuadtreeActivate() = 0;
    virtual void OnQuadtreeDeactivate() = 0;

protected:
    ~IQuadtreeObject() = default;
};

} // namespace GameCore
