#pragma once

// How widget-free code shows a notice: the widget layer installs its
// information manager here; without one, notices only go to the log.

#include <QString>

class QWidget;

namespace UiDataController {

class IInformationSink
{
public:
    // A notice at the bottom right of the screen; `addEvent` also lists it
    // among the client's events.
    virtual void ShowInformation(const QString& text, QWidget* parent, bool addEvent) = 0;

protected:
    ~IInformationSink() = default;
};

// Null uninstalls. The sink must outlive its installation.
void InstallInformationSink(IInformationSink* sink);
IInformationSink* GetInformationSink();

// Shows the notice through the installed sink, or logs it when there is none.
void ShowInformation(const QString& text, QWidget* parent, bool addEvent);

// The notice of a failed operation: "<object> <failure>" over the error text.
QString LastErrorText(const QString& errorText, const QString& objectName, const QString& failureText);

} // namespace UiDataController
