#pragma once

// "Copy Settings to": which kinds of settings of a channel go to which other
// channels. The caller gives the target tree's model and reads its checked
// rows itself after exec; the dialog only makes sure a kind is chosen. The
// tree's ticks follow the tree: a group's tick ticks the channels it shows.

#include "OrkaGUIToolkit/BaseDialog.h"

class QAbstractItemModel;
class QCheckBox;
class QLabel;

namespace OrkaGUIToolkit {
class CCheckTreeModel;
class CLocationViewWidget;
} // namespace OrkaGUIToolkit
namespace UiDataController {
class CExpandTreeView;
}

class CCopytoDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    struct CopyItems
    {
        bool item1 = false;
        bool item2 = false;
        bool item3 = false;
    };

    CCopytoDlg(const QString& sourceName, QWidget* parent = nullptr);

    void SetModel(QAbstractItemModel* model);
    // One text per kind shown (three at most); the kinds left over are hidden.
    void SetCopyItems(const QStringList& items);
    void HideCopyItems();
    CopyItems GetCopyItems() const;

    // "Please slect an item to be copyed.", as translated here: for a copy
    // without a kind chosen.
    static QString NothingToCopyText();
    // For the caller's save after a copy confirmed without a target.
    static QString NothingCopiedText();
    // That save's notice: what became of the page's own edits, then that
    // nothing was copied (one notice, which a second would replace).
    static QString WithNothingCopied(const QString& saveNotice);

    QCheckBox* GetCopyItemBox(int kind) const { return m_pItems[kind]; }
    UiDataController::CExpandTreeView* GetTree() const { return m_pCopyTree; }

private slots:
    void OnClickedConfirmBtn();

private:
    QLabel* m_pLabelTitle = nullptr;
    QLabel* m_pLabelCopyItemTitle = nullptr;
    QCheckBox* m_pItems[3] = {nullptr, nullptr, nullptr};
    OrkaGUIToolkit::CLocationViewWidget* m_pLocationViewWidget = nullptr;
    UiDataController::CExpandTreeView* m_pCopyTree = nullptr;
    OrkaGUIToolkit::CCheckTreeModel* m_pCheckTree = nullptr;
};
