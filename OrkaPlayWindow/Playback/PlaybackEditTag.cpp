/*
 * Shows the found tags in a table and turns clicks on its cells into actions. The table's model is
 * built on the label controller; a click reaches OnClickAction, which reads the clicked column's
 * kind from the header and renames, deletes or asks for a move of playback. A rename takes two
 * steps tied together by the table's current row: OnClickAction sets it, and OnModifyName reads it
 * when the tag dialog saves.
 */
#include "OrkaPlayWindow/Playback/PlaybackEditTag.h"

#include <QToolButton>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/TagEditDialog.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaPlayWindow/Model/TagFileModel.h"
#include "OrkaPlayWindow/controller/PlaybackMessages.h"
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "ui_PlaybackEditTag.h"

namespace OrkaPlayWindow {

CPlaybackEditTag::CPlaybackEditTag(CSearchPlaybackLabelFileController* labelController, QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true), m_pUi(new Ui::CPlaybackEditTagClass)
{
    m_pUi->setupUi(GetSetUpUiWidget());
    SetTitle(tr("Edit Tag"));
    GetCloseBtn()->show();
    SetConfirmBtnVisible(false);
    // The view is the model's Qt parent, so the model goes with the view and needs no delete in
    // the destructor.
    m_pUi->m_pViewLog->setModel(new CEditTagFileModel(labelController, m_pUi->m_pViewLog));
    resize(650, 600);
    // The signal connected below reports only later changes, so the name known now is put in the
    // title here.
    if (labelController != nullptr && labelController->GetCamera() != nullptr)
        OnSearchNameChanged(CameraNameText(labelController->GetCamera()->GetName()));
    // String-based connections are matched at run time, so a changed signature still compiles and
    // merely fails to connect. The slot may leave out the signal's second argument.
    connect(m_pUi->m_pViewLog, SIGNAL(SignalClicked(const QModelIndex&, OrkaGUIToolkit::CItemDataRole)), this,
            SLOT(OnClickAction(const QModelIndex&)));
    if (labelController != nullptr)
        connect(labelController, SIGNAL(SignalSearchNameChanged(const QString&)), this,
                SLOT(OnSearchNameChanged(const QString&)));
}

CPlaybackEditTag::~CPlaybackEditTag() { delete m_pUi; }

OrkaGUIToolkit::CTableView* CPlaybackEditTag::GetView() const { return m_pUi->m_pViewLog; }

void CPlaybackEditTag::OnClickAction(const QModelIndex& miIndex)
{
    const QAbstractItemModel* model = miIndex.model();
    if (model == nullptr)
        return;
    // The kind comes from the header and not from the column number, so the switch does not depend
    // on the order of the columns.
    const int kind = model->headerData(miIndex.column(), Qt::Horizontal, ColumnTypeRole).toInt();
    auto* editModel = qobject_cast<CEditTagFileModel*>(m_pUi->m_pViewLog->model());
    switch (kind) {
    case TAG_COLUMN_EDIT: {
        // The button's click selects nothing: the rename goes to the clicked row.
        m_pUi->m_pViewLog->setCurrentIndex(miIndex);
        OrkaGUIToolkit::CTagEditDialog dialog(this);
        // Column 2 supplies the tag's time and column 1 its name.
        dialog.SetTagTime(model->index(miIndex.row(), 2).data(Qt::DisplayRole).toString());
        dialog.SetInputText(model->index(miIndex.row(), 1).data(Qt::DisplayRole).toString());
        connect(&dialog, SIGNAL(SignalSaveInput(const QString&, const QString&)), this,
                SLOT(OnModifyName(const QString&, const QString&)));
        // exec blocks until the dialog closes; OnModifyName runs inside this call, while the
        // dialog object still exists.
        dialog.exec();
        break;
    }
    case TAG_COLUMN_DELETE:
        if (editModel != nullptr)
            editModel->DeleteLabel(miIndex.row());
        break;
    case TAG_COLUMN_LOCATING:
        // Seconds since 1970 as stored, with no cut to 32 bits.
        emit SignalSetPlaybackTime(static_cast<time_t>(miIndex.data(LocateTimeRole).toLongLong()));
        break;
    default:
        break;
    }
}

void CPlaybackEditTag::OnModifyName(const QString& strTagTime, const QString& strTagName)
{
    // The row identifies the tag, so the time the dialog sends back is not needed.
    Q_UNUSED(strTagTime);
    auto* editModel = qobject_cast<CEditTagFileModel*>(m_pUi->m_pViewLog->model());
    if (editModel != nullptr)
        editModel->ModifyLabel(m_pUi->m_pViewLog->currentIndex().row(),
                               OrkaGUIToolkit::ConvertFromUnicode(strTagName).toStdString());
}

void CPlaybackEditTag::OnSearchNameChanged(const QString& strName)
{
    // A camera named Gate gives "Edit Tag(Gate)"; an empty name gives the plain title without
    // brackets.
    SetTitle(strName.isEmpty() ? tr("Edit Tag") : tr("Edit Tag") + QLatin1Char('(') + strName + QLatin1Char(')'));
}

} // namespace OrkaPlayWindow
