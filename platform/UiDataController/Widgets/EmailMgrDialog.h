#pragma once

// The e-mail queue window: the queued mails with their state, and above
// them what holds the queue up.

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;
class QTableView;

namespace UiDataController {

class CEmailMgrDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CEmailMgrDialog(QWidget* parent = nullptr);
    QTableView* GetTable() const { return m_table; }
    QLabel* GetQueueState() const { return m_state; }

private:
    void ShowQueueState();

    QTableView* m_table = nullptr;
    QLabel* m_state = nullptr;
};

} // namespace UiDataController
