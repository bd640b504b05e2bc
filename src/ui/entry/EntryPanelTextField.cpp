/*
 * Keeps a plain-text editor within a length limit and makes its height follow its content. Each
 * text change first cuts the excess and then recomputes the height, so the height is measured on
 * the text that stays. Layout size changes and resizes lead to the same height update, which
 * settles because it acts only when the height differs. A flag shared by the change handler and
 * the cut stops the cut from triggering itself.
 */
#include "ui/entry/EntryPanelTextField.h"

#include "core/toolkit/ToastUtil.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>

namespace tarnwick {

// minLines must not exceed maxLines, because updateHeight() passes both to std::clamp, which
// requires ordered bounds.
EntryPanelTextField::EntryPanelTextField(int minLines, int maxLines, int maxLength, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_minLines(minLines)
    , m_maxLines(maxLines)
    , m_maxLength(maxLength)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(2);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_cutting) {
            return;
        }
        enforceLimit();
        updateHeight();
    });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] { updateHeight(); });
    updateHeight();
}

int EntryPanelTextField::cutPosition(const QString &text, int maxLength)
{
    if (text.size() <= maxLength) {
        return static_cast<int>(text.size());
    }
    int at = maxLength;
    // With a limit of 5 and a pair in units 4 and 5, the cut moves back to 4 and drops the whole
    // pair.
    if (at > 0 && QChar::isHighSurrogate(text.at(at - 1).unicode())
        && QChar::isLowSurrogate(text.at(at).unicode())) {
        --at;
    }
    return at;
}

void EntryPanelTextField::enforceLimit()
{
    const QString text = toPlainText();
    // A limit of zero or less means no limit.
    if (m_maxLength <= 0 || text.size() <= m_maxLength) {
        return;
    }
    const int keep = cutPosition(text, m_maxLength);
    // Taken before the removal, so the caret stays where the user was typing, or moves to the cut
    // if it was beyond it.
    const int caret = std::min(textCursor().position(), keep);
    // Removing text emits textChanged again; the flag makes that nested call return, and the outer
    // handler updates the height afterwards.
    m_cutting = true;
    QTextCursor cut(document());
    cut.setPosition(keep);
    cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    QTextCursor c = textCursor();
    c.setPosition(caret);
    setTextCursor(c);
    m_cutting = false;
    ToastUtil::showError(QStringLiteral("最大不能输入超过%1个字符").arg(m_maxLength));
}

int EntryPanelTextField::heightForLines(int lines) const
{
    const QMargins m = contentsMargins();
    const int margin = static_cast<int>(document()->documentMargin() * 2);
    return fontMetrics().lineSpacing() * lines + margin + m.top() + m.bottom() + 2;
}

void EntryPanelTextField::updateHeight()
{
    // The plain-text layout measures its height in lines.
    const int lines = std::clamp(static_cast<int>(document()->documentLayout()->documentSize().height()),
        m_minLines, m_maxLines);
    const int h = heightForLines(lines);
    // setFixedHeight() can cause a resize event that calls this method again; the comparison ends
    // that cycle.
    if (height() != h || minimumHeight() != h) {
        setFixedHeight(h);
        updateGeometry();
    }
}

void EntryPanelTextField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width can wrap the text into a different number of lines.
    updateHeight();
}

QSize EntryPanelTextField::sizeHint() const
{
    return QSize(200, heightForLines(m_minLines));
}

QSize EntryPanelTextField::minimumSizeHint() const
{
    return QSize(60, heightForLines(m_minLines));
}

} // namespace tarnwick
