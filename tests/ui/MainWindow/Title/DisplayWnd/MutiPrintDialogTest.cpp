// The capture print dialog: the document's rows and header for none, one
// and three pictures, where the operator can type, and the one print
// manager of the run, made again after its dialog has gone.

#include <QApplication>
#include <QImage>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/PrintManager.h"
#include "ui/MainWindow/Title/DisplayWnd/MutiPrintDialog.h"

namespace {

// Writes one small real picture file for each test and reads the dialog's result back through Qt's
// own document classes: Table finds the table, CellText reads a cell, Writable probes where typing
// is let in. The items differ only in their camera name, since they share the time and the
// picture.
class MutiPrintDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        m_picture = m_dir.filePath("gate.jpg");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // picture that was not written.
        ASSERT_TRUE(picture.save(m_picture));
    }

    static QTextTable* Table(CMutiPrintDialog& dialog)
    {
        // A QTextTable is a QTextFrame, so tables turn up among the root frame's children; the
        // first one found is taken, and null means the document has none.
        for (QTextFrame* frame : dialog.GetTextEdit()->document()->rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame))
                return table;
        return nullptr;
    }
    static QString CellText(QTextTable* table, int row, int column)
    {
        // Selects from the cell's first to its last cursor position, which leaves the neighbouring
        // cells out of the text.
        QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
        cursor.setPosition(table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    }
    // Puts the cursor into the cell and tells whether the operator may type there.
    static bool Writable(CMutiPrintDialog& dialog, QTextTable* table, int row, int column)
    {
        // The cursor stays in the cell afterwards, and the typing checks rely on that to aim their
        // keys.
        dialog.GetTextEdit()->setTextCursor(table->cellAt(row, column).firstCursorPosition());
        return !dialog.GetTextEdit()->isReadOnly();
    }

    CapturePrintItem Item(const QString& camera) const { return {camera, "2026-03-05 08:09:10", m_picture}; }

    QTemporaryDir m_dir;
    QString m_picture;
};

TEST_F(MutiPrintDialogTest, DocumentRowsHeaderAndWritableCells)
{
    // The table has one header row and four rows for a picture, so 0, 1 and 3 pictures give 1, 5
    // and 13 rows. The header names the camera only for a single picture, and the repeated "Gate"
    // still gets rows of its own.
    const struct
    {
        QStringList cameras;
        int rows;
        const char* header;
    } cases[] = {
        {{}, 1, ""},
        {{"Gate"}, 5, "GateCapture"},
        {{"Gate", "Yard", "Gate"}, 13, "Capture"},
    };
    for (const auto& c : cases) {
        CMutiPrintDialog dialog;
        QList<CapturePrintItem> items;
        for (const QString& camera : c.cameras)
            items << Item(camera);
        dialog.SetPrintItems(items);
        dialog.BuildDocument();
        QTextTable* table = Table(dialog);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rows(), c.rows);
        EXPECT_EQ(table->columns(), 2);
        EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
        EXPECT_EQ(CellText(table, 0, 0), QString(c.header));
        // Picture i fills rows 4i+1 to 4i+4: time, camera, description, preview. For i = 2 these
        // are rows 9 to 12, with the description in row 11, and 11 % 4 == 3 is what the typing
        // check below tests.
        for (int i = 0; i < c.cameras.size(); ++i) {
            EXPECT_EQ(CellText(table, 4 * i + 1, 0), QStringLiteral("Capture Time"));
            EXPECT_EQ(CellText(table, 4 * i + 1, 1), QStringLiteral("2026-03-05 08:09:10"));
            EXPECT_EQ(CellText(table, 4 * i + 2, 1), c.cameras[i]);
            EXPECT_EQ(CellText(table, 4 * i + 3, 0), QStringLiteral("Description Information"));
            EXPECT_EQ(CellText(table, 4 * i + 4, 0), QStringLiteral("Image Preview"));
            // An image in a text document is a character whose format holds its name and size, so
            // the first fragment of the cell is examined. The expected 500 x 360 is the size on
            // the page, not the 80 x 60 of the file.
            const QTextCharFormat image =
                table->cellAt(4 * i + 4, 1).firstCursorPosition().block().begin().fragment().charFormat();
            ASSERT_TRUE(image.isImageFormat());
            EXPECT_EQ(image.toImageFormat().name(), m_picture);
            EXPECT_EQ(image.toImageFormat().width(), 500);
            EXPECT_EQ(image.toImageFormat().height(), 360);
        }
        // Only column 1 of the description rows takes typing.
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < 2; ++column)
                EXPECT_EQ(Writable(dialog, table, row, column), row % 4 == 3 && column == 1)
                    << c.rows << " rows: " << row << "," << column;
    }

    // What the operator types lands in the description, and nowhere else.
    CMutiPrintDialog dialog;
    dialog.SetPrintItems({Item("Gate")});
    dialog.BuildDocument();
    dialog.show();
    QTextTable* table = Table(dialog);
    ASSERT_TRUE(Writable(dialog, table, 3, 1));
    QTest::keyClicks(dialog.GetTextEdit(), "north door");
    EXPECT_EQ(CellText(table, 3, 1), QStringLiteral("north door"));
    ASSERT_FALSE(Writable(dialog, table, 1, 1));
    QTest::keyClicks(dialog.GetTextEdit(), "x");
    EXPECT_EQ(CellText(table, 1, 1), QStringLiteral("2026-03-05 08:09:10"));
}

// Cancels the next print dialog once it shows.
void CancelPrintDialog()
{
    // The timer has no parent because it must outlive this function; it polls until a print dialog
    // is the active modal widget, then removes itself.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        // Stopped before the reject so it cannot fire again, and deleted later because its own
        // handler is still running.
        timer->stop();
        timer->deleteLater();
        dialog->reject();
    });
    timer->start();
}

TEST_F(MutiPrintDialogTest, OnePrintManagerUntilItsDialogGoes)
{
    OrkaGUIToolkit::CPrintManager* first = nullptr;
    // The second round needs a manager made anew, as the one of the first round went with its
    // dialog.
    for (int round = 0; round < 2; ++round) {
        CMutiPrintDialog dialog;
        dialog.SetPrintItems({Item("Gate")});
        dialog.BuildDocument();
        dialog.show();
        QPushButton* print = dialog.GetConfirmBtn();
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->text(), QStringLiteral("Print"));
        for (int click = 0; click < 2; ++click) {
            // Must be armed before the click, which does not return while the print dialog runs
            // its modal loop.
            CancelPrintDialog();
            QTest::mouseClick(print, Qt::LeftButton);
            ASSERT_NE(CMutiPrintDialog::PrintManager(), nullptr);
            // Being a child of the dialog ties the manager's life to it: Qt deletes children with
            // their parent.
            EXPECT_EQ(CMutiPrintDialog::PrintManager()->parent(), &dialog);
            if (round == 0 && click == 0)
                first = CMutiPrintDialog::PrintManager();
        }
        EXPECT_TRUE(dialog.isVisible()) << "printing keeps the dialog open";
    }
    EXPECT_EQ(CMutiPrintDialog::PrintManager(), nullptr) << "the manager went with its dialog";
    EXPECT_NE(first, nullptr);
}

} // namespace
