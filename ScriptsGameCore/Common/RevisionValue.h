#pragma once
// A value that counts its assignments: every write adds one to the revision, also a write of the
// value it already holds, so a reader that remembers the revision sees each change. The count
// wraps from 2147483647 to -2147483648 (computed unsigned, so it never overflows a signed int).
// A plain value type: each copy carries its own value and count.
#include <cstdint>
#include <utility>

namespace GameCore {

template<class T> class RevisionValue {
public:
    RevisionValue() = default;

    const T& value() const { return _value; }
    void value(T newValue)
    {
        _value = std::move(newValue);
        revision_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(revision_) + 1u);
    }
    RevisionValue& operator=(T newValue)
    {
        value(std::move(newValue));
        return *this;
    }

    std::int32_t revision() const { return revision_; }
    // The revision goes back to 0; the value stays.
    void Reset() { revision_ = 0; }

    operator const T&() const { return _value; }

private:
    T _value {};
    std::int32_t revision_ = 0;
};

} // namespace GameCore
