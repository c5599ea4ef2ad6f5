#pragma once

// "Advanced Settings" of a record schedule: pre- and post-record time,
// record duration, and in encoder mode redundant and audio recording, over
// copies of the camera's record parameters (508 bytes) and record extension
// (36 bytes). Only OK changes the copies; the page takes them back.

#include <cstdint>

#include "OrkaGUIToolkit/BaseDialog.h"

namespace Ui {
class AdvancedRecordCfgClass;
}

class CAdvancedRecordCfg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CAdvancedRecordCfg(QWidget* parent, bool storageServer);
    ~CAdvancedRecordCfg() override;

    // The short pre-record list, without "No Limit".
    void RemoveNoLimitPreRecord();
    void SetRecordBlock(const std::uint8_t* block);
    void SetRecordExtensionBlock(const std::uint8_t* block);
    void ShowRecordParameters(bool redundant);
    void GetRecordBlock(std::uint8_t* block) const;
    void GetRecordExtensionBlock(std::uint8_t* block) const;

public slots:
    void SlotSettings();

private:
    Ui::AdvancedRecordCfgClass* m_ui;
    bool m_bStorageServer;
    std::uint8_t m_record[508] = {};
    std::uint8_t m_extension[36] = {};
};
