#pragma once

// The live items of the group and element rows: each holds a reference to
// its entity, observes it while it exists (the data controller's element
// item hands the notifications to the GUI thread and waits for a running one
// before it goes) and updates its text and icon when the entity changes.

#include "GroupIcon.h"
#include "UiDataController/GroupModels.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/DecodeOutputNode.h"

namespace UiDataController {

// Keeps the entity alive until the element item has stopped observing it:
// a base listed first is destroyed last.
template <class Entity>
struct CEntityRefHolder
{
    explicit CEntityRefHolder(const Base::CScopedRefptr<Entity>& ref) : m_ref(ref) {}
    Base::CScopedRefptr<Entity> m_ref;
};

template <class Entity, class ItemBase>
class CEntityItem : private CEntityRefHolder<Entity>, public ItemBase, public CGroupIcon
{
public:
    Base::CScopedRefptr<Entity> ElementRef() const { return this->m_ref; }

protected:
    explicit CEntityItem(const Base::CScopedRefptr<Entity>& ref) : CEntityRefHolder<Entity>(ref), ItemBase(ref.get())
    {
        this->setEditable(false);
    }
};

using CCameraItem = CEntityItem<orka6300::CCamera, CAbstractCameraItem<orka6300::CCamera>>;
using CAlarmInputItem = CEntityItem<orka6300::CAlarmInputNode, CAbstractAlarmInputItem<orka6300::CAlarmInputNode>>;
using CDecodeOutputNodeItem =
    CEntityItem<orka6300::CDecodeOutputNode, CAbstractDecodeOutputItem<orka6300::CDecodeOutputNode>>;

class CCameraNickNameItem : public CCameraItem
{
public:
    explicit CCameraNickNameItem(const Base::CScopedRefptr<orka6300::CCamera>& camera);

protected:
    void OnEvent(const CCameraEvent& event) override;
};

class CCameraIPAddressItem : public CCameraItem
{
public:
    explicit CCameraIPAddressItem(const Base::CScopedRefptr<orka6300::CCamera>& camera);
    void UpdateAddress();

protected:
    void OnEvent(const CCameraEvent& event) override;
};

class CAlarmInputNickNameItem : public CAlarmInputItem
{
public:
    explicit CAlarmInputNickNameItem(const Base::CScopedRefptr<orka6300::CAlarmInputNode>& node);

protected:
    void OnEvent(const CAlarmInputEvent& event) override;
};

class CAlarmInputIPAddressItem : public CAlarmInputItem
{
public:
    explicit CAlarmInputIPAddressItem(const Base::CScopedRefptr<orka6300::CAlarmInputNode>& node);

protected:
    void OnEvent(const CAlarmInputEvent& event) override;
};

class CDecodeOutputNickNameItem : public CDecodeOutputNodeItem
{
public:
    explicit CDecodeOutputNickNameItem(const Base::CScopedRefptr<orka6300::CDecodeOutputNode>& node);

protected:
    void OnEvent(const CDecodeOutputEvent& event) override;
};

class CDecodeOutputNodeIPAddressItem : public CDecodeOutputNodeItem
{
public:
    explicit CDecodeOutputNodeIPAddressItem(const Base::CScopedRefptr<orka6300::CDecodeOutputNode>& node);

protected:
    void OnEvent(const CDecodeOutputEvent& event) override;
};

// The address text of an element's device, and the text an address column sorts by.
void SetAddress(QStandardItem* item, const std::string& address);

} // namespace UiDataController
