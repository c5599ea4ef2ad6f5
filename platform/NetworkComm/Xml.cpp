/*
 * Appends pairs to a device list and hands out pointers to them in order of adding, replacing what
 * the caller's vector held.
 */
#include "NetworkComm/Security.h"

namespace networkcomm {
namespace userpermission {

void XmlDeviceList::Add(long long value, const std::string& device)
{
    XmlDevice d;
    d.value.SetData(value);
    d.device.SetData(device);
    m_devices.push_back(d);
}

void XmlDeviceList::Get(std::vector<const XmlDevice*>& devices) const
{
    devices.clear();
    for (const XmlDevice& d : m_devices)
        devices.push_back(&d);
}

} // namespace userpermission
} // namespace networkcomm
