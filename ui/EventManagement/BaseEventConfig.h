#pragma once

// The contract of the event management module's pages. A page is a
// controller over its part of the module's one form: a QWidget for its
// meta-object and as parent of what it makes, never shown and without a
// parent. The module drives every page through the operations below, in
// this order; a page loads and saves one selected element (a camera, an
// alarm input or a device) with the device on a worker behind the modal
// "Processing..." dialog.

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "UiDataController/SaveOutcome.h"
#include "logical/Common/WriteAnswer.h"
#include "ui/EventManagement/State/EventHelpers.h"

class CTreeViewWidget;
class EventFailures;
class QLabel;

namespace Ui {
class CEventManagement;
}
namespace UiDataController {
class CDeviceLoginWaitManager;
}

class CBaseEventConfig : public QWidget
{
    Q_OBJECT

public:
    CBaseEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget);
    ~CBaseEventConfig() override;

    // Selection: login (without waiting when none), read behind the wait dialog.
    virtual bool LoadParameters() = 0;
    // Collects the form first; true when anything differs from the loaded
    // state or copy targets wait.
    virtual bool IsModified() = 0;
    // The selected element and the copy targets written behind the wait dialog.
    virtual bool SaveParameters() = 0;
    virtual bool CheckParameters() = 0;
    // After a login or user switch, or a change of the supported device types.
    virtual void UpdateOperRight() = 0;
    // The logged-in user's rights changed elsewhere: the controls follow, the edits stay.
    void FollowRight();
    virtual void ClearPage() = 0;
    // The loaded state back over the edits, the copy choice dropped.
    virtual void RestoreParameters() = 0;
    // The module's tab removed or shown; only the pages with an area window act.
    virtual void StopAreaPreview() {}
    virtual void StartAreaPreview() {}
    // Leaving the shown element's unsaved edits (for another element, event
    // type or tab, or with the module): "Save" saves as the Save button does,
    // "Don't Save" restores the loaded state, "Cancel" keeps them. False when
    // they stay: Cancel, or a save that did not take.
    bool AskToLeave(QWidget* parent);

public slots:
    virtual void OnBtnSave() = 0;

public:
    // On the worker: the login settled, the page's blocks read or written.
    virtual void DoLoadParameters() = 0;
    virtual void DoSaveParameters() = 0;
    virtual bool WriteTargetParameters(EventConfigTarget& target) = 0;

    // The operator's event configuration right, asked silently.
    bool CheckEventConfigRight();

    int GetLoginID() const { return m_nLoginID; }
    QStringList GetFailedNames() const { return m_listFailedNames; }

protected:
    // Runs DoLoadParameters or DoSaveParameters (virtually) behind the wait dialog.
    void RunInWaitDialog(void (CBaseEventConfig::*work)());
    // RunInWaitDialog for the pages. Signals still reach the page on the GUI
    // thread meanwhile (the tree following its model, logins, removed rows);
    // what they would change waits until the worker is done.
    void RunWorker(void (CBaseEventConfig::*work)());
    // False when no worker runs: the caller goes on itself.
    bool DeferWhileWorking(std::function<void()> call);
    // The edits of the shown element change its device's settings.
    virtual bool ChangesDevice() const { return false; }
    // Enables the controls as the event right says; false when no element
    // is shown that they could edit.
    virtual bool EnableByRight() { return false; }
    // A selection change in `tree` away from the shown element: its edits
    // asked about; false when they stay, the tree then back on the element.
    bool LeaveShown(CTreeViewWidget* tree);
    // The head of a selection change to `index` (the shown element left): the
    // page cleared, the controls enabled by the right (disabled when nothing
    // is selected). False when nothing is selected.
    bool BeginSelection(const QModelIndex& index, bool selected, std::initializer_list<QWidget*> controls);
    // The right checked where a save starts: without it the edits go back and nothing is written.
    bool CheckRightToSave();
    // SaveParameters with the last save's failures and outcomes dropped;
    // their names (with the device's cause) then fill m_listFailedNames, and
    // what stands of each failed element m_listWhatStands.
    void SaveCollectingFailures(EventFailures& failures);
    // A client-side record of an element (its linkage, kept in the store of
    // the element's plug-in, or a storage server's in the Entity store)
    // written by write: false when not made. A store's refusal in its answer
    // is kept for the save's notice (the first of a save).
    bool WriteClientRecord(const std::function<orka6300::WriteAnswer()>& write);
    // An element's client record written before its device part, as it can
    // be taken back (by takeBack, which writes the record as it was) should
    // the device refuse. Refused, the element fails and its device part is
    // not written. False when refused.
    bool WriteClientFirst(EventFailures& failures, int elementID, const QString& name,
                          const std::function<orka6300::WriteAnswer()>& write,
                          std::function<orka6300::WriteAnswer()> takeBack);
    // On the worker: a write of an element's device part and whether the device took it.
    void CountDeviceWrite(int elementID, bool taken);
    // After the worker: the client records of the failed elements taken back,
    // so that their save changes nothing; one the store refuses to take back stands.
    void TakeBackFailedClientRecords(const EventFailures& failures);
    // What the save in progress (or the last one) left in force of an element.
    UiDataController::SaveOutcome OutcomeOf(int elementID) const;
    // "Save successful." or the configuration's failure notice naming
    // m_listFailedNames, followed in the same notice by "nothing was copied"
    // when the copy choice held no target; an event either way. A store's
    // refusal met in the save follows the names, with its cause and what to
    // do, then what of each element stands.
    void ShowSaveResult(const QString& configTitle);
    // The notice of a save with nothing to write: "Save successful.", or,
    // after a copy choice that held no target, that nothing was copied; an event.
    void ShowNothingToSave();
    // The texts the worker could not show, shown now on the GUI thread.
    void ShowPendingNotices();
    // The device layer's text for its last error.
    QString LastErrorText() const;
    // A plain notice at the screen's corner.
    void ShowNotice(const QString& text);
    // A notice that also joins the event list.
    void ShowEventNotice(const QString& text);
    // The page's title, the element's name and the suffix, in its header
    // label: within the label's width (the name alone, cut in its middle when
    // it must be) and whole in its tool tip, so that a long element name never
    // widens the page (and the window with it, past a small screen's edge).
    // An empty name clears it.
    static void ShowTitle(QLabel* label, const QString& name, const QString& suffix = QString());

    // A login without waiting for the device; the next worker waits for it.
    void StartNoWaitLogin(int deviceID, int category);
    // On the worker: the login in use after a pending login, or the element's.
    void SettleLogin();
    // On the worker, a save: without a login nothing is written and the
    // element and every copy target fail; else the element is written, then
    // the copy targets when device items are copied.
    void SaveSelectedAndCopies(EventFailures& failures, int elementID, const QList<int>& targetIDs,
                               const EventCopyItems& items, const std::function<void()>& writeCopies);

    Ui::CEventManagement* m_pUi;
    QWidget* m_pModuleWidget;
    int m_nLoginID = -1;
    int m_nLoadLoginID = -1;
    bool m_bWaitLogin = false;
    bool m_bEditable = true;
    UiDataController::CDeviceLoginWaitManager* m_pLoginWaitManager = nullptr;
    QStringList m_listFailedNames;
    QString m_strCurrentName;
    QList<EventConfigTarget> m_listCopyTargets;
    EventConfigTarget m_currentTarget;
    // Texts the worker could not show: shown on the GUI thread after it.
    QStringList m_pendingNotices;
    // The last "Copy to..." was confirmed without a target; the next save tells it.
    bool m_bCopyWithoutTarget = false;
    // The first store refusal of the save in progress (made: none).
    orka6300::WriteAnswer m_storeRefusal;
    // What stands of each failed element of the last save, for its notice.
    QStringList m_listWhatStands;

private:
    struct ElementSave
    {
        UiDataController::SaveOutcome outcome;
        std::function<orka6300::WriteAnswer()> takeBack;
    };

    Q_INVOKABLE void RunDeferred();

    // The tree's row of the element shown, where a called-off selection returns.
    QPersistentModelIndex m_shownRow;
    bool m_bWorking = false;
    std::vector<std::function<void()>> m_deferred;
    // By element, in the save in progress.
    std::map<int, ElementSave> m_saves;
};

// The page of a key whose page has not come yet: nothing selected, nothing
// modified, nothing saved.
class CEmptyEventConfig : public CBaseEventConfig
{
    Q_OBJECT

public:
    using CBaseEventConfig::CBaseEventConfig;

    bool LoadParameters() override { return false; }
    bool IsModified() override { return false; }
    bool SaveParameters() override { return false; }
    bool CheckParameters() override { return true; }
    void UpdateOperRight() override {}
    void ClearPage() override {}
    void RestoreParameters() override {}
    void OnBtnSave() override {}
    void DoLoadParameters() override {}
    void DoSaveParameters() override {}
    bool WriteTargetParameters(EventConfigTarget&) override { return false; }

public slots:
    void OnTreeIndexChanged(const QModelIndex&) {}
};
