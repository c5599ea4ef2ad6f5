/*
 * Supplies the clip side of the shared display control: its texts, permission and log number, the
 * search query and the playing of a clip. A search result becomes one thumbnail label per clip,
 * and the clip's own path and IDs are stored in the model under the label ID. A double click reads
 * them back, looks the clip up in the file index again and starts it in a play window that is kept
 * for the next clip. Saving, removing and mailing are passed to the base class.
 */
#include "ui/MainWindow/Title/DisplayWnd/VedioDisplayWnd/VedioDisplay.h"
#include "logical/Config/Permission.h"
#include "ui_Explorer.h"

#include <QLabel>

#include "OrkaGUIToolkit/Core/PicDataModel.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/PicLabelList.h"
#include "logical/Local/LocalFile.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/State/LocalFileRules.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"

namespace {
enum
{
    ClipSavedLog = 1101,
};
} // namespace

CVedioDisplay::CVedioDisplay(const Ui::CExplorerUi& ui, QWidget* parent) : CBaseDisplayCtrl(ui, parent)
{
    setObjectName(QStringLiteral("CVedioDisplay"));
    connect(m_pPicList, &OrkaGUIToolkit::CPicLabelList::SignalLabelDbClicked, this, &CVedioDisplay::OnLabelDbClicked);
}

const CBaseDisplayCtrl::Kind& CVedioDisplay::GetKind() const
{
    // Built once, on the first call, so the texts keep the language of that moment. The values are
    // matched by position and must follow the order of the fields of Kind.
    static const Kind kind{false,
                           tr("Please choose a clip."),
                           tr("No group or camera is selected"),
                           tr("No backup record file privilege."),
                           tr("The size of file(s) should be less then 5M."),
                           tr("Clip File"),
                           tr("Vedio"),
                           orka6300::Permission::BackupLocalRecord,
                           ClipSavedLog,
                           "[dbError: Remove Clip File %1 Failed.]"};
    return kind;
}

int CVedioDisplay::InitDisplay()
{
    ResetDisplay(tr("Local Clip Files"));
    return ShowFiles({});
}

void CVedioDisplay::SearchByTime()
{
    std::vector<orka6300::VideoFileInfo> clips;
    // The clips are captured by reference: RunSearch calls this with the ID and time span, and the
    // vector is then ready for ShowFiles.
    auto query = [&clips](orka6300::ILocalFile* files, bool isGroup, int id, std::int64_t begin, std::int64_t end) {
        if (isGroup)
            files->QueryGroupVideoFiles(clips, id, begin, end);
        else
            files->QueryCameraVideoFiles(clips, id, begin, end);
        return static_cast<int>(clips.size());
    };
    if (RunSearch(query))
        ShowFiles(clips);
}

int CVedioDisplay::ShowFiles(const std::vector<orka6300::VideoFileInfo>& clips)
{
    QStringList thumbnails;
    QStringList tips;
    for (const orka6300::VideoFileInfo& clip : clips) {
        // The label shows a picture derived from the clip's path, while the model keeps the path
        // of the clip itself.
        thumbnails << LocalFiles::ClipThumbnailPath(OrkaGUIToolkit::ConvertToUnicode(clip.FilePath.c_str()));
        tips << MakeFileTip(clip);
    }
    const int shown = AddLabels(thumbnails, tips);
    // On a result other than 0 the list is not shown from here and no file data is stored.
    if (shown == 0) {
        m_pPicList->show();
        FillDataModel(clips);
    }
    return shown;
}

QString CVedioDisplay::MakeFileTip(const orka6300::VideoFileInfo& clip) { return LocalFiles::ClipTip(clip); }

// Label i gets the data of clip i, so both must be in the same order. If the counts differ, the
// loop ends at the smaller one: 4 labels and 2 clips fill 2 items.
void CVedioDisplay::FillDataModel(const std::vector<orka6300::VideoFileInfo>& clips)
{
    for (int i = 0; i < m_listPicIDs.size() && i < static_cast<int>(clips.size()); ++i) {
        const orka6300::VideoFileInfo& clip = clips[static_cast<std::size_t>(i)];
        OrkaGUIToolkit::CDataItem item = m_pPicModel->GetItem(m_listPicIDs[i]);
        item.SetData(OrkaGUIToolkit::ConvertToUnicode(clip.FilePath.c_str()), FilePathRole);
        item.SetData(OrkaGUIToolkit::ConvertToUnicode(clip.FileName.c_str()), FileNameRole);
        item.SetData(clip.ID, FileIDRole);
        item.SetData(clip.CameraID, CameraIDRole);
        m_pPicModel->AddItem(m_listPicIDs[i], item);
    }
}

void CVedioDisplay::OnLabelDbClicked(unsigned int id)
{
    // An ID outside the current list has no clip behind it and is ignored.
    if (m_listPicIDs.contains(id))
        PlayClip(id);
}

// Plays the clip behind a label. The model gives the path and the file ID, the index gives the
// camera.
void CVedioDisplay::PlayClip(unsigned id)
{
    const OrkaGUIToolkit::CDataItem item = m_pPicModel->GetItem(id);
    const QString path = LocalFiles::ClipPathOfThumbnail(item.GetData(FilePathRole).toString());
    orka6300::VideoFileInfo clip;
    orka6300::ILocalFile* files = LocalFiles();
    // The label may be older than the index, so the clip is fetched again by its ID. If there is
    // no index or the lookup fails, the notice names the path and nothing is played.
    if (files == nullptr || !files->GetVideoFile(clip, item.GetData(FileIDRole).toInt())) {
        ShowNotice(path + QLatin1Char(' ') + tr("is not exist."));
        return;
    }
    // The window is reused from clip to clip and made anew if it has been destroyed. Its parent is
    // the main window, or this control's top-level window if there is none.
    if (m_pPlayWnd.isNull()) {
        QWidget* mainWindow = Orka6300::CMainWindowManager::Instance()->GetMainWindow();
        m_pPlayWnd = new CBasePlayWnd(mainWindow != nullptr ? mainWindow : window(), false);
    }
    // Camera and path are set before OnStartPlay, since a reused window still holds those of the
    // previous clip.
    m_pPlayWnd->SetCameraID(static_cast<std::uint32_t>(clip.CameraID));
    m_pPlayWnd->AssignBoundedPath(OrkaGUIToolkit::ConvertFromUnicode(path).toStdString());
    m_pPlayWnd->raise();
    m_pPlayWnd->show();
    m_pPlayWnd->OnStartPlay();
}

bool CVedioDisplay::SaveSelectedFiles() { return SaveSelected(); }

bool CVedioDisplay::RemovePicture() { return RemoveSelected(); }

bool CVedioDisplay::EmailSelectedFiles() { return EmailSelected(); }
