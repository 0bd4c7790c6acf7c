#pragma once
// A registration that ends itself: destroying (or reassigning) the Connection unregisters the
// callback it stands for, so an owner that keeps it as a member cannot be called after it is gone.
#include <functional>
#include <utility>

namespace engine {

class [[nodiscard]] Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) { }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, nullptr)) { }
    Connection& operator=(Connection&& other) noexcept
    {
        if (this == &other)
            return *this;
        Disconnect();
        disconnect_ = std::exchange(other.disconnect_, nullptr);
        return *this;
    }
    ~Connection() { Disconnect(); }

    void Disconnect()
    {
        auto fn = std::exchange(disconnect_, nullptr);
        if (fn)
            fn();
    }
    bool Connected() const { return static_cast<bool>(disconnect_); }
    // Keeps the registration for the lifetime of whatever holds it; the Connection no longer controls it.
    void Release() { disconnect_ = nullptr; }

private:
    std::function<void()> disconnect_;
};

} // namespace engine
