// The screenshot program's copy dialogs name their source as the client's
// pages do: the record schedule's and the video loss page's the camera, the
// alarm input page's the input, each by its name in the group tree.

#include <functional>
#include <memory>

#include <QLabel>

#include "tests/tools/screenshots/ShotSupport.h"
#include "tests/ui/ClientLook.h"
#include "ui/EventManagement/EventParamCopy.h"
#include "ui/MainWindow/Common/CopytoDlg.h"

namespace {

TEST(CopyDialogTest, NamesTheSourceAsThePageDoes)
{
    const clientlook::StyleScope look;
    const struct
    {
        const char* screen;
        std::function<QWidget*()> client; // the dialog as the page makes it for the demo's source
    } cases[] = {
        {"copy-settings-dialog", [] { return new CCopytoDlg(QStringLiteral("Recorder-8CH_Camera 01")); }},
        {"event-param-copy", [] { return new CEventParamCopy(3, QStringLiteral("Recorder-8CH_Camera 01")); }},
        {"event-param-copy-alarm-input",
         [] { return new CEventParamCopy(6, QStringLiteral("Recorder-8CH_Alarm In 1")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const QImage shot = ShotSupport::Shoot(QString::fromLatin1(c.screen)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        const std::unique_ptr<QWidget> dialog(c.client());
        dialog->show();
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("m_pLabelTitle"));
        ASSERT_NE(title, nullptr);
        const QImage own = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), own.size());
        // The caption's pixels, where both dialogs of this fixed size draw it.
        const QRect caption(title->mapTo(dialog.get(), QPoint()), title->size());
        EXPECT_EQ(shot.copy(caption), own.copy(caption)) << title->text().toStdString();
    }
}

} // namespace
