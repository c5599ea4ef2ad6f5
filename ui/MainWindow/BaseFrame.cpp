/*
 * Answers a page's titles and pictures by calling its look function in each getter and returning
 * one field of the result. PageLook builds such a result from one title, a description and two
 * picture names.
 */
#include "ui/MainWindow/BaseFrame.h"

#include "ui/MainWindow/ViewStoregeManager.h"

namespace Orka6300 {

CBaseFrame::CBaseFrame(QWidget* parent) : QFrame(parent) {}

CBaseFrame::~CBaseFrame() = default;

// The function is only stored here. It must not be null, since the getters call it without a test.
CLookFrame::CLookFrame(Look look, QWidget* parent) : CBaseFrame(parent), m_look(look) {}

CLookFrame::~CLookFrame() = default;

ViewElement CLookFrame::PageLook(const QString& title, const QString& description, const QString& picture,
                                 const QString& navigatePicture)
{
    ViewElement look;
    look.title = title;
    look.description = description;
    // A picture named "Log" gives ".../ControlPanel/Log.png" here and ".../Menu/Log.png" below, so
    // both images must exist under one name.
    look.controlPanelIcon = QPixmap(QStringLiteral(":/Orka6300/ControlPanel/Images/ControlPanel/%1.png").arg(picture));
    look.navigateTitle = title;
    look.navigateIcon =
        QPixmap(QStringLiteral(":/Orka6300/Navigate/Images/Public/Component/Navigate/%1.png").arg(navigatePicture));
    look.menuTitle = title;
    look.menuIcon = QPixmap(QStringLiteral(":/Orka6300/Menu/Images/System/Menu/%1.png").arg(picture));
    return look;
}

QString CLookFrame::GetTitle() { return m_look().title; }
QString CLookFrame::GetDescription() { return m_look().description; }
QPixmap CLookFrame::GetControlPanelIcon() { return m_look().controlPanelIcon; }
QString CLookFrame::GetNavigateTitle() { return m_look().navigateTitle; }
QPixmap CLookFrame::GetNavigateIcon() { return m_look().navigateIcon; }
QString CLookFrame::GetMenuTitle() { return m_look().menuTitle; }
QPixmap CLookFrame::GetMenuIcon() { return m_look().menuIcon; }

} // namespace Orka6300
