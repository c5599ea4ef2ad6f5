/*
 * Lays out the print items as one table in a rich text edit and passes that edit to a print
 * manager shared by the dialogs. The caller sets the items first and then builds the document,
 * because the build reads the item list and starts by clearing the edit. Each cursor move then
 * decides whether the operator may type at the new place. The OK signal ends in the preview slot,
 * which creates the print manager on demand.
 */
#include "ui/MainWindow/Title/DisplayWnd/MutiPrintDialog.h"
#include "ui_MutiPrintDialog.h"

#include <QImage>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>
#include <QUrl>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/PrintManager.h"
#include "ui/MainWindow/State/LocalFileRules.h"

namespace {

// Returns a reference, so that OnPreview can store a new manager in the static itself. The
// QPointer turns null when the manager is destroyed along with its parent dialog, so a later
// dialog sees null instead of a dangling pointer.
QPointer<OrkaGUIToolkit::CPrintManager>& PrintManagerSlot()
{
    static QPointer<OrkaGUIToolkit::CPrintManager> manager;
    return manager;
}

// The size of each picture in the document, whatever the size or aspect ratio of its file.
const QSize kPicture(500, 360);

} // namespace

CMutiPrintDialog::CMutiPrintDialog(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true), m_ui(std::make_unique<Ui::MutiPrintClassUi>())
{
    setObjectName(QStringLiteral("CMutiPrintDialog"));
    QWidget* content = GetSetUpUiWidget();
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("MutiPrintClassUi"));
    m_ui->setupUi(content);
    SetTitle(tr("Print Capture"));
    GetCloseBtn()->setVisible(true);
    setFixedSize(650, 580);
    SetConfirmBtnText(tr("Print"));
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CMutiPrintDialog::OnPreview);
    connect(m_ui->m_pTextEdit, &QTextEdit::cursorPositionChanged, this, &CMutiPrintDialog::OnCursorPositionChanged);
}

CMutiPrintDialog::~CMutiPrintDialog() = default;

OrkaGUIToolkit::CTextEdit* CMutiPrintDialog::GetTextEdit() const { return m_ui->m_pTextEdit; }

OrkaGUIToolkit::CPrintManager* CMutiPrintDialog::PrintManager() { return PrintManagerSlot(); }

// Rebuilds the whole document from m_listPrintItems. Text typed into an earlier document is lost,
// as the edit is cleared first.
void CMutiPrintDialog::BuildDocument()
{
    QTextEdit* edit = m_ui->m_pTextEdit;
    const int n = m_listPrintItems.size();
    edit->clear();
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::Start);

    // The anchor name must match the one given to scrollToAnchor at the end of the build.
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorNames({QStringLiteral("Header")});
    cursor.setCharFormat(anchor);

    QTextTableFormat tableFormat;
    tableFormat.setCellPadding(3);
    tableFormat.setCellSpacing(0);
    tableFormat.setBorder(1);
    tableFormat.setAlignment(Qt::AlignHCenter);
    // One constraint for two columns: the label column is fixed at 100, the value column is left
    // to the layout.
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100)});
    // The loop below writes up to row 4 * n, so the table needs 4 * n + 1 rows: 9 for two
    // pictures.
    QTextTable* table = cursor.insertTable(LocalFiles::PrintTableRows(n), 2, tableFormat);
    edit->document()->setUndoRedoEnabled(true);

    table->mergeCells(0, 0, 1, 2);
    cursor = table->cellAt(0, 0).firstCursorPosition();

    QTextCharFormat label;
    label.setBackground(QBrush(QColor(217, 217, 217), Qt::SolidPattern));
    label.setVerticalAlignment(QTextCharFormat::AlignMiddle);

    QStringList names;
    for (const CapturePrintItem& item : m_listPrintItems)
        names << item.strCameraName;
    table->cellAt(0, 0).setFormat(label);
    cursor.insertText(LocalFiles::PrintHeaderText(names, tr("Capture")), label);

    // The same format goes on in a lighter grey for the label cells, so the header must be written
    // before this.
    label.setBackground(QBrush(QColor(242, 242, 242), Qt::SolidPattern));
    for (int i = 0; i < n; ++i) {
        const CapturePrintItem& item = m_listPrintItems[i];
        const QString labels[4] = {tr("Capture Time"), tr("Camera Name"), tr("Description Information"),
                                   tr("Image Preview")};
        for (int r = 0; r < 4; ++r) {
            // Row 0 is the header, so picture 0 takes rows 1 to 4 and picture 1 rows 5 to 8. For i
            // = 1 and r = 2 the row is 4 + 1 + 2 = 7, the second picture's description. No branch
            // below fills r = 2: that cell stays empty for the operator.
            const int row = 4 * i + 1 + r;
            QTextTableCell head = table->cellAt(row, 0);
            head.setFormat(label);
            head.firstCursorPosition().insertText(labels[r], label);
            QTextCursor value = table->cellAt(row, 1).firstCursorPosition();
            if (r == 0)
                value.insertText(item.strCaptureTime);
            else if (r == 1)
                value.insertText(item.strCameraName);
            else if (r == 3) {
                // Read once here, so the shown and the printed picture are the same.
                edit->document()->addResource(QTextDocument::ImageResource, QUrl(item.strPicPath),
                                              QImage(item.strPicPath));
                QTextImageFormat image;
                // The name repeats the path under which the resource was added, which is how the
                // document finds the picture.
                image.setName(item.strPicPath);
                image.setWidth(kPicture.width());
                image.setHeight(kPicture.height());
                image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                value.insertImage(image);
            }
        }
    }
    edit->scrollToAnchor(QStringLiteral("Header"));
}

void CMutiPrintDialog::OnCursorPositionChanged()
{
    QTextEdit* edit = m_ui->m_pTextEdit;
    // Locked first and unlocked just for a description cell, so a cursor outside the table leaves
    // the edit locked. Read-only stops the user's typing but not the edits BuildDocument makes
    // through a QTextCursor.
    edit->setReadOnly(true);
    const QTextCursor cursor = edit->textCursor();
    if (QTextTable* table = cursor.currentTable()) {
        const QTextTableCell cell = table->cellAt(cursor);
        if (cell.isValid() && LocalFiles::IsDescriptionCell(cell.row(), cell.column()))
            edit->setReadOnly(false);
    }
}

void CMutiPrintDialog::OnPreview()
{
    QPointer<OrkaGUIToolkit::CPrintManager>& manager = PrintManagerSlot();
    // Null before the first print and again once the dialog that owned the last manager is gone.
    // The new one belongs to this dialog.
    if (manager.isNull())
        manager = new OrkaGUIToolkit::CPrintManager(this);
    manager->Print(m_ui->m_pTextEdit);
}
