/*
 * Keeps the installed sink in one atomic pointer, which a notice loads once, so that the null test
 * and the call use the same sink even when another thread installs a different one in between.
 */
#include "InformationSink.h"

#include <atomic>

#include "Base/Log.h"

namespace UiDataController {

namespace {
std::atomic<IInformationSink*> g_sink{nullptr};
}

void InstallInformationSink(IInformationSink* sink) { g_sink.store(sink); }

IInformationSink* GetInformationSink() { return g_sink.load(); }

void ShowInformation(const QString& text, QWidget* parent, bool addEvent)
{
    if (IInformationSink* sink = g_sink.load())
        sink->ShowInformation(text, parent, addEvent);
    else
        ORKA_LOG_INFO("UiDataController", "%s", text.toUtf8().constData());
}

QString LastErrorText(const QString& errorText, const QString& objectName, const QString& failureText)
{
    // Without an object name the space goes too, so the first line begins with the failure text.
    const QString head = objectName.isEmpty() ? failureText : objectName + QLatin1Char(' ') + failureText;
    return head + QLatin1Char('\n') + errorText;
}

} // namespace UiDataController
