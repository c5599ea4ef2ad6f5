// The screenshot check's reading of texts: each kind of text a window shows
// (caption, tab, button, check box, choice, a field's hint, a message box's
// text) is found under 4.5:1 in a colour just under it, and passes in one
// just over it, on the same face. The frames, marks and text cursors drawn
// dark beside a faint text must not make it pass.

#include <functional>
#include <memory>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "Checks.h"

namespace {

// 4.41:1 and 5.11:1 on the face.
const char kFaint[] = "#c84545";
const char kReadable[] = "#b83e3e";
const char kFace[] = "#f4f6f8";

// Puts a widget of that kind, its text in `ink`, on a window of the face's colour.
using Make = std::function<void(QWidget* window, const QString& ink)>;

void Tabs(QWidget* window, const QString& ink)
{
    auto* tabs = new QTabWidget(window);
    tabs->addTab(new QWidget, QStringLiteral("Encoding Devices"));
    tabs->addTab(new QWidget, QStringLiteral("Other"));
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { color: black; background: #b9c6d2; border: 1px solid #202020;"
                                       " padding: 4px 10px; }"
                                       "QTabBar::tab:selected { color: %1; background: %2; }")
                            .arg(ink, kFace));
    window->layout()->addWidget(tabs);
}

void PushButton(QWidget* window, const QString& ink)
{
    auto* button = new QPushButton(QStringLiteral("Search"), window);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid #202020; padding: 3px 12px; }")
            .arg(ink, kFace));
    window->layout()->addWidget(button);
}

void CheckBox(QWidget* window, const QString& ink)
{
    auto* box = new QCheckBox(QStringLiteral("Alarm AutoPreview"), window);
    box->setChecked(true);
    box->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(ink));
    window->layout()->addWidget(box);
}

void RadioButton(QWidget* window, const QString& ink)
{
    auto* choice = new QRadioButton(QStringLiteral("Client Log"), window);
    choice->setChecked(true);
    choice->setStyleSheet(QStringLiteral("QRadioButton { color: %1; }").arg(ink));
    window->layout()->addWidget(choice);
}

void Label(QWidget* window, const QString& ink)
{
    auto* label = new QLabel(QStringLiteral("Device Name:"), window);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(ink));
    window->layout()->addWidget(label);
}

QLineEdit* Field(QWidget* window, const QString& ink)
{
    auto* edit = new QLineEdit(window);
    edit->setPlaceholderText(QStringLiteral("IPv4, IPv6 or host name"));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(ink));
    palette.setColor(QPalette::Base, QColor(kFace));
    edit->setPalette(palette);
    window->layout()->addWidget(edit);
    return edit;
}

// Unfocused, as the window would give its only field the focus.
void Placeholder(QWidget* window, const QString& ink) { Field(window, ink)->setFocusPolicy(Qt::NoFocus); }

// Its text cursor, dark where the hint starts, is no part of the hint.
void FocusedPlaceholder(QWidget* window, const QString& ink)
{
    QLineEdit* edit = Field(window, ink);
    // Drawn steadily, so the picture holds it whenever taken.
    QApplication::setCursorFlashTime(0);
    edit->setFocus();
}

// Opened from the window, as a page opens one.
void MessageBox(QWidget* window, const QString& ink)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Orka-6300"),
                                QStringLiteral("Delete the device Lobby?"), QMessageBox::Ok, window);
    box->setStyleSheet(QStringLiteral("QMessageBox { background: %1; } QLabel { color: %2; }").arg(kFace, ink));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

class ChecksTest : public ::testing::Test
{
protected:
    void TearDown() override { QApplication::setCursorFlashTime(m_flashTime); }

    // The faults the check finds in the window made with that ink.
    static QStringList Faults(const Make& make, const char* ink)
    {
        auto window = std::make_unique<QWidget>();
        window->setStyleSheet(QStringLiteral("QWidget { background: %1; }").arg(kFace));
        new QVBoxLayout(window.get());
        make(window.get(), QString::fromLatin1(ink));
        window->resize(640, 400);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return {QStringLiteral("not shown")};
        QCoreApplication::processEvents();
        const QStringList faults = OrkaScreens::CheckWindow(window.get());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get())
                top->close();
        return faults;
    }

    int m_flashTime = QApplication::cursorFlashTime();
};

TEST_F(ChecksTest, EachKindOfTextIsReadOnItsOwnPixels)
{
    const struct
    {
        const char* kind;
        Make make;
        // What the fault names.
        const char* names;
    } cases[] = {
        {"label", Label, "\"Device Name:\""},
        {"tab", Tabs, "tab \"Encoding Devices\""},
        {"push button", PushButton, "\"Search\""},
        {"check box", CheckBox, "\"Alarm AutoPreview\""},
        {"radio button", RadioButton, "\"Client Log\""},
        {"placeholder", Placeholder, "placeholder \"IPv4, IPv6 or host name\""},
        {"focused placeholder", FocusedPlaceholder, "placeholder \"IPv4, IPv6 or host name\""},
        {"message box", MessageBox, "qt_msgbox_label \"Delete the device Lobby?\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QStringList faint = Faults(c.make, kFaint);
        EXPECT_EQ(faint.size(), 1) << faint.join('\n').toStdString();
        EXPECT_TRUE(faint.filter(QString::fromLatin1(c.names)).size() == 1) << faint.join('\n').toStdString();
        const QStringList readable = Faults(c.make, kReadable);
        EXPECT_TRUE(readable.isEmpty()) << readable.join('\n').toStdString();
    }
}

} // namespace
