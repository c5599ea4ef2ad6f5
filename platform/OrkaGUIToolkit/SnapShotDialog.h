#pragma once

// CSnapShotDialog: a captured picture at a readable size, shown modeless.
// The dialog is reused: each SetSnapFile replaces the picture.

#include "OrkaGUIToolkit/BaseDialog.h"

namespace OrkaGUIToolkit {

class CSnapShotDialog : public CBaseDialog
{
    Q_OBJECT

public:
    explicit CSnapShotDialog(QWidget* parent = nullptr);

    // Shows the picture at the path; false, with a notice in place of the
    // picture, when it cannot be read.
    bool SetSnapFile(const QString& path);
    QString GetSnapFile() const { return m_path; }
    const QPixmap& GetPixmap() const;
    // The notice shown in place of a picture that cannot be read, or empty.
    QString GetNotice() const;
    // Where the picture is drawn in its area (the widget "m_pPicture"):
    // as large as fits, in its proportions, centred. Empty without a picture.
    QRect GetPictureRect() const;

private:
    class CPictureArea;

    CPictureArea* m_pPicture = nullptr;
    QString m_path;
};

} // namespace OrkaGUIToolkit
