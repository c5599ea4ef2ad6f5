#pragma once

// A stream media server of the installation: a name with a network address
// and port that cameras may name for their streams. Only the list is kept;
// no server is contacted. Created and deleted only by CSMSManager.

#include <cstdint>
#include <mutex>
#include <string>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/Common/ElementStruct.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Entity/Entity.h"
#include "logical/Entity/ObserverList.h"
#include "logical/Plugin/AbstractDevice.h"
#include "zut/zut.h"

namespace orka6300 {

class IStreamMediaServerObserver : public IBaseObserver
{
public:
    enum Kind
    {
        AddressChanged = 0, // name, address or port
        ProtocolChanged = 1,
    };

    struct Param
    {
        Param(int serverID, int kind) : serverID(serverID), kind(kind) {}
        int serverID;
        int kind;
    };

    virtual void OnStreamMediaServerChanged(const Param& param) = 0;
};

class CStreamMediaServer : public CEntity, private Base::CNonThreadSafe
{
public:
    CStreamMediaServer(int id, const std::string& name, const std::string& address, std::uint16_t port, int protocol);

    // Code 3 for an empty name or address or port 0, 108 when another
    // server has the address and port, or the store's refusal (the server as
    // it was). Made also when nothing changed.
    WriteAnswer Modify(const std::string& name, const std::string& address, std::uint16_t port);
    // The store's refusal leaves the server as it was.
    WriteAnswer SetProtocol(int protocol);

    std::string GetName() const;
    std::string GetAddress() const;
    std::uint16_t GetPort() const;
    int GetProtocol() const;
    StreamMediaServerStruct GetServerInfo() const;
    // Whether the server has exactly this address and port.
    bool HasAddress(const std::string& address, std::uint16_t port) const;

    bool AddObserver(IStreamMediaServerObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(IStreamMediaServerObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(IStreamMediaServerObserver* observer)
    {
        return observer != nullptr && m_observers.RemoveAndWait(observer);
    }
    void PostNotification(const IStreamMediaServerObserver::Param& param);
    void NotifyObservers(const IStreamMediaServerObserver::Param& param);

protected:
    ~CStreamMediaServer() override;

private:
    StoreResult WriteRow(const StreamMediaServerStruct& values);

    // m_values is read under m_valueMutex, held only for the copy and never
    // while another lock is taken; m_changeMutex keeps changes one at a time
    // and is held across the duplicate test of other servers.
    StreamMediaServerStruct m_values;
    mutable std::mutex m_valueMutex;
    ZUT_Mutex m_changeMutex;
    CObserverList<IStreamMediaServerObserver> m_observers;
    // Destroyed first: waits for a notification running on the loop.
    Base::CScopedRunnableMethodFactory<CStreamMediaServer> m_factory;
};

} // namespace orka6300
