#include "core/db/DbDamageEvents.h"

namespace tarnwick {

DbDamageEvents &DbDamageEvents::instance()
{
    // Made on first use and never destroyed: services connect to it for the life of the process.
    static DbDamageEvents *events = new DbDamageEvents();
    return *events;
}

} // namespace tarnwick
