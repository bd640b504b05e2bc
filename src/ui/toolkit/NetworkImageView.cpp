/*
 * Gets the bytes of a picture either by an asynchronous fetch or at once from the bundled
 * resources, then decodes, scales and paints them cropped to the box. Both ways end in setImage or
 * fail, and bytes that do not decode turn setImage into fail. The pixmap and the failed flag
 * together are the load state, which the spinner, the error mark and the signals follow.
 */
#include "ui/toolkit/NetworkImageView.h"

#include "core/toolkit/ImageUtil.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/Spinner.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace tarnwick {

namespace {
// The parameters are taken by value because they must outlive the wait for the fetch. The view may
// be destroyed meanwhile; the QPointer is then null and the result is dropped.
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
    // Any two dots in a row refuse the path, even within a name such as "a..b.svg".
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
        // The lambda is written inside the class because load, a free function, cannot reach the
        // private setImage and fail.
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
    // A bundled picture is finished before the constructor returns, so its signals come before
    // anyone can connect; the owner has to ask hasImage or failed afterwards.
    QFile file(assetResource(source));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        fail();
        return;
    }
    setImage(file.readAll());
}

namespace {
// The side of the progress ring and of the error mark in a box.
int markSide(const QSize &box)
{
    // Three eighths of the shorter side, kept within 12 to 24: a 40 × 40 box gives 15, a 100 × 100
    // box 24.
    return std::clamp(std::min(box.width(), box.height()) * 3 / 8, 12, 24);
}
} // namespace

void NetworkImageView::showLoadState()
{
    if (m_showsLoadState) {
        return;
    }
    m_showsLoadState = true;
    const int side = markSide(m_size);
    m_spinner = new Spinner(Spinner::Kind::ring, side,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant); }, 1200, this);
    m_spinner->setObjectName(QStringLiteral("imageLoading"));
    m_spinner->setGeometry((m_size.width() - side) / 2, (m_size.height() - side) / 2, side, side);
    // The picture may have arrived or failed before this call, in which case the ring stays
    // hidden.
    m_spinner->setVisible(isLoading());
    ToolkitTheme::follow(this, [this] { update(); });
    update();
}

void NetworkImageView::fail()
{
    // Set before the signal, so a listener that asks failed() gets the right answer.
    m_failed = true;
    if (m_spinner) {
        m_spinner->hide();
    }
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
    // Scaled in device pixels to cover the box: a 400 × 400 picture for a 100 × 50 box at ratio 2
    // becomes 200 × 200 pixels, which is 100 × 100 once the ratio is set.
    m_pixmap = QPixmap::fromImage(
        image.scaled(m_size * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    m_pixmap.setDevicePixelRatio(dpr);
    if (m_spinner) {
        m_spinner->hide();
    }
    update();
    Q_EMIT loaded();
}

void NetworkImageView::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull()) {
        if (m_showsLoadState && m_failed) {
            QPainter p(this);
            const int side = markSide(m_size);
            p.drawPixmap((width() - side) / 2, (height() - side) / 2,
                IconUtil::pixmap(QStringLiteral("error"), ToolkitTheme::color(ToolkitTheme::data().paint.errorText),
                    side, devicePixelRatioF()));
        }
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    const QSizeF shown = m_pixmap.deviceIndependentSize();
    // Centred, so the overhang is cut equally on both sides: 100 high in a box of 50 starts at
    // -25.
    p.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_pixmap);
}

} // namespace tarnwick
