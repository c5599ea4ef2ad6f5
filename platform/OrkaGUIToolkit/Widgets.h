#pragma once

// The toolkit's thin widgets: Qt widgets with the few additions the pages
// rely on.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QSplashScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QWidgetItem>

#include "OrkaGUIToolkit/Models/FilterModels.h"

namespace OrkaGUIToolkit {

// The start-up picture with a message line.
class CSplashScreen : public QSplashScreen
{
    Q_OBJECT

public:
    explicit CSplashScreen(const QPixmap& pixmap = QPixmap());
    void SetMessageInfo(const QString& text, int alignment = Qt::AlignCenter, const QColor& color = Qt::black);
};

// Input validators by kind: the kind is the field's largest length.
//  16 user names and passwords: no blank, no quote, no control character
//  32 account and search texts: no quote, no control character
//  39 IP addresses: hexadecimal digits, dots and colons
//  48 mail addresses: letters, digits and . _ % + - @
//  64 names: no quote, no control character
// Any other kind: no quote, no control character, at most that many.
class CRegExpValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    explicit CRegExpValidator(int kind, QObject* parent = nullptr);
    int GetKind() const { return m_kind; }

private:
    int m_kind;
};

// Whole numbers from bottom to top; intermediate input while typing.
class CIntValidator : public QIntValidator
{
    Q_OBJECT

public:
    CIntValidator(int bottom, int top, QObject* parent = nullptr);
};

// A line edit that shows dots and offers no copy, cut or drag of its text.
class CPasswordLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CPasswordLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// A layout item around a widget with an alignment, for CHBoxLayout::AddItem.
class CWidgetItem : public QWidgetItem
{
public:
    CWidgetItem(QWidget* widget, Qt::Alignment alignment);
};

class CHBoxLayout : public QHBoxLayout
{
    Q_OBJECT

public:
    explicit CHBoxLayout(QWidget* parent = nullptr);
    void SetLayoutContentsMargins(int left, int top, int right, int bottom);
    void SetLayoutSpacing(int spacing);
    // Takes the item over, with the stretch factor.
    void AddItem(QLayoutItem* item, int stretch = 0);
};

class CMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    explicit CMenuBar(QWidget* parent = nullptr);
};

class CScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit CScrollArea(QWidget* parent = nullptr);
};

class CSlider : public QSlider
{
    Q_OBJECT

public:
    explicit CSlider(QWidget* parent = nullptr);
    explicit CSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

signals:
    // The operator let go of the handle, or clicked the slider to a place.
    void SignalValueChangedReleased(int value);

protected:
    // A click jumps to the clicked place instead of paging.
    void mousePressEvent(QMouseEvent* event) override;
};

// A sound button: a click asks to open or close the sound
// (SignalSoundOpened), and while the sound is open a volume slider pops up
// above the button when the pointer rests on it (SignalVolumeValueChanged,
// 0 .. 65535). OpenSound, CloseSound and SetVolumeValue change only the look.
class CVolumeButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CVolumeButton(QWidget* parent = nullptr);

    void OpenSound();
    void CloseSound();
    bool IsSoundOpen() const { return m_open; }
    void SetVolumeValue(int value);
    int VolumeValue() const;
    QWidget* VolumeFrame() const { return m_pFrame; }
    void HideVolumeFrame();

signals:
    void SignalSoundOpened(bool open);
    void SignalVolumeValueChanged(int value);

protected:
    void enterEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateLook();

    bool m_open = false;
    QWidget* m_pFrame = nullptr;
    CSlider* m_pSlider = nullptr;
    bool m_settingValue = false;
};

// A slider over ranks 0 .. texts-1 with a text under (position 0) or above
// (position 1) each tick. SignalRankChanged reports the operator's moves;
// SetRank does not.
class CRankSlider : public CSlider
{
    Q_OBJECT

public:
    explicit CRankSlider(QWidget* parent = nullptr);
    void SetTickTexts(const QStringList& texts);
    QStringList GetTickTexts() const { return m_texts; }
    void SetTextPosition(int position);
    void SetRank(int rank);
    int GetRank() const { return value(); }

signals:
    void SignalRankChanged(int rank);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    QStringList m_texts;
    int m_textPosition = 0;
    bool m_settingRank = false;
};

// A row of rank bars (1 .. rank count, 3 by default): the bars up to the
// current rank are filled; a click on a bar makes it the current rank and
// reports it (SignalRankChanged); SetCurrentRank does not report.
class CRankButton : public QWidget
{
    Q_OBJECT

public:
    explicit CRankButton(QWidget* parent = nullptr);
    void SetRankCount(int count);
    int GetRankCount() const { return m_count; }
    // Clamped to 1 .. rank count.
    void SetCurrentRank(int rank);
    int GetCurrentRank() const { return m_rank; }
    // The middle of a rank's bar (for tests and tips).
    QPoint RankPoint(int rank) const;

signals:
    void SignalRankChanged(int rank);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    QRect BarRect(int rank) const;

    int m_count = 3;
    int m_rank = 1;
};

class CDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT

public:
    explicit CDateTimeEdit(QWidget* parent = nullptr);
    explicit CDateTimeEdit(const QDateTime& dateTime, QWidget* parent = nullptr);
};

// A table whose cells keep a check state (role 10) and a value (role 32), and
// whose header can carry a check box per column that checks every row.
class CTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit CTableWidget(QWidget* parent = nullptr);

    void SetColumnCount(int columns) { setColumnCount(columns); }
    void SetHeaderLabel(int column, const QString& text);
    // Empties the rows; columns and headers stay.
    void Clear();
    // Appends a row; its index.
    int AddBottomLevelItem();
    int TopLevelItemCount() const { return rowCount(); }
    void SetText(int row, int column, const QString& text);
    QString GetText(int row, int column) const;
    void SetUserDefineData(int row, int column, const QVariant& value);
    QVariant GetUserDefineData(int row, int column) const;
    void SetCheckState(int row, int column, bool checked);
    bool GetCheckState(int row, int column) const;
    QModelIndex GetIndex(int row, int column) const;

    void SetHeaderCheckable(int column, bool checkable);
    void SetHeaderCheckState(int column, bool checked);
    bool GetHeaderCheckState(int column) const;

signals:
    // The operator checked or unchecked a cell.
    void SignalCheckStateChanged(int row, int column, bool checked);
    // A left click on a cell that shows a picture (its row button), reported
    // with Qt::DecorationRole once the button is let go over the same cell.
    void SignalClicked(const QModelIndex& index, OrkaGUIToolkit::CItemDataRole role);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTableWidgetItem* Cell(int row, int column);
    void OnItemChanged(QTableWidgetItem* item);
    void OnHeaderClicked(int column);
    void UpdateHeaderText(int column);

    QMap<int, bool> m_headerChecks;
    QMap<int, QString> m_headerTexts;
    bool m_updating = false;
    QPersistentModelIndex m_pressedPicture;
};

// An editable combo box of paths with a browse button in its edit that opens
// a file dialog (mode, title, filter). A chosen path (browsed, or typed and
// confirmed with Return) becomes the current entry (added first when new) and
// is signalled, also when it is the current one already.
class CPathComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CPathComboBox(QWidget* parent = nullptr);
    void SetTitle(const QString& title) { m_title = title; }
    void SetFileMode(QFileDialog::FileMode mode) { m_mode = mode; }
    void SetFilter(const QString& filter) { m_filter = filter; }
    // Opens the chooser; the chosen path (empty when cancelled).
    QString Choose();
    // Makes the path the current entry; an empty path changes nothing.
    void SetPath(const QString& path);
    QAction* GetBrowseAction() const { return m_pBrowse; }

signals:
    void SignalPathChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* m_pBrowse = nullptr;
    QString m_title;
    QString m_filter;
    QFileDialog::FileMode m_mode = QFileDialog::ExistingFile;
};

// The language submenu: one checkable flag entry per language.
class CLanguageMenu : public QMenu
{
    Q_OBJECT

public:
    CLanguageMenu(const QString& title, QWidget* parent = nullptr);
    // Adds an entry with the flag picture and the language's own name.
    QAction* AddLanguageAction(const QIcon& flag, const QString& text);
};

// Tool tips at a screen point.
class CToolTip
{
public:
    static void ShowText(const QPoint& globalPos, const QString& text, QWidget* widget = nullptr);
};

// The status tip of a table cell: one tip at a time that stays until it is
// hidden, replaced, or its widget is hidden or destroyed. An empty text hides it.
class CToolTipForStatus
{
public:
    static void ShowText(const QPoint& globalPos, const QString& text, QWidget* widget = nullptr);
    static void HideTipImmediately();
    static bool IsVisible();
    static QString Text();
};

// A refusal shown at the field it is about: it stays while the focus moves
// and until the next key press, or until the field is hidden or destroyed.
class CFieldTip
{
public:
    static void ShowText(QWidget* field, const QString& text);
    static void Hide();
    static bool IsVisible();
    static QString Text();
};

} // namespace OrkaGUIToolkit
