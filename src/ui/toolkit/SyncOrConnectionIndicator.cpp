#include "ui/toolkit/SyncOrConnectionIndicator.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

SyncOrConnectionIndicator::SyncOrConnectionIndicator(int spinnerSize, int dotSize, QWidget *parent)
    : QWidget(parent)
    , m_spinnerSize(spinnerSize)
    , m_dotSize(dotSize)
{
    setFixedSize(spinnerSize, spinnerSize);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("同步指示器说明"));
}

void SyncOrConnectionIndicator::setState(
    bool showSpinner, ServerConnectionStatus status, bool hasUnsyncedChanges)
{
    m_spinner = showSpinner;
    m_status = status;
    m_unsynced = hasUnsyncedChanges;
    update();
}

QColor SyncOrConnectionIndicator::dotColor() const
{
    switch (m_status) {
    case ServerConnectionStatus::online:
        return m_unsynced ? QColor(0xFFB300) : QColor(0x43A047);
    case ServerConnectionStatus::offline:
        return QColor(0xE53935);
    default:
        return QColor(0x9E9E9E);
    }
}

void SyncOrConnectionIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor());
    const QRectF dot((width() - m_dotSize) / 2.0, (height() - m_dotSize) / 2.0, m_dotSize, m_dotSize);
    p.drawEllipse(dot);
}

void SyncOrConnectionIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    QDialog dialog(window());
    dialog.setWindowTitle(QStringLiteral("同步指示器说明"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *title = new QLabel(QStringLiteral("同步指示器说明"), &dialog);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    const std::pair<QColor, QString> rows[] = {
        { QColor(0x43A047), QStringLiteral("绿色：已连接，且没有待上传的改动") },
        { QColor(0xFFB300), QStringLiteral("琥珀色：已连接，有本地改动尚未上传") },
        { QColor(0xE53935), QStringLiteral("红色：无法连接服务器") },
        { QColor(0x9E9E9E), QStringLiteral("灰色：未登录或状态未知") },
    };
    for (const auto &[color, text] : rows) {
        auto *label = new QLabel(
            QStringLiteral("<span style='color:%1'>●</span> ").arg(color.name()) + text.toHtmlEscaped(),
            &dialog);
        layout->addWidget(label);
    }
    auto *ok = new QPushButton(QStringLiteral("知道了"), &dialog);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    dialog.exec();
}

} // namespace tarnwick
