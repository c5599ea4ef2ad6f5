#pragma once

// The left side of the device management module's Server tab: the tree of
// the enabled device types (the manager plug-ins' type models, "NVR Servers",
// "Stream Media Servers") with a last "Add Device Type" row while a type is
// still off, and the dialog that enables further types.

#include <QFrame>
#include <QIcon>
#include <QItemSelection>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/Models/CombinationModel.h"
#include "ui/DeviceManagement/State/ResourceMgrState.h"

class QLabel;
class QStandardItemModel;

namespace OrkaGUIToolkit {
class CCheckBox;
class CTreeView;
} // namespace OrkaGUIToolkit

namespace Orka6300 {
class CAdvancedSearchWidget;
}

class CDeviceResourceModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    // Role of the device-type code on the module's own rows.
    enum
    {
        DeviceTypeRole = 33
    };

    explicit CDeviceResourceModel(QObject* parent = nullptr);

    void Build();
    // The code of the block that holds the index (the own rows carry it too).
    int GetDeviceType(const QModelIndex& index) const;
    static QIcon GetDeviceTypeIcon(unsigned int code);
    void SetAddDeviceTypeVisible(bool show);

private:
    QStandardItemModel* OwnRowModel(int code);
    QAbstractItemModel* ModelOfCode(int code);
    // Shows the blocks and the add row the tree state names.
    void Apply(const DeviceManagement::DeviceTypeTree& tree);

    DeviceManagement::DeviceTypeTree m_tree;
    QAbstractItemModel* m_pAddDeviceTypeModel = nullptr;
    QAbstractItemModel* m_pEncodeDeviceModel = nullptr;
    QAbstractItemModel* m_pDecodeDeviceModel = nullptr;
    QAbstractItemModel* m_pCascadingServerModel = nullptr;
    QAbstractItemModel* m_pNVRServerModel = nullptr;
    QAbstractItemModel* m_pStreamMediaServerModel = nullptr;
};

class CDeviceResourceMgr : public QFrame
{
    Q_OBJECT

public:
    explicit CDeviceResourceMgr(QWidget* parent = nullptr);

    int GetDeviceType(const QModelIndex& index) const;
    void SetAddDeviceTypeVisible(bool show);
    void SetHelpText(const QString& text);
    QString GetHelpText() const;
    void Refresh();
    void SelectFirstItem();

    OrkaGUIToolkit::CTreeView* TreeView() const { return m_pDeviceTreeView; }
    CDeviceResourceModel* Model() const { return m_pModel; }

signals:
    // A device-type row became current; the index lives during the emission.
    void SignalShowDeviceFram(const QModelIndex* index);

private slots:
    void OnSlotSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    OrkaGUIToolkit::CTreeView* m_pDeviceTreeView;
    QLabel* m_pLableInfo;
    CDeviceResourceModel* m_pModel;
};

class CAddDeviceTypeDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CAddDeviceTypeDlg(QWidget* parent = nullptr);

    OrkaGUIToolkit::CCheckBox* DecoderBox() const { return m_pCheckBoxDecoder; }
    OrkaGUIToolkit::CCheckBox* CascadingBox() const { return m_pCheckBoxCs; }
    OrkaGUIToolkit::CCheckBox* StorageBox() const { return m_pCheckBoxStorage; }
    OrkaGUIToolkit::CCheckBox* StreamMediaBox() const { return m_pCheckBoxSMS; }
    Orka6300::CAdvancedSearchWidget* Toggle() const { return m_pToggle; }
    QFrame* InstructionFrame() const { return m_pInstructions; }

private slots:
    void OnAddDevice();
    void OnShowHideBtnClicked(bool checked);

private:
    OrkaGUIToolkit::CCheckBox* m_pCheckBoxDecoder;
    OrkaGUIToolkit::CCheckBox* m_pCheckBoxCs;
    OrkaGUIToolkit::CCheckBox* m_pCheckBoxStorage;
    OrkaGUIToolkit::CCheckBox* m_pCheckBoxSMS;
    QLabel* m_pLabelDecoder;
    QLabel* m_pLabelCascading;
    Orka6300::CAdvancedSearchWidget* m_pToggle;
    QFrame* m_pInstructions;
};
