#pragma once

// CTagEditDialog: the name of a playback tag at a time. The time is shown,
// the name edited; confirming reports both with SignalSaveInput.

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;
class QLineEdit;

namespace OrkaGUIToolkit {

class CTagEditDialog : public CBaseDialog
{
    Q_OBJECT

public:
    enum
    {
        MaxNameLength = 32
    };

    explicit CTagEditDialog(QWidget* parent = nullptr);

    void SetTagTime(const QString& time);
    QString GetTagTime() const;
    void SetInputText(const QString& name);
    QString GetInputText() const;
    QLineEdit* GetNameEdit() const { return m_pNameEdit; }

signals:
    // The tag time text and the name typed (trimmed), when confirmed.
    void SignalSaveInput(const QString& time, const QString& name);

private:
    void OnConfirm();
    void UpdateConfirm();

    QLabel* m_pTimeLabel = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
};

} // namespace OrkaGUIToolkit
