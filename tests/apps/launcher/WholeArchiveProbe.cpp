// Nothing refers to this file's symbols: the type is there only when the archive is linked whole.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

namespace gctest {

class WholeArchiveProbe : public engine::Behaviour {
public:
    int value = 0;
};

} // namespace gctest

GC_REGISTER_COMPONENT(gctest::WholeArchiveProbe, "value", &gctest::WholeArchiveProbe::value)
