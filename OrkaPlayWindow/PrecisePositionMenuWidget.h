#pragma once

// The "Precise Position" sub-menu of the playback menu: a date-and-time
// picker whose pick is passed on as SignalDateChanged.

#include <QDateTime>

#include "OrkaGUIToolkit/WidgetMenu.h"

namespace Ui {
class CPrecisePositionMenuWidgetClassUi;
}

namespace OrkaGUIToolkit {
class CCalendarTimeWidget;
}

namespace OrkaPlayWindow {

class CPrecisePositionMenuWidget : public OrkaGUIToolkit::CWidgetMenu
{
    Q_OBJECT

public:
    explicit CPrecisePositionMenuWidget(QWidget* parent);
    ~CPrecisePositionMenuWidget() override;

    OrkaGUIToolkit::CCalendarTimeWidget* GetCalendarTimeWidget() const;

signals:
    void SignalDateChanged(const QDateTime& dtTime);

private:
    Ui::CPrecisePositionMenuWidgetClassUi* m_pUi;
};

} // namespace OrkaPlayWindow
