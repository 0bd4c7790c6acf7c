#pragma once
// The baseline the quadtree benchmarks measure against: a bare scan of a packed array of rectangles
// for those that strictly overlap an area, with branch-free tests and a compacting write, so it is
// as fast as a plain scan gets.
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace gcbench {

// Writes the indices of the rectangles that strictly overlap `area` to the front of `found` (sized
// once to hold them all) and returns how many there are.
inline std::size_t ScanPackedRects(
    const std::vector<engine::Rect>& rects, const engine::Rect& area, std::vector<int>& found)
{
    if (found.size() < rects.size())
        found.resize(rects.size());
    const float x0 = area.x, x1 = area.XMax(), y0 = area.y, y1 = area.YMax();
    int* out = found.data();
    std::size_t n = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const engine::Rect& r = rects[i];
        const bool hit = (r.x + r.width > x0) & (r.x < x1) & (r.y + r.height > y0) & (r.y < y1);
        out[n] = static_cast<int>(i);
        n += hit;
    }
    return n;
}

} // namespace gcbench
