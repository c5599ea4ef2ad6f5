#pragma once

// The first-use guide: a modal dialog that leads a new operator through
// adding devices, building groups and the record schedule. It borrows the
// device management module's page from the frame that shows it (the frame
// keeps a picture meanwhile) and gives it back when it is destroyed.

#include <array>
#include <memory>

#include <QPointer>
#include <QStringList>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/MainWindow/ViewStoregeManager.h"

class QLabel;
class CPicLabel;

namespace Ui {
class CGuideDlgClass;
}

namespace orka6300 {
class IAbstractWidget;
}

namespace Orka6300 {

class IGuidePage;

class CGuideDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CGuideDlg(QWidget* parent = nullptr);
    ~CGuideDlg() override;

    // The maker of the guide's own record schedule page, registered at start
    // by whoever knows the module (the frame does not); without one the step
    // shows an empty page.
    static void SetRecordScheduleMaker(ModuleMaker maker);

    int CurrentPage() const { return m_currentPage; }
    // The device management page while the guide holds it, else null.
    QWidget* GetResourcePage() const { return m_pResMgrFrame.data(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnGuidClose();
    void OnEnterResConfig();
    void OnBackPage();
    void OnNextPage();
    void OnStatusBtnClicked();
    void OnHomePage();
    void OnAClicked();
    void OnBClicked();
    void OnCClicked();

private:
    void BuildForm();
    void TakeResourcePage();
    void GiveBackResourcePage();
    void ShowPage(int page);
    void GoTo(int page);
    // The step page's unsaved edits asked about; false when they stay (and the guide with them).
    bool LeaveCurrentPage();
    void SelectFeature(int index);

    std::unique_ptr<Ui::CGuideDlgClass> m_ui;
    // The form's thumbnails, step marks and step captions, in their order.
    std::array<CPicLabel*, 3> m_pictureLabels{};
    std::array<QLabel*, 5> m_markLabels{};
    std::array<QLabel*, 3> m_stepInfoLabels{};
    QWidget* m_pRecordSchedulePage = nullptr;
    orka6300::IAbstractWidget* m_pRecordScheduleModule = nullptr;

    QPointer<QWidget> m_pResMgrFrame;
    orka6300::IAbstractWidget* m_pResMgrModule = nullptr;
    IGuidePage* m_pGuidePage = nullptr;
    int m_currentPage = 0;
    int m_savedTab = -1;
    QStringList m_pictures;
};

} // namespace Orka6300
