#pragma once

// "Copy Settings to": which items of an event page's element go to which
// other elements at the page's next save. The page kind decides the items
// offered; the caller's model gives the targets and is read by the caller.
// The tree's ticks follow the tree: a group's tick ticks the rows it shows.

#include <QRegExp>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/EventManagement/State/EventHelpers.h"

class QAbstractItemModel;
class QCheckBox;

namespace OrkaGUIToolkit {
class CCheckTreeModel;
class CSortFilterModel;
} // namespace OrkaGUIToolkit
namespace Ui {
class CEventParamCopy;
}

class CEventParamCopy : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CEventParamCopy(int kind, const QString& sourceName, QWidget* parent = nullptr);
    ~CEventParamCopy() override;

    // The targets, with the rows whose `role` matches `pattern` (the source)
    // left out; role -1 shows the model as it is. A null model changes nothing.
    void SetModel(QAbstractItemModel* model, int role, const QRegExp& pattern);
    // A model the caller has filtered itself.
    void SetModel(QAbstractItemModel* model);
    EventCopyItems GetCopyItems() const;

    // The box of item i (0 Enable ... 5 Linked Camera).
    QCheckBox* GetItemBox(int item) const;

public slots:
    void OnClickedConfirmBtn();

private:
    void InitCopyItems();
    void ShowTargets(QAbstractItemModel* model);

    Ui::CEventParamCopy* m_ui;
    int m_nKind;
    OrkaGUIToolkit::CSortFilterModel* m_pProxy = nullptr;
    OrkaGUIToolkit::CCheckTreeModel* m_pCheckTree = nullptr;
};
