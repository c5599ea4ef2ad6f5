#pragma once

// The form both side panels of the module share: the frame's name and size,
// a grid holding one widget dressed with the tree background picture, and
// that widget's own grid, which the panel fills.

#include <QFrame>
#include <QGridLayout>
#include <QMargins>
#include <QSize>

namespace DeviceManagement {

inline QGridLayout* BuildPanelForm(QFrame* frame, const char* name, const QSize& size, const QMargins& margins)
{
    frame->setObjectName(QLatin1String(name));
    frame->setWindowTitle(QLatin1String(name));
    frame->resize(size);
    auto* outer = new QGridLayout(frame);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* widget = new QWidget(frame);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(QStringLiteral("QWidget#widget\n{\n\tborder-image:url(:/Orka6300/Tree/Images/Public/"
                                         "Control/Tree/TreeBgEx.png) 34 5 16 5;\n\tborder-width:34 5 16 5;\n}"));
    outer->addWidget(widget, 0, 0);
    auto* grid = new QGridLayout(widget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(margins);
    return grid;
}

} // namespace DeviceManagement
