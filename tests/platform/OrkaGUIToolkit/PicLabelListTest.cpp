// The paged thumbnail list and its page bar as an operator uses them: pages
// follow the size, the page bar moves the list, clicks select in order (Ctrl
// toggles), removal keeps the data model in step, and only the shown page's
// pictures are read, off the GUI thread and only from regular files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Core/PicDataModel.h"
#include "OrkaGUIToolkit/PicLabelList.h"

using namespace OrkaGUIToolkit;

namespace {

const QSize kLabel(172, 120);

class PicLabelListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (int i = 0; i < 20; ++i) {
            m_paths << m_dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            ASSERT_TRUE(picture.save(m_paths.last()));
        }
        m_list.SetModel(&m_model);
        // Two rows of three labels (172 x 120, 8 apart).
        m_list.resize(3 * 180 + 8, 2 * 128 + 8);
        m_list.show();
    }

    void Click(unsigned id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* label = m_list.GetPicLabel(id);
        ASSERT_NE(label, nullptr) << id;
        QTest::mouseClick(label, Qt::LeftButton, modifiers);
    }

    QTemporaryDir m_dir;
    QStringList m_paths;
    CPicDataModel m_model;
    CPicLabelList m_list{kLabel};
};

TEST_F(PicLabelListTest, PagesFollowTheSizeAndThePageBar)
{
    QSignalSpy pages(&m_list, &CPicLabelList::SignalSetPageInfo);
    const QList<unsigned> ids = m_list.AddPics(m_paths.mid(0, 14));
    ASSERT_EQ(ids.size(), 14);
    m_list.SetLabelTips(QVector<QString>(14, QStringLiteral("tip")).toList());
    m_list.ShowPage(1);
    EXPECT_EQ(m_list.GetPageSize(), 6);
    EXPECT_EQ(m_list.GetPageCount(), 3u);
    EXPECT_EQ(m_list.GetShownPics(), ids.mid(0, 6));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last(), QList<QVariant>({3u, 1u}));
    // Only the shown page was read.
    EXPECT_EQ(m_list.GetPictureReads(), 6);
    EXPECT_EQ(m_list.GetPicTip(ids[13]), QStringLiteral("tip"));

    CPageInfo bar;
    QObject::connect(&m_list, &CPicLabelList::SignalSetPageInfo, &bar, [&bar](unsigned count, unsigned page) {
        bar.SetPageInfo(count);
        bar.ShowSelectedPage(page);
    });
    QObject::connect(&bar, &CPageInfo::SignalShowPage, &m_list, &CPicLabelList::OnShowPage);
    bar.show();
    m_list.ShowPage(1);
    QTest::mouseClick(bar.findChild<QToolButton*>("m_pLastBtn"), Qt::LeftButton);
    EXPECT_EQ(m_list.GetCurrentPage(), 3u);
    EXPECT_EQ(m_list.GetShownPics(), ids.mid(12));
    EXPECT_EQ(bar.GetSelectedPage(), 3u);
    EXPECT_FALSE(bar.findChild<QToolButton*>("m_pNextBtn")->isEnabled());
    QTest::mouseClick(bar.findChild<QToolButton*>("m_pPrevBtn"), Qt::LeftButton);
    EXPECT_EQ(m_list.GetCurrentPage(), 2u);
    EXPECT_EQ(m_list.GetPictureReads(), 14);

    // A wider list holds more a page and keeps the first shown label in view.
    m_list.resize(5 * 180 + 8, 2 * 128 + 8);
    EXPECT_EQ(m_list.GetPageSize(), 10);
    EXPECT_TRUE(m_list.GetShownPics().contains(ids[6]));

    bar.HideAllPage();
    EXPECT_FALSE(bar.findChild<QToolButton*>("m_pNextBtn")->isVisible());
}

// Shown labels stand in reading order in the grid, cell after cell, when a
// page is filled again, when a shorter page leaves labels out, and when the
// list grows a column.
TEST_F(PicLabelListTest, LabelsStandInReadingOrderAcrossRefillsAndResizes)
{
    const QList<unsigned> ids = m_list.AddPics(m_paths.mid(0, 14));
    const auto expectCells = [&](int columns) {
        const QList<unsigned> shown = m_list.GetShownPics();
        ASSERT_FALSE(shown.isEmpty());
        for (int i = 0; i < shown.size(); ++i) {
            QWidget* label = m_list.GetPicLabel(shown[i]);
            ASSERT_NE(label, nullptr) << i;
            EXPECT_EQ(label->pos(), QPoint(8 + i % columns * 180, 8 + i / columns * 128)) << i;
        }
        int visible = 0;
        for (QWidget* child : m_list.findChildren<QWidget*>(QStringLiteral("CPicLabel")))
            visible += child->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, shown.size());
    };
    m_list.ShowPage(1);
    expectCells(3);
    m_list.ShowPage(3);
    EXPECT_EQ(m_list.GetShownPics(), ids.mid(12));
    expectCells(3);
    m_list.ShowPage(1);
    m_list.SetLabelTips(QStringList{"again"}); // fills the page once more
    expectCells(3);
    m_list.resize(5 * 180 + 8, 2 * 128 + 8);
    expectCells(5);
}

// A label's name is its file's name as written, centred under the picture:
// a name that looks like markup shows its brackets, and a long one is cut
// in the middle to the label's width.
TEST_F(PicLabelListTest, NamesShowAsWrittenCentredUnderThePicture)
{
    const QStringList names{"<b>AAAA<b>", "Camera_01_20260102_080000_0000000000000000000000000000000000"};
    QStringList paths;
    for (const QString& name : names) {
        paths << m_dir.filePath(name + ".jpg");
        ASSERT_TRUE(QFile::copy(m_paths[0], paths.last()));
    }
    const QList<unsigned> ids = m_list.AddPics(paths);
    m_list.ShowPage(1);
    for (int i = 0; i < ids.size(); ++i) {
        QWidget* label = m_list.GetPicLabel(ids[i]);
        ASSERT_NE(label, nullptr);
        const QImage image = label->grab().toImage();
        // The ink of the name row: the columns whose pixels differ from the row's background.
        const int top = label->height() - 18;
        const QColor background = image.pixelColor(3, top + 1);
        int left = image.width(), right = -1;
        for (int y = top; y < label->height() - 2; ++y)
            for (int x = 3; x < image.width() - 3; ++x)
                if (image.pixelColor(x, y) != background) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left) << i;
        const QFontMetrics metrics(label->font());
        const QString shown = metrics.elidedText(names[i], Qt::ElideMiddle, label->width() - 4);
        EXPECT_NEAR(right - left + 1, metrics.horizontalAdvance(shown), 4) << shown.toStdString();
        EXPECT_NEAR(left, label->width() - 1 - right, 4) << shown.toStdString();
        if (i == 1) {
            EXPECT_NE(shown, names[i]);
        }
    }
}

TEST_F(PicLabelListTest, SelectionRemovalAndNeighbours)
{
    const QList<unsigned> ids = m_list.AddPics(m_paths.mid(0, 5));
    for (unsigned id : ids) {
        CDataItem item;
        item.SetData(static_cast<int>(id) * 10, 35);
        m_model.AddItem(id, item);
    }
    m_list.ShowPage(1);
    QSignalSpy clicks(&m_list, &CPicLabelList::SignalLabelClicked);
    QSignalSpy doubles(&m_list, &CPicLabelList::SignalLabelDbClicked);

    Click(ids[3]);
    Click(ids[1], Qt::ControlModifier);
    Click(ids[4], Qt::ControlModifier);
    Click(ids[4], Qt::ControlModifier); // toggles off
    EXPECT_EQ(clicks.size(), 4);
    CPicDataModel selected;
    EXPECT_EQ(m_list.GetSelectedPics(&selected), QList<unsigned>({ids[3], ids[1]}));
    EXPECT_EQ(selected.GetItemNum(), 2);
    EXPECT_EQ(selected.GetItem(ids[1]).GetData(35).toInt(), static_cast<int>(ids[1]) * 10);

    QTest::mouseDClick(m_list.GetPicLabel(ids[2]), Qt::LeftButton);
    ASSERT_EQ(doubles.size(), 1);
    EXPECT_EQ(doubles.first().first().toUInt(), ids[2]);

    EXPECT_EQ(m_list.GetFirstPicLsh(), ids[0]);
    EXPECT_EQ(m_list.GetNextPicLsh(ids[1]), ids[2]);
    EXPECT_EQ(m_list.GetNextPicLsh(ids[4]), CPicLabelList::kNoPic);

    m_list.DelPics({ids[3], ids[1]});
    EXPECT_EQ(m_list.GetPicCount(), 3);
    EXPECT_TRUE(m_list.GetSelectedPics(&selected).isEmpty());
    EXPECT_EQ(m_model.GetItemNum(), 3);
    EXPECT_FALSE(m_model.HasItem(ids[3]));
    EXPECT_EQ(m_list.GetNextPicLsh(ids[2]), ids[4]);

    m_list.SetPicSelected(ids[4]);
    EXPECT_TRUE(m_list.IsPicSelected(ids[4]));
    m_list.SetNoSelectedPic();
    EXPECT_FALSE(m_list.IsPicSelected(ids[4]));

    m_list.DelPics({ids[0], ids[2], ids[4]});
    EXPECT_EQ(m_list.GetFirstPicLsh(), CPicLabelList::kNoPic);
    EXPECT_EQ(m_list.GetCurrentPage(), 0u);
    // Ids are never handed out twice.
    EXPECT_FALSE(m_list.AddPics({m_paths[0]}).contains(ids[0]));
}

// A FIFO among the pictures is never opened: the page shows at once, the
// other pictures arrive, and a writer waiting on the FIFO stays waiting (a
// read on the GUI thread would have waited for it, and then read nothing).
TEST_F(PicLabelListTest, AFifoAmongThePicturesIsNotOpened)
{
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> writerMet{false};
    std::thread writer([&] {
        const int fd = open(QFile::encodeName(fifo).constData(), O_WRONLY); // waits for a reader
        writerMet = fd >= 0;
        if (fd >= 0)
            close(fd);
    });
    const QList<unsigned> ids = m_list.AddPics({m_paths[0], fifo, m_paths[1]});
    m_list.ShowPage(1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (unsigned id : ids)
                if (m_list.IsPicLoading(id))
                    return false;
            return true;
        },
        10000));
    EXPECT_FALSE(writerMet.load());

    // The picture is drawn in its label; the FIFO's label has none.
    auto centre = [this](unsigned id) {
        QWidget* label = m_list.GetPicLabel(id);
        return label == nullptr ? QColor() : label->grab().toImage().pixelColor(label->width() / 2, 40);
    };
    const QColor shown = centre(ids[0]);
    EXPECT_LT(std::abs(shown.red() - 0) + std::abs(shown.green() - 128) + std::abs(shown.blue() - 128), 24)
        << shown.name().toStdString();
    EXPECT_NE(centre(ids[1]), shown);
    EXPECT_EQ(centre(ids[2]), shown);

    const int reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK); // lets the writer go
    writer.join();
    if (reader >= 0)
        close(reader);
}

} // namespace
