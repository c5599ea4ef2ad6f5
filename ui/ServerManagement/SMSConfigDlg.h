#pragma once

// The choice of the cameras one stream media server forwards: the encoding
// groups with their cameras as a check tree, a camera ticked when it streams
// through this server. Confirming writes the cameras whose choice changed:
// this server's ID when ticked, -1 (straight from the device) when unticked
// since the dialog opened. Cameras the operator may not configure are not
// shown and never written.

#include <memory>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/ServerManagement/State/SmsConfigChoices.h"

class CCheckedEncodeGroupModel;

namespace Ui {
class SMSConfigUi;
}

class CSMSConfigDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CSMSConfigDlg(int serverID, QWidget* parent = nullptr);
    ~CSMSConfigDlg() override;

    Ui::SMSConfigUi& Form() { return *m_ui; }
    CCheckedEncodeGroupModel* Model() const { return m_pModel; }
    const ServerManagement::SmsChoices& Choices() const { return m_choices; }

public slots:
    void OnSignalClickedOKBtn();

private:
    void SetCheckStates();
    void CollectChoices(ServerManagement::SmsChoices& choices) const;
    // A ticked or unticked group takes its cameras along; a camera's group follows its cameras.
    void OnCheckChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

    std::unique_ptr<Ui::SMSConfigUi> m_ui;
    int m_serverID;
    ServerManagement::SmsChoices m_choices;
    CCheckedEncodeGroupModel* m_pModel = nullptr;
    bool m_applying = false;
};
