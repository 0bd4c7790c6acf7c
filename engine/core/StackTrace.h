#pragma once
#include <string>

namespace engine {

// Text of the calling thread's stack, one frame per line ("  at <function>"), innermost first.
// `skip` drops that many frames above the caller. Symbols are demangled where the binary exports them.
std::string CaptureStackTrace(int skip = 0);

} // namespace engine
