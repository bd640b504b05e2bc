#pragma once

#include "core/net/ErrorEntity.h"
#include "core/net/LoginResultEntity.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tarnwick {

class ClockTimer;
class QrCodeView;
class QrStateOverlay;

// The login panel: the QR card and the text-message-code page, one shown at a time, under the
// welcome text. Without a configured server it says that only offline guest use is possible and
// offers nothing else.
class RightLoginPage : public QWidget
{
    Q_OBJECT
public:
    // The QR card's states: 0 not scanned, 1 scanned, 2 confirmed, 3 expired, 4 fetching a code,
    // 5 the fetch failed (values above 5 look like 4, negative ones show no overlay).
    explicit RightLoginPage(QWidget *parent = nullptr);
    ~RightLoginPage() override;

    static constexpr qint64 kPollIntervalMs = 1000;
    static constexpr qint64 kMaxBackoffMs = 30000;
    // The text the QR code holds: the prefix the phone application looks for, then the token.
    static QString qrText(const QString &tempToken);
    // The error toast of a failed server call ("offline" reads as such).
    static QString errorText(const ErrorEntity &error);

    // Fetches a new temporary token and starts asking for its scan state (not on a small window).
    QCoro::Task<void> refreshQr();
    // Requests a text-message code for the typed number, after checking it.
    QCoro::Task<void> getVerifyCode();
    // Signs in with the number and code ("验证码登录").
    QCoro::Task<void> pressCodeLogin();
    QCoro::Task<void> startLogin(QString phone, QString code, int needCheck = 1);

    int pageIndex() const;
    void setPageIndex(int index);
    int qrState() const { return m_qrState; }
    QString tempToken() const { return m_tempToken; }
    // The user who scanned the code shown, -1 while nobody has.
    qint64 scanUserId() const { return m_scanUserId; }
    int countdown() const { return m_countdown; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> refreshQrState(quint64 generation);
    QCoro::Task<void> tempTokenLogin(quint64 generation);
    void setQrState(int state);
    void tapOverlay();
    void tick();
    QWidget *buildQrPage();
    QWidget *buildCodePage();

    bool m_configured = false;
    bool m_started = false;
    int m_qrState = 4;
    QString m_tempToken;
    qint64 m_scanUserId = -1;
    QString m_scanAvatar;
    // Each new code starts a generation; a chain of scan-state requests stops as soon as its
    // generation is no longer the current one, so at most one chain runs.
    quint64 m_generation = 0;
    int m_countdown = 0;

    // The window was small at the last resize: the QR card is hidden and nothing asked for it.
    bool m_small = false;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_qrCard = nullptr;
    QWidget *m_qrArea = nullptr;
    QWidget *m_smallArea = nullptr;
    QWidget *m_tinyWelcome = nullptr;
    QWidget *m_picture = nullptr;
    QLabel *m_narrowNote = nullptr;
    QrCodeView *m_qr = nullptr;
    QrStateOverlay *m_overlay = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_codeButton = nullptr;
    ClockTimer *m_timer = nullptr;
};

} // namespace tarnwick
