#include "ui/detail/RichTextEdit.h"

#include "core/detail/DeltaCodec.h"
#include "core/toolkit/AddressRule.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/detail/RichTextFormatting.h"
#include "ui/toolkit/UrlUtil.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>

namespace tarnwick {

namespace {
// Pictures wider than this are scaled down to it; the editor is never wider on the desktop.
constexpr int kMaxPictureWidth = 560;

QCoro::Task<void> fetchInto(QPointer<RichTextEdit> edit, QUrl url,
    std::function<void(RichTextEdit *, const QUrl &, const QByteArray &)> deliver)
{
    const std::optional<QByteArray> bytes = co_await ImageUtil::fetchImage(url.toString());
    if (edit && bytes) {
        deliver(edit.data(), url, *bytes);
    }
}
} // namespace

RichTextEdit::RichTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPlaceholderText(QStringLiteral("请输入内容"));
    setTabChangesFocus(false);
    document()->setDocumentMargin(0);
    // The field lies on the page's own surface.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    viewport()->setAutoFillBackground(false);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        const int h = sizeHint().height();
        if (h != m_lastHeight) {
            m_lastHeight = h;
            updateGeometry();
        }
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextEdit::keepTypingPlain);
}

QSize RichTextEdit::sizeHint() const
{
    const QMargins m = contentsMargins() + viewportMargins();
    const int docHeight = qCeil(document()->size().height());
    const int lineHeight = fontMetrics().lineSpacing();
    return QSize(200, qMax(docHeight, lineHeight) + m.top() + m.bottom() + 4);
}

QSize RichTextEdit::minimumSizeHint() const
{
    return QSize(50, sizeHint().height());
}

void RichTextEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    document()->setTextWidth(viewport()->width());
    updateGeometry();
}

void RichTextEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    Q_EMIT focusGained();
}

// Text typed right after a picture must not take over the picture's format (it would be
// written as a second picture); it gets the picture's inline attributes only.
void RichTextEdit::keepTypingPlain()
{
    const QTextCharFormat current = currentCharFormat();
    if (current.hasProperty(DeltaCodec::kEmbedProperty) || current.isImageFormat()) {
        setCurrentCharFormat(DeltaCodec::charFormat(DeltaCodec::inlineAttributes(current)));
    }
}

QVariant RichTextEdit::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource) {
        return QTextEdit::loadResource(type, name);
    }
    // Only what the address rule allows for pictures is fetched; file: and other schemes are
    // never read, whatever a synced document names.
    if (AddressRule::mayLoadPicture(name)) {
        fetchPicture(name);
    }
    return QVariant();
}

void RichTextEdit::fetchPicture(const QUrl &url)
{
    const QString key = url.toString();
    if (m_requested.contains(key)) {
        return;
    }
    m_requested.insert(key);
    fetchInto(QPointer<RichTextEdit>(this), url,
        [](RichTextEdit *edit, const QUrl &u, const QByteArray &bytes) { edit->pictureArrived(u, bytes); });
}

void RichTextEdit::pictureArrived(const QUrl &url, const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        return;
    }
    if (image.width() > kMaxPictureWidth) {
        image = image.scaledToWidth(kMaxPictureWidth, Qt::SmoothTransformation);
    }
    document()->addResource(QTextDocument::ImageResource, url, image);
    // Lays the pictures out again without touching the text (no change is saved).
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
    updateGeometry();
}

bool RichTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void RichTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText()) {
        textCursor().insertText(source->text());
        ensureCursorVisible();
    }
}

void RichTextEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A press left of a check-list line's text, on its box, ticks or unticks the line.
        const QTextCursor at = cursorForPosition(event->position().toPoint());
        const QTextBlock block = at.block();
        const QString list = DeltaCodec::lineAttributes(block.blockFormat()).value(QLatin1String("list")).toString();
        if (list == QLatin1String("checked") || list == QLatin1String("unchecked")) {
            const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
            const QTextLine first = block.layout() ? block.layout()->lineAt(0) : QTextLine();
            const double textLeft = rect.left() + (first.isValid() ? first.x() : 0)
                - horizontalScrollBar()->value();
            if (event->position().x() < textLeft) {
                RichTextFormatting::toggleChecked(block);
                event->accept();
                return;
            }
        }
    }
    QTextEdit::mousePressEvent(event);
}

void RichTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        const QString href = anchorAt(event->position().toPoint());
        if (!href.isEmpty()) {
            UrlUtil::openUrl(this, href, LinkSource::userClick);
            event->accept();
            return;
        }
    }
    QTextEdit::mouseReleaseEvent(event);
}

} // namespace tarnwick
