#pragma once

// ScheduleWidget: the modal week-schedule editor. The operator picks a
// template (the stored ones or the custom one), renames it, and paints
// segments of a type on the day rows by dragging (the eraser clears). "Save"
// writes the changed templates through the writer it was given and, when
// they were written, says so (SignalSaveTemplateModified); a new name is
// handed on when the name edit is left (SignalSaveTempNameModified); OK saves
// what is still unsaved as "Save" does, then keeps the chosen template
// (GetCurrentTemplate, GetRecordParameters).
//
// Options: 2 template editing; 16 record segment types (1 continuous,
// 2 motion, 3 alarm, 10 intelligent); 256 event arming (7); 512 snapshot
// types (1 timing, 2 event).

#include <functional>

#include <QButtonGroup>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/Core/Schedule.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace OrkaGUIToolkit {

class CScheduleGrid;

class ScheduleWidget : public CBaseDialog
{
    Q_OBJECT

public:
    ScheduleWidget(int options, bool holiday = false, QWidget* parent = nullptr);
    ~ScheduleWidget() override;

    // The default name of template index 0-11 (11: the custom template).
    QString GetTempTextByIndex(int index) const;
    void SetMaxItemNum(int max);
    void AddScheduleTemplate(const QList<ScheduleTemplate>& templates);
    void SetTemplateName(const QList<QString>& names);
    void SetCurrentTemplate(int index);
    // Index 1000: shows the custom template with these days.
    void SetRecordParameters(int index, const ScheduleTemplate& days);
    int GetCurrentTemplate() const;
    ScheduleTemplate GetRecordParameters() const;
    void GetModifiedTempData(QList<ScheduleTemplate>& templates, QList<bool>& modified) const;
    void GetModifiedTempName(QList<QString>& names) const;
    // Drawn on in this editor, saved or not (1000: the custom template).
    bool WasEdited(int index) const { return m_state.WasEdited(index); }
    // Writes the changed templates (as GetModifiedTempData gives them) and
    // answers whether they were written: changes not written stay unsaved,
    // and OK leaves the editor open. Without a writer a save always takes.
    using TemplateWriter = std::function<bool(const QList<ScheduleTemplate>& templates, const QList<bool>& modified)>;
    void SetTemplateWriter(TemplateWriter writer) { m_writer = std::move(writer); }

    // The segment type the next drag paints (0 erases).
    void SetPaintType(int type);
    int GetPaintType() const;
    QList<QPair<int, QString>> GetSegmentTypes() const { return m_types; }
    CScheduleGrid* GetGrid() const { return m_pGrid; }
    const CScheduleEditorState& GetState() const { return m_state; }

signals:
    void SignalSaveTemplateModified();
    void SignalSaveTempNameModified();

private:
    void FillTemplateCombo();
    void OnTemplateChosen(int row);
    void OnNameEdited();
    void OnSaveClicked();
    // False when the changes were refused.
    bool SaveChanges();
    void OnConfirmClicked();
    void OnPainted(int day, const QTime& begin, const QTime& end);

    int m_options;
    QList<QPair<int, QString>> m_types;
    CScheduleEditorState m_state;
    TemplateWriter m_writer;
    QComboBox* m_pTemplateCombo = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
    QPushButton* m_pSaveBtn = nullptr;
    QButtonGroup* m_pTypeGroup = nullptr;
    CScheduleGrid* m_pGrid = nullptr;
};

// The day rows with their segments; a drag along a row reports the painted
// range in half hours.
class CScheduleGrid : public QWidget
{
    Q_OBJECT

public:
    CScheduleGrid(const QList<QPair<int, QString>>& types, QWidget* parent);

    void SetTemplate(const ScheduleTemplate& days, int dayCount);
    // The point of a day row at a clock time (for tests and tips).
    QPoint PointAt(int day, const QTime& time) const;
    static QColor ColorOf(int type);

signals:
    void SignalPainted(int day, const QTime& begin, const QTime& end);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    QRect RowRect(int day) const;
    int SlotAt(const QPoint& pos) const;
    int DayAt(const QPoint& pos) const;

    ScheduleTemplate m_days;
    int m_dayCount = 7;
    int m_dragDay = -1;
    int m_dragFrom = 0;
    int m_dragTo = 0;
};

} // namespace OrkaGUIToolkit
