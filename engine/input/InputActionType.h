#pragma once
namespace engine::input {

// Button: started and performed when a bound key goes down, canceled when the last bound key is
// released. Value: started when the value leaves zero, performed on each change while it is not
// zero, canceled when it returns to zero. PassThrough: performed on every change of any bound key,
// down or up; never started or canceled.
enum class InputActionType { Button, Value, PassThrough };

enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

} // namespace engine::input
