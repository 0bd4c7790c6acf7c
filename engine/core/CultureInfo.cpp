#include "engine/core/CultureInfo.h"

#include <cstring>

#include <unicode/errorcode.h>
#include <unicode/locid.h>

namespace engine {

std::string CultureInfo::CurrentCultureName()
{
    const icu::Locale& locale = icu::Locale::getDefault();
    // ICU turns the C locale into en_US_POSIX; that is no culture anybody chose.
    if (std::strcmp(locale.getVariant(), "POSIX") == 0)
        return {};
    icu::ErrorCode status;
    std::string tag = locale.toLanguageTag<std::string>(status);
    if (status.isFailure() || tag == "und")
        return {};
    return tag;
}

} // namespace engine
