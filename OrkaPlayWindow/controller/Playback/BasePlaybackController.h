#pragma once

// The root of the playback controllers: what a playback display window asks
// of any of them.

#include <QObject>

#include "PlaybackLogical/BasePlayback.h"

namespace OrkaPlayWindow {

class CBasePlaybackController : public QObject
{
    Q_OBJECT

public:
    explicit CBasePlaybackController(QObject* parent) : QObject(parent) {}

    virtual int GetPort() = 0;
    virtual void RegisterDrawFun(PlaybackLogical::DrawFun fun, long user) = 0;
    virtual bool SetDisplayRegion(float x, float y, float w, float h) = 0;
};

} // namespace OrkaPlayWindow
