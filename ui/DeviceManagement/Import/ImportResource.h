#pragma once

// The resource import page and its dialog: the devices with their channels
// (as a tree, or for encoding channels as channel pictures) or alarm inputs
// on the left, the import buttons, and the import group tree on the right.
// A selection is imported into the group current in the group tree, after
// the current element when one is current; a device can be imported whole
// into a group named after it.

#include <memory>

#include <QFrame>
#include <QModelIndex>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/DeviceManagement/State/ImportState.h"

namespace Ui {
class CImportResource;
}

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class CAlarmInputGroupMgrModel;
class CChannelCaptureList;
class CDecodeDeviceCombinationModel;
class CDeviceAlarmInputMgrModel;
class CEncodeDeviceCombinationModel;
class CEncodeGroupMgrModel;
class CImportGroupWidget;

namespace orka6300 {
class IAbstractDevice;
class WriteAnswer;
} // namespace orka6300
namespace OrkaGUIToolkit {
class CComboBoxModel;
class CFilterComboBox;
class CLocationViewWidget;
} // namespace OrkaGUIToolkit
class CGroupTreeView;

class CImportResource : public QFrame
{
    Q_OBJECT

public:
    CImportResource(QWidget* parent, int tab);
    ~CImportResource() override;

    void SelectGroup(unsigned int groupID);

    // For the tests and the screenshots.
    QTabWidget* GetTabWidget() const;
    CChannelCaptureList* GetPictureList() const;
    CGroupTreeView* GetDeviceTree() const;
    CImportGroupWidget* GetGroupWidget() const;
    QPushButton* GetImportSelectBtn() const;
    QPushButton* GetImportAllBtn() const;
    QPushButton* GetListViewBtn() const;
    QPushButton* GetPictureViewBtn() const;
    QPushButton* GetExpandAllBtn() const;
    OrkaGUIToolkit::CFilterComboBox* GetDeviceCombo() const;
    QStackedWidget* GetStack() const;
    CEncodeDeviceCombinationModel* GetEncodeDeviceModel() const { return m_pEncodeDeviceModel; }
    CDeviceAlarmInputMgrModel* GetAlarmInputDeviceModel() const { return m_pAlarmInDeviceModel; }
    int GetResourceKind() const { return m_iResourceKind; }
    bool IsPictureView() const { return m_bPictureView; }

signals:
    void SignalImportOneSucceed();

public slots:
    void OnTitleTabChanged(int index);
    void OnDeviceComboxChanged(int entry);
    void OnViewModeChanged();
    void OnBtnImportSelectClicked();
    void OnBtnImportAllClicked();
    bool CheckGroupSelection();
    void OnDeviceTreeItemRightClicked(const QModelIndex& index, int role);
    void OnDeviceTreeItemRightImport(const QModelIndex& device);
    void OnBtnExpandAllClicked();
    void OnDeviceTreeViewAllExpanded(bool expanded);

private:
    void ShowPictureView();
    void ShowListView();
    void ToggleExpandAll(bool fromButton);
    DeviceManagement::ImportTarget Target();
    // The rows into the group at the position; with deviceGroup, a whole
    // device's rows at the end of the group of that name, made with them in
    // one write when none has it (groupID: the group's, -1 when none was
    // there or could be made, which was told).
    void ImportItems(const QList<QModelIndex>& rows, int groupID, int position, const QString& deviceGroup = QString());
    void ImportCameras(const QList<QModelIndex>& rows, int& groupID, int position, const QString& deviceGroup);
    void ImportAlarmInputs(const QList<QModelIndex>& rows, int& groupID, int position, const QString& deviceGroup);
    void ShowImportNotice(const DeviceManagement::CImportRun& run, int listLength);
    // Tells a refusal of the imported elements' alarm actions.
    void TellImportedLinkage(const orka6300::WriteAnswer& switched);
    orka6300::IAbstractDevice* GetRowDevice(const QModelIndex& device) const;
    // False, with the notice, when the device cannot be logged in.
    bool EnsureLogin(orka6300::IAbstractDevice* device, const QString& failureText);
    QAbstractItemModel* DeviceTreeModel() const;
    QModelIndex FindGroupRow(int groupID) const;

    std::unique_ptr<Ui::CImportResource> m_ui;

    CEncodeGroupMgrModel* m_pEncodeGroupModel = nullptr;
    CAlarmInputGroupMgrModel* m_pAlarmInGroupModel = nullptr;
    CEncodeDeviceCombinationModel* m_pEncodeDeviceModel = nullptr;
    CDecodeDeviceCombinationModel* m_pDecodeDeviceModel = nullptr;
    CDeviceAlarmInputMgrModel* m_pAlarmInDeviceModel = nullptr;
    OrkaGUIToolkit::CComboBoxModel* m_pComboModel = nullptr;

    int m_iResourceKind = 0;
    bool m_bPictureView = true;
    bool m_bAllExpanded = true;
    bool m_bImportWholeDevice = false;
};

class CImportResourceDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CImportResourceDialog(QWidget* parent, int tab);
    void SelectGroup(unsigned int groupID);
    CImportResource* GetPage() const { return m_pPage; }

private:
    CImportResource* m_pPage = nullptr;
};
