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

QCoro::Task<void> loadInto(QPointer<ZoomImageView> view, QString address,
    std::function<void(ZoomImageView *, const std::optional<QByteArray> &)> deliver)
{
    const std::optional<QByteArray> bytes = co_await ImageUtil::fetchImage(address);
    if (view) {
        deliver(view.data(), bytes);
    }
}

TextButton *barButton(const QString &text, QWidget *parent)
{
    auto *b = new TextButton(text, [] { return TT::color(TT::scheme().onSurface, 0.8); }, &ThemeData::bodyLarge, parent);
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
    if (address == m_address) {
        return;
    }
    m_address = address;
    m_image = QImage();
    m_failed = false;
    m_scale = 0.8;
    m_offset = {};
    update();
    loadInto(QPointer<ZoomImageView>(this), address, [](ZoomImageView *view, const std::optional<QByteArray> &bytes) {
        view->m_image = bytes ? QImage::fromData(*bytes) : QImage();
        view->m_failed = view->m_image.isNull();
        view->update();
    });
}

void ZoomImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_image.isNull()) {
        p.setPen(TT::color(TT::scheme().onSurface, 0.5));
        p.drawText(rect(), Qt::AlignCenter, m_failed ? QStringLiteral("图片加载失败") : QStringLiteral("加载中…"));
        return;
    }
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSizeF shown = fitted * m_scale;
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2) + m_offset, shown);
    p.drawImage(target, m_image);
}

void ZoomImageView::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    m_scale = std::clamp(m_scale * std::pow(1.15, steps), 0.5, 10.0);
    update();
    event->accept();
}

void ZoomImageView::mousePressEvent(QMouseEvent *event)
{
    m_dragFrom = event->position() - m_offset;
}

void ZoomImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_offset = event->position() - m_dragFrom;
        update();
    }
}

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
    stageLine->addWidget(previous);
    stageLine->addWidget(m_view, 1);
    stageLine->addWidget(next);
    column->addWidget(stage, 1);
    refresh();
}

void ImagePreviewPage::showIndex(int index)
{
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
    if (m_index == m_urls.size()) {
        --m_index;
    }
    refresh();
}

void ImagePreviewPage::leave()
{
    PageUtil::closePage(this, QVariant(m_urls));
}

void ImagePreviewPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (ModalLayer *layer = ModalLayer::enclosing(this)) {
        QPointer<ImagePreviewPage> self(this);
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
        QWidget::keyPressEvent(event);
    }
}

} // namespace tarnwick
