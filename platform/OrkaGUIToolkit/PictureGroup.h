#pragma once

// CPictureGroup: titled strips of pictures, one per group (a device with its
// channel pictures), in a scrolling column. Each group has a serial number
// (from 1), a title with a fold button and the buttons added for every
// title, and its pictures, numbered from 1, wrapped to the width. A click
// selects a picture (Ctrl adds to the selection), a double click reports it.

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QScrollArea>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace OrkaGUIToolkit {

struct tagTitleBtnInfo
{
    int nID = 0;
    QString strText;
    QIcon icon;
};

class CPicLabel : public QFrame
{
    Q_OBJECT

public:
    CPicLabel(const QString& path, int number, QWidget* parent);
    QString GetPicPath() const { return m_path; }
    int GetNumber() const { return m_number; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected);
    // Shows another picture; the number stays.
    void SetPicture(const QString& path);
    // While the tick is above 0 the picture is being waited for: a moving
    // mark in place of the picture. 0 ends the waiting display.
    void SetWaitTick(int tick);
    int GetWaitTick() const { return m_waitTick; }

signals:
    void SignalClicked(CPicLabel* label, bool add);
    void SignalDoubleClicked(CPicLabel* label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_path;
    QPixmap m_pixmap;
    int m_number;
    bool m_selected = false;
    int m_waitTick = 0;
};

class CPicGroupRow : public QFrame
{
    Q_OBJECT

public:
    CPicGroupRow(unsigned serial, int titleHeight, const QSize& picSize, int spacing, QWidget* parent);

    unsigned GetSerial() const { return m_serial; }
    void SetTitle(const QString& title);
    QString GetTitle() const;
    void SetPictures(const QStringList& paths);
    QList<CPicLabel*> GetPicLabels() const { return m_labels; }
    void AddTitleButton(const tagTitleBtnInfo& info);
    QToolButton* GetTitleButton(int id) const;
    void SetFolded(bool folded);
    bool IsFolded() const { return m_folded; }

signals:
    void SignalTitleBtnClicked(int id, unsigned serial);
    void SignalPicClicked(CPicLabel* label, bool add);
    void SignalPicDoubleClicked(CPicLabel* label);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();

    unsigned m_serial;
    QSize m_picSize;
    int m_spacing;
    bool m_folded = false;
    QWidget* m_pTitle = nullptr;
    QLabel* m_pTitleText = nullptr;
    QToolButton* m_pFoldBtn = nullptr;
    QWidget* m_pPics = nullptr;
    QList<CPicLabel*> m_labels;
    QMap<int, QToolButton*> m_buttons;
};

class CPictureGroup : public QScrollArea
{
    Q_OBJECT

public:
    explicit CPictureGroup(QWidget* parent = nullptr);

    // Title height, picture width and height, spacing between pictures.
    void Init(int titleHeight, int picWidth, int picHeight, int spacing);
    // Buttons for every group's title, existing and later ones.
    void AddButtoninTitle(const QList<tagTitleBtnInfo>& buttons);
    // Enables or disables a title button in one group (serial) or all (0).
    void UpdateTitleBtn(int id, bool enabled, unsigned serial);

    // A new group; its serial, or -1 without Init.
    int AddPicGroup(const QString& title, const QStringList& paths);
    bool DelPicGroup(unsigned serial);
    bool ModifyPicGroup(unsigned serial, const QString& title, const QStringList& paths);
    // Shows only that group, or every group for 0; false for an unknown one.
    bool ShowCurGroup(unsigned serial);
    void FoldAllPicList();
    void ExpandAllPicList();

    CPicGroupRow* GetPicListbyLsh(unsigned serial) const { return m_groups.value(serial); }
    QList<unsigned> GetSerials() const { return m_groups.keys(); }
    // The selected pictures in group and picture order.
    bool GetSelectedPics(QList<CPicLabel*>& labels) const;
    // Per group serial the selected picture numbers (from 1); false when
    // nothing is selected.
    bool GetSelectedPics(QMap<unsigned, QList<int>>& numbers) const;

public slots:
    // The selection moves from the (first) selected picture to the next one,
    // on into the next shown group.
    void OnMoveToNext();

signals:
    void SignalTitleBtnClicked(int id, unsigned serial);
    void SignalPicDbClicked(unsigned serial);

private:
    void OnPicClicked(CPicLabel* label, bool add);
    QList<CPicLabel*> ShownLabels() const;

    bool m_initialised = false;
    int m_titleHeight = 28;
    QSize m_picSize;
    int m_spacing = 0;
    unsigned m_nextSerial = 1;
    QList<tagTitleBtnInfo> m_titleButtons;
    QMap<unsigned, CPicGroupRow*> m_groups;
    QWidget* m_pContent = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
};

} // namespace OrkaGUIToolkit
