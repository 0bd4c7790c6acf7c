#include "engine/core/StackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace engine {
namespace {

// backtrace_symbols gives "module(mangled+0xoff) [0xaddr]"; keep the demangled function when there is
// one, else the module and offset, which is still enough for addr2line.
std::string DescribeFrame(const char* symbol)
{
    std::string text = symbol;
    auto open = text.find('(');
    auto plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return text;
    std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !demangled)
        return mangled;
    return demangled.get();
}

} // namespace

std::string CaptureStackTrace(int skip)
{
    std::array<void*, 64> frames {};
    int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
    std::string out;
    // Frame 0 is this function.
    for (int i = 1 + (skip > 0 ? skip : 0); i < count; ++i) {
        out += "  at ";
        out += symbols ? DescribeFrame(symbols.get()[i]) : std::string("?");
        out += '\n';
    }
    return out;
}

} // namespace engine
