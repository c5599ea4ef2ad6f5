#pragma once

// CUserConfigDlg: the modal dialog that creates a client user (mode 0) or
// changes one (any other mode): the user information at the top, handled by
// its strategy (CAddUserDlg, CModifyUserDlg), and the permissions as two
// trees below, the types on the left and, for the chosen type, the objects
// on the right. Save stores the user information, then the permissions (a
// new user's in the same write), each only as far as the logged-in user may;
// exec() is Accepted when both were stored.

#include <functional>
#include <memory>

#include "OrkaGUIToolkit/BaseDialog.h"

class QModelIndex;
class CBaseAddUserDlg;
class CUserPmsModel;
class CUserPmsDestModel;

namespace Ui {
class CUserConfigWidget;
}

namespace orka6300 {
class CUser;
}

class CUserConfigDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CUserConfigDlg(int mode, orka6300::CUser* user, QWidget* parent = nullptr);
    ~CUserConfigDlg() override;

    // Each top-level type row the logged-in user may change takes the state
    // (a checked row is first unchecked, so its grants are made again).
    void ApplyToAllTypes(Qt::CheckState state);

    // The models, for the tests and the screenshots (the form's widgets go by their names).
    CUserPmsModel* SourceModel() const { return m_source; }
    CUserPmsDestModel* DestModel() const { return m_dest; }
    CBaseAddUserDlg* Strategy() const { return m_strategy; }

public slots:
    void OnDefaultBtnClicked();
    void OnSaveBtnClicked();
    void OnPerItemChanged(const QModelIndex& index);
    void OnLeftTreeHeaderChecked(Qt::CheckState state);
    void OnGroupDataChanged(const QModelIndex& index);
    void OnPermissionChanged(const QString& unused);
    void OnRightTreeExpand(const QModelIndex& unused);
    void OnDefaultPmsChanged(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The check a save passes before anything is stored.
    bool MayStore(int role);
    // Runs the store of the user information off the GUI thread while the dialog shows it saves.
    void RunSaving(const std::function<void()>& store);
    void ShowType(int type, const QString& text);

    std::unique_ptr<Ui::CUserConfigWidget> m_ui;
    CBaseAddUserDlg* m_strategy = nullptr;
    CUserPmsModel* m_source = nullptr;
    CUserPmsDestModel* m_dest = nullptr;
    const int m_mode;
    const int m_userID;
    bool m_editable = false;
    // The type the right tree shows; its rows' changes record that type.
    int m_shownType = -1;
    bool m_buildingTree = false;
    bool m_busy = false;
};
