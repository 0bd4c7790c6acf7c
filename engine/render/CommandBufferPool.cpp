/*
 * Recycles command buffers through a per-engine service that owns them and lists the idle ones,
 * which Get draws from and Release refills.
 */
#include "engine/render/CommandBufferPool.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace engine::render {
namespace {

struct PoolService {
    explicit PoolService(Engine&) { }
    std::vector<std::unique_ptr<CommandBuffer>> all;
    std::vector<CommandBuffer*> free;
};

PoolService& Pool() { return Engine::Current().Service<PoolService>(); }

} // namespace

CommandBuffer& CommandBufferPool::Get(std::string name)
{
    PoolService& pool = Pool();
    // The pool grows just when nothing is idle; the new buffer passes through the free list so
    // that both cases share the code below.
    if (pool.free.empty()) {
        pool.all.push_back(std::make_unique<CommandBuffer>());
        pool.free.push_back(pool.all.back().get());
    }
    CommandBuffer* buffer = pool.free.back();
    pool.free.pop_back();
    buffer->SetName(std::move(name));
    return *buffer;
}

void CommandBufferPool::Release(CommandBuffer& buffer)
{
    PoolService& pool = Pool();
    const bool ours = std::any_of(
        pool.all.begin(), pool.all.end(), [&](const std::unique_ptr<CommandBuffer>& b) { return b.get() == &buffer; });
    // The second search keeps a buffer from entering the free list twice, which would let two Get
    // calls share it.
    if (!ours || std::find(pool.free.begin(), pool.free.end(), &buffer) != pool.free.end())
        return;
    buffer.Clear();
    pool.free.push_back(&buffer);
}

int CommandBufferPool::CountActive()
{
    const PoolService& pool = Pool();
    // Each free buffer is also in `all`: 5 made and 2 free give 3 active.
    return static_cast<int>(pool.all.size() - pool.free.size());
}

int CommandBufferPool::CountAll() { return static_cast<int>(Pool().all.size()); }

} // namespace engine::render
