/*
 * Colours each block of the title by laying the controller's spans end to end and formatting the
 * part of each typed span that falls inside the block. The spans' texts together have to match the
 * document's text character for character, or the colours shift.
 */
#include "ui/entry/TitleFieldHighlighter.h"

#include "core/timeparse/HighlightRange.h"
#include "ui/entry/MyTextEditingController.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QTextDocument>

namespace tarnwick {

TitleFieldHighlighter::TitleFieldHighlighter(MyTextEditingController *controller, QTextDocument *document)
    : QSyntaxHighlighter(document)
    , m_controller(controller)
{
}

void TitleFieldHighlighter::recolour()
{
    // rehighlight() runs highlightBlock() for the blocks before it returns, so the flag covers the
    // whole repaint.
    m_recolouring = true;
    rehighlight();
    m_recolouring = false;
}

void TitleFieldHighlighter::highlightBlock(const QString &text)
{
    const int blockStart = currentBlock().position();
    const int blockEnd = blockStart + static_cast<int>(text.size());
    int at = 0;
    for (const TitleSpan &span : m_controller->spans()) {
        const int start = at;
        const int end = at + static_cast<int>(span.text.size());
        at = end;
        if (!span.type || end <= blockStart || start >= blockEnd) {
            continue;
        }
        QColor colour;
        switch (*span.type) {
        case HighlightType::tag:
            colour = ToolkitTheme::color(ToolkitTheme::data().extraColors.timeHighlight);
            break;
        case HighlightType::time:
            colour = QColor::fromRgba(kTimeHighlightColor);
            break;
        case HighlightType::reminder:
            colour = QColor::fromRgba(kReminderHighlightColor);
            break;
        }
        // Clips to the block and makes the offsets block-relative: a span 3..8 in a block at 5..15
        // colours 0..3.
        const int from = std::max(start, blockStart) - blockStart;
        const int to = std::min(end, blockEnd) - blockStart;
        setFormat(from, to - from, colour);
    }
}

} // namespace tarnwick
