#pragma once

// "Advanced Settings" of the snapshot schedule: continuous and event
// capture (resolution, quality, interval, on or off) and the pictures per
// event, over a copy of the camera's snapshot picture block (1840 bytes).
// Rows, values and ranges come from the device's picture capture ability;
// the resolutions, when the ability lists none, from the device's 1026
// answer or a fixed list. OK checks the fields that are shown and enabled.

#include <cstdint>

#include "CapabilitySet/JpegCaptureAbility.h"
#include "OrkaGUIToolkit/BaseDialog.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace Ui {
class AdvancedSnapshotCfgClass;
}

class CAdvancedSnapshotCfg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CAdvancedSnapshotCfg(QWidget* parent = nullptr);
    ~CAdvancedSnapshotCfg() override;

    void SetCaptureAbility(const CapabilitySet::JpegCaptureAbility& ability);
    void SetSnapshotParameters(int loginID, int channel, const std::uint8_t* block, bool timingCapture,
                               bool resolutionsListed);
    void ShowSnapshotParameters();
    void GetSnapshotBlock(std::uint8_t* block) const;

    // The entry text of an interval option code: its number and unit.
    static QString IntervalText(int code);

public slots:
    void SlotSettings();
    void OnContinuousStateChanged(int state);
    void OnEventStateChanged(int state);

private:
    struct Side;
    Side ContinuousSide() const;
    Side EventSide() const;
    void ShowSide(const Side& side, const CapabilitySet::IntervalElement& interval, const std::string& unit,
                  bool& switchShown, bool& typed, int& minimum, int& maximum);
    bool ReadInterval(const Side& side, bool switchShown, bool typed, int minimum, int maximum,
                      std::uint32_t& interval);
    void FillResolutions();
    bool IsAbilityValid() const;

    Ui::AdvancedSnapshotCfgClass* m_ui;
    CapabilitySet::JpegCaptureAbility m_ability;
    std::uint8_t m_block[1840] = {};
    int m_nLoginID = -1;
    int m_nChannel = -1;
    bool m_bTimingCapture = false;
    bool m_bResolutionsListed = false;
    bool m_bContinuousSwitch = false;
    bool m_bEventSwitch = true;
    bool m_bContinuousTyped = false;
    bool m_bEventTyped = false;
    int m_nContinuousMin = 0;
    int m_nContinuousMax = 0;
    int m_nEventMin = 0;
    int m_nEventMax = 0;
    int m_nCountMin = 0;
    int m_nCountMax = 0;
    bool m_bCountShown = false;
};
