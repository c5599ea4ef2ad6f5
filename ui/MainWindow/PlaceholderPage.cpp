/*
 * Turns an ID and a source title into the object name, title and icons of a page, with the ID
 * doubling as the file name of its three pictures.
 */
#include "ui/MainWindow/PlaceholderPage.h"
#include "pictures/ControlPanel.h"
#include "pictures/Menu.h"
#include "pictures/Navigate.h"

#include <QCoreApplication>

namespace Orka6300 {

CPlaceholderPage::CPlaceholderPage(const QString& id, const char* title, QWidget* parent)
    : CBaseFrame(parent), m_id(id), m_title(title)
{
    setObjectName(id);
}

QString CPlaceholderPage::Title() const
{
    // The class name is the run-time one, so a subclass needs Q_OBJECT for its title to be looked
    // up in its own context.
    return QCoreApplication::translate(metaObject()->className(), m_title);
}

QPixmap CPlaceholderPage::GetControlPanelIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/ControlPanel/Images/ControlPanel/%1.png").arg(m_id));
}

QPixmap CPlaceholderPage::GetNavigateIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Navigate/Images/Public/Component/Navigate/%1.png").arg(m_id));
}

QPixmap CPlaceholderPage::GetMenuIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Menu/Images/System/Menu/%1.png").arg(m_id));
}

} // namespace Orka6300
