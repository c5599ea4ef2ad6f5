/*
 * Fills and refreshes the name and address cells of camera, alarm input and decode output rows. A
 * constructor copies the entity's current state into text, icon and data roles; afterwards OnEvent
 * looks at the state number of a notice and re-reads from the entity just the part that changed.
 * The name cell also carries the element's ID and kind, by which other code can recognise the row,
 * while the address cell holds the address and its sort text.
 */
#include "ElementItems.h"

#include "ElementMetaTypes.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/ItemRoles.h"

namespace UiDataController {

namespace {

// Camera, alarm input and decode output notices as the entity model numbers them.
enum
{
    // The two numberings overlap: 2 means online for a camera but renamed for the other kinds.
    // Camera events therefore need their own switch and must not go through OnNodeNameEvent.
    kCameraOnline = 2,
    kCameraOffline = 3,
    kCameraRenamed = 4,
    kNodeOnline = 0,
    kNodeOffline = 1,
    kNodeRenamed = 2,
};

QString Text(const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); }

// Alarm input and decode output names: online, offline, renamed.
template <class Item, class Event>
void OnNodeNameEvent(Item& item, const Event& event, QIcon (*online)(), QIcon (*offline)())
{
    // The icons arrive as functions, so a picture is fetched only when its state occurs. States
    // not listed leave the item as it is.
    switch (event.GetStateType()) {
    case kNodeOnline:
        item.setIcon(online());
        break;
    case kNodeOffline:
        item.setIcon(offline());
        break;
    case kNodeRenamed:
        // The notice only says that the name changed; the new one is read from the entity.
        item.setText(Text(item.ElementRef()->GetName()));
        break;
    default:
        break;
    }
}

} // namespace

void SetAddress(QStandardItem* item, const std::string& address)
{
    const QString text = Text(address);
    item->setText(text);
    item->setData(OrkaGUIToolkit::ParseIp4(text) ? OrkaGUIToolkit::IPToFullString(text) : text, AddressSortRole);
}

// Cameras

CCameraNickNameItem::CCameraNickNameItem(const Base::CScopedRefptr<orka6300::CCamera>& camera) : CCameraItem(camera)
{
    // Comes before the camera record is wrapped in a QVariant below; repeated calls for further
    // cameras do no new work.
    DeviceManagement::RegisterElementMetaTypes();
    setText(Text(camera->GetName()));
    setIcon(camera->IsChannelOnline() ? GetCameraOnlineIcon() : GetCameraOfflineIcon());
    setData(camera->GetID(), CameraIDRole);
    setData(camera->GetChannelNo(), ChannelNoRole);
    setData(CameraKind, ItemKindRole);
    setData(Qt::Unchecked, CheckStateStoreRole);
    // This role and the others set here are written once; OnEvent touches just the text and icon.
    setData(camera->GetChannelType(), ChannelTypeRole);
    // The record goes to every view and page: without the device password.
    setData(QVariant::fromValue(DeviceManagement::WithoutPassword(camera->GetCameraInfo())), CameraInfoRole);
}

void CCameraNickNameItem::OnEvent(const CCameraEvent& event)
{
    switch (event.GetStateType()) {
    case kCameraOnline:
        setIcon(GetCameraOnlineIcon());
        break;
    case kCameraOffline:
        setIcon(GetCameraOfflineIcon());
        break;
    case kCameraRenamed:
        setText(Text(ElementRef()->GetName()));
        break;
    default:
        break;
    }
}

CCameraIPAddressItem::CCameraIPAddressItem(const Base::CScopedRefptr<orka6300::CCamera>& camera) : CCameraItem(camera)
{
    UpdateAddress();
}

// Shared by the constructor and the online notice, and reads the address afresh from the camera
// each time.
void CCameraIPAddressItem::UpdateAddress() { SetAddress(this, ElementRef()->GetDeviceAddress()); }

void CCameraIPAddressItem::OnEvent(const CCameraEvent& event)
{
    // The address is read again when the camera comes online; going offline or being renamed keeps
    // the last one shown.
    if (event.GetStateType() == kCameraOnline)
        UpdateAddress();
}

// Alarm inputs

CAlarmInputNickNameItem::CAlarmInputNickNameItem(const Base::CScopedRefptr<orka6300::CAlarmInputNode>& node)
    : CAlarmInputItem(node)
{
    setText(Text(node->GetName()));
    setIcon(node->IsOnline() ? GetAlarmInputOnlineIcon() : GetAlarmInputOfflineIcon());
    setData(node->GetID(), AlarmInputIDRole);
    setData(AlarmInputKind, ItemKindRole);
    setData(Qt::Unchecked, CheckStateStoreRole);
}

void CAlarmInputNickNameItem::OnEvent(const CAlarmInputEvent& event)
{
    // Node states share one handler; this class adds only its pair of icons.
    OnNodeNameEvent(*this, event, &CGroupIcon::GetAlarmInputOnlineIcon, &CGroupIcon::GetAlarmInputOfflineIcon);
}

CAlarmInputIPAddressItem::CAlarmInputIPAddressItem(const Base::CScopedRefptr<orka6300::CAlarmInputNode>& node)
    : CAlarmInputItem(node)
{
    SetAddress(this, node->GetDeviceAddress());
}

void CAlarmInputIPAddressItem::OnEvent(const CAlarmInputEvent& event)
{
    // Same rule as for cameras, but with the node numbering, where online is 0.
    if (event.GetStateType() == kNodeOnline)
        SetAddress(this, ElementRef()->GetDeviceAddress());
}

// Decode outputs

CDecodeOutputNickNameItem::CDecodeOutputNickNameItem(const Base::CScopedRefptr<orka6300::CDecodeOutputNode>& node)
    : CDecodeOutputNodeItem(node)
{
    setText(Text(node->GetName()));
    setIcon(node->IsOnline() ? GetDecodeOutputOnlineIcon() : GetDecodeOutputOfflineIcon());
    setData(node->GetID(), DecodeOutputIDRole);
    // Decode outputs carry their type as an extra role, which alarm inputs do not have.
    setData(node->GetDecodeOutputType(), DecodeOutputTypeRole);
    setData(DecodeOutputKind, ItemKindRole);
    setData(Qt::Unchecked, CheckStateStoreRole);
}

void CDecodeOutputNickNameItem::OnEvent(const CDecodeOutputEvent& event)
{
    OnNodeNameEvent(*this, event, &CGroupIcon::GetDecodeOutputOnlineIcon, &CGroupIcon::GetDecodeOutputOfflineIcon);
}

CDecodeOutputNodeIPAddressItem::CDecodeOutputNodeIPAddressItem(
    const Base::CScopedRefptr<orka6300::CDecodeOutputNode>& node)
    : CDecodeOutputNodeItem(node)
{
    SetAddress(this, node->GetDeviceAddress());
}

void CDecodeOutputNodeIPAddressItem::OnEvent(const CDecodeOutputEvent& event)
{
    // Compares with the node constant, since the camera value for online means renamed here.
    if (event.GetStateType() == kNodeOnline)
        SetAddress(this, ElementRef()->GetDeviceAddress());
}

} // namespace UiDataController
