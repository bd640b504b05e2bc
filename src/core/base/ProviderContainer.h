#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnwick {

class ProviderContainer;

// Names one process-wide object and how to make it. Declare providers as inline constants in
// headers (`inline const Provider<Foo> fooProvider{...};`): the provider's address is its
// identity, so every translation unit reads the same instance.
template <typename T> class Provider
{
public:
    using Factory = std::function<std::unique_ptr<T>(ProviderContainer &)>;
    explicit Provider(Factory factory)
        : m_factory(std::move(factory))
    {
    }
    Provider(const Provider &) = delete;
    Provider &operator=(const Provider &) = delete;

private:
    friend class ProviderContainer;
    Factory m_factory;
};

// Holds the single instances of all providers. Each is made on its first read and lives as long
// as the container; they are destroyed in the reverse order of their creation, so an object
// outlives everything that read it while being made.
class ProviderContainer
{
public:
    ProviderContainer() = default;
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    template <typename T> T &read(const Provider<T> &provider)
    {
        const void *key = &provider;
        if (auto it = m_instances.find(key); it != m_instances.end()) {
            return *static_cast<T *>(it->second);
        }
        Q_ASSERT_X(!m_creating.count(key), "ProviderContainer::read", "provider depends on itself");
        m_creating.insert(key);
        std::unique_ptr<T> made = provider.m_factory(*this);
        m_creating.erase(key);
        T *raw = made.get();
        m_instances.emplace(key, raw);
        m_owned.push_back(std::shared_ptr<void>(made.release(), [](void *p) { delete static_cast<T *>(p); }));
        return *raw;
    }

    template <typename T> bool exists(const Provider<T> &provider) const
    {
        return m_instances.count(&provider) != 0;
    }

private:
    std::unordered_map<const void *, void *> m_instances;
    std::unordered_set<const void *> m_creating;
    std::vector<std::shared_ptr<void>> m_owned;
};

// The one container of the process, created on first use and never destroyed before exit.
ProviderContainer &globalProviderContainer();

// Installs a fresh container as the global one for the lifetime of the scope (tests).
class ScopedProviderContainer
{
public:
    ScopedProviderContainer();
    ~ScopedProviderContainer();
    ScopedProviderContainer(const ScopedProviderContainer &) = delete;
    ScopedProviderContainer &operator=(const ScopedProviderContainer &) = delete;
    ProviderContainer &container() { return *m_container; }

private:
    std::unique_ptr<ProviderContainer> m_container;
    ProviderContainer *m_previous;
};

} // namespace tarnwick
