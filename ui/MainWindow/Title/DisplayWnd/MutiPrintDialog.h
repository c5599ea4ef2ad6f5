#pragma once

// CMutiPrintDialog: the captured pictures to print as one document, a header
// and four rows a picture (capture time, camera name, a description the
// operator may type, the picture). "Print" hands it to the print manager.

#include <QList>
#include <QString>

#include <memory>

#include "OrkaGUIToolkit/BaseDialog.h"

namespace Ui {
class MutiPrintClassUi;
}
namespace OrkaGUIToolkit {
class CPrintManager;
class CTextEdit;
} // namespace OrkaGUIToolkit

struct CapturePrintItem
{
    QString strCameraName;
    // As the caller formats it ("yyyy-MM-dd hh:mm:ss").
    QString strCaptureTime;
    QString strPicPath;
};

class CMutiPrintDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CMutiPrintDialog(QWidget* parent = nullptr);
    ~CMutiPrintDialog() override;

    void SetPrintItems(const QList<CapturePrintItem>& items) { m_listPrintItems = items; }
    void BuildDocument();

    OrkaGUIToolkit::CTextEdit* GetTextEdit() const;
    // The one print manager of the run (null before the first print, and
    // after the dialog that parented it has gone).
    static OrkaGUIToolkit::CPrintManager* PrintManager();

private slots:
    void OnCursorPositionChanged();
    void OnPreview();

private:
    std::unique_ptr<Ui::MutiPrintClassUi> m_ui;
    QList<CapturePrintItem> m_listPrintItems;
};
