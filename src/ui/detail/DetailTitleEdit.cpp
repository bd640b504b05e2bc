/*
 * Keeps a text field as tall as its wrapped content. Each text change and each resize calls
 * updateGeometry, after which the layout asks sizeHint again, and sizeHint counts the lines of the
 * laid-out document. Text typed or pasted is reported through edited, while text set by code stays
 * silent because m_settingText is raised around it.
 */
#include "ui/detail/DetailTitleEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace tarnwick {

DetailTitleEdit::DetailTitleEdit(const QString &placeholder, QWidget *parent, bool singleParagraph)
    : QPlainTextEdit(parent)
    , m_singleParagraph(singleParagraph)
{
    setPlaceholderText(placeholder);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // In a title Tab moves on to the next widget; in a body field it is typed as text.
    setTabChangesFocus(singleParagraph);
    document()->setDocumentMargin(0);
    // The field lies on the page's own surface.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    viewport()->setAutoFillBackground(false);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        updateGeometry();
        if (!m_settingText) {
            Q_EMIT edited(toPlainText());
        }
    });
}

void DetailTitleEdit::setTextKeepingCaret(const QString &text, int caret)
{
    // textChanged fires inside setPlainText, so the flag must already be up; otherwise a page that
    // corrects the text from its edited handler would enter that handler again.
    m_settingText = true;
    setPlainText(text);
    QTextCursor c = textCursor();
    const int end = static_cast<int>(text.size());
    // For a text of 5 characters, a caret of 9 or -1 lands at 5, and 0 stays at the start.
    c.setPosition(caret < 0 ? end : std::clamp(caret, 0, end));
    setTextCursor(c);
    m_settingText = false;
    updateGeometry();
}

QSize DetailTitleEdit::sizeHint() const
{
    // Lines of the wrapped text (QPlainTextEdit lays out per line, not per pixel).
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        // An empty paragraph, or one not laid out yet, still takes up one line.
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    }
    const QMargins m = contentsMargins() + viewportMargins();
    // Three lines at a line spacing of 20 with no margins give 3 * 20 + 6 = 66.
    return QSize(200, std::max(1, lines) * fontMetrics().lineSpacing() + m.top() + m.bottom() + 6);
}

void DetailTitleEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently, so the height has to be asked for again.
    updateGeometry();
}

void DetailTitleEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_singleParagraph && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT enterPressed();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DetailTitleEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText() && !m_singleParagraph) {
        textCursor().insertText(source->text());
        return;
    }
    if (source->hasText()) {
        QString text = source->text();
        // The pair goes first, so that a Windows line break becomes one space and not two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        textCursor().insertText(text);
    }
}

} // namespace tarnwick
