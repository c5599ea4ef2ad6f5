/*
 * Holds the flow the event pages share: asking before edits are lost, checking the right, settling
 * the login, saving an element with its copies and telling the outcome. SaveCollectingFailures
 * resets the state of the last save, calls the page's SaveParameters and turns the failures into
 * the lines that ShowSaveResult shows. m_saves notes by element what client and device took, so
 * that a client record written ahead can be taken back when its element failed. RunWorker runs
 * long work behind the wait dialog, and calls handed to DeferWhileWorking meanwhile wait in
 * m_deferred until it ends.
 */
#include "ui/EventManagement/BaseEventConfig.h"

#include <utility>

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/Widgets/DeviceLoginWaitManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Config/Permission.h"
#include "pictures/Dialog.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/EventManagement/State/CameraEventState.h"

namespace {

// Keeps a title label's text within the label's width as it is resized:
// the name and its suffix, else the name alone, else the name cut in its
// middle, so that its end (a camera's number) stays in sight.
class CTitleFit : public QObject
{
public:
    explicit CTitleFit(QLabel* label) : QObject(label), m_label(label)
    {
        // ShowTitle finds the filter again by this name, so a label gets one filter and not a new
        // one with each title.
        setObjectName(QStringLiteral("CTitleFit"));
        // The label asks the layout for no width of its own.
        QSizePolicy policy = label->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        label->setSizePolicy(policy);
        label->installEventFilter(this);
    }

    void SetTitle(const QString& name, const QString& suffix)
    {
        m_name = name;
        m_title = name.isEmpty() || suffix.isEmpty() ? name : name + QLatin1Char(' ') + suffix;
        m_label->setToolTip(m_title);
        Fit();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            Fit();
        return false;
    }

private:
    void Fit()
    {
        // With room for 100 pixels, a title of 140 gives way to the name: a name of 90 is shown
        // whole, since elidedText cuts only what is too wide, and one of 120 loses its middle.
        const QFontMetrics metrics = m_label->fontMetrics();
        const int room = m_label->contentsRect().width();
        m_label->setText(
            metrics.horizontalAdvance(m_title) <= room ? m_title : metrics.elidedText(m_name, Qt::ElideMiddle, room));
    }

    QLabel* m_label;
    QString m_name;
    QString m_title;
};

} // namespace

void CBaseEventConfig::ShowTitle(QLabel* label, const QString& name, const QString& suffix)
{
    auto* fit =
        static_cast<CTitleFit*>(label->findChild<QObject*>(QStringLiteral("CTitleFit"), Qt::FindDirectChildrenOnly));
    if (fit == nullptr)
        fit = new CTitleFit(label);
    fit->SetTitle(name, suffix);
}

CBaseEventConfig::CBaseEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget)
    : QWidget(nullptr, Qt::WindowFlags()), m_pUi(ui), m_pModuleWidget(moduleWidget)
{}

CBaseEventConfig::~CBaseEventConfig() { delete m_pLoginWaitManager; }

bool CBaseEventConfig::CheckEventConfigRight()
{
    CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance();
    return controller != nullptr &&
           controller->CheckOtherOperRight(static_cast<int>(orka6300::Permission::EventConfig), m_pModuleWidget, 0);
}

void CBaseEventConfig::FollowRight()
{
    // While a worker runs the controls stay as they are; the same call comes back through
    // RunDeferred.
    if (DeferWhileWorking([this] { FollowRight(); }))
        return;
    EnableByRight();
}

bool CBaseEventConfig::AskToLeave(QWidget* parent)
{
    // An unchanged page is left without a question. The save step reports success only if
    // IsModified is false afterwards, not merely because OnBtnSave returned.
    return !IsModified() ||
           OrkaGUIToolkit::CWarningDlg::AskToLeaveEdits(
               tr("Information"), tr("Event config parameters have been modified, do you want to save?"), parent,
               [this] {
                   OnBtnSave();
                   return !IsModified();
               },
               [this] { RestoreParameters(); });
}

bool CBaseEventConfig::LeaveShown(CTreeViewWidget* tree)
{
    if (AskToLeave(m_pModuleWidget))
        return true;
    tree->ReturnTo(m_shownRow);
    return false;
}

bool CBaseEventConfig::BeginSelection(const QModelIndex& index, bool selected, std::initializer_list<QWidget*> controls)
{
    // A persistent index follows its row when others are inserted or removed, so LeaveShown can
    // still return to it later.
    m_shownRow = selected ? QPersistentModelIndex(index) : QPersistentModelIndex();
    ClearPage();
    bool enabled = false;
    if (selected) {
        CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance();
        enabled = controller != nullptr && controller->CheckOtherOperRight(
                                               static_cast<int>(orka6300::Permission::EventConfig), m_pModuleWidget, 1);
    }
    for (QWidget* widget : controls)
        widget->setEnabled(enabled);
    // Tells whether a row is selected, not whether the right was granted: without the right the
    // caller still gets true, with the controls disabled.
    return selected;
}

void CBaseEventConfig::SaveSelectedAndCopies(EventFailures& failures, int elementID, const QList<int>& targetIDs,
                                             const EventCopyItems& items, const std::function<void()>& writeCopies)
{
    SettleLogin();
    if (m_nLoginID == -1) {
        // Nothing is written: neither the element nor its copies.
        failures.Add(elementID, m_strCurrentName);
        if (ChangesDevice())
            CountDeviceWrite(elementID, false);
        for (int i = 0; i < m_listCopyTargets.size(); ++i) {
            failures.Add(targetIDs.value(i, -1), m_listCopyTargets[i].strName);
            if (CopiesDeviceItems(items))
                CountDeviceWrite(targetIDs.value(i, -1), false);
        }
        return;
    }
    m_currentTarget.nLoginID = m_nLoginID;
    // An element whose client record was refused keeps its device as it is.
    if (failures.Contains(elementID)) {
        // Counted as asked but not taken; otherwise the outcome would look as if the device had
        // had nothing to write.
        if (ChangesDevice())
            CountDeviceWrite(elementID, false);
    } else if (!WriteTargetParameters(m_currentTarget)) {
        failures.Add(elementID, m_strCurrentName, m_currentTarget.strCause);
    }
    // The copies do not hang on the element's own result: they are written even when its write
    // failed above.
    if (!m_listCopyTargets.isEmpty() && CopiesDeviceItems(items))
        writeCopies();
}

bool CBaseEventConfig::CheckRightToSave()
{
    if (CheckEventConfigRight())
        return true;
    RestoreParameters();
    ShowEventNotice(tr("No permission to configure events."));
    return false;
}

void CBaseEventConfig::SaveCollectingFailures(EventFailures& failures)
{
    // What is told about a save is reset here, or lines and refusals of the last one would show
    // again.
    m_listFailedNames.clear();
    m_listWhatStands.clear();
    m_storeRefusal = orka6300::WriteAnswer();
    m_saves.clear();
    failures.Clear();
    SaveParameters();
    m_listFailedNames = failures.Lines();
    const QStringList names = failures.Names();
    for (int i = 0; i < names.size(); ++i) {
        const QString stands = UiDataController::WhatStandsText(names[i], OutcomeOf(failures.IDs().value(i, -1)),
                                                                tr("client action linkage"));
        if (!stands.isEmpty())
            m_listWhatStands << stands;
    }
}

bool CBaseEventConfig::WriteClientRecord(const std::function<orka6300::WriteAnswer()>& write)
{
    orka6300::WriteAnswer answer = write();
    if (answer)
        return true;
    // While m_storeRefusal tests true, no refusal is kept yet. The first refused answer with code
    // 0 stays: of refusals with codes 5, 0 and 0 the second is kept.
    if (m_storeRefusal && answer.Code() == 0)
        m_storeRefusal = std::move(answer);
    return false;
}

// When the store refuses, the failure filed under elementID makes SaveSelectedAndCopies leave that
// element's device as it is. The undo step is kept only for a record that was written, so nothing
// is taken back that never stood.
bool CBaseEventConfig::WriteClientFirst(EventFailures& failures, int elementID, const QString& name,
                                        const std::function<orka6300::WriteAnswer()>& write,
                                        std::function<orka6300::WriteAnswer()> takeBack)
{
    ElementSave& save = m_saves[elementID];
    save.outcome.clientAsked = true;
    if (!WriteClientRecord(write)) {
        failures.Add(elementID, name);
        return false;
    }
    save.outcome.clientStands = true;
    save.takeBack = std::move(takeBack);
    return true;
}

void CBaseEventConfig::CountDeviceWrite(int elementID, bool taken)
{
    ElementSave& save = m_saves[elementID];
    ++save.outcome.deviceAsked;
    if (taken)
        ++save.outcome.deviceTaken;
}

void CBaseEventConfig::TakeBackFailedClientRecords(const EventFailures& failures)
{
    for (auto& entry : m_saves) {
        ElementSave& save = entry.second;
        if (!failures.Contains(entry.first) || !save.outcome.clientStands || !save.takeBack)
            continue;
        // If taking back is refused too, clientStands stays true and the outcome still reports the
        // record as standing. After a success a second call skips the element.
        if (WriteClientRecord(save.takeBack))
            save.outcome.clientStands = false;
    }
}

UiDataController::SaveOutcome CBaseEventConfig::OutcomeOf(int elementID) const
{
    // Looked up with find, since operator[] would add an entry for an element never written and
    // cannot be used in a const method.
    const auto found = m_saves.find(elementID);
    return found == m_saves.end() ? UiDataController::SaveOutcome() : found->second.outcome;
}

void CBaseEventConfig::ShowSaveResult(const QString& configTitle)
{
    const bool failed = !m_listFailedNames.isEmpty();
    QString text = failed ? configTitle + QLatin1Char(' ') + tr("Save failed! Error item:") : tr("Save successful.");
    for (const QString& name : m_listFailedNames)
        text += QLatin1Char('\n') + name;
    // The store is named only when a refusal was kept; a failure on the device alone gets no such
    // line.
    if (failed && !m_storeRefusal)
        text += QLatin1Char('\n') + UiDataController::StoreAnswerText(tr("The event settings could not be stored in"),
                                                                      m_storeRefusal.Store(), m_storeRefusal.Stored(),
                                                                      tr("save again"));
    for (const QString& stands : m_listWhatStands)
        text += QLatin1Char('\n') + stands;
    if (m_bCopyWithoutTarget)
        text = CCopytoDlg::WithNothingCopied(text);
    m_bCopyWithoutTarget = false;
    // Success joins the event list too: the alarm bar shows the newest
    // event, which would otherwise still say that an earlier save failed.
    ShowEventNotice(text);
}

void CBaseEventConfig::ShowNothingToSave()
{
    ShowEventNotice(m_bCopyWithoutTarget ? CCopytoDlg::NothingCopiedText() : tr("Save successful."));
    m_bCopyWithoutTarget = false;
}

void CBaseEventConfig::ShowPendingNotices()
{
    // Copied and cleared before showing, so that a notice queued meanwhile is kept for the next
    // call and none is shown twice.
    const QStringList notices = m_pendingNotices;
    m_pendingNotices.clear();
    for (const QString& text : notices)
        ShowEventNotice(text);
}

QString CBaseEventConfig::LastErrorText() const
{
    // Reads the SDK's last error at the time of the call, so it belongs directly after the SDK
    // call that failed, before another can replace the code.
    return CPublicClientController::GetErrorInfoByCode(1, static_cast<int>(VEX_GetLastError()));
}

void CBaseEventConfig::ShowNotice(const QString& text)
{
    UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(text, this, false);
}

void CBaseEventConfig::ShowEventNotice(const QString& text)
{
    UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(text, this);
}

void CBaseEventConfig::RunInWaitDialog(void (CBaseEventConfig::*work)())
{
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        this, work, m_pModuleWidget, QStringLiteral(":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif"),
        tr("Processing..."), false);
}

void CBaseEventConfig::RunWorker(void (CBaseEventConfig::*work)())
{
    m_bWorking = true;
    RunInWaitDialog(work);
    m_bWorking = false;
    // After the caller's own steps, which go on with the state just read or written.
    if (!m_deferred.empty())
        QMetaObject::invokeMethod(this, "RunDeferred", Qt::QueuedConnection);
}

// True means that the call is kept for later and the caller must return at once; false means go on
// now.
bool CBaseEventConfig::DeferWhileWorking(std::function<void()> call)
{
    if (!m_bWorking)
        return false;
    m_deferred.push_back(std::move(call));
    return true;
}

// RunWorker invokes this by its name, so it has to stay a slot or Q_INVOKABLE and keep that name.
void CBaseEventConfig::RunDeferred()
{
    // Run inside a later wait: that run posts them again when it ends.
    if (m_bWorking)
        return;
    std::vector<std::function<void()>> calls;
    // Swapped out first: a call that opens another wait may lead to new deferrals, which then go
    // into the emptied m_deferred and not into the list being walked.
    calls.swap(m_deferred);
    for (const auto& call : calls)
        call();
}

void CBaseEventConfig::StartNoWaitLogin(int deviceID, int category)
{
    if (m_pLoginWaitManager == nullptr)
        m_pLoginWaitManager = new UiDataController::CDeviceLoginWaitManager(this);
    // A device the controller does not know starts nothing: there is nothing to wait for.
    m_bWaitLogin = deviceID >= 0 && m_pLoginWaitManager->NoWaitLogin(static_cast<unsigned int>(deviceID), category);
}

// Takes the result of the login begun by StartNoWaitLogin, or the login kept from the load if none
// was begun. The flag falls after use, so a second call without a new start goes back to the
// load's login.
void CBaseEventConfig::SettleLogin()
{
    if (m_bWaitLogin) {
        m_nLoginID = m_pLoginWaitManager->EmptyWaiteFunction();
        m_bWaitLogin = false;
    } else {
        m_nLoginID = m_nLoadLoginID;
    }
}
