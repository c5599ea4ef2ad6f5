#pragma once

// The tag lists of instant playback: one row per tag of the label search,
// in its order, with columns of the kinds the list is made of. A model
// follows its label controller: the start of a search empties it, the end
// fills it, and each tag inserted, renamed or deleted changes exactly its
// row, after which the index column is renumbered. The controllers are
// held by guarded pointers and not owned: once one is gone, the model does
// nothing more with it. QtCore and QtGui only.

#include <QList>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaPlayWindow/Model/TagFileSource.h"

class QStandardItem;

namespace OrkaPlayWindow {

enum TagColumnType
{
    TAG_COLUMN_CHECK_INDEX = 1,
    TAG_COLUMN_INDEX = 2,
    TAG_COLUMN_NAME = 3,
    TAG_COLUMN_TIME = 4,
    TAG_COLUMN_SIZE = 5,
    TAG_COLUMN_STATUS = 6,
    TAG_COLUMN_EDIT = 7,
    TAG_COLUMN_DELETE = 8,
    TAG_COLUMN_LOCATING = 9,
};

enum TagItemRole
{
    ColumnTypeRole = 163,
    ColumnWidthRole = 164,
    CellIconRole = 212,
    FileSizeRole = 1032,
    LocateTimeRole = 1040,
};

class CBaseTagFileModel : public OrkaGUIToolkit::CStandardItemModel
{
    Q_OBJECT

public:
    // labelController: a QObject that is an ITagFileSource with the label
    // search's signals; cameraFileController (may be null): an
    // IRecordSizeSource, for the "Size" cells.
    CBaseTagFileModel(const QList<int>& kinds, QObject* labelController, QObject* cameraFileController,
                      QObject* parent);

    void SetColumns(const QList<int>& kinds);
    // Column 0 of every row from `firstRow` on takes the row's number.
    void RenumberRows(int firstRow);
    // The column kind of the header section; 0 when it has none.
    int ColumnKind(int column) const;

protected:
    ITagFileSource* LabelSource() const;

private slots:
    void OnInsertLabelFile(uint uIndex);
    void OnDeleteLabelFile(uint uIndex);
    void OnModifyLabelName(uint uIndex, const std::string& strName);
    void OnReLoadFileModel();

private:
    QList<QStandardItem*> MakeRow(const TagFileInfo& tag) const;
    // Each tag's row at its list position, in list order, renumbering after it.
    void InsertTags(const std::vector<TagFileInfo>& tags);

    QPointer<QObject> m_pLabelFileController;
    QPointer<QObject> m_pCameraFileController;
    ITagFileSource* m_pLabelSource = nullptr;
    IRecordSizeSource* m_pSizeSource = nullptr;
};

// The "Edit Tag" list: "Index", "Tag Name", "Time", "Edit", "Delete",
// "Locating"; no sizes.
class CEditTagFileModel : public CBaseTagFileModel
{
    Q_OBJECT

public:
    CEditTagFileModel(QObject* labelController, QObject* parent);

    // Through the label controller while it lives; else nothing.
    void DeleteLabel(int row);
    void ModifyLabel(int row, const std::string& name);
};

} // namespace OrkaPlayWindow
