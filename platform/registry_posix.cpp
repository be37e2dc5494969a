#include "platform/registry.h"

// There is no system registry here: the program reads an empty one, so
// every lookup finds nothing.
std::unique_ptr<Registry> systemRegistry()
{
    return std::make_unique<MemoryHive>();
}
