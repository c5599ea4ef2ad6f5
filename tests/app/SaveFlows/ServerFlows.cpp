// The server pages' saves of the table: stream media servers and storage servers.

#include <functional>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "SaveFlowTable.h"
#include "logical/Server/SMSManager.h"
#include "tests/support/AssemblyEnvironment.h"
#include "ui/ServerManagement/AddServerDialogs.h"
#include "ui/ServerManagement/SMSManage.h"

using namespace orka6300;

namespace saveflows {

namespace {

// Runs `act` on the next modal dialog of type T once it is shown (in the
// click's nested loop); whatever stays open afterwards is closed.
template <class T>
void OnNextDialog(const std::function<void(T&)>& act)
{
    QTimer::singleShot(0, [act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        }
    });
}

void Type(QObject* form, const char* name, const QString& text)
{
    auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->clear();
    QTest::keyClicks(edit, text);
}

void Click(QObject* form, const char* name)
{
    auto* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(widget, nullptr) << name;
    QTest::mouseClick(widget, Qt::LeftButton);
}

std::string MediaServersKept()
{
    return assembly::QueryText("Entity", "SELECT group_concat(Name || '/' || Address || '/' || Port, ' ') FROM "
                                         "(SELECT * FROM SMS ORDER BY ID)");
}

std::string MediaServersShown()
{
    std::vector<CSMSManager::ServerRef> servers;
    GetSMSManager()->GetStreamMediaServerList(servers);
    std::string text;
    for (const auto& server : servers)
        text += server->GetName() + "/" + server->GetAddress() + "/" + std::to_string(server->GetPort()) + " ";
    return text;
}

// One stream media server, "M1" at 10.9.0.1.
void OneMediaServer()
{
    std::vector<CSMSManager::ServerRef> servers;
    GetSMSManager()->GetStreamMediaServerList(servers);
    for (const auto& server : servers)
        ASSERT_TRUE(GetSMSManager()->DeleteStreamMediaServer(server->GetID()));
    ASSERT_TRUE(GetSMSManager()->AddStreamMediaServer("M1", "10.9.0.1", 554));
}

} // namespace

std::vector<SaveFlow> ServerFlows()
{
    SaveFlow add;
    add.name = "Stream media server added";
    add.files = [] { return StoreFiles("Entity"); };
    add.arrange = OneMediaServer;
    add.save = [] {
        CTold told;
        CSMSManage page;
        OnNextDialog<CAddStreamMediaServerDialog>([](CAddStreamMediaServerDialog& dialog) {
            Type(&dialog, "m_pLineEditDevName", "SMS-Full");
            Type(&dialog, "m_pIpLEdit", "10.9.0.50");
            QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        });
        Click(&page, "m_pBtnAdd");
        return told.Text();
    };
    add.kept = MediaServersKept;
    add.shown = MediaServersShown;
    return {add};
}

} // namespace saveflows
