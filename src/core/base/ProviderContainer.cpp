/*
 * Tracks which container is the global one and tears containers down newest object first.
 */
#include "core/base/ProviderContainer.h"

namespace tarnwick {

namespace {
ProviderContainer *g_current = nullptr;
} // namespace

ProviderContainer::~ProviderContainer()
{
    // Popped one by one because a vector's own destructor doesn't guarantee this order.
    while (!m_owned.empty()) {
        m_owned.pop_back();
    }
}

ProviderContainer &globalProviderContainer()
{
    if (!g_current) {
        // Lives until the process ends, like the state it holds.
        g_current = new ProviderContainer;
    }
    return *g_current;
}

ScopedProviderContainer::ScopedProviderContainer()
    : m_container(std::make_unique<ProviderContainer>())
    , m_previous(g_current)
{
    g_current = m_container.get();
}

ScopedProviderContainer::~ScopedProviderContainer()
{
    // Restored first, so a destructor that reads the global container doesn't reach the one being
    // destroyed.
    g_current = m_previous;
    m_container.reset();
}

} // namespace tarnwick
