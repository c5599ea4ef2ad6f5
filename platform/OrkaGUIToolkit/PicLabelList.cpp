/*
 * Shows pictures as a paged grid of thumbnails with a selection, reads the files on a thread
 * beside the GUI, and offers a small page bar. AddPics stores entries; ShowPage sets the page and
 * has FillPage hand its entries to reused labels and ask the reader for pictures not at hand. The
 * reader posts TakeThumbnails to the GUI thread, which passes finished pictures to the labels
 * still waiting for them. Page 0 means that nothing is shown. The page bar changes only when its
 * owner calls it; a click merely emits a request.
 */
#include "OrkaGUIToolkit/PicLabelList.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QStaticText>
#include <QLabel>
#include <QMouseEvent>
#include <QApplication>
#include <QSet>
#include <QPainter>
#include <QToolButton>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "OrkaGUIToolkit/Core/PicDataModel.h"
#include "zut/zut.h"

namespace OrkaGUIToolkit {

namespace {
const int kSpacing = 8;
const int kNameHeight = 18;

// The picture scaled into the box; null when it is no regular file (a FIFO
// would wait for a writer) or cannot be read.
QImage ReadThumbnail(const QString& path, const QSize& box)
{
    const int fd = ZUT_OpenRegularFile(QFile::encodeName(path).constData(), O_RDONLY, 0);
    if (fd < 0)
        return QImage();
    // After a successful open the QFile closes the descriptor; after a failed one it has to be
    // closed here.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QImage();
    }
    QImageReader reader(&file);
    // The target size is set before decoding, so a format that can decode to a smaller size need
    // not build the full picture: 1920x1080 in a box of 160x120 becomes 160x90. When no size can
    // be told beforehand, the picture is read in full and the label scales it while painting.
    const QSize full = reader.size();
    if (full.isValid())
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    return reader.read();
}
} // namespace

// Reads the thumbnails on a thread of its own, in the order asked, and calls
// `ready` (on its thread) after each; the list takes the pictures on the GUI
// thread. Requests no longer wanted are dropped before they are read.
class CThumbnailReader
{
public:
    CThumbnailReader(const QSize& box, std::function<void()> ready) : m_box(box), m_ready(std::move(ready)) {}

    // The flag is set under the lock, so the thread cannot miss it between testing its condition
    // and going to sleep. The join waits for a read in progress, which is not broken off.
    ~CThumbnailReader()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_queue.clear();
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // The thread starts with the first request, so a list that never shows a picture has none.
    void Ask(const QString& path)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(path);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { Run(); });
        }
        m_wake.notify_one();
    }

    // Drops the waiting requests of paths not in `wanted`.
    void KeepOnly(const QSet<QString>& wanted)
    {
        // A path already taken off the queue is still read; TakeThumbnails drops its picture when
        // it is no longer in m_reading.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                     [&wanted](const QString& path) { return !wanted.contains(path); }),
                      m_queue.end());
    }

    // Hands over everything finished so far. One call may collect the pictures of several notices,
    // so a later call can find nothing.
    QList<QPair<QString, QImage>> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QList<QPair<QString, QImage>> done;
        done.swap(m_done);
        return done;
    }

private:
    void Run()
    {
        for (;;) {
            QString path;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.isEmpty(); });
                if (m_stop)
                    return;
                path = m_queue.takeFirst();
            }
            // Read with the lock released, so that Ask, KeepOnly and Take on the GUI thread do not
            // wait for the disk.
            const QImage image = ReadThumbnail(path, m_box);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The stop may have come during the read; the picture is then dropped and no
                // notice is sent.
                if (m_stop)
                    return;
                m_done.append(qMakePair(path, image));
            }
            // Called outside the lock, so a callback that went straight to Take would not block on
            // the mutex.
            m_ready();
        }
    }

    const QSize m_box;
    const std::function<void()> m_ready;
    // Guards m_queue, m_done and m_stop. m_box and m_ready are const and are read without it.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QList<QString> m_queue;
    QList<QPair<QString, QImage>> m_done;
    bool m_stop = false;
    std::thread m_thread;
};

// One shown thumbnail: the picture over its name, framed when selected.
class CThumbLabel : public QFrame
{
public:
    CThumbLabel(const QSize& size, QWidget* parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("CPicLabel"));
        setFixedSize(size);
        // Every pixel is painted below: nothing behind the label is painted first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_nameText.setTextFormat(Qt::PlainText);
        m_noPictureText.setTextFormat(Qt::PlainText);
    }

    // `loading`: the picture is still being read; nothing is drawn for it yet.
    void Show(unsigned id, const QString& path, const QPixmap& picture, const QString& tip, bool selected, bool loading)
    {
        // The name is cut and laid out only for a new path, so filling the page again with the
        // same entries skips that work.
        if (path != m_path) {
            m_path = path;
            m_fullName = QFileInfo(path).completeBaseName();
            LayOutTexts();
        }
        m_id = id;
        m_picture = picture;
        m_loading = loading;
        m_selected = selected;
        setToolTip(tip);
        update();
    }
    void SetPicture(const QPixmap& picture)
    {
        m_picture = picture;
        m_loading = false;
        update();
    }
    const QString& Path() const { return m_path; }
    bool IsLoading() const { return m_loading; }
    void SetSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    unsigned ID() const { return m_id; }
    bool IsSelected() const { return m_selected; }

    // Both are set by the list when it makes the label; an empty one is not called.
    std::function<void(unsigned)> pressed;
    std::function<void(unsigned)> doubleClicked;

protected:
    // A new font or style changes the width of the text, so the name has to be cut again. The
    // translated text is set before LayOutTexts prepares it.
    void changeEvent(QEvent* event) override
    {
        QFrame::changeEvent(event);
        if (event->type() == QEvent::LanguageChange)
            m_noPictureText.setText(tr("No picture"));
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::LanguageChange)
            LayOutTexts();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The picture gets what the name strip leaves: a label of 160x120 has 156x98 for it.
        const QRect area = rect().adjusted(2, 2, -2, -2 - kNameHeight);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        // A null picture that is no longer loading could not be read and gets the text; while
        // loading, only the grey box is drawn.
        if (m_picture.isNull()) {
            painter.fillRect(area, QColor(0x3a, 0x3d, 0x42));
            painter.setPen(QColor(0xa0, 0xa4, 0xaa));
            if (!m_loading)
                DrawCentered(painter, area, m_noPictureText);
        } else {
            QRect fitted(QPoint(), m_picture.size().scaled(area.size(), Qt::KeepAspectRatio));
            fitted.moveCenter(area.center());
            painter.drawPixmap(fitted, m_picture);
        }
        painter.setPen(palette().color(QPalette::Text));
        DrawCentered(painter, QRect(2, height() - kNameHeight, width() - 4, kNameHeight), m_nameText);
        if (m_selected) {
            painter.setPen(QPen(QColor(0xc8, 0x32, 0x32), 3));
            // The pen is 3 wide and centred on the edge: on a label 160 wide the sides lie at 1
            // and 158 and cover 0 to 2 and 157 to 159, just inside the label.
            painter.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
    // The base handler would ignore the event and so pass it on to the list. Without that call the
    // press ends at the label.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && pressed)
            pressed(m_id);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && doubleClicked)
            doubleClicked(m_id);
    }

private:
    // The name cut to its room and both texts laid out for the font once, not on every paint.
    void LayOutTexts()
    {
        // The width matches the name strip in paintEvent; the two have to change together.
        m_nameText.setText(fontMetrics().elidedText(m_fullName, Qt::ElideMiddle, width() - 4));
        m_nameText.prepare(QTransform(), font());
        m_noPictureText.prepare(QTransform(), font());
    }
    static void DrawCentered(QPainter& painter, const QRect& area, const QStaticText& text)
    {
        // drawStaticText takes the top left corner, so the centring is worked out from the size of
        // the laid out text.
        const QSizeF size = text.size();
        painter.drawStaticText(
            QPointF(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2),
            text);
    }

    unsigned m_id = CPicLabelList::kNoPic;
    QString m_path;
    QString m_fullName;
    QStaticText m_nameText; // the name elided to the label's width
    QStaticText m_noPictureText{tr("No picture")};
    QPixmap m_picture;
    bool m_loading = false;
    bool m_selected = false;
};

CPicLabelList::CPicLabelList(const QSize& labelSize, QWidget* parent) : QFrame(parent), m_labelSize(labelSize)
{
    m_pGrid = new QGridLayout(this);
    m_pGrid->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    m_pGrid->setSpacing(kSpacing);
    m_pGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The callback runs on the reader's thread, where widgets must not be touched, so it only
    // queues a call. The method is named by a string: after a renaming the code still compiles,
    // but the call fails at run time.
    m_reader = std::make_unique<CThumbnailReader>(
        labelSize, [this] { QMetaObject::invokeMethod(this, "TakeThumbnails", Qt::QueuedConnection); });
}

// The reader goes first: its thread may still post to this list.
CPicLabelList::~CPicLabelList() { m_reader.reset(); }

// Stores the entries without filling the page; that takes a call such as ShowPage or SetLabelTips.
// Ids keep counting up after deletions, so an old id does not come to mean another picture. A path
// added twice gets two ids but shares one thumbnail, as pictures are kept by path.
QList<unsigned> CPicLabelList::AddPics(const QStringList& paths)
{
    QList<unsigned> ids;
    m_lastAddFrom = m_entries.size();
    m_entries.reserve(m_entries.size() + paths.size());
    for (const QString& path : paths) {
        const unsigned id = m_nextID++;
        m_index.insert(id, m_entries.size());
        m_entries.push_back({id, path, QString()});
        ids << id;
    }
    return ids;
}

// Tip i goes to picture i of the last AddPics: with 10 entries before that call, three tips land
// on entries 10 to 12. Tips beyond the last entry are ignored.
void CPicLabelList::SetLabelTips(const QStringList& tips)
{
    for (int i = 0; i < tips.size() && m_lastAddFrom + i < m_entries.size(); ++i)
        m_entries[m_lastAddFrom + i].tip = tips[i];
    FillPage();
}

void CPicLabelList::DelPics(const QList<unsigned>& ids)
{
    if (ids.isEmpty())
        return;
    const QSet<unsigned> gone(ids.begin(), ids.end());
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&gone](const Entry& entry) { return gone.contains(entry.id); }),
                    m_entries.end());
    // Entries behind a removed one have moved down, so every position is entered anew; the page
    // fill below looks entries up through this index.
    m_index.clear();
    for (int i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries[i].id, i);
    for (unsigned id : ids) {
        m_selected.removeAll(id);
        if (m_pModel != nullptr)
            m_pModel->RemoveItem(id);
    }
    m_lastAddFrom = std::min(m_lastAddFrom, static_cast<int>(m_entries.size()));
    // ShowPage clamps the page: with 13 pictures at 6 a page and page 3 shown, one deletion leaves
    // 2 pages, and page 2 appears.
    ShowPage(std::max(1u, m_page));
}

unsigned CPicLabelList::GetPageCount() const
{
    // Rounds up: 13 pictures at 6 a page give 18 / 6 = 3 pages, and no pictures give 5 / 6 = 0.
    const int size = std::max(1, GetPageSize());
    return static_cast<unsigned>((m_entries.size() + size - 1) / size);
}

// Takes any number: 0 becomes page 1, and one past the end the last page. Without pictures the
// page is 0 and the fill hides every label. The signal follows the fill, so its slots find the new
// page in place.
void CPicLabelList::ShowPage(unsigned page)
{
    const unsigned count = GetPageCount();
    m_page = count == 0 ? 0 : std::min(std::max(page, 1u), count);
    FillPage();
    emit SignalSetPageInfo(count, m_page);
}

void CPicLabelList::OnShowPage(unsigned page) { ShowPage(page); }

QList<unsigned> CPicLabelList::GetShownPics() const
{
    QList<unsigned> ids;
    if (m_page == 0)
        return ids;
    // Page 2 at 6 a page covers entries 6 to 11; the last page may hold fewer.
    const int first = static_cast<int>(m_page - 1) * GetPageSize();
    for (int i = first; i < m_entries.size() && i < first + GetPageSize(); ++i)
        ids << m_entries[i].id;
    return ids;
}

int CPicLabelList::IndexOf(unsigned id) const { return m_index.value(id, -1); }

QString CPicLabelList::GetPicPath(unsigned id) const
{
    const int i = IndexOf(id);
    return i < 0 ? QString() : m_entries[i].path;
}

QString CPicLabelList::GetPicTip(unsigned id) const
{
    const int i = IndexOf(id);
    return i < 0 ? QString() : m_entries[i].tip;
}

QWidget* CPicLabelList::GetPicLabel(unsigned id) const
{
    // isVisible() also needs the parents to be visible, so no label is found while the list is
    // hidden. IsPicLoading tests isHidden(), the label's own state, and can answer even then.
    for (CThumbLabel* label : m_labels)
        if (label->isVisible() && label->ID() == id)
            return label;
    return nullptr;
}

bool CPicLabelList::IsPicLoading(unsigned id) const
{
    for (CThumbLabel* label : m_labels)
        if (!label->isHidden() && label->ID() == id)
            return label->IsLoading();
    return false;
}

// The ids come in the order of selection, including those on other pages. A given model is emptied
// first; when the list has no model of its own, each id gets a default item.
QList<unsigned> CPicLabelList::GetSelectedPics(CPicDataModel* selected) const
{
    if (selected != nullptr) {
        selected->Clear();
        for (unsigned id : m_selected)
            selected->AddItem(id, m_pModel != nullptr ? m_pModel->GetItem(id) : CDataItem());
    }
    return m_selected;
}

void CPicLabelList::SetNoSelectedPic()
{
    m_selected.clear();
    for (CThumbLabel* label : m_labels)
        label->SetSelected(false);
}

// Adds to the selection without clearing it and turns to the picture's page: index 13 at 6 a page
// is on page 13 / 6 + 1 = 3. On the page already shown, the refill is what draws the frame.
void CPicLabelList::SetPicSelected(unsigned id)
{
    const int i = IndexOf(id);
    if (i < 0)
        return;
    if (!m_selected.contains(id))
        m_selected << id;
    const unsigned page = static_cast<unsigned>(i / std::max(1, GetPageSize())) + 1;
    if (page != m_page)
        ShowPage(page);
    else
        FillPage();
}

unsigned CPicLabelList::GetFirstPicLsh() const { return m_entries.isEmpty() ? kNoPic : m_entries.first().id; }

// Follows the entries across page borders. kNoPic stands both for the end and for an unknown id.
unsigned CPicLabelList::GetNextPicLsh(unsigned id) const
{
    const int i = IndexOf(id);
    return i < 0 || i + 1 >= m_entries.size() ? kNoPic : m_entries[i + 1].id;
}

// The signal goes out before the selection changes, and a directly connected slot may alter the
// list, so the id is looked up only afterwards. A plain click adds the picture and leaves the
// others selected; a click with Ctrl turns it on or off.
void CPicLabelList::OnLabelPressed(unsigned id)
{
    emit SignalLabelClicked();
    if (IndexOf(id) < 0)
        return;
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        if (m_selected.contains(id))
            m_selected.removeAll(id);
        else
            m_selected << id;
    } else if (!m_selected.contains(id)) {
        m_selected << id;
    }
    for (CThumbLabel* label : m_labels)
        label->SetSelected(m_selected.contains(label->ID()));
}

void CPicLabelList::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Relayout();
}

void CPicLabelList::Relayout()
{
    // Each column takes a label and a gap, with one more gap at the edge: 700 wide with labels 160
    // wide gives 692 / 168 = 4. A list smaller than one label still gets one row and one column.
    const int columns = std::max(1, (width() - kSpacing) / (m_labelSize.width() + kSpacing));
    const int rows = std::max(1, (height() - kSpacing) / (m_labelSize.height() + kSpacing));
    if (columns == m_columns && rows == m_rows)
        return;
    // Keep the first shown label on the page shown after the change.
    const int first = m_page == 0 ? 0 : static_cast<int>(m_page - 1) * GetPageSize();
    // The first index above belongs to the old page size. Page 3 at 8 a page begins at entry 16;
    // at 10 a page that gives 16 / 10 + 1 = 2, and page 2 holds entries 10 to 19.
    m_columns = columns;
    m_rows = rows;
    if (m_page != 0)
        ShowPage(static_cast<unsigned>(first / GetPageSize()) + 1);
}

void CPicLabelList::TakeThumbnails()
{
    for (const QPair<QString, QImage>& done : m_reader->Take()) {
        // A picture of a page no longer shown is not kept.
        if (!m_reading.remove(done.first))
            continue;
        // A file that could not be read arrives as a null picture and is kept like the others: its
        // labels stop loading, and it is not asked for again while its page stays.
        const QPixmap picture = QPixmap::fromImage(done.second);
        m_thumbnails.insert(done.first, picture);
        for (CThumbLabel* label : m_labels)
            if (!label->isHidden() && label->IsLoading() && label->Path() == done.first)
                label->SetPicture(picture);
    }
}

// Labels are made when a page needs more than there are, then reused; surplus ones are hidden, not
// deleted. Each entry's picture comes from m_thumbnails, is awaited if already asked for, or is
// asked for now.
void CPicLabelList::FillPage()
{
    const QList<unsigned> shown = GetShownPics();
    while (m_labels.size() < shown.size()) {
        auto* label = new CThumbLabel(m_labelSize, this);
        label->pressed = [this](unsigned id) { OnLabelPressed(id); };
        label->doubleClicked = [this](unsigned id) { emit SignalLabelDbClicked(id); };
        m_labels << label;
    }
    // The thumbnails of this page only; the previous page's are dropped, and
    // so are its reads still waiting.
    QHash<QString, QPixmap> kept;
    QSet<QString> wanted;
    // Laid out once at the end: a label shown in a live layout lays the
    // whole grid out again at once. A label keeps its cell while the columns
    // stay (a search fills the page more than once): only the labels that
    // move, come or go touch the grid.
    m_pGrid->setEnabled(false);
    for (int i = 0; i < m_labels.size(); ++i) {
        CThumbLabel* label = m_labels[i];
        const int at = m_pGrid->indexOf(label);
        if (i >= shown.size()) {
            if (at >= 0)
                m_pGrid->removeWidget(label);
            label->hide();
            continue;
        }
        const Entry& entry = m_entries[IndexOf(shown[i])];
        wanted.insert(entry.path);
        const auto cached = m_thumbnails.constFind(entry.path);
        const bool ready = cached != m_thumbnails.constEnd();
        if (ready) {
            kept.insert(entry.path, cached.value());
        } else if (!m_reading.contains(entry.path)) {
            ++m_reads;
            // Noted at once, so a second entry with the same path on this page does not ask again.
            m_reading.insert(entry.path);
            m_reader->Ask(entry.path);
        }
        label->Show(entry.id, entry.path, ready ? cached.value() : QPixmap(), entry.tip, m_selected.contains(entry.id),
                    !ready);
        int row = -1, column = -1, rows = 0, columns = 0;
        if (at >= 0)
            m_pGrid->getItemPosition(at, &row, &column, &rows, &columns);
        // With 4 columns, label 6 belongs in row 1, column 2. A label outside the grid still has
        // row -1 here and is therefore always added.
        if (row != i / m_columns || column != i % m_columns) {
            if (at >= 0)
                m_pGrid->removeWidget(label);
            m_pGrid->addWidget(label, i / m_columns, i % m_columns);
        }
        label->show();
    }
    // activate() does nothing on a disabled layout, so enabling comes first.
    m_pGrid->setEnabled(true);
    m_pGrid->activate();
    // Swapped only after the loop, whose iterators point into m_thumbnails. m_reading is cut to
    // this page before KeepOnly uses it, and TakeThumbnails later turns away pictures missing from
    // it.
    m_thumbnails.swap(kept);
    m_reading.intersect(wanted);
    m_reader->KeepOnly(m_reading);
}

// ---- the page bar ----

CPageInfo::CPageInfo(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    layout->addStretch();
    // Each button joins the layout as it is made, so the order of these calls is the order on the
    // bar, with the page label in the middle.
    auto button = [this, layout](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        layout->addWidget(b);
        return b;
    };
    m_pFirstBtn = button("m_pFirstBtn", QStringLiteral("|<"));
    m_pPrevBtn = button("m_pPrevBtn", QStringLiteral("<"));
    m_pPageLabel = new QLabel(this);
    m_pPageLabel->setObjectName(QStringLiteral("m_pPageLabel"));
    m_pPageLabel->setMinimumWidth(60);
    m_pPageLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pPageLabel);
    m_pNextBtn = button("m_pNextBtn", QStringLiteral(">"));
    m_pLastBtn = button("m_pLastBtn", QStringLiteral(">|"));
    m_pFirstBtn->setToolTip(tr("First Page"));
    m_pPrevBtn->setToolTip(tr("Previous Page"));
    m_pNextBtn->setToolTip(tr("Next Page"));
    m_pLastBtn->setToolTip(tr("Last Page"));
    connect(m_pFirstBtn, &QToolButton::clicked, this, [this] { Request(1); });
    connect(m_pPrevBtn, &QToolButton::clicked, this, [this] { Request(m_page - 1); });
    connect(m_pNextBtn, &QToolButton::clicked, this, [this] { Request(m_page + 1); });
    connect(m_pLastBtn, &QToolButton::clicked, this, [this] { Request(m_count); });
    Update();
}

// Comes before ShowSelectedPage, which clamps its page to the count stored here. After HideAllPage
// the page stays 0, even with a new count, until ShowSelectedPage sets it.
void CPageInfo::SetPageInfo(unsigned pageCount)
{
    m_count = pageCount;
    m_page = std::min(m_page, m_count);
    Update();
}

void CPageInfo::ShowSelectedPage(unsigned page)
{
    m_page = std::min(page, m_count);
    Update();
}

void CPageInfo::HideAllPage()
{
    m_count = 0;
    m_page = 0;
    Update();
}

// Only asks: m_page changes when the owner answers with ShowSelectedPage. Previous on page 0 wraps
// the unsigned number to its largest value, which the upper bound turns away.
void CPageInfo::Request(unsigned page)
{
    if (page >= 1 && page <= m_count && page != m_page)
        emit SignalShowPage(page);
}

// Without pages the whole bar is empty. On page 1 of 5 it reads 1/5, with First and Previous
// disabled.
void CPageInfo::Update()
{
    const bool shown = m_count > 0;
    for (QWidget* w :
         {static_cast<QWidget*>(m_pFirstBtn), static_cast<QWidget*>(m_pPrevBtn), static_cast<QWidget*>(m_pNextBtn),
          static_cast<QWidget*>(m_pLastBtn), static_cast<QWidget*>(m_pPageLabel)})
        w->setVisible(shown);
    m_pPageLabel->setText(QStringLiteral("%1/%2").arg(m_page).arg(m_count));
    m_pFirstBtn->setEnabled(m_page > 1);
    m_pPrevBtn->setEnabled(m_page > 1);
    m_pNextBtn->setEnabled(m_page < m_count);
    m_pLastBtn->setEnabled(m_page < m_count);
}

} // namespace OrkaGUIToolkit
