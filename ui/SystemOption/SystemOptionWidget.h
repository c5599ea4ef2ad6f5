#pragma once

// The system options dialog: a list of five pages ("General", "File",
// "Keyboard And Joystick", "Alarm Sound", "Email") beside the page shown.
// Each save concerns the page shown; leaving or closing a changed page asks
// first. Saving and restoring the defaults need the right "Local Parameters
// Settings", checked again at every opening and at every press.

#include <functional>
#include <string>
#include <vector>

#include <QSet>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "SendMail/SendMail.h"
#include "ui_SysOptWidget.h"

namespace Orka6300 {
class CBaseSysOpt;
}

class CSystemOptionWidget : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CSystemOptionWidget(QWidget* parent, int page);
    ~CSystemOptionWidget() override;

    bool HasLocalParamRight() const { return m_bLocalParamRight; }
    // False when the page's settings could not be stored (told with the cause).
    bool SaveAndPrompt(Orka6300::CBaseSysOpt* page);
    // 0 sent, 505 not built, 507 not sent (any thread; it blocks until the
    // server answered or the time-out passed).
    int SendTestEmail(const MailAddressRecord& sender, const MailAddressRecord* receivers, int count,
                      const std::string& subject, const std::string& priority, const std::string& body,
                      const std::string& charset, bool authenticate, bool ssl, const std::string& server, int port,
                      const std::string& password);

    Ui::CSysOptWidget* GetUi() { return &m_ui; }
    Orka6300::CBaseSysOpt* GetPage(int index) const { return m_vecSysOptPages.value(index); }
    bool IsClosing() const { return m_bClosing; }

    // Reads the right again, applies it to the pages, and runs the dialog.
    int exec() override;

    // Plays a sound file once (QSound by default; tests count instead).
    typedef std::function<void(const QString&)> SoundPlayer;
    static void SetSoundPlayer(SoundPlayer player);

signals:
    void SignalDisplayScaleChanged();

public slots:
    void OnClickSytemOption(int row);
    void OnBtnMotionClicked();
    void OnBtnVideoClicked();
    void OnBtnAlarmClicked();
    void OnBtnDeviceClicked();
    void OnBtnTestEmailClicked();
    void OnChkAutoSyncTime();
    void OnDefault();
    void OnSave();
    void OnClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyRight();
    void PlaySound(QComboBox* box);
    void FillDescriptions();
    void RunTestMail();
    // Modified, or holding settings whose save failed: leaving it asks.
    bool HoldsUnsaved(Orka6300::CBaseSysOpt* page) const;

    Ui::CSysOptWidget m_ui;
    QSet<Orka6300::CBaseSysOpt*> m_failedSaves;
    bool m_bClosing = false;
    QVector<Orka6300::CBaseSysOpt*> m_vecSysOptPages;
    bool m_bLocalParamRight = false;
    // The right was read by the constructor and not yet by a run.
    bool m_bRightFresh = true;

    // The test mail handed to the wait dialog's thread, and its result.
    struct TestMailJob
    {
        MailAddressRecord sender;
        MailAddressRecord receivers[3];
        int count = 0;
        std::string subject;
        std::string body;
        bool authenticate = false;
        bool ssl = false;
        std::string server;
        int port = 0;
        std::string password;
        int result = 0;
    } m_testMail;
};
