#pragma once

// The identity and observer slots every entity delegate forwards alike,
// kept in one place so the delegates differ only where their entities do.

#include <string>

#include "Base/RefCounted.h"

namespace orka6300 {
namespace detail {

template <class Interface, class Entity, class Observer>
class CEntityDelegate : public Interface
{
public:
    int GetID() const override { return m_entity->GetID(); }
    std::string GetName() const override { return m_entity->GetName(); }
    bool AddObserver(Observer* observer) override { return m_entity->AddObserver(observer); }
    bool RemoveObserver(Observer* observer) override { return m_entity->RemoveObserver(observer); }
    bool RemoveObserverAndWait(Observer* observer) override { return m_entity->RemoveObserverAndWait(observer); }

protected:
    explicit CEntityDelegate(const Base::CScopedRefptr<Entity>& entity) : m_entity(entity) {}

    const Base::CScopedRefptr<Entity> m_entity;
};

} // namespace detail
} // namespace orka6300
