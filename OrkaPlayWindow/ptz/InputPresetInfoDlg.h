#pragma once

// The preset name dialog: a name of at most 64 characters; an empty or blank
// name never leaves it, any other goes to the panel trimmed, which decides
// whether the dialog closes.

#include <QPoint>
#include <QString>

#include "OrkaGUIToolkit/BaseDialog.h"

namespace Ui {
class CInputPresetInfoClass;
}

class CInputPresetInfoDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CInputPresetInfoDlg(QWidget* parent = nullptr);
    ~CInputPresetInfoDlg() override;

    QString GetName() const;
    virtual void SetName(const QString& name);

signals:
    void ClickedOKSig(const QString& name, const QPoint& pos);

public slots:
    void ClickedOKBtn();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Ui::CInputPresetInfoClass* m_pUi;
};
