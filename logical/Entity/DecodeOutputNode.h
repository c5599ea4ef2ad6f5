/*
 * Declares the node that stands for a decode output in a group, and its sub-system variant.
 * Identity, group link and device link come from three bases, to which the node adds its name, its
 * sequence and its online state. Attach, detach and info are virtual, because the variant has a
 * second device interface to keep in step with the first. Methods ending in Locked leave the
 * locking to their caller.
 */
#pragma once

// A video output of a decoding device (or of a matrix decoding sub-system)
// placed in a group.

#include <atomic>
#include <string>

#include "Base/Task.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Entity/EntityObservers.h"
#include "logical/Entity/GroupElement.h"
#include "logical/Entity/ObserverList.h"

namespace orka6300 {

// The device may come and go during the node's life, while its ID, PID and stored output ID stay.
// As the device's observer the node receives its events, and it passes state changes on to
// observers of its own.
class CDecodeOutputNode : public CEntity,
                          public CGroupElement,
                          public CDeviceElement<IAbstractDecodeOutput>,
                          public IAbstractDecodeOutputObserver
{
public:
    // Bound to the device object at once.
    CDecodeOutputNode(int id, const std::string& name, CGroup* group, IAbstractDecodeOutput* device, int sequence);
    // From a row: unbound.
    CDecodeOutputNode(int id, const std::string& name, CGroup* group, int absDecodeOutputID, const std::string& pid,
                      int sequence);

    virtual DecodeOutputStruct GetDecodeOutputInfo() const;
    virtual bool AttachDevice(IAbstractDecodeOutput* device);
    virtual void DetachDevice();
    bool IsBoundTo(IAbstractDecodeOutput* device) const;

    std::string GetPID() const override { return m_pid; }
    std::string GetName() const { return m_name.Get(); }
    int GetAbsDecodeOutputID() const { return m_absDecodeOutputID; }
    bool IsOnline() const { return m_online.load(); }
    // Asks the virtual IsSubsystemElement, so the answer is right through a base pointer too.
    bool IsSubsystem() const { return IsSubsystemElement(); }

    int GetDecodeOutputNo() const { return Read(&IAbstractDecodeOutput::GetDecodeOutputNo, 0); }
    int GetDecodeOutputType() const { return Read(&IAbstractDecodeOutput::GetDecodeOutputType, -1); }
    int GetDecodeChannelNo() const { return Read(&IAbstractDecodeOutput::GetDecodeChannelNo, -1); }
    int GetDecodeOutputState() const { return Read(&IAbstractDecodeOutput::GetDecodeOutputState, 1); }
    bool SetDecodeOutputParam(int value);

    WriteAnswer SetName(const std::string& name);
    bool SetSequence(int sequence);
    int GetSequence() const;

    bool AddObserver(IDecodeOutputObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(IDecodeOutputObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(IDecodeOutputObserver* observer) { return m_observers.RemoveAndWait(observer); }
    void PostNotification(const IDecodeOutputObserver::Param& param);
    void NotifyObservers(const IDecodeOutputObserver::Param& param);

    void OnDecodeOutputChanged(const AbstractDecodeOutputEvent& event) override;

protected:
    // Protected, so that a node can neither live on the stack nor be deleted directly by a holder;
    // the containers keep counted references.
    ~CDecodeOutputNode() override = default;

    // The caller holds the write lock.
    void BindLocked(IAbstractDecodeOutput* device);
    void UnbindLocked();
    // The caller holds the read lock.
    void FillInfoLocked(DecodeOutputStruct& info) const;

private:
    CGuardedText m_name;
    // Fixed at construction, from the device or from the row. Being const, both can be read
    // without a lock, and they still identify the output while no device is bound.
    const int m_absDecodeOutputID;
    const std::string m_pid;
    // Atomic, because SetSequence and the device's event handler write these two without taking
    // the node's lock.
    std::atomic<int> m_sequence;
    std::atomic<bool> m_online;
    CObserverList<IDecodeOutputObserver> m_observers;
    // Declared last, so that it goes first: its destruction waits for a
    // notification that is running on another thread before the list goes.
    Base::CScopedRunnableMethodFactory<CDecodeOutputNode> m_factory;
};

// Adds the sub-system interface of the same device to the plain node. The overrides keep both
// bases bound and released together.
class CSubsystemDecodeOutputNode : public CDecodeOutputNode, public CSubsystemElement<IAbstractSubsystemDecodeOutput>
{
public:
    // One device object serves both bases, as the plain output and as the sub-system interface, so
    // it has to implement both.
    CSubsystemDecodeOutputNode(int id, const std::string& name, CGroup* group, IAbstractSubsystemDecodeOutput* device,
                               int sequence);
    // From a row: both bases start without a device.
    CSubsystemDecodeOutputNode(int id, const std::string& name, CGroup* group, int absDecodeOutputID,
                               const std::string& pid, int sequence);

    bool IsSubsystemElement() const override { return true; }
    DecodeOutputStruct GetDecodeOutputInfo() const override;
    bool AttachDevice(IAbstractDecodeOutput* device) override;
    void DetachDevice() override;
    SubsystemDecodeOutputInfo GetSubsystemDecodeOutputInfo() const;

protected:
    ~CSubsystemDecodeOutputNode() override = default;
};

} // namespace orka6300
