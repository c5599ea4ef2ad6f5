/*
 * Plays the shown camera's live video with the detection area over it and keeps the sensitivity
 * slider and its edit in step. ReadPageDeviceBlocks fills m_videoOut, and ShowArea later derives
 * the format, the frame's height and the grid's rows from it, so the block has to be read before
 * the area is shown. Derived pages supply the area itself through LoadArea and SelectWholeArea.
 */
#include "ui/EventManagement/AreaEventConfig.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include "OrkaGUIToolkit/Widgets.h"
#include "OrkaPlayWindow/EventArea/EventLiveViewControllerPlugin.h"
#include "OrkaPlayWindow/EventArea/EventPlayWindow.h"
#include "logical/Entity/Camera.h"
#include "logical/Remote/DeviceParamAccessor.h"
#include "ui/EventManagement/State/DetectionAreas.h"

namespace {

// Stream type 2: the engine falls back to the main stream where the device has no third.
const int kAreaStreamType = 2;

} // namespace

CAreaEventConfig::CAreaEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget, const Spec& spec,
                                   const Widgets& widgets, const AreaSpec& areaSpec, const AreaWidgets& areaWidgets)
    : CCameraEventConfig(ui, moduleWidget, spec, widgets), m_areaSpec(areaSpec), m_areaWidgets(areaWidgets),
      m_videoOut(EventBlocks::kVideoOutConfigSize, '\0')
{
    // The layout hands the window to the form's frame, which may delete it before this page does;
    // the QPointer then turns null, hence the null checks below.
    m_pPlugin = new CEventLiveViewControllerPlugin;
    m_pPlayWindow = new CEventPlayWindow(m_pPlugin, this);
    auto* layout = new QGridLayout(m_areaWidgets.preview);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pPlayWindow);

    connect(m_areaWidgets.whole, &QToolButton::clicked, this, &CAreaEventConfig::OnBtnWholeAreaClicked);
    connect(m_areaWidgets.slider, &QSlider::valueChanged, this, &CAreaEventConfig::OnSliderValueChanged);
    m_areaWidgets.slider->setRange(m_areaSpec.sensitivityMin, m_areaSpec.sensitivityMax);
    m_areaWidgets.sensitivity->setValidator(new OrkaGUIToolkit::CIntValidator(
        m_areaSpec.sensitivityMin, m_areaSpec.sensitivityMax, m_areaWidgets.sensitivity));
    QLineEdit* edit = m_areaWidgets.sensitivity;
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { OnSensitivityEditFinished(edit->text()); });
}

CAreaEventConfig::~CAreaEventConfig()
{
    // The window's controller resolves cameras through the plugin until it is gone.
    delete m_pPlayWindow.data();
    delete m_pPlugin;
}

bool CAreaEventConfig::IsTallFormat() const { return DetectionArea::IsTallFormat(m_videoOut, m_areaSpec.formatByte); }

void CAreaEventConfig::ReadPageDeviceBlocks(int loginID)
{
    // Zeroed before the read and again after a failed one, so that IsTallFormat sees neither the
    // last device's block nor a half-filled one.
    m_videoOut.fill('\0');
    if (m_pDeviceAccessor->GetVideoOutConfig(loginID, m_videoOut.data()) != 0)
        m_videoOut.fill('\0');
}

void CAreaEventConfig::ShowArea()
{
    if (!m_pPlayWindow || !m_pCurrentCamera || !m_pCurrentCamera->IsChannelOnline())
        return;
    StopLiveView();
    if (!m_pPlayWindow->StartPreview(m_state.cameraID, kAreaStreamType))
        return;
    const bool tall = IsTallFormat();
    m_pPlayWindow->SetAreaReference(tall);
    m_areaWidgets.preview->setFixedHeight(DetectionArea::PreviewHeight(tall));
    m_pPlayWindow->SetAreaMode(m_areaSpec.mode);
    // Set before LoadArea, so that an override finds the grid's size in place; the draw callback
    // goes in last, once the area is loaded.
    m_nRows = DetectionArea::PreviewRows(tall);
    m_nColumns = DetectionArea::kColumns;
    LoadArea();
    m_pPlayWindow->InstallDrawCallback();
}

void CAreaEventConfig::StopLiveView()
{
    if (m_pPlayWindow && m_pPlayWindow->IsPreviewing())
        m_pPlayWindow->StopPreview();
}

void CAreaEventConfig::StopAreaPreview()
{
    if (HasCamera())
        StopLiveView();
}

void CAreaEventConfig::StartAreaPreview()
{
    if (HasCamera())
        ShowArea();
}

void CAreaEventConfig::OnShownCameraRemoved() { StopLiveView(); }

void CAreaEventConfig::ClearPage()
{
    const bool shown = HasCamera();
    CCameraEventConfig::ClearPage();
    // The slider clamps 0 to its range: with a range of 1 to 6, a slider at 3 goes to 1 and its
    // slot writes "1" into the edit, so the edit has to be cleared after it.
    m_areaWidgets.slider->setValue(0);
    m_areaWidgets.sensitivity->clear();
    if (shown)
        StopLiveView();
}

void CAreaEventConfig::OnBtnWholeAreaClicked()
{
    if (m_pPlayWindow && m_pPlayWindow->IsPreviewing())
        SelectWholeArea();
}

void CAreaEventConfig::OnSensitivityEditFinished(const QString& text)
{
    bool ok = false;
    // Empty or non-numeric text leaves the slider where it is.
    const uint value = text.toUInt(&ok, 10);
    if (!ok)
        return;
    // Without the block the slider's slot would write the text back into the edit.
    const QSignalBlocker block(m_areaWidgets.slider);
    m_areaWidgets.slider->setValue(static_cast<int>(value));
}

void CAreaEventConfig::OnSliderValueChanged(int value)
{
    const QSignalBlocker block(m_areaWidgets.sensitivity);
    m_areaWidgets.sensitivity->setText(QString::number(value, 10));
}
