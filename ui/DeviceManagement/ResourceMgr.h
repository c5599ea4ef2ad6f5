#pragma once

// The "Device Management" module: the Server tab with the device-type tree
// and the management page of the chosen type (the manager plug-ins' device
// pages, the storage and stream media server pages), and the Group tab with
// the group tree and the resources of the chosen group.

#include <memory>

#include <QItemSelection>
#include <QModelIndex>
#include <QPointer>

#include "ui/MainWindow/BaseFrame.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/MainWindow/Title/Guide/GuidePage.h"

namespace Ui {
class CResourceMgr;
}

class QLabel;
class QStackedWidget;
class QTableView;
class CDeviceResourceMgr;
class CGroupResourceMgr;
class CGroupMgrModel;
class CGroupListModel;
class CNVRManage;
class CSMSManage;

namespace OrkaGUIToolkit {
class CFilterLineEdit;
class CMutilColumnFilterProxyModel;
class CPushButton;
class CTabWidget;
} // namespace OrkaGUIToolkit

namespace Orka6300 {

class CResourceMgr : public CLookFrame, public IGuidePage
{
    Q_OBJECT

public:
    explicit CResourceMgr(QWidget* parent = nullptr);
    ~CResourceMgr() override;

    // What the control panel, the menus and the tab show of the page, also before it is made
    // (the store sets the FrameID).
    static Orka6300::ViewElement Look();

    QString GetID() override;
    void OnCreated() override {}
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override;
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override {}

    // What the first-use guide drives while it embeds the page.
    void HideTabBar() override;
    void ShowTabBar() override;
    int CurrentTab() const override;
    void SetCurrentTab(int index) override;
    void SetAddDeviceTypeVisible(bool show) override;

    // The normal tab style sheet.
    static QString TabStyleSheet();

    // The parts tests drive.
    OrkaGUIToolkit::CTabWidget* TabWidget() const;
    CDeviceResourceMgr* DeviceResourceMgr() const;
    CGroupResourceMgr* GroupResourceMgr() const;
    QStackedWidget* StackedWidget() const;
    QTableView* ResourceTable() const;
    QLabel* TitleLabel() const;
    OrkaGUIToolkit::CPushButton* ImportButton() const;
    OrkaGUIToolkit::CPushButton* ModifyButton() const;
    OrkaGUIToolkit::CPushButton* DeleteButton() const;
    OrkaGUIToolkit::CPushButton* ConfigButton() const;
    OrkaGUIToolkit::CFilterLineEdit* SearchEdit() const;
    CNVRManage* NVRManage() const { return m_pNVRManage; }
    CSMSManage* SMSManage() const { return m_pSMSManage; }
    QWidget* EncodeDevicePage() const { return m_pEncodeDevicePage; }
    int ResourceKind() const { return m_resourceKind; }

private slots:
    void OnCurrentTabChanged(int index);
    void OnSignalShowDeviceFram(const QModelIndex* index);
    void OnImportBtnClicked();
    void OnModifyBtnClicked();
    void OnDeleteBtnClicked();
    void OnConfigBtnClicked();
    void OnSearchGroup(const QString& text);
    void OnGroupResourceItemClicked(unsigned int groupId, int child);
    void OnSlotSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnCameraTableViewDoubleClicked(const QModelIndex& index);
    void OnSortCameraTable(int column);
    void OnModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The group tab's model, loaded when the tab first shows or is chosen: every camera of the installation is a row of it.
    CGroupMgrModel* GroupModel();
    void ShowPluginPage(int n);
    void UpdateButtonState();
    void ShowImportDialog();
    void Modify(const QModelIndex& row);
    void ModifyCamera(const QModelIndex& row);
    void ModifyAlarmInput(const QModelIndex& row);
    void ModifyDecodeOutput(const QModelIndex& row);
    // False when the delete was turned down (the operator was told).
    bool DeleteCamera(const QModelIndex& row);
    bool DeleteAlarmInput(const QModelIndex& row);
    bool DeleteDecodeOutput(const QModelIndex& row);
    void SetTabIcons(bool serverCurrent);
    QString GroupTitle(int child, const QString& groupName) const;
    // Column 0 of the table's selected rows, as source rows of the list model, ascending.
    QModelIndexList SelectedRows() const;

    // Persistent: the tree gains and loses rows while the page lives.
    QPersistentModelIndex m_lastDeviceTypeIndex;
    std::unique_ptr<Ui::CResourceMgr> m_ui;
    int m_resourceKind = 0;
    CGroupMgrModel* m_pGroupMgrModel = nullptr;
    CGroupListModel* m_pGroupListModel = nullptr;
    OrkaGUIToolkit::CMutilColumnFilterProxyModel* m_pFilterProxyModel = nullptr;
    CNVRManage* m_pNVRManage = nullptr;
    CSMSManage* m_pSMSManage = nullptr;
    QWidget* m_pEncodeDevicePage = nullptr;
    QWidget* m_pDecodeDevicePage = nullptr;
    QWidget* m_pCascadingServerPage = nullptr;
    // Pages the plug-ins own: taken out again before the module goes.
    QList<QPointer<QWidget>> m_pluginPages;
};

} // namespace Orka6300
