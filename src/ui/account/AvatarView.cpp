/*
 * Fetches a picture by address, decodes and scales it for the widget's box, and paints it clipped
 * to rounded corners, with a person, a spinner or an error mark in the other states. setSource
 * starts a fetch and finish takes its result; both go through setState, which keeps the spinner
 * and the repaint in step with m_state. m_generation ties a reply to the request that asked for
 * it, so a late reply for an earlier address is dropped. showProgress changes what an empty
 * address means, and showUserAvatarOn calls it before the first setSource.
 */
#include "ui/account/AvatarView.h"

#include "core/account/AvatarImage.h"
#include "core/account/UserInfo.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/Spinner.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace tarnwick {

namespace {
// Takes its parameters by value because they must live in the coroutine's frame across the
// co_await, when the caller's own have gone. The QPointer is tested afterwards, since the widget
// may be destroyed while the fetch runs.
QCoro::Task<void> fetchAvatar(QPointer<AvatarView> view, QString url,
    std::function<void(AvatarView *, const std::optional<QByteArray> &)> done)
{
    const std::optional<QByteArray> bytes = co_await ImageUtil::fetchImage(url);
    if (view) {
        done(view.data(), bytes);
    }
}
} // namespace

AvatarView::AvatarView(const QSize &size, double radius, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_radius(radius)
{
    setFixedSize(size);
    ToolkitTheme::follow(this, [this] { update(); });
}

void AvatarView::setSource(const QString &url)
{
    const State noPicture = m_seeThrough ? State::failed : State::empty;
    // The same address returns early while it is loading, shown or failed, so a failed one is not
    // fetched again until another address has been set. An empty address is compared with the mark
    // that fits the mode: set before showProgress it left State::empty, so setting it again
    // afterwards goes on and ends in State::failed.
    if (url == m_source && (url.isEmpty() ? m_state == noPicture : m_state != State::empty)) {
        return;
    }
    m_source = url;
    m_pixmap = QPixmap();
    const quint64 generation = ++m_generation;
    if (url.isEmpty()) {
        // No avatar at all: the person where the box stands for anybody; a signed-in user's
        // see-through box has no picture to show, which is its error mark (the person means
        // signed out there).
        setState(noPicture);
        Q_EMIT stateChanged();
        return;
    }
    setState(State::loading);
    fetchAvatar(QPointer<AvatarView>(this), url,
        [generation](AvatarView *view, const std::optional<QByteArray> &bytes) {
            view->finish(generation, bytes.value_or(QByteArray()), bytes.has_value());
        });
}

void AvatarView::showProgress()
{
    if (m_spinner) {
        return;
    }
    m_seeThrough = true;
    // Five ninths of the shorter side, at most 24: a box of 36 gives 20, one of 54 gives 30 and is
    // held to 24.
    const int side = std::min(24, std::min(width(), height()) * 5 / 9);
    m_spinner = new Spinner(Spinner::Kind::fadingCircle, side,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant); }, 1200, this);
    m_spinner->setObjectName(QStringLiteral("userAvatarLoading"));
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
    m_spinner->setVisible(m_state == State::loading);
    update();
}

void AvatarView::setState(State state)
{
    m_state = state;
    if (m_spinner) {
        m_spinner->setVisible(state == State::loading);
    }
    update();
}

AvatarView *AvatarView::showUserAvatarOn(QWidget *button)
{
    auto *view = new AvatarView(button->size() - QSize(4, 4), 8, button);
    view->setObjectName(QStringLiteral("userAvatarPicture"));
    view->move(2, 2);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->showProgress();
    view->hide();
    // Signed out, the button's own person glyph shows; signed in, the user's picture as it
    // comes.
    const auto follow = [view] {
        const UserInfo user = globalProviderContainer().read(userInfoProvider).value();
        if (user.isLogin()) {
            view->setSource(ImageUtil::buildDisplayUrl(user.avatar));
        }
        view->setVisible(user.isLogin());
    };
    // The view is the connection's context object, so the connection ends with it and the raw
    // pointer in the lambda is not used after that. Signing out only hides the view and leaves its
    // source as it was.
    connect(&globalProviderContainer().read(userInfoProvider), &NotifierBase::changed, view, follow);
    follow();
    return view;
}

void AvatarView::finish(quint64 generation, const QByteArray &bytes, bool fetched)
{
    if (generation != m_generation) {
        return;
    }
    const std::optional<QImage> image = fetched ? AvatarImage::decode(bytes) : std::nullopt;
    if (!image) {
        setState(State::failed);
    } else {
        const qreal dpr = devicePixelRatioF();
        // Scaled in device pixels to cover the box: for 40 × 40 at a ratio of 2, a 200 × 100
        // picture becomes 160 × 80, which is 80 × 40 in widget units. paintEvent then draws it at
        // x = -20, and the clip cuts 20 off each side.
        m_pixmap = QPixmap::fromImage(
            image->scaled(m_size * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        m_pixmap.setDevicePixelRatio(dpr);
        setState(State::shown);
    }
    Q_EMIT stateChanged();
}

void AvatarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    const auto &scheme = ToolkitTheme::scheme();
    if (m_state == State::shown) {
        const QSizeF shown = m_pixmap.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_pixmap);
        return;
    }
    if (m_seeThrough && m_state == State::loading) {
        return; // the spinner shows
    }
    if (!m_seeThrough || m_state != State::failed) {
        p.fillPath(clip, ToolkitTheme::color(scheme.surfaceContainerHighest));
    }
    const int side = qMax(12, qMin(width(), height()) * 3 / 5);
    const bool failed = m_state == State::failed;
    const QColor ink = failed ? ToolkitTheme::color(ToolkitTheme::data().paint.errorText)
                              : ToolkitTheme::color(ToolkitTheme::data().paint.icon, 0.6);
    const QPixmap icon = IconUtil::pixmap(
        failed ? QStringLiteral("error") : QStringLiteral("person"), ink, side, devicePixelRatioF());
    p.drawPixmap((width() - side) / 2, (height() - side) / 2, icon);
}

} // namespace tarnwick
