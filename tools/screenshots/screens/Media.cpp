// Live video of the preview engine: sixteen channels of a simulated recorder
// in a four by four grid, as the views' 16-way split shows them.
#include "ScreenRegistry.h"

#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexSim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

class CLiveGrid : public QWidget
{
public:
    CLiveGrid()
    {
        // Named as the main view's grid, whose rules it takes.
        setObjectName(QStringLiteral("m_pPlayWindowGrid"));
        auto* grid = new QGridLayout(this);
        grid->setSpacing(2);
        grid->setContentsMargins(2, 2, 2, 2);
        // A recorder of sixteen channels beside the demo devices, for this picture only.
        VEX_Init();
        VexSim::Device recorder;
        recorder.name = "Recorder-16CH";
        recorder.address = "127.0.0.90";
        recorder.password = QUuid::createUuid().toString().toStdString();
        recorder.serial = "SCREEN-16";
        recorder.channels = 16;
        recorder.subWidth = 352;
        recorder.subHeight = 288;
        VexSim::AddDevice(recorder);
        VEX_DEVICEINFO_V30 info{};
        const int login = VEX_Login_V30(recorder.address.c_str(), recorder.port, recorder.userName.c_str(),
                                        recorder.password.c_str(), &info);
        for (int i = 0; i < 16; ++i) {
            auto* cell = new QWidget(this);
            cell->setFixedSize(308, 252);
            grid->addWidget(cell, i / 4, i % 4);
            auto preview = std::make_unique<PreviewSim::CChannelPreview>(login, i + 1, static_cast<unsigned>(i + 1));
            preview->StartPreview(cell->winId(), 1);
            m_previews.push_back(std::move(preview));
        }
        // Every cell shows a picture before the screenshot is taken.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            bool all = true;
            for (const auto& p : m_previews)
                all = all && PreviewSim::FramesPainted(*p) > 2;
            if (all)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    ~CLiveGrid() override
    {
        m_previews.clear();
        VexSim::RemoveDevice("127.0.0.90", 8000);
    }

private:
    std::vector<std::unique_ptr<PreviewSim::CChannelPreview>> m_previews;
};

} // namespace

ORKA_SCREEN("live-view-16") { return new CLiveGrid(); }
