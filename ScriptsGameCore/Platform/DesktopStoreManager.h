#pragma once

#include "ScriptsGameCore/Common/Singleton.h"

namespace GameCore {

// The manager of the desktop store's integration. The integration itself is not part of the
// launcher, so it never reports itself initialised. One per scene object.
class DesktopStoreManager : public Singleton<DesktopStoreManager> {
public:
    static bool Initialized() { return false; }

    bool DisallowMultipleComponent() const override { return true; }
};

} // namespace GameCore
