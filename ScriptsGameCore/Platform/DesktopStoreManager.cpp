/*
 * Registers DesktopStoreManager as an engine component at file scope.
 */
#include "ScriptsGameCore/Platform/DesktopStoreManager.h"

GC_REGISTER_COMPONENT(GameCore::DesktopStoreManager)
