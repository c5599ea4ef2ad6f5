#pragma once

// The e-mail queue window: the queued mails with their state.

#include "OrkaGUIToolkit/BaseDialog.h"

class QTableView;

namespace UiDataController {

class CEmailMgrDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CEmailMgrDialog(QWidget* parent = nullptr);
    QTableView* GetTable() const { return m_table; }

private:
    QTableView* m_table = nullptr;
};

} // namespace UiDataController
