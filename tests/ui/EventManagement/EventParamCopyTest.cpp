// The copy dialog's target tree: rows of a group model carry delete and
// modify buttons, which the dialog neither draws nor lets a click reach;
// a click there picks the row as anywhere else on it.

#include <gtest/gtest.h>

#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "OrkaGUIToolkit/Views.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "ui/EventManagement/EventParamCopy.h"

namespace {

// A solid pure red, so that RedPixels can tell a drawn button from the rest of the tree.
QPixmap Swatch()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return pixmap;
}

// Counts exact matches only: a blended or tinted red pixel is not counted.
int RedPixels(const QImage& image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    return red;
}

TEST(EventParamCopy, TargetRowsShowNoRowButtons)
{
    // Declared before the dialog, so it is destroyed after it.
    QStandardItemModel model;
    for (const char* name : {"Recorder-8CH", "IPCam-Entrance"}) {
        auto* row = new QStandardItem(QString::fromLatin1(name));
        row->setCheckable(true);
        // Both roles are filled on both rows; drawn unscaled, the four 16x16 swatches would give
        // 1024 red pixels.
        row->setData(Swatch(), OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::FirstButtonRole);
        row->setData(Swatch(), OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::SecondButtonRole);
        model.appendRow(row);
    }
    CEventParamCopy dialog(6, QStringLiteral("AlarmIn1"));
    dialog.SetModel(&model);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* tree = dialog.findChild<UiDataController::CExpandTreeView*>(QStringLiteral("m_pCopyTree"));
    ASSERT_NE(tree, nullptr);

    EXPECT_EQ(RedPixels(tree->viewport()->grab().toImage()), 0) << "no button drawn";

    QSignalSpy clicked(tree, &OrkaGUIToolkit::CTreeView::SignalClicked);
    // Taken from the tree's own model, as visualRect and the comparison with currentIndex need an
    // index of that model.
    const QModelIndex second = tree->model()->index(1, 0);
    const QRect cell = tree->visualRect(second);
    // The places the buttons would take in this cell, worked out without anything being drawn
    // there.
    const auto buttons = OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(cell, second);
    // Stops the test here if the row has no button data, since last() needs a non-empty list.
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, buttons.last().second.center());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(tree->currentIndex(), second) << "the click reaches the row";
}

} // namespace
