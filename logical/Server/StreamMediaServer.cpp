/*
 * Holds one stream media server's name, address, port and protocol and changes them in step with
 * its stored row. Modify and SetProtocol both copy the values, alter the copy, write it to the
 * store, then publish it and post a notification. m_changeMutex covers that whole sequence, while
 * m_valueMutex is taken only for short accesses to m_values, so the getters do not wait for the
 * store.
 */
#include "logical/Server/StreamMediaServer.h"

#include "logical/Common/RowField.h"
#include "logical/Entity/DatabaseSession/SMSSession.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Server/SMSManager.h"

namespace orka6300 {

CStreamMediaServer::CStreamMediaServer(int id, const std::string& name, const std::string& address, std::uint16_t port,
                                       int protocol)
    : CEntity(id), m_factory(this)
{
    m_values.ID = id;
    m_values.name = name;
    m_values.address = address;
    m_values.port = port;
    m_values.protocol = protocol;
}

CStreamMediaServer::~CStreamMediaServer() = default;

WriteAnswer CStreamMediaServer::Modify(const std::string& nameText, const std::string& addressText, std::uint16_t port)
{
    // Brought into stored form first, so that the empty check and the comparisons below judge the
    // text that would be written.
    const std::string name = StoredText(nameText, CSMSManager::kMaxTextBytes);
    const std::string address = StoredText(addressText, CSMSManager::kMaxTextBytes);
    ZUT_Guard change(m_changeMutex);
    if (name.empty() || address.empty() || port == 0)
        return EntityCode(3);
    StreamMediaServerStruct values = GetServerInfo();
    // The lookup is made only when the address or port changes, so a plain rename cannot be
    // refused with code 108. The server's own ID goes along with the new values.
    if ((values.address != address || values.port != port) &&
        GetSMSManager()->IsAddressUsed(name, address, port, GetID()))
        return EntityCode(108);
    if (values.name == name && values.address == address && values.port == port)
        return WriteAnswer();
    values.name = name;
    values.address = address;
    values.port = port;
    // Stored first: a change the store refuses leaves the server as it was.
    if (StoreResult stored = WriteRow(values); !stored)
        return stored;
    {
        std::lock_guard<std::mutex> lock(m_valueMutex);
        m_values = values;
    }
    // Also posted when only the name changed.
    PostNotification(IStreamMediaServerObserver::Param(GetID(), IStreamMediaServerObserver::AddressChanged));
    return WriteAnswer();
}

WriteAnswer CStreamMediaServer::SetProtocol(int protocol)
{
    ZUT_Guard change(m_changeMutex);
    StreamMediaServerStruct values = GetServerInfo();
    if (values.protocol == protocol)
        return WriteAnswer();
    values.protocol = protocol;
    if (StoreResult stored = WriteRow(values); !stored)
        return stored;
    {
        std::lock_guard<std::mutex> lock(m_valueMutex);
        // Assigning the one field is enough: m_changeMutex has kept other changes out since the
        // copy was taken.
        m_values.protocol = protocol;
    }
    PostNotification(IStreamMediaServerObserver::Param(GetID(), IStreamMediaServerObserver::ProtocolChanged));
    return WriteAnswer();
}

// Writes all four values at once, whichever of them changed. For a server that is no longer valid
// the row is left alone and a default result returned.
StoreResult CStreamMediaServer::WriteRow(const StreamMediaServerStruct& values)
{
    // A deleted server's ID may already belong to a new server.
    if (!IsValid())
        return StoreResult();
    return SMSSession::Update(values.name, values.address, values.port, values.protocol, GetID());
}

std::string CStreamMediaServer::GetName() const
{
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_values.name;
}

std::string CStreamMediaServer::GetAddress() const
{
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_values.address;
}

std::uint16_t CStreamMediaServer::GetPort() const
{
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_values.port;
}

int CStreamMediaServer::GetProtocol() const
{
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_values.protocol;
}

// One lock covers the whole copy, so the fields belong together; calling the separate getters in
// turn could mix values from before and after a Modify.
StreamMediaServerStruct CStreamMediaServer::GetServerInfo() const
{
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_values;
}

// Port and address are compared under one lock, so an old port paired with a new address cannot
// match.
bool CStreamMediaServer::HasAddress(const std::string& address, std::uint16_t port) const
{
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_values.port == port && m_values.address == address;
}

void CStreamMediaServer::PostNotification(const IStreamMediaServerObserver::Param& param)
{
    PostNotifyTask(m_factory, &CStreamMediaServer::NotifyObservers, param);
}

void CStreamMediaServer::NotifyObservers(const IStreamMediaServerObserver::Param& param)
{
    m_observers.Notify(&IStreamMediaServerObserver::OnStreamMediaServerChanged, param);
}

} // namespace orka6300
