#pragma once

// The resource import page and its dialog: the devices with their channels
// (as a tree, or for encoding channels as channel pictures) or alarm inputs
// on the left, the import buttons, and the import group tree on the right.
// A selection is imported into the group current in the group tree, after
// the current element when one is current; a device can be imported whole
// into a group named after it.

#include <QFrame>
#include <QModelIndex>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/DeviceManagement/State/ImportState.h"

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
}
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
    QTabWidget* GetTabWidget() const { return m_pTabTitle; }
    CChannelCaptureList* GetPictureList() const { return m_pChanPictureList; }
    CGroupTreeView* GetDeviceTree() const { return m_pDeviceTreeView; }
    CImportGroupWidget* GetGroupWidget() const { return m_pImportGroupWidget; }
    QPushButton* GetImportSelectBtn() const { return m_pBtnImportSelect; }
    QPushButton* GetImportAllBtn() const { return m_pBtnImportAll; }
    QPushButton* GetListViewBtn() const { return m_pBtnListView; }
    QPushButton* GetPictureViewBtn() const { return m_pBtnPictureView; }
    QPushButton* GetExpandAllBtn() const { return m_pBtnExpandAll; }
    OrkaGUIToolkit::CFilterComboBox* GetDeviceCombo() const { return m_pComboxDevice; }
    QStackedWidget* GetStack() const { return m_pStackWidget; }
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
    void BuildForm();
    void ShowPictureView();
    void ShowListView();
    void ToggleExpandAll(bool fromButton);
    DeviceManagement::ImportTarget Target();
    void ImportItems(const QList<QModelIndex>& rows, int groupID, int position);
    void ImportCameras(const QList<QModelIndex>& rows, int groupID, int position);
    void ImportAlarmInputs(const QList<QModelIndex>& rows, int groupID, int position);
    void ShowImportNotice(const DeviceManagement::CImportRun& run, int listLength);
    orka6300::IAbstractDevice* GetRowDevice(const QModelIndex& device) const;
    // False, with the notice, when the device cannot be logged in.
    bool EnsureLogin(orka6300::IAbstractDevice* device, const QString& failureText);
    QAbstractItemModel* DeviceTreeModel() const;
    QModelIndex FindGroupRow(int groupID) const;

    QTabWidget* m_pTabTitle = nullptr;
    QWidget* m_pTabEncode = nullptr;
    QWidget* m_pTabAlarmIn = nullptr;
    QWidget* m_pFrame = nullptr;
    QLabel* m_pLabelDevice = nullptr;
    OrkaGUIToolkit::CFilterComboBox* m_pComboxDevice = nullptr;
    QLabel* m_pLabelChannelTitle = nullptr;
    QPushButton* m_pBtnListView = nullptr;
    QPushButton* m_pBtnPictureView = nullptr;
    QPushButton* m_pBtnExpandAll = nullptr;
    QStackedWidget* m_pStackWidget = nullptr;
    CChannelCaptureList* m_pChanPictureList = nullptr;
    OrkaGUIToolkit::CLocationViewWidget* m_pLocationViewWidget = nullptr;
    CGroupTreeView* m_pDeviceTreeView = nullptr;
    QPushButton* m_pBtnImportSelect = nullptr;
    QPushButton* m_pBtnImportAll = nullptr;
    CImportGroupWidget* m_pImportGroupWidget = nullptr;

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
