/*
 * Ties the World's begin and end of a build to a scope's lifetime.
 */
#include "platform/engine/BuildScope.h"

#include "platform/engine/World.h"

namespace platform::engine {

BuildScope::BuildScope() {
    World::Get().BeginBuild();
}
BuildScope::~BuildScope() {
    World::Get().EndBuild();
}

}  // namespace platform::engine
