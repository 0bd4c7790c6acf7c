/*
 * Turns numbers, held exceptions and operation states into plain text for logs and results,
 * rethrowing an exception pointer where its content has to be read.
 */
#include "Scripts/Manager/PatchFormat.h"

#include <sstream>

#include "engine/core/Errors.h"

namespace GameCore::patch_format {

std::string GroupThousands(std::int64_t value)
{
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The lead is the length of the first, shorter group. For 1234567 it is 1, so commas go
        // before digits 1 and 4, giving "1,234,567". For 123456 it is 0, and the test for i != 0
        // prevents a leading comma.
        if (i != 0 && i % 3 == lead) {
            out += ',';
        }
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

std::string FloatText(float value)
{
    std::ostringstream out;
    // A stream's default precision is six significant digits, and trailing zeros are dropped.
    out << value;
    return out.str();
}

std::string ExceptionMessage(const std::exception_ptr& error)
{
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

std::string ExceptionStackTrace(const std::exception_ptr& error)
{
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const engine::TracedError& e) {
        return e.StackTrace();
    } catch (...) {
        return {};
    }
}

const char* StatusName(engine::content::AsyncOperationStatus status)
{
    switch (status) {
    case engine::content::AsyncOperationStatus::Succeeded:
        return "Succeeded";
    case engine::content::AsyncOperationStatus::Failed:
        return "Failed";
    case engine::content::AsyncOperationStatus::None:
        break;
    }
    return "None";
}

} // namespace GameCore::patch_format
