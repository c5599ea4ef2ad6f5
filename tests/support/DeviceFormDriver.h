#pragma once

// Adds a device through the encoding-device plug-in's page as a person
// would: its Add button opens the device form, the fields are typed and
// Return pressed; a form that refuses is closed. Header only (QtTest).

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace devicetest {

// False when the page has no Add button or no form opened.
inline bool AddDeviceOnPage(QWidget* page, const QString& name, const QString& address, const QString& userName,
                            const QString& password)
{
    QPushButton* add = page != nullptr ? page->findChild<QPushButton*>(QStringLiteral("m_pBtnAdd")) : nullptr;
    if (add == nullptr)
        return false;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (form == nullptr)
            return;
        opened = true;
        const std::pair<const char*, QString> fields[] = {
            {"m_pEditName", name}, {"m_pEditAddress", address}, {"m_pEditUserName", userName}, {"m_pEditPassword", password}};
        for (const auto& field : fields)
            if (QLineEdit* edit = form->findChild<QLineEdit*>(QLatin1String(field.first)))
                QTest::keyClicks(edit, field.second);
        QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("m_pEditName")), Qt::Key_Return);
        if (form->isVisible())
            form->reject();
    });
    QTest::mouseClick(add, Qt::LeftButton);
    return opened;
}

} // namespace devicetest
