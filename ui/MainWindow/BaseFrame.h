#pragma once

// The bases of the pages that are their own widget. CBaseFrame implements
// none of the module operations: such a page implements all of them.
// CLookFrame answers the titles and pictures from the page's look, the one the
// control panel and the menus show before the page is made.

#include <QFrame>

#include "ui/MainWindow/AbstractWidget.h"

namespace Orka6300 {

struct ViewElement;

class CBaseFrame : public QFrame, public orka6300::IAbstractWidget
{
    Q_OBJECT

public:
    explicit CBaseFrame(QWidget* parent = nullptr);
    ~CBaseFrame() override;
};

class CLookFrame : public CBaseFrame
{
    Q_OBJECT

public:
    // Asked again at every getter, so that the texts follow the language.
    typedef ViewElement (*Look)();

    CLookFrame(Look look, QWidget* parent);
    ~CLookFrame() override;

    // One title for the control panel, the tab and the menu; the pictures by
    // their names among the control panel's, the tabs' and the menus' own.
    static ViewElement PageLook(const QString& title, const QString& description, const QString& picture,
                                const QString& navigatePicture);

    QString GetTitle() override;
    QString GetDescription() override;
    QPixmap GetControlPanelIcon() override;
    QString GetNavigateTitle() override;
    QPixmap GetNavigateIcon() override;
    QString GetMenuTitle() override;
    QPixmap GetMenuIcon() override;
    QWidget* GetWidget() override { return this; }

private:
    Look m_look;
};

} // namespace Orka6300
