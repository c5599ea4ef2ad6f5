#include "Checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <vector>

namespace OrkaScreens {

namespace {

const double kLeastContrast = 4.5;
// A pixel this far from the background is ink: a caption drawn in nearly the
// background's colour is still found, and read as faint.
const double kInk = 1.05;

// A run of touching ink pixels and its contrast against what lies around it.
struct Mark
{
    QRect box;
    double contrast = 1.0;
};

double Luminance(const QColor& colour)
{
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// What a label shows: its text, or for a label that paints its own texts the
// accessible name and description it gives them.
QString ShownText(const QLabel* label)
{
    if (!label->text().trimmed().isEmpty())
        return label->text().trimmed();
    return (label->accessibleName() + QLatin1Char(' ') + label->accessibleDescription()).trimmed();
}

QString Quoted(const QString& text) { return QStringLiteral(" \"%1\"").arg(text.left(40)); }

QString Describe(const QWidget* widget)
{
    QString name =
        widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        name += Quoted(ShownText(label));
    return name;
}

// The colour most of the pixels of `box` (in an image `width` wide) have,
// of those `counted` lets through; 0 when it lets none.
template <class Counted>
QRgb MostCommon(const std::vector<QRgb>& pixels, int width, const QRect& box, Counted counted)
{
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (counted(i))
                ++counts[pixels[i]];
        }
    QRgb most = 0;
    int mostCount = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > mostCount || (it.value() == mostCount && it.key() < most)) {
            most = it.key();
            mostCount = it.value();
        }
    return most;
}

// The text's contrast from its marks: lines gather the marks that lie beside
// each other; a line reads as its strongest mark, the text as its faintest line.
double FaintestLine(std::vector<Mark> marks, int lineHeight)
{
    const auto isText = [lineHeight](const Mark& mark) {
        const bool picture = mark.box.height() > 2 * lineHeight;
        const bool rule = mark.box.height() <= 2 && mark.box.width() > lineHeight;
        return !picture && !rule;
    };
    marks.erase(std::remove_if(marks.begin(), marks.end(), [&](const Mark& mark) { return !isText(mark); }),
                marks.end());
    if (marks.empty())
        return 21.0;
    // Tall marks first, so that a line starts from a letter; a dot, a comma or
    // a focus frame's dash only joins a line beside it.
    const int letter = std::max(3, lineHeight / 3);
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.box.height() > b.box.height(); });
    struct Line
    {
        int top;
        int bottom;
        double contrast;
    };
    std::vector<Line> lines;
    for (const Mark& mark : marks) {
        const int middle = mark.box.center().y();
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const Line& l) { return middle >= l.top && middle <= l.bottom; });
        if (line == lines.end() && mark.box.height() >= letter)
            lines.push_back(Line{mark.box.top(), mark.box.bottom(), mark.contrast});
        else if (line != lines.end())
            line->contrast = std::max(line->contrast, mark.contrast);
    }
    double faintest = 21.0;
    for (const Line& line : lines)
        faintest = std::min(faintest, line.contrast);
    return faintest;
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

// A text a widget shows: what it is, and the part of the widget (in its own
// coordinates) the text lies in.
struct TextPlace
{
    QWidget* widget;
    QString what;
    QRect area;
};

// Where a text of one line lies when drawn in `box` with that alignment, a
// picture `iconWidth` wide before it (as buttons and tabs draw theirs); one
// pixel of margin for the glyphs' smoothing, none beyond `box`, so that no
// frame or cursor around the text counts as its ink.
QRect TextRect(const QWidget* widget, const QString& text, const QRect& box, Qt::Alignment alignment, int iconWidth)
{
    const QSize size = widget->fontMetrics().size(Qt::TextShowMnemonic, text);
    const int gap = iconWidth > 0 ? iconWidth + 4 : 0;
    QRect rect =
        QStyle::alignedRect(widget->layoutDirection(), alignment, QSize(size.width() + gap, size.height()), box);
    rect.setLeft(rect.left() + gap);
    return rect.adjusted(-1, -1, 1, 1) & box;
}

void AddLabels(QWidget* window, std::vector<TextPlace>& texts)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!ShownText(label).isEmpty() && label->pixmap(Qt::ReturnByValue).isNull())
            texts.push_back({label, Describe(label), label->rect()});
}

void AddTabs(QWidget* window, std::vector<TextPlace>& texts)
{
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i) {
            // A disabled tab is drawn faint on purpose, as a disabled caption is.
            if (bar->tabText(i).isEmpty() || !bar->isTabEnabled(i) || !bar->isTabVisible(i))
                continue;
            const int icon = bar->tabIcon(i).isNull() ? 0 : bar->iconSize().width();
            texts.push_back({bar, Describe(bar) + QStringLiteral(" tab") + Quoted(bar->tabText(i)),
                             TextRect(bar, bar->tabText(i), bar->tabRect(i), Qt::AlignCenter, icon)});
        }
}

void AddButtons(QWidget* window, std::vector<TextPlace>& texts)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width();
        const QStyle* style = button->style();
        QRect box;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (qobject_cast<QCheckBox*>(button) != nullptr) {
            box = style->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
        } else if (qobject_cast<QRadioButton*>(button) != nullptr) {
            box = style->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        } else if (qobject_cast<QPushButton*>(button) != nullptr) {
            box = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            alignment = Qt::AlignCenter;
        } else if (qobject_cast<QToolButton*>(button) != nullptr && icon == 0) {
            // A tool button shows its text alone when it has no picture.
            box = button->rect();
            alignment = Qt::AlignCenter;
        } else {
            continue;
        }
        texts.push_back({button, Describe(button) + Quoted(button->text()),
                         TextRect(button, button->text(), box, alignment, icon)});
    }
}

// The hint an empty field shows in place of its text.
void AddPlaceholders(QWidget* window, std::vector<TextPlace>& texts)
{
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->text().isEmpty() || edit->placeholderText().isEmpty())
            continue;
        const int frame =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        const QMargins margins = edit->textMargins();
        // Two pixels of its own on each side, as the field keeps.
        const QRect box = edit->rect()
                              .adjusted(frame + margins.left(), frame + margins.top(), -frame - margins.right(),
                                        -frame - margins.bottom())
                              .adjusted(2, 0, -2, 0);
        const Qt::Alignment alignment = QStyle::visualAlignment(edit->layoutDirection(), edit->alignment());
        QRect area = TextRect(edit, edit->placeholderText(), box, alignment, 0);
        // A focused field draws its text cursor where the hint starts: the
        // stroke beside it is left out, as it is no part of the hint.
        if (edit->hasFocus()) {
            if (alignment & Qt::AlignLeft)
                area.setLeft(box.left() + 2);
            else if (alignment & Qt::AlignRight)
                area.setRight(box.right() - 2);
            else
                continue;
        }
        texts.push_back(
            {edit, Describe(edit) + QStringLiteral(" placeholder") + Quoted(edit->placeholderText()), area});
    }
}

// Every shown, enabled text of `window` (captions, tabs, buttons, field
// hints) whose contrast on what is drawn behind it falls under 4.5:1.
void CheckTexts(QWidget* window, QStringList& faults)
{
    const QImage shot = window->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    std::vector<TextPlace> texts;
    AddLabels(window, texts);
    AddTabs(window, texts);
    AddButtons(window, texts);
    AddPlaceholders(window, texts);
    for (const TextPlace& text : texts) {
        QWidget* widget = text.widget;
        // A disabled text is drawn faint on purpose, as its control is.
        if (!widget->isVisible() || !widget->isEnabled() || widget->window() != window)
            continue;
        const QRect seen =
            (text.area & widget->visibleRegion().boundingRect()).translated(widget->mapTo(window, QPoint()));
        if (seen.width() < 4 || seen.height() < 6)
            continue;
        const QRect area(seen.topLeft() * ratio, seen.size() * ratio);
        const double contrast = TextContrast(shot, area, qRound(QFontMetrics(widget->font()).height() * ratio));
        if (contrast < kLeastContrast)
            faults << QStringLiteral("%1: text contrast %2:1").arg(text.what).arg(contrast, 0, 'f', 2);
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

double TextContrast(const QImage& image, const QRect& area, int lineHeight)
{
    const QRect inside = area & image.rect();
    const int width = inside.width();
    const int height = inside.height();
    if (width <= 0 || height <= 0)
        return 21.0;
    const QRect all(0, 0, width, height);
    std::vector<QRgb> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                image.pixel(inside.left() + x, inside.top() + y) | 0xff000000u;
    const QColor background(MostCommon(pixels, width, all, [](std::size_t) { return true; }));
    std::vector<char> ink(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ink[i] = ContrastRatio(QColor(pixels[i]), background) >= kInk;

    std::vector<Mark> marks;
    std::vector<char> seen(pixels.size());
    std::vector<std::size_t> run;
    for (std::size_t start = 0; start < pixels.size(); ++start) {
        if (!ink[start] || seen[start])
            continue;
        seen[start] = 1;
        run.assign(1, start);
        Mark mark;
        mark.box = QRect(static_cast<int>(start % width), static_cast<int>(start / width), 1, 1);
        for (std::size_t next = 0; next < run.size(); ++next) {
            const int x = static_cast<int>(run[next] % width);
            const int y = static_cast<int>(run[next] / width);
            mark.box |= QRect(x, y, 1, 1);
            for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                    const std::size_t n = static_cast<std::size_t>(ny) * width + nx;
                    if (ink[n] && !seen[n]) {
                        seen[n] = 1;
                        run.push_back(n);
                    }
                }
        }
        // The colour around the mark, which may differ from the area's (a
        // highlight, a picture behind the text).
        const QRgb ground =
            MostCommon(pixels, width, mark.box.adjusted(-2, -2, 2, 2) & all, [&](std::size_t i) { return !ink[i]; });
        const QColor around = ground == 0 ? background : QColor(ground);
        for (std::size_t i : run)
            mark.contrast = std::max(mark.contrast, ContrastRatio(QColor(pixels[i]), around));
        marks.push_back(mark);
    }
    // Not a pixel apart from the background: the text is drawn in its colour.
    if (marks.empty())
        return 1.0;
    return FaintestLine(std::move(marks), lineHeight);
}

QStringList UnreadableTexts(QWidget* window)
{
    QStringList faults;
    CheckTexts(window, faults);
    return faults;
}

QStringList CheckWindow(QWidget* window)
{
    QStringList faults;
    for (QWidget* shown : Windows(window)) {
        CheckTexts(shown, faults);
        if (shown != window && qobject_cast<QDialog*>(shown) != nullptr)
            CheckPlace(shown, faults);
    }
    return faults;
}

} // namespace OrkaScreens
