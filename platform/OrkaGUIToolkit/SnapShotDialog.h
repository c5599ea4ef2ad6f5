#pragma once

// CSnapShotDialog: a captured picture at a readable size, shown modeless.
// The dialog is reused: each SetSnapFile replaces the picture.

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;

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
    const QPixmap& GetPixmap() const { return m_pixmap; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowScaled();

    QLabel* m_pPicture = nullptr;
    QString m_path;
    QPixmap m_pixmap;
};

} // namespace OrkaGUIToolkit
