#pragma once

// The clipped video files of the local index: play, save as, remove and
// mail the selected ones.

#include <QPointer>

#include <vector>

#include "logical/Common/LocalDBStruct.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "ui/MainWindow/Title/DisplayWnd/BaseDisplayCtrl.h"

class CVedioDisplay : public CBaseDisplayCtrl
{
    Q_OBJECT

public:
    CVedioDisplay(const Ui::CExplorerUi& ui, QWidget* parent);

    int InitDisplay() override;
    bool SaveSelectedFiles() override;
    bool RemovePicture() override;
    bool EmailSelectedFiles() override;
    void SearchByTime() override;

    int ShowFiles(const std::vector<orka6300::VideoFileInfo>& clips);
    static QString MakeFileTip(const orka6300::VideoFileInfo& clip);
    void FillDataModel(const std::vector<orka6300::VideoFileInfo>& clips);

    CBasePlayWnd* GetPlayWnd() const { return m_pPlayWnd; }

private slots:
    void OnLabelDbClicked(unsigned int id);

protected:
    const Kind& GetKind() const override;

private:
    void PlayClip(unsigned id);

    // Belongs to the main window; made again only when it has gone.
    QPointer<CBasePlayWnd> m_pPlayWnd;
};
