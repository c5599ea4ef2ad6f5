#pragma once

// What the motion and tampering pages share beyond the camera pages' flow:
// the camera's live video in the page's preview frame with the detection
// area drawn over it ("Arm Regions"), its format from the device's video
// output block, the area buttons and the sensitivity slider with its edit.
// The live video runs from each fill of the form until the page is cleared,
// its tab hidden, the camera removed or the next fill.

#include <QByteArray>
#include <QPointer>

#include "OrkaPlayWindow/EventArea/EventPlayWindow.h"
#include "ui/EventManagement/CameraEventConfig.h"

class CEventLiveViewControllerPlugin;
class QLineEdit;
class QSlider;
class QToolButton;

class CAreaEventConfig : public CCameraEventConfig
{
    Q_OBJECT

public:
    struct AreaSpec
    {
        int mode = 0;        // the play window's area mode
        int formatByte = -1; // of the video output block
        int sensitivityMin = 1;
        int sensitivityMax = 1;
    };
    struct AreaWidgets
    {
        QFrame* preview = nullptr;
        QSlider* slider = nullptr;
        QLineEdit* sensitivity = nullptr;
        QToolButton* whole = nullptr;
        QToolButton* remove = nullptr;
    };

    CAreaEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget, const Spec& spec, const Widgets& widgets,
                     const AreaSpec& areaSpec, const AreaWidgets& areaWidgets);
    ~CAreaEventConfig() override;

    void ClearPage() override;
    void StopAreaPreview() override;
    void StartAreaPreview() override;

    CEventPlayWindow* PlayWindow() const { return m_pPlayWindow; }
    // The preview's rows while the area is shown, -1 before the first show.
    int AreaRows() const { return m_nRows; }

public slots:
    void OnBtnWholeAreaClicked();
    void OnSensitivityEditFinished(const QString& text);
    void OnSliderValueChanged(int value);

protected:
    // Starts the live video and shows the area; nothing for a camera offline
    // or a video that cannot start.
    void ShowArea();
    // The stored area onto the play window, once its reference and mode are set.
    virtual void LoadArea() = 0;
    // "All Area" of the page.
    virtual void SelectWholeArea() = 0;
    void StopLiveView();
    bool IsTallFormat() const;

    void ReadPageDeviceBlocks(int loginID) override;
    void OnShownCameraRemoved() override;

    AreaSpec m_areaSpec;
    AreaWidgets m_areaWidgets;
    CEventLiveViewControllerPlugin* m_pPlugin = nullptr;
    // Laid into the form's frame; deleted with the page.
    QPointer<CEventPlayWindow> m_pPlayWindow;
    QByteArray m_videoOut;
    int m_nRows = -1;
    int m_nColumns = -1;
};
