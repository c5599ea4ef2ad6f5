#pragma once

// The client event list: every notice the information manager marks as an
// event becomes a row, stamped with its arrival, newest first, at most 1000.
// Rows arrive through a posted event, so only the model's thread changes it.

#include <QDateTime>
#include <QEvent>
#include <QStandardItemModel>
#include <QString>

// One notice on its way to the model's thread.
class CErrorEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(1000);

    CErrorEvent(const QDateTime& time, const QString& text) : QEvent(kType), m_time(time), m_text(text) {}

    QDateTime GetTime() const { return m_time; }
    QString GetText() const { return m_text; }

private:
    QDateTime m_time;
    QString m_text;
};

class CEventModel : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int kMaxRows = 1000;

    // `eventSource` is the object whose SignalShowEventInfo(QString) feeds
    // the list (the information manager); null feeds nothing.
    explicit CEventModel(QObject* parent = nullptr, QObject* eventSource = nullptr);

    // Callable from any thread.
    void PostEvent(const QString& text, const QDateTime& time);

public slots:
    void OnAddEvent(const QString& text);

protected:
    void customEvent(QEvent* event) override;
};

// The outcome of one save of a system option page.
struct SysOptSaveResult
{
    SysOptSaveResult();

    qint32 Status;
    bool VideoPathChanged;
    bool PlayPerformanceChanged;
    bool NetworkPerformanceChanged;
    bool DisplayScaleChanged;
};
