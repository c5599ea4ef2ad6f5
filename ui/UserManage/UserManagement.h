#pragma once

// CUserManagement: the "Account Management" module. It lists the users the
// logged-in user may see and adds, modifies and deletes them through the
// user dialog, each action checking the rules again when it happens. It
// keeps the administrators' management rights in line with the device
// types the data controller supports, and follows users added, changed or
// deleted anywhere and the logged-in user's rights.

#include <memory>

#include <QItemSelection>
#include "Base/QtMetaType.h"

#include "logical/Config/UserConfigInterface.h"
#include "ui/MainWindow/BaseFrame.h"
#include "ui/MainWindow/ViewStoregeManager.h"

class CUserMgrModel;

namespace orka6300 {
class UserWrite;
}

namespace Ui {
class pUserMgrWidget;
}

ORKA_DECLARE_METATYPE(orka6300::CUserConfigObserver::State)

class CUserManagement : public Orka6300::CLookFrame, public orka6300::CUserConfigObserver
{
    Q_OBJECT

public:
    explicit CUserManagement(QWidget* parent = nullptr);
    ~CUserManagement() override;

    // Rebuilds the list and the buttons for the logged-in user.
    void Refresh();

    // What the control panel, the menus and the tab show of the page, also before it is made
    // (the store sets the FrameID).
    static Orka6300::ViewElement Look();

    QString GetID() override;
    void OnCreated() override;
    void OnTabShown() override {}
    void OnTabRemoved() override {}
    void OnUserLogin() override { Refresh(); }
    bool IsBusy() override { return false; }
    void StopBusy() override {}
    QString GetBusyText() override { return QString(); }
    void ReleaseWidget() override {}

    // On the notification loop: handed to the GUI thread.
    void OnUserConfigChanged(const Param& param) override;

    // The list, for the tests and the screenshots (the form's widgets go by their names).
    CUserMgrModel* Model() const { return m_model; }

signals:
    void SignalUpdateUserConfigState(const CUserConfigObserver::State& state);

private slots:
    void OnUpdateUserConfigState(const CUserConfigObserver::State& state);
    void OnUpdateUserPermission();

public slots:
    void OnAddUser();
    void OnRemoveUser();
    void OnModifyUser();
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnDoubleClicked(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitFrame();
    // The row's role by its type text; -1 for the "All User" row.
    int RoleOfRow(int row) const;
    bool IsOwnRow(int row, int ownID) const;
    bool MayManageUsers(int way);
    // A deletion of count users the store refused (nobody deleted): told with
    // its cause and what to do.
    void TellDeletionRefused(const orka6300::UserWrite& refused, int count);

    std::unique_ptr<Ui::pUserMgrWidget> m_ui;
    CUserMgrModel* m_model = nullptr;
    bool m_mayManage = false;
};
