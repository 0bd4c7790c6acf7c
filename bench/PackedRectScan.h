#pragma once
// The baseline the quadtree benchmarks measure against: a bare scan of a packed array of rectangles
// for those that strictly overlap an area. The area's edges are read once and the four tests are
// combined without branches; the one branch left, on a hit, is rare and well predicted, which here
// beats writing every index and counting the hits.
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace gcbench {

// Replaces the contents of `found` (whose buffer is reused) with the indices of the rectangles that
// strictly overlap `area`.
inline void ScanPackedRects(const std::vector<engine::Rect>& rects, const engine::Rect& area, std::vector<int>& found)
{
    found.clear();
    const float x0 = area.x, x1 = area.XMax(), y0 = area.y, y1 = area.YMax();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const engine::Rect& r = rects[i];
        const bool hit = (r.x + r.width > x0) & (r.x < x1) & (r.y + r.height > y0) & (r.y < y1);
        if (hit)
            found.push_back(static_cast<int>(i));
    }
}

} // namespace gcbench
