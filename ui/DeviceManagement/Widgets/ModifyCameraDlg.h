#pragma once

// Edits one camera of a group: its name, and its connection (stream type,
// transport protocol, stream media server), which the dialog writes itself
// (with a new name, in the same write), also to other cameras chosen with
// "Copy to ...". A new name alone goes through the caller's rename. A
// refused write keeps the dialog open with what was typed.

#include <functional>
#include <vector>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "logical/Entity/Group.h"
#include "ui/DeviceManagement/State/CameraConnection.h"

class QLabel;

namespace OrkaGUIToolkit {
class CCheckBox;
class CComboBox;
class CPushButton;
class CValidateLineEdit;
} // namespace OrkaGUIToolkit
namespace UiDataController {
class CISMSManagerModel;
}

class CModifyCameraDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    using CameraRef = orka6300::CGroup::CameraRef;

    explicit CModifyCameraDlg(QWidget* parent = nullptr);

    void SetName(const QString& name);
    // The name typed, without leading and trailing blanks.
    QString GetName() const;
    void SetCamera(const CameraRef& camera);
    // How a new name is applied (the group model's rename, which tells a
    // refusal): false when refused. Also called after a connection written
    // with the name, for what the rename does besides (its log row).
    void SetRename(std::function<bool(const QString&)> rename) { m_rename = std::move(rename); }

    OrkaGUIToolkit::CValidateLineEdit* GetEdit() const { return m_pEditName; }
    OrkaGUIToolkit::CComboBox* GetStreamTypeBox() const { return m_pComboxStreamType; }
    OrkaGUIToolkit::CComboBox* GetProtocolBox() const { return m_pComboxProtocal; }
    OrkaGUIToolkit::CCheckBox* GetUseSMSBox() const { return m_pCheckBoxUseSMS; }
    OrkaGUIToolkit::CComboBox* GetSMSBox() const { return m_pComboxSMS; }
    OrkaGUIToolkit::CPushButton* GetSMSMgrButton() const { return m_pBtnSMSMgr; }
    OrkaGUIToolkit::CPushButton* GetCopyButton() const { return m_pBtnCopy; }
    bool IsSMSSupported() const { return m_bSupportSMS; }

public slots:
    void OnOKBtnClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void OnCopytoClicked();
    void OnSMSMgrBtnClicked();
    void OnUseSMSCheckStateChanged(int state);

private:
    void FillComboBoxes();
    void ShowParams();
    // name: the camera's new name, empty to keep it.
    DeviceManagement::CameraParamTarget Target(const CameraRef& camera, const QString& name) const;

    QString m_previousName;
    std::function<bool(const QString&)> m_rename;
    CameraRef m_camera;
    std::vector<CameraRef> m_copyToCameras;
    DeviceManagement::CameraConnectionParams m_params;
    DeviceManagement::CameraConnectionParams m_savedParams;
    UiDataController::CISMSManagerModel* m_pSMSModel = nullptr;
    bool m_bSupportSMS = false;

    OrkaGUIToolkit::CValidateLineEdit* m_pEditName = nullptr;
    OrkaGUIToolkit::CComboBox* m_pComboxStreamType = nullptr;
    OrkaGUIToolkit::CComboBox* m_pComboxProtocal = nullptr;
    OrkaGUIToolkit::CCheckBox* m_pCheckBoxUseSMS = nullptr;
    QLabel* m_pLabelSMS = nullptr;
    OrkaGUIToolkit::CComboBox* m_pComboxSMS = nullptr;
    OrkaGUIToolkit::CPushButton* m_pBtnSMSMgr = nullptr;
    OrkaGUIToolkit::CPushButton* m_pBtnCopy = nullptr;
};
