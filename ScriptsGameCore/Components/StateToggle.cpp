/*
 * Registers StateToggle as a component; its behaviour sits in the header.
 */
#include "ScriptsGameCore/Components/StateToggle.h"

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(GameCore::StateToggle)
