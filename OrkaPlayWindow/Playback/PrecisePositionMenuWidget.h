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

    // The form is built when the menu first opens or is asked for its picker: every play window has
    // one of these menus and few are ever opened.
    OrkaGUIToolkit::CCalendarTimeWidget* GetCalendarTimeWidget();

signals:
    void SignalDateChanged(const QDateTime& dtTime);

private:
    void Build();

    Ui::CPrecisePositionMenuWidgetClassUi* m_pUi = nullptr;
};

} // namespace OrkaPlayWindow
