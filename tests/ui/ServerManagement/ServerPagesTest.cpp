// The server pages placed in a host and shown: each says what it is and takes
// the host's calls.

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/ServerManagement/NVRManage.h"
#include "ui/ServerManagement/SMSManage.h"

namespace {

template <class Page>
void CheckPage(const QString& says)
{
    QWidget host;
    auto* page = new Page(&host);
    (new QVBoxLayout(&host))->addWidget(page);
    host.resize(800, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    page->UpdateButtonState();
    page->ReloadDeviceList();
    auto* label = page->template findChild<QLabel*>(QStringLiteral("placeholderText"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), says);
    EXPECT_EQ(page->GetText(), says);
    EXPECT_EQ(page->parentWidget(), &host);
}

TEST(ServerPagesTest, EachPageSaysItComesLater)
{
    CheckPage<CNVRManage>("Storage server management will come with a later version.");
    CheckPage<CSMSManage>("Stream media server management will come with a later version.");
}

} // namespace
