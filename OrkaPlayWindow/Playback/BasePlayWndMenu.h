#pragma once

// The right-click menu of a play window in playback: what the playback
// display window needs of it besides the menu itself.

#include "OrkaGUIToolkit/BasicWidgets.h"

namespace OrkaPlayWindow {

class CBasePlayWndMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    explicit CBasePlayWndMenu(QWidget* parent) : OrkaGUIToolkit::CMenu(parent) {}

    // Digital zoom opened (true) or closed.
    virtual void SetDigitalZoomState(bool open) = 0;
};

} // namespace OrkaPlayWindow
