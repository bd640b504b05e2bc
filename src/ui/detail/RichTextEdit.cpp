#include "ui/detail/RichTextEdit.h"

#include "core/detail/DeltaCodec.h"
#include "core/toolkit/AddressRule.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/detail/RichTextFormatting.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/UrlUtil.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

namespace tarnwick {

namespace {
// Pictures wider than this are scaled down to it; the editor is never wider on the desktop.
constexpr int kMaxPictureWidth = 560;

// Hands the fetched bytes on, empty when the fetch failed.
QCoro::Task<void> fetchInto(QPointer<RichTextEdit> edit, QUrl url,
    std::function<void(RichTextEdit *, const QUrl &, const QByteArray &)> deliver)
{
    const std::optional<QByteArray> bytes = co_await ImageUtil::fetchImage(url.toString());
    if (edit) {
        deliver(edit.data(), url, bytes.value_or(QByteArray()));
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
    // A line broken or joined by typing takes over the spacing of its neighbour; once the edit
    // is done, the run's spacing is put right as part of that edit.
    connect(document(), &QTextDocument::blockCountChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { RichTextFormatting::fixLineLooks(document()); });
    });
    ToolkitTheme::follow(this, [this] {
        // Paragraph text at 80 %, the placeholder at 30 % of the text colour.
        QPalette p = palette();
        p.setColor(QPalette::Text, ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.8));
        p.setColor(QPalette::PlaceholderText, ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.3));
        setPalette(p);
        viewport()->update();
    });
}

void RichTextEdit::setNoteStyles(bool noteStyles)
{
    RichTextFormatting::setNoteStyles(document(), noteStyles);
}

QList<QRectF> RichTextEdit::runRects(bool quotes) const
{
    QList<QRectF> rects;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    std::optional<QRectF> run;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const bool member = quotes ? RichTextFormatting::isQuoteLine(block) : RichTextFormatting::isCodeLine(block);
        if (member) {
            const QRectF r = layout->blockBoundingRect(block);
            const QRectF line(0, r.top(), viewport()->width(), r.height());
            run = run ? run->united(line) : line;
        } else if (run) {
            rects.append(run->translated(-scroll));
            run.reset();
        }
    }
    if (run) {
        rects.append(run->translated(-scroll));
    }
    return rects;
}

void RichTextEdit::paintEvent(QPaintEvent *event)
{
    const QList<QRectF> code = runRects(false);
    const QList<QRectF> quotes = runRects(true);
    if (!code.isEmpty() || !quotes.isEmpty()) {
        // Under the text, and done before the editor paints it.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().surfaceContainerHighest));
        for (const QRectF &box : code) {
            painter.drawRoundedRect(box, 4, 4);
        }
        painter.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().outline));
        for (const QRectF &bar : quotes) {
            painter.drawRect(QRectF(bar.left(), bar.top(), 3, bar.height()));
        }
    }
    QTextEdit::paintEvent(event);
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
    // The focus coming back is no new start of writing: the window active again after another
    // window (the picture picker), or a sheet or dialog over the page gone. A toolbar the user
    // closed stays closed then, and the pictures just added show in its place.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        Q_EMIT focusGained();
    }
}

// Text typed right after a picture or a held character must not take over its format (it would
// be written as a second picture, or as the held character); it gets its inline attributes only.
void RichTextEdit::keepTypingPlain()
{
    const QTextCharFormat current = currentCharFormat();
    if (DeltaCodec::isStandInFormat(current)) {
        setCurrentCharFormat(DeltaCodec::typingFormat(current));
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
    const quint64 load = DeltaCodec::loadNumber(*document());
    if (load != m_failedInLoad) {
        m_failed.clear();
        m_failedInLoad = load;
    }
    const QString key = url.toString();
    if (m_fetching.contains(key) || m_failed.contains(key)) {
        return;
    }
    m_fetching.insert(key);
    fetchInto(QPointer<RichTextEdit>(this), url,
        [](RichTextEdit *edit, const QUrl &u, const QByteArray &bytes) { edit->pictureArrived(u, bytes); });
}

void RichTextEdit::pictureArrived(const QUrl &url, const QByteArray &bytes)
{
    const QString key = url.toString();
    m_fetching.remove(key);
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        // Not again until the document is loaded anew: every repaint would ask otherwise.
        m_failed.insert(key);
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

void RichTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (changeLineByKey(event)) {
        event->accept();
        ensureCursorVisible();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool RichTextEdit::changeLineByKey(QKeyEvent *event)
{
    if (isReadOnly()) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QTextCursor cursor = textCursor();
    const QJsonObject line = DeltaCodec::lineAttributes(cursor.block().blockFormat());
    const bool listLine = line.contains(QLatin1String("list"));
    const bool indented = line.value(QLatin1String("indent")).toInt() > 0;
    const bool collapsed = !cursor.hasSelection();
    const bool severalLines
        = document()->findBlock(cursor.selectionStart()) != document()->findBlock(cursor.selectionEnd());
    switch (event->key()) {
    case Qt::Key_Backspace:
        // At the start of a list or indented line: first one level out, then out of the list,
        // as the line's own attributes say (the editor's own Backspace would only drop the
        // bullet it shows, or the indent it shows, and keep them stored).
        if ((modifiers & ~Qt::ShiftModifier) != Qt::NoModifier || !collapsed || !cursor.atBlockStart()) {
            return false;
        }
        if (indented) {
            RichTextFormatting::indent(this, -1);
            return true;
        }
        if (listLine) {
            RichTextFormatting::setLine(this, QStringLiteral("list"), QJsonValue(QJsonValue::Undefined));
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on an empty list line ends the list there.
        if (modifiers != Qt::NoModifier || !collapsed || !listLine || !cursor.block().text().isEmpty()) {
            return false;
        }
        RichTextFormatting::leaveList(this);
        return true;
    case Qt::Key_Tab:
        // At the start of a list line, or over several lines: one level in. Elsewhere a tab.
        if (modifiers != Qt::NoModifier
            || !(severalLines || (listLine && collapsed && cursor.atBlockStart()))) {
            return false;
        }
        RichTextFormatting::indent(this, 1);
        return true;
    case Qt::Key_Backtab:
        // Anywhere in a list or indented line, or over several lines: one level out.
        if (!(severalLines || listLine || indented)) {
            return false;
        }
        RichTextFormatting::indent(this, -1);
        return true;
    default:
        return false;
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
    // A click into the text that kept the focus (after its toolbar was closed) enters it as much
    // as the first click did.
    if (event->button() == Qt::LeftButton && hasFocus()) {
        Q_EMIT focusGained();
    }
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
