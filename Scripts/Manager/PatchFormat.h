#pragma once
// Texts the patch flow writes into its log lines and results.
#include <cstdint>
#include <exception>
#include <string>

#include "engine/content/AsyncOperationBase.h"

namespace GameCore::patch_format {

// "1,234,567": thousands separators, no decimals.
std::string GroupThousands(std::int64_t value);
// The shortest default text of a float: "30", "2.5".
std::string FloatText(float value);
// what() of the exception; empty for none.
std::string ExceptionMessage(const std::exception_ptr& error);
// The throw site's stack of an engine error; empty for other exceptions.
std::string ExceptionStackTrace(const std::exception_ptr& error);
// "None", "Succeeded", "Failed".
const char* StatusName(engine::content::AsyncOperationStatus status);

} // namespace GameCore::patch_format
