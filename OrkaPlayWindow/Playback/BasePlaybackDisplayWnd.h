#pragma once

// A play display window that serves the playback menu: its actions become
// calls of the camera playback controller, tags (quick, custom and the tag
// editor), snapshots (shown, printed or mailed), digital zoom and the smart
// area. The window owns a digital-zoom delegate; the menu is the host's.

#include <QPointer>

#include <ctime>

#include "OrkaPlayWindow/Playback/BasePlayDisplayWnd.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"

namespace OrkaPlayWindow {

class CBaseCameraPlaybackController;
class CPlaybackEditTag;

class CBasePlaybackDisplayWnd : public CBasePlayDisplayWnd
{
    Q_OBJECT

public:
    explicit CBasePlaybackDisplayWnd(QWidget* parent);
    CBasePlaybackDisplayWnd(CPlaybackMenuManager* menu, QWidget* parent);
    ~CBasePlaybackDisplayWnd() override;

    // The same menu also becomes the popup menu; null does nothing.
    virtual void SetPlaybackMenu(QObject* menu);
    // A camera playback controller (anything else is kept but serves nothing).
    void SetController(QObject* controller) override;

private slots:
    void OnBasePlaybackDisplayMenu(const OrkaPlayWindow::PlaybackMenuParam& param);
    void OnEditTagActionChanged();
    void OnAddCustomTag(const QString& time, const QString& name);
    void OnSetPlaybackTime(time_t time);

private:
    CBaseCameraPlaybackController* CameraController() const;
    void AddCustomTag();
    void EditTag();
    void PrintSnapshot();
    void EmailSnapshot();

    QPointer<CPlaybackMenuManager> m_pPlaybackMenu;
    QPointer<CPlaybackEditTag> m_pEditTag;
};

} // namespace OrkaPlayWindow
