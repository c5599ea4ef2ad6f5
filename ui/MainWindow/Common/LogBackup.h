#pragma once

// Asks for the file a log backup is written to; SignalAccepted carries it.

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;

namespace OrkaGUIToolkit {
class CPathComboBox;
}

class CLogBackup : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CLogBackup(QWidget* parent = nullptr);
    OrkaGUIToolkit::CPathComboBox* GetPathBox() const { return m_pBackcBox; }

signals:
    void SignalAccepted(const QString& path);

private slots:
    void OnAccepted();

private:
    QLabel* m_pLabel = nullptr;
    OrkaGUIToolkit::CPathComboBox* m_pBackcBox = nullptr;
};
