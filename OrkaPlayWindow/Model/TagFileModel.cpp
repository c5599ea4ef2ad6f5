/*
 * Keeps a table of tags in step with a label search controller. The controller's signals drive it:
 * a search start clears the rows, completion inserts the found tags, and single inserts, renames
 * and deletes touch one row by its list position. MakeRow builds the cells by asking each column
 * for its kind, so SetColumns has to run before the first row is made. The number shown in column
 * 0 is not set there but by RenumberRows, which therefore follows each insertion or removal. Edits
 * made through CEditTagFileModel go to the controller and reach the rows through those same
 * signals.
 */
#include "OrkaPlayWindow/Model/TagFileModel.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QStandardItem>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaPlayWindow/State/PlaybackRules.h"
#include "pictures/Toolbar.h"

namespace OrkaPlayWindow {

namespace {

const char kContext[] = "OrkaPlayWindow::CBaseTagFileModel";

QPixmap ToolbarPixmap(const char* file)
{
    return QPixmap(QStringLiteral(":/Orka6300/Toolbar/Images/Public/Control/Toolbar/") + QLatin1String(file));
}

} // namespace

// The controllers come as plain QObjects, so their interfaces are found by dynamic_cast; a null
// controller, or one without the interface, gives a null source, which the users of these pointers
// check for.
CBaseTagFileModel::CBaseTagFileModel(const QList<int>& kinds, QObject* labelController, QObject* cameraFileController,
                                     QObject* parent)
    : OrkaGUIToolkit::CStandardItemModel(parent), m_pLabelFileController(labelController),
      m_pCameraFileController(cameraFileController), m_pLabelSource(dynamic_cast<ITagFileSource*>(labelController)),
      m_pSizeSource(dynamic_cast<IRecordSizeSource*>(cameraFileController))
{
    SetColumns(kinds);
    if (labelController == nullptr)
        return;
    // Connected by signature text because QObject itself declares none of these signals. Qt drops
    // const and the reference when it normalizes a signature, so std::string here matches the
    // slot's const std::string& parameter.
    connect(labelController, SIGNAL(SignalSearchFileStart()), this, SLOT(OnRemoveAllRows()));
    connect(labelController, SIGNAL(SignalSearchFileComplete()), this, SLOT(OnReLoadFileModel()));
    connect(labelController, SIGNAL(SignalInsertLabelFile(uint)), this, SLOT(OnInsertLabelFile(uint)));
    connect(labelController, SIGNAL(SignalDeleteLabelFile(uint)), this, SLOT(OnDeleteLabelFile(uint)));
    connect(labelController, SIGNAL(SignalModifyLabelName(uint, std::string)), this,
            SLOT(OnModifyLabelName(uint, std::string)));
}

// The interface pointer is cast once and is not cleared when the controller is destroyed, but the
// QPointer is. It has to be asked first, or a dangling pointer would be returned.
ITagFileSource* CBaseTagFileModel::LabelSource() const
{
    return m_pLabelFileController.isNull() ? nullptr : m_pLabelSource;
}

void CBaseTagFileModel::SetColumns(const QList<int>& kinds)
{
    insertColumns(0, kinds.size());
    for (int column = 0; column < kinds.size(); ++column) {
        const int kind = kinds.at(column);
        // The kind is stored in the header itself; ColumnKind reads it back from there when cells
        // are made or a name cell is looked for.
        setHeaderData(column, Qt::Horizontal, static_cast<unsigned int>(kind), ColumnTypeRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
        if (const TagColumn* look = TagColumnKind(kind)) {
            setHeaderData(column, Qt::Horizontal, QCoreApplication::translate(kContext, look->header), Qt::EditRole);
            setHeaderData(column, Qt::Horizontal, look->width, ColumnWidthRole);
        }
    }
    // Tags the controller already holds are shown at once, without waiting for another search.
    // This comes last because the rows need the column kinds set above.
    OnReLoadFileModel();
}

int CBaseTagFileModel::ColumnKind(int column) const
{
    return headerData(column, Qt::Horizontal, ColumnTypeRole).toInt();
}

// Rows count from 0 and the shown numbers from 1. After row 1 of four is removed, a call with 1
// rewrites the remaining rows 1 and 2 as "2" and "3" and leaves row 0 alone.
void CBaseTagFileModel::RenumberRows(int firstRow)
{
    for (int row = qMax(firstRow, 0); row < rowCount(); ++row)
        setData(index(row, 0), QString::number(row + 1), Qt::EditRole);
}

// The caller hands the returned items to insertRow, which takes ownership of them. The size stays
// 0 when there is no size source or its controller is gone.
QList<QStandardItem*> CBaseTagFileModel::MakeRow(const TagFileInfo& tag) const
{
    unsigned long long size = 0;
    if (!m_pCameraFileController.isNull() && m_pSizeSource != nullptr)
        size = m_pSizeSource->CalculateTotalSizeByTime(tag.startTime, tag.endTime);
    QList<QStandardItem*> items;
    for (int column = 0; column < columnCount(); ++column) {
        auto* item = new QStandardItem;
        item->setEditable(false);
        switch (ColumnKind(column)) {
        case TAG_COLUMN_CHECK_INDEX:
            item->setCheckable(true);
            item->setCheckState(Qt::Unchecked);
            // The raw byte count is kept beside the checkbox, since the size column holds only
            // formatted text.
            item->setData(QVariant::fromValue<qulonglong>(size), FileSizeRole);
            break;
        case TAG_COLUMN_NAME:
            item->setText(OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromStdString(tag.name)));
            break;
        case TAG_COLUMN_TIME:
            item->setText(TagTimeText(tag.beginTime));
            break;
        case TAG_COLUMN_SIZE:
            item->setText(OrkaGUIToolkit::GetFileSize(size));
            break;
        case TAG_COLUMN_STATUS:
            item->setText(QCoreApplication::translate(kContext, "Wait"));
            break;
        case TAG_COLUMN_EDIT:
            item->setData(ToolbarPixmap("Edit.png"), CellIconRole);
            break;
        case TAG_COLUMN_DELETE:
            item->setData(ToolbarPixmap("Delete.png"), CellIconRole);
            break;
        case TAG_COLUMN_LOCATING:
            item->setData(ToolbarPixmap("Switch.png"), CellIconRole);
            // The time to locate is startTime, while the time column shows beginTime; the two are
            // separate fields of the tag.
            item->setData(QVariant::fromValue<qlonglong>(tag.startTime), LocateTimeRole);
            break;
        default:
            break;
        }
        items << item;
    }
    return items;
}

void CBaseTagFileModel::OnInsertLabelFile(uint uIndex)
{
    ITagFileSource* source = LabelSource();
    if (source == nullptr)
        return;
    const std::vector<TagFileInfo> tags = source->GetTagFiles();
    if (uIndex >= tags.size()) {
        // Out of step with the list: rebuild every row from it.
        OnRemoveAllRows();
        InsertTags(tags);
        return;
    }
    // The position is capped at the end of the table: with 2 rows present, index 4 is inserted as
    // row 2. Numbering then restarts at the new row, since the rows below it have moved down.
    const int row = qMin(static_cast<int>(uIndex), rowCount());
    insertRow(row, MakeRow(tags[uIndex]));
    RenumberRows(row);
}

void CBaseTagFileModel::OnDeleteLabelFile(uint uIndex)
{
    if (static_cast<int>(uIndex) >= rowCount())
        return;
    removeRow(static_cast<int>(uIndex));
    // The row that followed the deleted one now has its index, so numbering restarts there; after
    // deleting the last row there is nothing to renumber.
    RenumberRows(static_cast<int>(uIndex));
}

// Only the text of the name cell changes; a model without a name column ignores the signal.
void CBaseTagFileModel::OnModifyLabelName(uint uIndex, const std::string& strName)
{
    for (int column = 0; column < columnCount(); ++column) {
        if (ColumnKind(column) == TAG_COLUMN_NAME) {
            setData(index(static_cast<int>(uIndex), column),
                    OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromStdString(strName)), Qt::EditRole);
            return;
        }
    }
}

// This adds rows and clears none, so the rows of an earlier search must already have been removed
// by the search start signal.
void CBaseTagFileModel::OnReLoadFileModel()
{
    ITagFileSource* source = LabelSource();
    if (source == nullptr)
        return;
    InsertTags(source->GetTagFiles());
}

void CBaseTagFileModel::InsertTags(const std::vector<TagFileInfo>& tags)
{
    for (size_t position = 0; position < tags.size(); ++position) {
        // In an empty model the row equals the position, so each pass appends one row and numbers
        // just that one. Rows already present would be pushed down, not replaced.
        const int row = qMin(static_cast<int>(position), rowCount());
        insertRow(row, MakeRow(tags[position]));
        RenumberRows(row);
    }
}

CEditTagFileModel::CEditTagFileModel(QObject* labelController, QObject* parent)
    : CBaseTagFileModel(
          {TAG_COLUMN_INDEX, TAG_COLUMN_NAME, TAG_COLUMN_TIME, TAG_COLUMN_EDIT, TAG_COLUMN_DELETE, TAG_COLUMN_LOCATING},
          labelController, nullptr, parent)
{}

// The row is not removed here; it goes when the controller emits SignalDeleteLabelFile. A negative
// row is refused because the cast would turn -1 into a huge unsigned index.
void CEditTagFileModel::DeleteLabel(int row)
{
    if (ITagFileSource* source = LabelSource(); source != nullptr && row >= 0)
        source->DeleteLabelFile(static_cast<unsigned int>(row));
}

void CEditTagFileModel::ModifyLabel(int row, const std::string& name)
{
    if (ITagFileSource* source = LabelSource(); source != nullptr && row >= 0)
        source->ModifyLabelFile(static_cast<unsigned int>(row), name);
}

} // namespace OrkaPlayWindow
