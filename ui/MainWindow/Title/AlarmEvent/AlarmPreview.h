#pragma once

// The alarm preview: a small dialog of the alarm panel that shows the live
// video of the camera behind a previewable alarm, steps to the previous and
// the next such alarm, and hands its play window the alarm's span for
// instant playback. It reads the alarm list anew at each step and keeps no
// copy; it is deleted when closed.

#include <QModelIndex>
#include <QPointer>

#include <cstdint>

#include "OrkaGUIToolkit/BaseDialog.h"

class QCloseEvent;
class CAlarmModel;
class CAlarmLiveViewPlugin;
class CAlarmLiveViewPlaybackPlugin;
class CStreamPlayWindow;
class CPTZControlWnd;
class CPlayWindowsPtzMgr;

namespace Ui {
class CAlarmPreviewClass;
}

class CAlarmPreview : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 453;
    static constexpr int kHeight = 460;
    // The stream the preview asks of the camera.
    static constexpr int kPreviewStreamType = 2;

    CAlarmPreview(unsigned alarmNumber, CAlarmModel* model, QWidget* parent = nullptr);
    ~CAlarmPreview() override;

    void SetCurrentAlarm(unsigned alarmNumber);

    // For the panel, tests and the screenshots.
    unsigned GetCurrentAlarm() const { return m_uCurrentAlarm; }
    int GetPreviewCameraID() const { return m_iPreviewCamera; }
    CStreamPlayWindow* GetPlayWindow() const { return m_pPlayWindow; }
    CAlarmLiveViewPlaybackPlugin* GetPlaybackPlugin() const { return m_pPlaybackPlugin; }
    CPTZControlWnd* GetPTZControlWnd() const { return m_pPTZControlWnd; }

public slots:
    void OnUpdateState();
    void OnPreBtnClicked();
    void OnNextBtnClicked();
    void OnGroupRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void PreviewCamera(int cameraID);
    void SetAlarmInfo(const QString& detail, const QString& type);
    void StopVideo();

    Ui::CAlarmPreviewClass* m_ui = nullptr;
    CAlarmLiveViewPlugin* m_pCameraPlugin = nullptr;
    CAlarmLiveViewPlaybackPlugin* m_pPlaybackPlugin = nullptr;
    CStreamPlayWindow* m_pPlayWindow = nullptr;
    unsigned m_uCurrentAlarm = 0;
    int m_iPreviewCamera = -1;
    // The panel's model; it may go before the panel's children do.
    QPointer<CAlarmModel> m_pAlarmModel;
    CPTZControlWnd* m_pPTZControlWnd = nullptr;
    CPlayWindowsPtzMgr* m_pPtzMgr = nullptr;
};
