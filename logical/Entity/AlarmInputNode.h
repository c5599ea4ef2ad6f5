#pragma once

// An alarm input of a device placed in a group.

#include <atomic>
#include <string>

#include "Base/Task.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Entity/EntityObservers.h"
#include "logical/Entity/GroupElement.h"
#include "logical/Entity/ObserverList.h"

namespace orka6300 {

class CAlarmInputNode : public CEntity,
                        public CGroupElement,
                        public CDeviceElement<IAbstractAlarmInput>,
                        public IAbstractAlarmInputObserver
{
public:
    // Bound to the device object at once.
    CAlarmInputNode(int id, const std::string& name, CGroup* group, IAbstractAlarmInput* device, int sequence);
    // From a row: unbound.
    CAlarmInputNode(int id, const std::string& name, CGroup* group, int absAlarmInputID, const std::string& pid,
                    int sequence);

    std::string GetPID() const override { return m_pid; }
    std::string GetName() const { return m_name.Get(); }
    int GetAbsAlarmInputID() const { return m_absAlarmInputID; }
    bool IsOnline() const { return m_online.load(); }
    // Alarm inputs have no sub-system form.
    bool IsSubsystem() const { return false; }

    int GetAlarmInputNo() const { return Read(&IAbstractAlarmInput::GetAlarmInputNo, -1); }
    int GetAlarmInputType() const { return Read(&IAbstractAlarmInput::GetAlarmInputType, 0); }
    // The kind the device reports for the alarm input (its type).
    int GetAlarmInputState() const { return GetAlarmInputType(); }
    int GetAlarmInputStatus() const { return Read(&IAbstractAlarmInput::GetAlarmInputStatus, -1); }
    bool GetAlarmInputParam(void* buffer, int kind);
    WriteAnswer SetAlarmInputParam(void* buffer, int kind);
    AlarmInputStruct GetAlarmInputInfo() const;
    // The device's name and the alarm input's own name joined by "_"; empty
    // when the device offers no name or nothing is bound.
    std::string GetDeviceDefinedName() const;
    WriteAnswer UpdateNameFromDevice();

    WriteAnswer SetName(const std::string& name);
    bool SetSequence(int sequence);
    int GetSequence() const;

    bool AttachDevice(IAbstractAlarmInput* device);
    void DetachDevice();
    bool IsBoundTo(IAbstractAlarmInput* device) const;

    bool AddObserver(IAlarmInputObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(IAlarmInputObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(IAlarmInputObserver* observer) { return m_observers.RemoveAndWait(observer); }
    void PostNotification(const IAlarmInputObserver::Param& param);
    void NotifyObservers(const IAlarmInputObserver::Param& param);

    void OnAlarmInputChanged(const AbstractAlarmInputEvent& event) override;

protected:
    ~CAlarmInputNode() override = default;

private:
    CGuardedText m_name;
    const int m_absAlarmInputID;
    const std::string m_pid;
    std::atomic<int> m_sequence;
    std::atomic<bool> m_online;
    CObserverList<IAlarmInputObserver> m_observers;
    // Declared last, so that it goes first: its destruction waits for a
    // notification that is running on another thread before the list goes.
    Base::CScopedRunnableMethodFactory<CAlarmInputNode> m_factory;
};

} // namespace orka6300
