#pragma once

// CPicLabelList: a paged list of thumbnails, one label per picture path,
// known by the label id AddPics hands out. Only the shown page has label
// widgets, and only its pictures are read, on a thread of the list's own
// (regular files only); a label shows its picture once it is read. A click emits SignalLabelClicked()
// and then selects the label (Ctrl toggles it); the owner clears the
// selection on that signal when it wants a single choice. The data items of
// the labels live in the model set on the list.
// CPageInfo: the page bar that goes with it (first, previous, "n/m", next,
// last).

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QVector>

#include <memory>

class QGridLayout;
class QLabel;
class QToolButton;

namespace OrkaGUIToolkit {

class CPicDataModel;
class CThumbLabel;
class CThumbnailReader;

class CPicLabelList : public QFrame
{
    Q_OBJECT

public:
    // The id no label has (-1 taken as unsigned).
    static constexpr unsigned kNoPic = ~0u;

    CPicLabelList(const QSize& labelSize, QWidget* parent = nullptr);
    ~CPicLabelList() override;

    void SetModel(CPicDataModel* model) { m_pModel = model; }
    CPicDataModel* GetModel() const { return m_pModel; }

    // New labels at the end, one id per path in order.
    QList<unsigned> AddPics(const QStringList& paths);
    // One tip per label of the last AddPics, in order.
    void SetLabelTips(const QStringList& tips);
    // Removes the labels (and their data items); the page stays where it
    // was as far as the labels left allow.
    void DelPics(const QList<unsigned>& ids);
    // Shows page `page` (from 1; clamped to the pages there are).
    void ShowPage(unsigned page);

    // The selected label ids in the order they were selected; `selected`
    // is emptied and receives their data items.
    QList<unsigned> GetSelectedPics(CPicDataModel* selected) const;
    void SetNoSelectedPic();
    // Selects that label too and shows its page.
    void SetPicSelected(unsigned id);
    bool IsPicSelected(unsigned id) const { return m_selected.contains(id); }
    unsigned GetFirstPicLsh() const;
    // The label after that one, or kNoPic.
    unsigned GetNextPicLsh(unsigned id) const;

    int GetPicCount() const { return m_entries.size(); }
    unsigned GetCurrentPage() const { return m_page; }
    unsigned GetPageCount() const;
    int GetPageSize() const { return m_rows * m_columns; }
    // The ids shown on the current page, in order.
    QList<unsigned> GetShownPics() const;
    QString GetPicPath(unsigned id) const;
    QString GetPicTip(unsigned id) const;
    // The label widget of a shown id (null when it is not on the page).
    QWidget* GetPicLabel(unsigned id) const;
    // Picture reads asked so far (each shown label asks for its own once).
    int GetPictureReads() const { return m_reads; }
    // Whether a shown label still waits for its picture.
    bool IsPicLoading(unsigned id) const;

public slots:
    void OnShowPage(unsigned page);

signals:
    void SignalSetPageInfo(unsigned int pageCount, unsigned int currentPage);
    void SignalLabelClicked();
    void SignalLabelDbClicked(unsigned int id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry
    {
        unsigned id;
        QString path;
        QString tip;
    };

    int IndexOf(unsigned id) const;
    void Relayout();
    void FillPage();
    // The pictures the reader has finished, onto their labels; invoked by name
    // from the reader's thread.
    Q_INVOKABLE void TakeThumbnails();
    void OnLabelPressed(unsigned id);

    QSize m_labelSize;
    CPicDataModel* m_pModel = nullptr;
    QVector<Entry> m_entries;
    QHash<unsigned, int> m_index;
    QList<unsigned> m_selected;
    unsigned m_nextID = 0;
    int m_lastAddFrom = 0;
    unsigned m_page = 0;
    int m_rows = 3;
    int m_columns = 4;
    int m_reads = 0;
    QList<CThumbLabel*> m_labels;
    QHash<QString, QPixmap> m_thumbnails;
    QSet<QString> m_reading; // asked of the reader, not yet taken
    std::unique_ptr<CThumbnailReader> m_reader;
    QGridLayout* m_pGrid = nullptr;
};

class CPageInfo : public QFrame
{
    Q_OBJECT

public:
    explicit CPageInfo(QWidget* parent = nullptr);

    // The page count; 0 hides the page controls.
    void SetPageInfo(unsigned pageCount);
    // The page shown (from 1).
    void ShowSelectedPage(unsigned page);
    void HideAllPage();
    unsigned GetPageCount() const { return m_count; }
    unsigned GetSelectedPage() const { return m_page; }

signals:
    void SignalShowPage(unsigned int page);

private:
    void Update();
    void Request(unsigned page);

    unsigned m_count = 0;
    unsigned m_page = 0;
    QToolButton* m_pFirstBtn = nullptr;
    QToolButton* m_pPrevBtn = nullptr;
    QToolButton* m_pNextBtn = nullptr;
    QToolButton* m_pLastBtn = nullptr;
    QLabel* m_pPageLabel = nullptr;
};

} // namespace OrkaGUIToolkit
