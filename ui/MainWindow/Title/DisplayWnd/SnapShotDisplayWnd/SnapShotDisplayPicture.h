/*
 * Declares the picture variant of the display control, where SearchByTime feeds ShowFiles and
 * FillDataModel ties each file's data to its label ID for the later actions.
 */
#pragma once

// The captured pictures of the local index: view, save as, remove, mail and
// print the selected ones.

#include <QPointer>

#include <vector>

#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "logical/Common/LocalDBStruct.h"
#include "ui/MainWindow/Title/DisplayWnd/BaseDisplayCtrl.h"

class CSnapShotDisplayPicture : public CBaseDisplayCtrl
{
    Q_OBJECT

public:
    CSnapShotDisplayPicture(const Ui::CExplorerUi& ui, QWidget* parent);

    int InitDisplay() override;
    bool SaveSelectedFiles() override;
    bool RemovePicture() override;
    bool EmailSelectedFiles() override;
    void SearchByTime() override;

    int ShowFiles(const std::vector<orka6300::PictureFileStruct>& pictures);
    static QString MakeFileTip(const orka6300::PictureFileStruct& picture);
    void FillDataModel(const std::vector<orka6300::PictureFileStruct>& pictures);

    OrkaGUIToolkit::CSnapShotDialog* GetSnapShotDialog() const { return m_pSnapShotDialog; }

public slots:
    void OnPrint();

private slots:
    void OnLabelDbClicked(unsigned int id);

protected:
    const Kind& GetKind() const override;

private:
    void ShowSnapshot(unsigned id);

    // Created by the first picture opened and then reused. It is a child of this control, and the
    // pointer turns null if the dialog is destroyed earlier.
    QPointer<OrkaGUIToolkit::CSnapShotDialog> m_pSnapShotDialog;
};
