#pragma once

// The status area of the main title: network, processor and memory labels
// polling the system status monitor each second, the logged-in user's name
// with a card of name, role and login time, and a clock.

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace Orka6300 {

class CDispFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CDispFrame(QWidget* parent = nullptr);
    void SetTexts(const QString& name, const QString& value);

private:
    QLabel* m_pNameLbl;
    QLabel* m_pValueLbl;
};

class CStateLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CStateLabel(QWidget* parent = nullptr);

    void SetPictureMode(bool pictures);
    bool IsPictureMode() const { return m_pictureMode; }
    int GetKind() const { return m_kind; }
    // The picture shown in picture mode (its file name).
    QString GetPictureName() const { return m_pictureName; }
    CDispFrame* GetCard() const { return m_pCard; }
    // Draws the label for a usage in percent.
    void ShowUsage(int usage);

public slots:
    virtual void OnProcessState();

protected:
    void enterEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    int m_kind;

private:
    void ShowCard();

    QString m_nameText;
    QString m_valueText;
    QTimer m_timer;
    QString m_folder;
    bool m_pictureMode;
    QString m_pictureName;
    CDispFrame* m_pCard;
};

class CNetLabel : public CStateLabel
{
    Q_OBJECT

public:
    explicit CNetLabel(QWidget* parent = nullptr);
};

class CCPULabel : public CStateLabel
{
    Q_OBJECT

public:
    explicit CCPULabel(QWidget* parent = nullptr);
};

class CMemLabel : public CStateLabel
{
    Q_OBJECT

public:
    explicit CMemLabel(QWidget* parent = nullptr);
};

class CSystemStatusWidget : public QWidget
{
    Q_OBJECT

public:
    CSystemStatusWidget(QWidget* parent, bool pictures);
    void SetPictureMode(bool pictures);

    CStateLabel* GetLabel(int kind) const;

private:
    CNetLabel* m_pNetStatus;
    CCPULabel* m_pCPUStatus;
    CMemLabel* m_pMemStatus;
};

class CUserInfoFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CUserInfoFrame(QWidget* parent = nullptr);
    // Fills the card from the logged-in user.
    void UpdateUserInfo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_pLblName;
    QLabel* m_pLblType;
    QLabel* m_pLblLoginTime;
};

class CTimeFrame : public QFrame
{
    Q_OBJECT

public:
    enum Mode
    {
        ClockMode = 0,
        UserMode = 1
    };

    explicit CTimeFrame(QWidget* parent = nullptr);
    // Shows the mode's text at once rather than at the first tick.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    QString GetText() const { return m_text; }
    CUserInfoFrame* GetCard() const { return m_pCard; }

public slots:
    void OnProcessState();

protected:
    void enterEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ShowCard();

    QLabel* m_pTmrLbl;
    QTimer m_timer;
    QDateTime m_shown;
    QString m_text;
    CUserInfoFrame* m_pCard;
    int m_mode;
};

} // namespace Orka6300
