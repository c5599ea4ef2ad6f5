#pragma once

// The base of the pages that are their own widget. It implements none of the
// module operations: every page implements all of them.

#include <QFrame>

#include "ui/MainWindow/AbstractWidget.h"

namespace Orka6300 {

class CBaseFrame : public QFrame, public orka6300::IAbstractWidget
{
    Q_OBJECT

public:
    explicit CBaseFrame(QWidget* parent = nullptr);
    ~CBaseFrame() override;
};

} // namespace Orka6300
