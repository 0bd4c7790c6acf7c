/*
 * Carries out drawing at once, straight into the target texture's pixels. Buffered commands and
 * direct calls change the same target, view and projection, so a draw uses whatever was set last
 * before it. Drawing filters the culled renderers, sorts them, fills a rectangle for each one that
 * projects to one, then reports to the profiler and the draw record.
 */
#include "engine/render/ScriptableRenderContext.h"

#include <algorithm>
#include <cstdint>

#include "engine/render/GlobalTextures.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderError.h"
#include "engine/render/RenderProfiler.h"

namespace engine::render {
namespace {

bool Selected(const Renderer& renderer, const DrawingSettings& drawing, const FilteringSettings& filtering)
{
    if (!filtering.renderQueueRange.Contains(renderer.RenderQueue()))
        return false;
    // The layer is a bit index: layer 5 tests the bit worth 32. SetLayer's clamp to 0-31 keeps the
    // shift defined.
    if ((static_cast<std::uint32_t>(filtering.layerMask) & (1u << renderer.Layer())) == 0)
        return false;
    if ((filtering.renderingLayerMask & renderer.RenderingLayerMask()) == 0)
        return false;
    const auto& material = renderer.GetMaterial();
    if (!material || !material->GetShader())
        return false;
    // An empty tag list selects nothing, since any_of over no elements is false.
    return std::any_of(drawing.shaderPassNames.begin(), drawing.shaderPassNames.end(),
        [&](const ShaderTagId& tag) { return material->GetShader()->HasPass(tag); });
}

void Sort(std::vector<Ref<Renderer>>& renderers, const DrawingSettings& drawing)
{
    if (drawing.sortingCriteria == SortingCriteria::None)
        return;
    const bool frontToBack = drawing.sortingCriteria == SortingCriteria::CommonOpaque;
    // Squared distance gives the same order as distance without taking a root.
    auto distance
        = [&](const Ref<Renderer>& r) { return (r->WorldBounds().center - drawing.cameraPosition).SqrMagnitude(); };
    std::stable_sort(renderers.begin(), renderers.end(), [&](const Ref<Renderer>& a, const Ref<Renderer>& b) {
        // The queue outranks distance: 2000 draws before 2450 however far away it is. Full ties
        // keep the culling order, because the sort is stable.
        if (a->RenderQueue() != b->RenderQueue())
            return a->RenderQueue() < b->RenderQueue();
        return frontToBack ? distance(a) < distance(b) : distance(a) > distance(b);
    });
}

} // namespace

void ScriptableRenderContext::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection)
{
    view_ = view;
    projection_ = projection;
}

Texture2D& ScriptableRenderContext::TargetTexture() const
{
    // SetRenderTarget accepts a handle without a texture, so its absence shows up only here, at
    // first use.
    Texture2D* texture = target_.Texture();
    if (texture == nullptr)
        throw RenderError("The render target \"" + target_.Name() + "\" has no texture to draw into");
    return *texture;
}

void ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer)
{
    for (const RenderCommand& command : buffer.Commands()) {
        if (auto* matrices = std::get_if<SetViewProjectionCommand>(&command))
            SetViewProjectionMatrices(matrices->view, matrices->projection);
        else if (auto* global = std::get_if<SetGlobalTextureCommand>(&command))
            GlobalTextures::Set(global->name, global->texture);
        else if (auto* clear = std::get_if<ClearRenderTargetCommand>(&command))
            ClearRenderTarget(clear->flags, clear->color);
    }
}

void ScriptableRenderContext::ClearRenderTarget(ClearFlag flags, Color color)
{
    // Depth and stencil are not kept, so only a colour clear changes pixels.
    Texture2D& texture = TargetTexture();
    // The texture was looked up before this test, so a depth-only clear also throws when there is
    // none.
    if (HasFlag(flags, ClearFlag::Color))
        Rasterizer::Clear(texture, color);
}

void ScriptableRenderContext::DrawRenderers(
    const CullingResults& culling, const DrawingSettings& drawing, const FilteringSettings& filtering)
{
    // Looked up first, so a missing texture throws before anything is counted or recorded.
    Texture2D& texture = TargetTexture();
    DrawRecord record {target_.Name(), {}};
    for (const auto& renderer : culling.visibleRenderers)
        if (renderer && Selected(*renderer, drawing, filtering))
            record.renderers.push_back(renderer);
    Sort(record.renderers, drawing);
    const Matrix4x4 viewProjection = projection_ * view_;
    for (const auto& renderer : record.renderers)
        if (auto rect = Rasterizer::DeviceRect(renderer->WorldBounds(), viewProjection))
            Rasterizer::FillRect(texture, Rasterizer::ToPixels(*rect, texture.Width(), texture.Height()),
                renderer->GetMaterial()->GetColor());
    // The count must be read before the move below gives the list away. It includes selected
    // renderers whose bounds gave no rectangle.
    RenderProfiler::CountDrawn(static_cast<int>(record.renderers.size()));
    draws_.push_back(std::move(record));
}

} // namespace engine::render
