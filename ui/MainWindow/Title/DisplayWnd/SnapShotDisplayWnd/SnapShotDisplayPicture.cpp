/*
 * Supplies the picture side of the shared display control: its texts, permission and log number,
 * the search query and the data behind each label. A search fills a vector, ShowFiles turns it
 * into labels and tips, and FillDataModel stores the file data under the label IDs. Double click
 * and printing later read that data back by ID and role, not from the search result. Saving,
 * removing and mailing are passed to the base class.
 */
#include "ui/MainWindow/Title/DisplayWnd/SnapShotDisplayWnd/SnapShotDisplayPicture.h"
#include "logical/Config/Permission.h"
#include "ui_Explorer.h"

#include <QFileInfo>
#include <QLabel>

#include "OrkaGUIToolkit/Core/PicDataModel.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/PicLabelList.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Local/LocalFile.h"
#include "ui/MainWindow/State/LocalFileRules.h"
#include "ui/MainWindow/Title/DisplayWnd/MutiPrintDialog.h"

namespace {
// The first is written when a picture is opened in ShowSnapshot, the second goes to the base class
// through GetKind.
enum
{
    SnapshotOpenedLog = 900,
    SnapshotSavedLog = 1100,
};
} // namespace

CSnapShotDisplayPicture::CSnapShotDisplayPicture(const Ui::CExplorerUi& ui, QWidget* parent)
    : CBaseDisplayCtrl(ui, parent)
{
    setObjectName(QStringLiteral("CSnapShotDisplayPicture"));
    connect(m_pPicList, &OrkaGUIToolkit::CPicLabelList::SignalLabelDbClicked, this,
            &CSnapShotDisplayPicture::OnLabelDbClicked);
}

const CBaseDisplayCtrl::Kind& CSnapShotDisplayPicture::GetKind() const
{
    // Built on the first call and kept, so the translated texts stay in the language of that
    // moment. The values are matched by position: their order must follow the fields of Kind.
    static const Kind kind{true,
                           tr("Please choose a picture."),
                           tr("No group or camera is selected."),
                           tr("No backup snapshot file privilege."),
                           tr("The size of file(s) should be less than 5M."),
                           tr("Snapshot"),
                           tr("Picture"),
                           orka6300::Permission::BackupLocalSnapshot,
                           SnapshotSavedLog,
                           "[dbError: Remove Snapshot File %1 Failed.]"};
    return kind;
}

// Resets the control under its title and then shows an empty result.
int CSnapShotDisplayPicture::InitDisplay()
{
    ResetDisplay(tr("Local Snapshot Files"));
    return ShowFiles({});
}

void CSnapShotDisplayPicture::SearchByTime()
{
    std::vector<orka6300::PictureFileStruct> pictures;
    // RunSearch supplies the file index, the group or camera ID and the time span. The lambda
    // captures the vector by reference, so the pictures found are still there for ShowFiles after
    // RunSearch returns.
    auto query = [&pictures](orka6300::ILocalFile* files, bool isGroup, int id, std::int64_t begin, std::int64_t end) {
        if (isGroup)
            files->QueryGroupPictureFiles(pictures, id, begin, end);
        else
            files->QueryCameraPictureFiles(pictures, id, begin, end);
        return static_cast<int>(pictures.size());
    };
    // When RunSearch reports false, ShowFiles is not called and the result is dropped.
    if (RunSearch(query))
        ShowFiles(pictures);
}

int CSnapShotDisplayPicture::ShowFiles(const std::vector<orka6300::PictureFileStruct>& pictures)
{
    QStringList paths;
    QStringList tips;
    // One path and one tip for each picture, in the same order, so that entry i of both lists
    // describes the same file.
    for (const orka6300::PictureFileStruct& picture : pictures) {
        paths << OrkaGUIToolkit::ConvertToUnicode(picture.FilePath.c_str());
        tips << MakeFileTip(picture);
    }
    // File data is stored just for a result of 0. Any other result goes back to the caller with
    // the model not filled here.
    const int shown = AddLabels(paths, tips);
    if (shown == 0)
        FillDataModel(pictures);
    return shown;
}

QString CSnapShotDisplayPicture::MakeFileTip(const orka6300::PictureFileStruct& picture)
{
    return LocalFiles::PictureTip(picture);
}

// Pairs label i with picture i, so the vector must be the one the labels were made from, in the
// same order. The loop stops at the shorter side: 3 labels and 5 pictures fill 3 items.
void CSnapShotDisplayPicture::FillDataModel(const std::vector<orka6300::PictureFileStruct>& pictures)
{
    for (int i = 0; i < m_listPicIDs.size() && i < static_cast<int>(pictures.size()); ++i) {
        const orka6300::PictureFileStruct& picture = pictures[static_cast<std::size_t>(i)];
        OrkaGUIToolkit::CDataItem item = m_pPicModel->GetItem(m_listPicIDs[i]);
        item.SetData(OrkaGUIToolkit::ConvertToUnicode(picture.FilePath.c_str()), FilePathRole);
        item.SetData(OrkaGUIToolkit::ConvertToUnicode(picture.FileName.c_str()), FileNameRole);
        item.SetData(picture.ID, FileIDRole);
        item.SetData(picture.CameraID, CameraIDRole);
        // Stored as a 64-bit value that QVariant knows; OnPrint reads it back with toLongLong.
        item.SetData(static_cast<qlonglong>(picture.OccurTime), OccurTimeRole);
        // The item was changed as a local object, so it is put back under its ID.
        m_pPicModel->AddItem(m_listPicIDs[i], item);
    }
}

void CSnapShotDisplayPicture::OnLabelDbClicked(unsigned int id)
{
    // An ID that is not in the current list has no file data here and is ignored.
    if (m_listPicIDs.contains(id))
        ShowSnapshot(id);
}

void CSnapShotDisplayPicture::ShowSnapshot(unsigned id)
{
    const QString path = m_pPicModel->GetItem(id).GetData(FilePathRole).toString();
    // The file may have gone from the disk since the search.
    if (!QFileInfo::exists(path)) {
        ShowNotice(tr("Snapshot File does not exist."));
        return;
    }
    // One dialog is made on first use and given a new picture each time. The QPointer turns null
    // if the dialog is destroyed, and the next call makes another.
    if (m_pSnapShotDialog.isNull())
        m_pSnapShotDialog = new OrkaGUIToolkit::CSnapShotDialog(this);
    m_pSnapShotDialog->SetSnapFile(path);
    m_pSnapShotDialog->show();
    // Logged after the picture is shown, so a missing file leaves no entry. Without a controller
    // the log is skipped.
    if (CPublicClientController* controller = CPublicClientController::Instance())
        controller->WriteOtherLog(SnapshotOpenedLog);
}

bool CSnapShotDisplayPicture::SaveSelectedFiles() { return SaveSelected(); }

bool CSnapShotDisplayPicture::RemovePicture() { return RemoveSelected(); }

bool CSnapShotDisplayPicture::EmailSelectedFiles() { return EmailSelected(); }

// Collects the selected pictures that can be printed and opens the print dialog on them. A picture
// is left out if its camera is not found or its file is gone.
void CSnapShotDisplayPicture::OnPrint()
{
    const QList<unsigned> ids = SelectedIDs();
    if (m_pSelectedModel->GetItemNum() == 0) {
        ShowNotice(tr("Please choose a picture."));
        return;
    }
    CPublicClientController* controller = CPublicClientController::Instance();
    QList<CapturePrintItem> items;
    QString missing;
    for (unsigned id : ids) {
        // Without a controller no camera is found, so no picture is taken.
        orka6300::ICamera* camera =
            controller != nullptr ? controller->GetICameraByID(SelectedValue(id, CameraIDRole).toInt()) : nullptr;
        if (camera == nullptr)
            continue;
        const QString path = SelectedValue(id, FilePathRole).toString();
        if (!QFileInfo::exists(path)) {
            // The names are gathered for a single notice after the loop, so one missing file does
            // not stop the others from printing.
            missing += SelectedValue(id, FileNameRole).toString();
            continue;
        }
        items << CapturePrintItem{OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str()),
                                  LocalFiles::CaptureTimeText(SelectedValue(id, OccurTimeRole).toLongLong()), path};
    }
    if (!missing.isEmpty())
        ShowNotice(missing + QLatin1Char(' ') + tr("File does not exist."));
    // The items must be set before BuildDocument, which reads them. exec blocks until the dialog
    // closes, so it can live on the stack; a print manager created in it is its child and goes
    // with it.
    CMutiPrintDialog dialog(this);
    dialog.SetPrintItems(items);
    dialog.BuildDocument();
    dialog.exec();
}
