#pragma once

// The PTZ panel in a small floating dialog of its own, titled "PTZ". Its
// close button unbinds the panel and hides the dialog, which can be shown
// again.

#include "OrkaGUIToolkit/BaseDialog.h"

class CPTZControlWnd;

class CPTZControlDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CPTZControlDialog(QWidget* parent = nullptr);
    ~CPTZControlDialog() override;

    CPTZControlWnd* GetPTZControlWnd() const { return m_pPTZControlWnd; }

public slots:
    void OnClickedCloseBtn();

private:
    void CreateContent();

    CPTZControlWnd* m_pPTZControlWnd = nullptr;
};
