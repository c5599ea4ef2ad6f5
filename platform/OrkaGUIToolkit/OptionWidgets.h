#pragma once

// Widgets of the option pages: a row of level buttons drawn in one piece, a
// list widget under the toolkit's name, and the table delegate whose cells
// may offer a list of choices.

#include <QListWidget>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

namespace OrkaGUIToolkit {

class CListWidget : public QListWidget
{
    Q_OBJECT

public:
    using QListWidget::QListWidget;
};

// Buttons side by side, one of them current (-1 none). A click on a button
// makes it current and reports it.
class CSelfDrawnButton : public QWidget
{
    Q_OBJECT

public:
    explicit CSelfDrawnButton(QWidget* parent = nullptr);

    // 1: joined segments with the current one filled (the only kind drawn here).
    void SetDrawType(int type);
    int GetDrawType() const { return m_drawType; }
    void SetButtonCount(int count);
    int GetButtonCount() const { return m_count; }
    void SetTextList(const QStringList& texts);
    QStringList GetTextList() const { return m_texts; }
    // Out of range: the current button stays.
    void SetCurIndex(int index);
    int GetCurIndex() const { return m_current; }
    QRect ButtonRect(int index) const;
    // An unset widget draws nothing of its own text.
    void setText(const QString&) {}

signals:
    void SignalCurIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    int m_drawType = 1;
    int m_count = 0;
    int m_current = -1;
    QStringList m_texts;
};

// Cells holding a list of names under role 142 are edited with a combo box of
// those names; the chosen name becomes the cell's text. Others get the
// standard editor.
class CTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum
    {
        ChoiceListRole = 142
    };

    explicit CTableDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace OrkaGUIToolkit
