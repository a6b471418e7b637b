#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>

// One process-wide registry of services keyed by their type: single instances, lazily made single
// instances and factories. Tests call reset() so nothing registered survives from one test to the next.
class ServiceLocator final
{
public:
    static ServiceLocator &instance();

    template<typename T> void registerSingleton(std::shared_ptr<T> service)
    {
        m_entries[typeid(T)] = Entry { std::move(service), {}, false };
    }

    template<typename T> void registerLazySingleton(std::function<std::shared_ptr<T>()> make)
    {
        m_entries[typeid(T)] = Entry { nullptr, [make] { return std::shared_ptr<void>(make()); }, false };
    }

    template<typename T> void registerFactory(std::function<std::shared_ptr<T>()> make)
    {
        m_entries[typeid(T)] = Entry { nullptr, [make] { return std::shared_ptr<void>(make()); }, true };
    }

    template<typename T> bool isRegistered() const { return m_entries.count(typeid(T)) > 0; }

    // The registered service; throws std::logic_error when nothing of type T is registered.
    template<typename T> std::shared_ptr<T> get()
    {
        return std::static_pointer_cast<T>(resolve(typeid(T), typeid(T).name()));
    }

    // The registered service, or nullptr when nothing of type T is registered.
    template<typename T> std::shared_ptr<T> find() { return isRegistered<T>() ? get<T>() : nullptr; }

    template<typename T> void unregister() { m_entries.erase(typeid(T)); }

    void reset();

private:
    struct Entry
    {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> make;
        bool isFactory = false;
    };

    std::shared_ptr<void> resolve(std::type_index type, const char *name);

    std::map<std::type_index, Entry> m_entries;
};
