#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>

class QTextEdit;

namespace tarnwick {

// The formatting operations of the rich-text toolbar on an editor's document. Every change is
// written as the attributes of the stored format (the codec's format properties), each as one
// edit block, so the editor state sees one change and undo takes it back in one step. A value
// of QJsonValue::Undefined removes the attribute.
class RichTextFormatting
{
public:
    // The inline attributes shared by the whole selection; at a caret, those the next typed
    // text gets.
    static QJsonObject selectionInline(const QTextEdit *edit);
    // The line attributes shared by every line of the selection.
    static QJsonObject selectionLine(const QTextEdit *edit);

    // Sets or removes an inline attribute on the range [start, end); with start == end on the
    // text typed next at the editor's caret.
    static void setInline(QTextEdit *edit, int start, int end, const QString &key, const QJsonValue &value);
    // The same on the editor's selection.
    static void setInline(QTextEdit *edit, const QString &key, const QJsonValue &value);
    // Sets or removes a line attribute on every line of [start, end] (the caret's line when
    // they are equal).
    static void setLine(QTextEdit *edit, int start, int end, const QString &key, const QJsonValue &value);
    static void setLine(QTextEdit *edit, const QString &key, const QJsonValue &value);
    // Raises (+1) or lowers (-1) "indent" of each selected line within 0..5.
    static void indent(QTextEdit *edit, int delta);
    // Makes each selected line a plain line of its own: no "list", no "indent".
    static void leaveList(QTextEdit *edit);
    // Removes every inline and line attribute found in the selection.
    static void clearFormats(QTextEdit *edit);
    // Ticks or unticks a check-list line.
    static void toggleChecked(const QTextBlock &block);
    // Inserts `text` at `position` (a selection is kept, not replaced) and puts the caret at
    // `caretAfter`.
    static void insertText(QTextEdit *edit, int position, const QString &text, int caretAfter);
    // Inserts the embed {"image": address} at the caret and puts the caret after it.
    static void insertImage(QTextEdit *edit, const QString &address);
    // Gives every line the look its line attributes ask for (heading sizes, code blocks, the
    // spacing and line height of the document's styles).
    static void applyLooks(QTextDocument *document);
    // Gives the lines whose spacing no longer fits their neighbours (a line broken or joined by
    // typing) their look, as part of the last edit.
    static void fixLineLooks(QTextDocument *document);
    // The look of a line's text for its line attributes, merged over the inline formats.
    static QTextCharFormat lineLook(const QJsonObject &lineAttributes, const QFont &base, bool noteStyles = false);
    // The note page's styles (headings, quotes, code blocks and lists spaced and sized from the
    // theme) instead of the basic ones (only the paragraphs' line height).
    static void setNoteStyles(QTextDocument *document, bool noteStyles);
    static bool noteStyles(const QTextDocument *document);
    static bool isQuoteLine(const QTextBlock &block);
    static bool isCodeLine(const QTextBlock &block);
};

} // namespace tarnwick
