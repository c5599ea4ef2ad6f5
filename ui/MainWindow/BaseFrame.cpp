#include "ui/MainWindow/BaseFrame.h"

namespace Orka6300 {

CBaseFrame::CBaseFrame(QWidget* parent) : QFrame(parent) {}

CBaseFrame::~CBaseFrame() = default;

} // namespace Orka6300
