#include "Checks.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace OrkaScreens {

namespace {

const double kLeastContrast = 4.5;

double Luminance(const QColor& colour)
{
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

QString Describe(const QWidget* widget)
{
    QString name =
        widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        name += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    return name;
}

// The windows on screen that belong to `window`: itself and those opened from it.
QList<QWidget*> Windows(QWidget* window)
{
    QList<QWidget*> windows{window};
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || top->windowType() == Qt::ToolTip)
            continue;
        for (QWidget* parent = top->parentWidget(); parent != nullptr; parent = parent->parentWidget())
            if (parent->window() == window) {
                windows << top;
                break;
            }
    }
    return windows;
}

void CheckLabels(QWidget* window, QStringList& faults)
{
    const QImage shot = window->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // A disabled caption is drawn faint on purpose, as its control is.
        if (!label->isVisible() || !label->isEnabled() || label->text().trimmed().isEmpty() ||
            label->window() != window || !label->pixmap(Qt::ReturnByValue).isNull())
            continue;
        const QRect seen = label->visibleRegion().boundingRect().translated(label->mapTo(window, QPoint()));
        if (seen.width() < 4 || seen.height() < 6)
            continue;
        const QRect area(seen.topLeft() * ratio, seen.size() * ratio);
        const double contrast = TextContrast(shot, area);
        if (contrast < kLeastContrast)
            faults << QStringLiteral("%1: text contrast %2:1").arg(Describe(label)).arg(contrast, 0, 'f', 2);
    }
}

void CheckPlace(QWidget* dialog, QStringList& faults)
{
    QWidget* parent = dialog->parentWidget();
    while (parent != nullptr && (parent->window()->windowType() == Qt::Popup || !parent->window()->isVisible()))
        parent = parent->window()->parentWidget();
    if (parent == nullptr)
        return;
    const QRect own = dialog->frameGeometry();
    const QRect anchor = parent->window()->frameGeometry();
    const bool fits = own.width() <= anchor.width() && own.height() <= anchor.height();
    if (fits ? !anchor.contains(own) : !anchor.contains(own.center()))
        faults << QStringLiteral("%1: opens outside its window").arg(Describe(dialog));
    QScreen* screen = parent->window()->screen();
    if (screen != nullptr && !screen->availableGeometry().contains(own))
        faults << QStringLiteral("%1: opens past the screen's edge").arg(Describe(dialog));
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double TextContrast(const QImage& image, const QRect& area)
{
    const QRect inside = area & image.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    if (counts.isEmpty())
        return 21.0;
    QRgb background = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    double most = 1.0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        most = std::max(most, ContrastRatio(QColor(background), QColor(it.key())));
    return most;
}

QStringList CheckWindow(QWidget* window)
{
    QStringList faults;
    for (QWidget* shown : Windows(window)) {
        CheckLabels(shown, faults);
        if (shown != window && qobject_cast<QDialog*>(shown) != nullptr)
            CheckPlace(shown, faults);
    }
    return faults;
}

} // namespace OrkaScreens
