#pragma once

// The snapshot and clip explorers: a camera group tree and a time span on
// the left, the display control of their kind with its tool bar and page
// bar on the right. The explorer forwards its buttons to the control and
// checks the e-mail right.

#include <memory>

#include "OrkaGUIToolkit/BaseDialog.h"

namespace Ui {
class CExplorerUi;
}
namespace UiDataController {
class CIGroupManagerModel;
}
class CBaseDisplayCtrl;

class CExplorer : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CExplorer(QWidget* parent = nullptr);
    ~CExplorer() override;

    CBaseDisplayCtrl* GetDisplayCtrl() const { return m_pDisplayCtrl; }

protected slots:
    virtual void OnSaveBtnClicked() = 0;
    virtual void OnRemoveBtnClicked() = 0;
    virtual void OnSendEmailBtnClicked() = 0;
    virtual void OnSearch() = 0;

protected:
    // The subclass's part of the construction: title, control, print button.
    void SetDisplayCtrl(CBaseDisplayCtrl* control, const QString& title, bool printable);
    void SaveFiles();
    void RemoveFiles();
    void EmailFiles();
    void Search();

    std::unique_ptr<Ui::CExplorerUi> m_ui;
    CBaseDisplayCtrl* m_pDisplayCtrl = nullptr;
    UiDataController::CIGroupManagerModel* m_pGroupModel = nullptr;
};

class CSnapShotExplorer : public CExplorer
{
    Q_OBJECT

public:
    explicit CSnapShotExplorer(QWidget* parent = nullptr);

protected:
    void OnSaveBtnClicked() override { SaveFiles(); }
    void OnRemoveBtnClicked() override { RemoveFiles(); }
    void OnSendEmailBtnClicked() override { EmailFiles(); }
    void OnSearch() override { Search(); }
};

class CVedioExplorer : public CExplorer
{
    Q_OBJECT

public:
    explicit CVedioExplorer(QWidget* parent = nullptr);

protected:
    void OnSaveBtnClicked() override { SaveFiles(); }
    void OnRemoveBtnClicked() override { RemoveFiles(); }
    void OnSendEmailBtnClicked() override { EmailFiles(); }
    void OnSearch() override { Search(); }
};
