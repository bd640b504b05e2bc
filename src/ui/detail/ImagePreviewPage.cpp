/*
 * Shows a list of images one at a time, with zooming, dragging, deleting and downloading. The page
 * owns the list and the index, and refresh passes both on to the counter, the buttons and the
 * view. The view loads its address in a coroutine and drops results that belong to an earlier
 * address. Buttons, arrow keys and the view's swiped signal all meet in showIndex, while the ways
 * of closing meet in leave, which returns the remaining list.
 */
#include "ui/detail/ImagePreviewPage.h"

#include "core/toolkit/ImageUtil.h"
#include "ui/toolkit/CaptionRoom.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// The arguments are taken by value because the coroutine still needs them after the wait, when the
// caller's own are gone. The view may be destroyed meanwhile; then the bytes are dropped and
// deliver is not called.
QCoro::Task<void> loadInto(QPointer<ZoomImageView> view, QString address, ImageFetcher::Progress progress,
    std::function<void(ZoomImageView *, const std::optional<QByteArray> &)> deliver)
{
    const std::optional<QByteArray> bytes = co_await ImageUtil::fetchImage(address, std::move(progress));
    if (view) {
        deliver(view.data(), bytes);
    }
}

// How far a drag must go to change the picture, and how much of a drag past the ends is followed.
constexpr double kSwipeDistance = 60;
// A drag of 90 pixels past an end moves the picture by 30.
constexpr double kEndGive = 1.0 / 3;

TextButton *barButton(const QString &text, QWidget *parent)
{
    auto *b = new TextButton(text, [] { return TT::color(TT::scheme().onSurface, 0.8); }, &ThemeData::bodyLarge, parent);
    // Without focus on the buttons, the arrow keys and Escape keep going to the page's
    // keyPressEvent after a click.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

ZoomImageView::ZoomImageView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoomImageView::setAddress(const QString &address)
{
    // Setting the address already shown neither loads it again nor resets the zoom, so refresh may
    // call this freely.
    if (address == m_address) {
        return;
    }
    m_address = address;
    m_image = QImage();
    m_failed = false;
    m_scale = 0.8;
    m_offset = {};
    m_swipe = 0;
    m_received = 0;
    m_total = -1;
    // Counted up before the empty check, so that clearing the address also cuts off a load still
    // running.
    const quint64 load = ++m_load;
    update();
    if (address.isEmpty()) {
        return;
    }
    // The progress callback can be called after the view is gone, so it checks this pointer
    // itself; the second callback gets a view that loadInto has already checked.
    QPointer<ZoomImageView> self(this);
    loadInto(
        self, address,
        [self, load](qint64 received, qint64 total) {
            if (self && self->m_load == load) {
                self->m_received = received;
                self->m_total = total;
                self->update();
            }
        },
        [load](ZoomImageView *view, const std::optional<QByteArray> &bytes) {
            // If load 1 is still running when load 2 starts, the bytes of load 1 arrive with 1
            // against 2 and are ignored.
            if (view->m_load != load) {
                return;
            }
            view->m_image = bytes ? QImage::fromData(*bytes) : QImage();
            // Covers both cases: no bytes came, or the bytes could not be decoded as an image.
            view->m_failed = view->m_image.isNull();
            view->update();
        });
}

void ZoomImageView::setNeighbours(bool previous, bool next)
{
    m_hasPrevious = previous;
    m_hasNext = next;
}

double ZoomImageView::loadedShare() const
{
    // The total is -1 until the first progress report, and a total of 0 must not be divided by.
    if (m_total <= 0) {
        return 0;
    }
    return std::clamp(double(m_received) / double(m_total), 0.0, 1.0);
}

void ZoomImageView::paintRing(QPainter &p)
{
    constexpr double kStroke = 3;
    const QRectF ring(QPointF((width() - kRingSize) / 2.0, (height() - kRingSize) / 2.0), QSizeF(kRingSize, kRingSize));
    // The pen draws half its width to either side of the path. Pulling the path in by 1.5 on each
    // side keeps the ring within its 20 pixels.
    const QRectF path = ring.adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(TT::color(TT::scheme().onSurface, 0.12), kStroke));
    p.drawEllipse(path);
    const double share = loadedShare();
    if (share > 0) {
        p.setPen(QPen(TT::color(TT::data().paint.accentIcon), kStroke, Qt::SolidLine, Qt::FlatCap));
        // From the top, clockwise.
        p.drawArc(path, 90 * 16, -qRound(share * 360 * 16));
    }
}

void ZoomImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_image.isNull()) {
        if (m_failed) {
            p.setPen(TT::color(TT::data().paint.textVariant));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("图片加载失败"));
        } else if (!m_address.isEmpty()) {
            paintRing(p);
        }
        return;
    }
    // An 800 × 600 picture in a 400 × 400 box is fitted to 400 × 300; at scale 0.8 it is drawn as
    // 320 × 240 with its corner at (40, 80).
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSizeF shown = fitted * m_scale;
    const QRectF target(
        QPointF((width() - shown.width()) / 2 + m_swipe, (height() - shown.height()) / 2) + m_offset, shown);
    p.drawImage(target, m_image);
}

void ZoomImageView::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    // One wheel notch is 120 units, so a notch up from 0.8 gives 0.92 and a second about 1.06,
    // from where drags move the picture instead of swiping. The power makes a notch up and a notch
    // down cancel out, except at the limits.
    m_scale = std::clamp(m_scale * std::pow(1.15, steps), 0.5, 10.0);
    if (!zoomed()) {
        // Back within the box: the picture sits in the middle again.
        m_offset = {};
    }
    update();
    event->accept();
}

void ZoomImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (zoomed()) {
        // Keeps the grab point relative to the offset, so the picture does not jump when the drag
        // begins: a press at 100 with offset 20 stores 80, and a move to 110 gives offset 30.
        m_dragFrom = event->position() - m_offset;
        // Whether m_swipeFrom is set tells the move and release handlers which kind of drag is
        // running.
        m_swipeFrom.reset();
    } else {
        m_swipeFrom = event->position();
    }
}

void ZoomImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    if (m_swipeFrom) {
        const double dx = event->position().x() - m_swipeFrom->x();
        // Dragging right pulls in the previous picture, dragging left the next.
        const bool towardsNone = (dx > 0 && !m_hasPrevious) || (dx < 0 && !m_hasNext);
        m_swipe = towardsNone ? dx * kEndGive : dx;
    } else {
        m_offset = event->position() - m_dragFrom;
    }
    update();
}

void ZoomImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_swipeFrom) {
        return;
    }
    const double dx = event->position().x() - m_swipeFrom->x();
    // The swipe state is cleared before the signal goes out, so the picture is centred again
    // whether or not another one follows.
    m_swipeFrom.reset();
    m_swipe = 0;
    update();
    // A view 200 wide needs a drag of 60, since a fifth would be only 40; a view 500 wide needs
    // 100.
    const double needed = std::max(kSwipeDistance, width() / 5.0);
    if (dx <= -needed && m_hasNext) {
        Q_EMIT swiped(1);
    } else if (dx >= needed && m_hasPrevious) {
        Q_EMIT swiped(-1);
    }
}

// The start index is clamped into the list, so 7 with three images becomes 2. An empty list is
// handled apart, because std::clamp must not get an upper bound (-1) below its lower one (0).
ImagePreviewPage::ImagePreviewPage(int initIndex, const QStringList &imageUrls, QWidget *parent)
    : QWidget(parent)
    , m_urls(imageUrls)
    , m_index(imageUrls.isEmpty() ? 0 : std::clamp(initIndex, 0, static_cast<int>(imageUrls.size()) - 1))
    , m_view(new ZoomImageView)
    , m_counter(TT::label(QString(), &ThemeData::titleMedium, [] { return TT::color(TT::scheme().onSurface); }))
{
    setObjectName(QStringLiteral("ImagePreviewPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget;
    auto *barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(8, 4, 8, 4);
    auto *back = barButton(QStringLiteral("‹ 返回"), bar);
    back->setObjectName(QStringLiteral("gallery_back"));
    connect(back, &QAbstractButton::clicked, this, &ImagePreviewPage::leave);
    markAsLeaveControl(back);
    auto *remove = barButton(QStringLiteral("删除"), bar);
    remove->setObjectName(QStringLiteral("gallery_delete"));
    remove->setToolTip(QStringLiteral("删除图片"));
    connect(remove, &QAbstractButton::clicked, this, [this] {
        SimpleDialogOptions options;
        options.okText = QStringLiteral("删除");
        options.cancelText = QStringLiteral("取消");
        options.isDangerous = true;
        // The confirmation may be answered after the page is gone, so the callback holds a guarded
        // pointer instead of this.
        QPointer<ImagePreviewPage> self(this);
        options.onOk = [self] {
            if (self) {
                self->deleteCurrent();
            }
        };
        DialogUtil::showSimpleDialog(this, QStringLiteral("确定要删除这张图片吗？"), QStringLiteral("删除图片"), options);
    });
    auto *download = barButton(QStringLiteral("下载"), bar);
    download->setObjectName(QStringLiteral("gallery_download"));
    connect(download, &QAbstractButton::clicked, this, [this] {
        // With an empty list the index is 0 and there is nothing to download.
        if (m_index < m_urls.size()) {
            ImageUtil::downloadImages({ m_urls.at(m_index) });
        }
    });
    barLine->addWidget(back);
    barLine->addStretch(1);
    barLine->addWidget(m_counter);
    barLine->addStretch(1);
    barLine->addWidget(remove);
    barLine->addWidget(download);
    CaptionRoom::addTo(bar);
    column->addWidget(bar);

    auto *stage = new QWidget;
    auto *stageLine = new QHBoxLayout(stage);
    auto *previous = barButton(QStringLiteral("‹"), stage);
    previous->setToolTip(QStringLiteral("上一张"));
    connect(previous, &QAbstractButton::clicked, this, [this] { showIndex(m_index - 1); });
    auto *next = barButton(QStringLiteral("›"), stage);
    next->setToolTip(QStringLiteral("下一张"));
    connect(next, &QAbstractButton::clicked, this, [this] { showIndex(m_index + 1); });
    m_previous = previous;
    m_next = next;
    connect(m_view, &ZoomImageView::swiped, this, [this](int step) { showIndex(m_index + step); });
    stageLine->addWidget(previous);
    stageLine->addWidget(m_view, 1);
    stageLine->addWidget(next);
    column->addWidget(stage, 1);
    // Must come last, since refresh uses m_previous and m_next, which are set only above.
    refresh();
}

void ImagePreviewPage::showIndex(int index)
{
    // The range check sits here so that callers can pass the index plus or minus one without
    // looking at the ends.
    if (index < 0 || index >= m_urls.size()) {
        return;
    }
    m_index = index;
    refresh();
}

void ImagePreviewPage::refresh()
{
    const int count = static_cast<int>(m_urls.size());
    m_counter->setText(count == 0 ? QString() : QStringLiteral("%1 / %2").arg(m_index + 1).arg(count));
    m_view->setAddress(count == 0 ? QString() : m_urls.at(m_index));
    m_previous->setVisible(m_index > 0);
    m_next->setVisible(m_index + 1 < count);
    m_view->setNeighbours(m_index > 0, m_index + 1 < count);
}

void ImagePreviewPage::deleteCurrent()
{
    if (m_index >= m_urls.size()) {
        return;
    }
    m_urls.removeAt(m_index);
    if (m_urls.isEmpty()) {
        leave();
        return;
    }
    // The index now points at the following image. Only after deleting the last one does it step
    // back: removing index 2 of three leaves two images and index 1.
    if (m_index == m_urls.size()) {
        --m_index;
    }
    refresh();
}

void ImagePreviewPage::leave()
{
    // Also runs with an empty list after the last deletion, so the opener can tell that no image
    // is left.
    PageUtil::closePage(this, QVariant(m_urls));
}

void ImagePreviewPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (ModalLayer *layer = ModalLayer::enclosing(this)) {
        QPointer<ImagePreviewPage> self(this);
        // The guard closes the page through leave and answers false, so that the layer does not
        // carry on with its own close, which would return no list.
        layer->setCloseGuard([self] {
            if (self) {
                self->leave();
            }
            return false;
        });
    }
}

void ImagePreviewPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left) {
        showIndex(m_index - 1);
    } else if (event->key() == Qt::Key_Right) {
        showIndex(m_index + 1);
    } else if (event->key() == Qt::Key_Escape) {
        leave();
    } else {
        // Other keys go to the base class, which lets them travel on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

} // namespace tarnwick
