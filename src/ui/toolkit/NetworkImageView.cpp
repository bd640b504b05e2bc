#include "ui/toolkit/NetworkImageView.h"

#include "core/toolkit/ImageUtil.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tarnwick {

namespace {
QCoro::Task<void> load(QPointer<NetworkImageView> view, QString url,
    std::function<void(NetworkImageView *, const std::optional<QByteArray> &)> done)
{
    const std::optional<QByteArray> bytes = co_await ImageUtil::fetchImage(url);
    if (view) {
        done(view.data(), bytes);
    }
}
} // namespace

QString NetworkImageView::assetResource(const QString &path)
{
    QString relative = path;
    if (relative.startsWith(QLatin1String("assets/"))) {
        relative.remove(0, 7);
    }
    if (relative.isEmpty() || relative.contains(QLatin1String(".."))) {
        return QString();
    }
    const QString resource = QStringLiteral(":/") + relative;
    return QFile::exists(resource) ? resource : QString();
}

NetworkImageView::NetworkImageView(const QString &source, const QSize &size, double radius, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_radius(radius)
{
    setFixedSize(size);
    if (source.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        load(QPointer<NetworkImageView>(this), source,
            [](NetworkImageView *view, const std::optional<QByteArray> &bytes) {
                if (bytes) {
                    view->setImage(*bytes);
                } else {
                    view->fail();
                }
            });
        return;
    }
    QFile file(assetResource(source));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        fail();
        return;
    }
    setImage(file.readAll());
}

void NetworkImageView::fail()
{
    m_failed = true;
    update();
    Q_EMIT loadFailed();
}

void NetworkImageView::setImage(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        fail();
        return;
    }
    const qreal dpr = devicePixelRatioF();
    m_pixmap = QPixmap::fromImage(
        image.scaled(m_size * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    m_pixmap.setDevicePixelRatio(dpr);
    update();
}

void NetworkImageView::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    const QSizeF shown = m_pixmap.deviceIndependentSize();
    p.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_pixmap);
}

} // namespace tarnwick
