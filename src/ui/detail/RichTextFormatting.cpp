/*
 * Changes the inline and line formatting of a rich-text document through the attributes DeltaCodec
 * keeps in its formats, and derives the visible look from them. An edit reads the attributes of
 * each run or line it touches, changes them and writes new formats back. Fonts follow from
 * lineLook and runFormat, margins and line heights from blockLook. Edits to lines finish with
 * DeltaCodec::rebuildLists and then relook, all within one edit block, so that one undo takes
 * everything back. Embeds and held characters take a path of their own, because their format also
 * says what they stand for.
 */
#include "ui/detail/RichTextFormatting.h"

#include "core/detail/DeltaCodec.h"
#include "core/toolkit/AddressRule.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QJsonArray>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>

#include <functional>
#include <optional>

namespace tarnwick {

namespace {

// The document's dynamic property that tells the note styles from the basic ones.
constexpr const char *kNoteStylesProperty = "tarnwickNoteStyles";

// Undefined and null both take the key out, so a caller clears an attribute through the same path
// that sets it. Any other value is stored, false included.
QJsonObject withValue(QJsonObject attributes, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull()) {
        attributes.remove(key);
    } else {
        attributes.insert(key, value);
    }
    return attributes;
}

// Folds one more attribute set into the running intersection. No value means that nothing was seen
// yet; an empty object means that the sets so far share nothing, and it stays empty from then on.
// Bold and italic followed by bold alone leaves bold.
QJsonObject intersect(const std::optional<QJsonObject> &common, const QJsonObject &next)
{
    if (!common) {
        return next;
    }
    QJsonObject out;
    for (auto it = common->begin(); it != common->end(); ++it) {
        // A key that `next` lacks reads as undefined, which equals no stored value, so it drops
        // out just as a differing one does.
        if (next.value(it.key()) == it.value()) {
            out.insert(it.key(), it.value());
        }
    }
    return out;
}

// Embeds and held characters keep their format whole: only their attributes change.
bool isEmbed(const QTextCharFormat &format)
{
    return DeltaCodec::isStandInFormat(format);
}

// One stretch of one fragment inside a range.
struct Piece
{
    // Document positions with the end exclusive, already cut to the range that was asked for.
    int start;
    int end;
    QTextCharFormat format;
    // The line the stretch lies in; runFormat needs it because the line's look is laid over the
    // run's own.
    QTextBlock block;
};

// Cuts the fragments that overlap [start, end) to that range: a fragment covering 10 to 15 gives
// 12 to 15 for the range 12 to 20. An empty range gives no pieces. The result is a finished list
// because callers set formats while going through it, and that may split or merge the fragments an
// iterator would stand on.
QList<Piece> piecesOf(QTextDocument *document, int start, int end)
{
    QList<Piece> pieces;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from < to) {
                pieces.append(Piece { from, to, fragment.charFormat(), block });
            }
        }
    }
    return pieces;
}

// Unlike in piecesOf, the end counts here: the line holding `end` is included even if the
// selection stops at its very start, and an empty range gives the line of the caret.
QList<QTextBlock> blocksOf(QTextDocument *document, int start, int end)
{
    QList<QTextBlock> blocks;
    QTextBlock block = document->findBlock(start);
    // With an end before the start the loop would never meet its last block and would run to the
    // end of the document; this way it stops after the first line.
    const QTextBlock last = document->findBlock(std::max(start, end));
    while (block.isValid()) {
        blocks.append(block);
        if (block == last) {
            break;
        }
        block = block.next();
    }
    return blocks;
}

// The char format a text run gets: its attributes' look, then its line's look.
bool noteStylesOf(const QTextDocument *document)
{
    return document && document->property(kNoteStylesProperty).toBool();
}

QTextCharFormat lookOf(const QTextBlock &block, const QFont &base)
{
    return RichTextFormatting::lineLook(
        DeltaCodec::lineAttributes(block.blockFormat()), base, noteStylesOf(block.document()));
}

QTextCharFormat runFormat(const QJsonObject &inlineAttributes, const QTextBlock &block, const QFont &base)
{
    QTextCharFormat format = DeltaCodec::charFormat(inlineAttributes);
    const QTextCharFormat look = lookOf(block, base);
    // The line's look is merged second, so it wins where both set the same property.
    format.merge(look);
    // A run with neither attributes nor a line look gets a format with no properties at all, and
    // so follows the document's defaults.
    if (inlineAttributes.isEmpty() && look.properties().isEmpty()) {
        return QTextCharFormat();
    }
    return format;
}

// The kind of a line for its spacing: quotes and code blocks are spaced as one box per run of
// such lines, everything else line by line.
enum class LineKind { paragraph, header, list, quote, code };

// The order decides for a line that carries several of these attributes: code before quote before
// header before list. A header level outside 1 to 3 is no header, so a line with level 4 alone
// counts as a paragraph.
LineKind kindOf(const QJsonObject &attributes)
{
    if (attributes.value(QLatin1String("code-block")) == QJsonValue(true)) {
        return LineKind::code;
    }
    if (attributes.value(QLatin1String("blockquote")) == QJsonValue(true)) {
        return LineKind::quote;
    }
    const int header = attributes.value(QLatin1String("header")).toInt();
    if (header >= 1 && header <= 3) {
        return LineKind::header;
    }
    return attributes.contains(QLatin1String("list")) ? LineKind::list : LineKind::paragraph;
}

// The neighbour of the first or last line is an invalid block. Counting it as a paragraph lets a
// run of quote or code lines end at the edge of the document.
LineKind kindOf(const QTextBlock &block)
{
    return block.isValid() ? kindOf(DeltaCodec::lineAttributes(block.blockFormat())) : LineKind::paragraph;
}

// The spacing, insets and line height of a line in the page's styles. They are look only: the
// stored form is the line attributes alone.
QTextBlockFormat blockLook(const QTextBlock &block, bool noteStyles)
{
    const QJsonObject attributes = DeltaCodec::lineAttributes(block.blockFormat());
    const LineKind kind = kindOf(attributes);
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    double lineHeight = 100;
    switch (kind) {
    case LineKind::paragraph:
        lineHeight = 160;
        break;
    case LineKind::header:
        if (noteStyles) {
            static const double kTop[] = { 12, 10, 8 };
            static const double kBottom[] = { 8, 6, 4 };
            const int level = attributes.value(QLatin1String("header")).toInt();
            // kindOf has admitted only levels 1 to 3 as headers, so the index stays within both
            // tables.
            top = kTop[level - 1];
            bottom = kBottom[level - 1];
            lineHeight = 150;
        }
        break;
    case LineKind::list:
        if (noteStyles) {
            top = 4;
            bottom = 4;
            lineHeight = 160;
        }
        break;
    case LineKind::quote:
    case LineKind::code: {
        // Room for the quote's bar, or the code box's inner space.
        left = kind == LineKind::quote ? 16 : 12;
        right = kind == LineKind::quote ? 0 : 12;
        if (noteStyles) {
            // Only the outer edges of a run get a margin: three quote lines in a row get 8, 0, 0
            // at the top and 0, 0, 8 at the bottom. The look of a line therefore depends on its
            // neighbours, and a change to one line can alter the lines beside it.
            top = kindOf(block.previous()) == kind ? 0 : 8;
            bottom = kindOf(block.next()) == kind ? 0 : 8;
            lineHeight = kind == LineKind::quote ? 160 : 140;
        }
        break;
    }
    }
    // Every value is set, zeros too, so that merging this look overwrites the margins a line kept
    // from its former kind.
    QTextBlockFormat look;
    look.setTopMargin(top);
    look.setBottomMargin(bottom);
    look.setLeftMargin(left);
    look.setRightMargin(right);
    look.setLineHeight(lineHeight, QTextBlockFormat::ProportionalHeight);
    return look;
}

bool hasLook(const QTextBlockFormat &format, const QTextBlockFormat &look)
{
    return format.topMargin() == look.topMargin() && format.bottomMargin() == look.bottomMargin()
        && format.leftMargin() == look.leftMargin() && format.rightMargin() == look.rightMargin()
        && format.lineHeight() == look.lineHeight() && format.lineHeightType() == look.lineHeightType();
}

// Gives the lines that lack it their look; `join` makes it part of the last edit (so undo takes
// both back at once). Changes nothing when every line has its look.
void relook(QTextDocument *document, bool join)
{
    const bool note = noteStylesOf(document);
    QList<QPair<QTextBlock, QTextBlockFormat>> changes;
    // Goes through the whole document, not just the edited lines, because a changed line also
    // moves the outer edges of the runs next to it.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat look = blockLook(block, note);
        if (!hasLook(block.blockFormat(), look)) {
            changes.append({ block, look });
        }
    }
    if (changes.isEmpty()) {
        return;
    }
    QTextCursor edits(document);
    if (join) {
        edits.joinPreviousEditBlock();
    } else {
        edits.beginEditBlock();
    }
    for (const auto &[block, look] : std::as_const(changes)) {
        // Merged, not set: the line attributes are read from the same block format and must
        // survive.
        QTextCursor(block).mergeBlockFormat(look);
    }
    edits.endEditBlock();
}

// Builds the formats of a line's runs anew from their inline attributes and the line's present
// look. Setting the format instead of merging it removes what the former look left behind, such as
// the weight of a heading that is now a paragraph.
void restyleRuns(QTextDocument *document, const QTextBlock &block)
{
    // length() counts the paragraph separator, which is left out here: a line of 5 characters at
    // position 20 has length 6 and covers 20 to 25.
    const QList<Piece> pieces = piecesOf(document, block.position(), block.position() + block.length() - 1);
    for (const Piece &piece : pieces) {
        // A format rebuilt from inline attributes alone would lose what the embed stands for.
        if (isEmbed(piece.format)) {
            continue;
        }
        QTextCursor c(document);
        c.setPosition(piece.start);
        c.setPosition(piece.end, QTextCursor::KeepAnchor);
        c.setCharFormat(runFormat(DeltaCodec::inlineAttributes(piece.format), block, document->defaultFont()));
    }
}

} // namespace

// Sets only the properties the line's attributes call for. A plain line thus gives a format
// without properties, which runFormat and applyLooks test for.
QTextCharFormat RichTextFormatting::lineLook(const QJsonObject &lineAttributes, const QFont &base, bool noteStyles)
{
    QTextCharFormat look;
    const int header = lineAttributes.value(QLatin1String("header")).toInt();
    // A font sized in pixels reports a point size of -1, so 11 takes its place. With a base of 10
    // points a level 1 heading gets 16 in the basic styles.
    const double size = base.pointSizeF() > 0 ? base.pointSizeF() : 11;
    const ThemeData &theme = ToolkitTheme::data();
    if (header >= 1 && header <= 3) {
        static const double kScale[] = { 1.6, 1.35, 1.15 };
        const TextStyle *styles[] = { &theme.headlineSmall, &theme.titleLarge, &theme.titleMedium };
        if (noteStyles) {
            look.setProperty(QTextFormat::FontPixelSize, ToolkitTheme::font(*styles[header - 1]).pixelSize());
        } else {
            look.setFontPointSize(size * kScale[header - 1]);
        }
        look.setFontWeight(QFont::Bold);
    }
    if (lineAttributes.value(QLatin1String("code-block")) == QJsonValue(true)) {
        look.setFontFamilies(QStringList { QStringLiteral("monospace") });
        look.setFontFixedPitch(true);
        if (noteStyles) {
            look.setProperty(QTextFormat::FontPixelSize, ToolkitTheme::font(theme.bodyMedium).pixelSize());
        }
    }
    if (lineAttributes.value(QLatin1String("blockquote")) == QJsonValue(true)) {
        look.setFontItalic(true);
    }
    return look;
}

// With a selection, gives the attributes that its pieces all share with equal values; without one,
// those of the format the next typed character will get.
QJsonObject RichTextFormatting::selectionInline(const QTextEdit *edit)
{
    const QTextCursor cursor = edit->textCursor();
    if (!cursor.hasSelection()) {
        return DeltaCodec::inlineAttributes(edit->currentCharFormat());
    }
    std::optional<QJsonObject> common;
    for (const Piece &piece : piecesOf(edit->document(), cursor.selectionStart(), cursor.selectionEnd())) {
        // A lone paragraph separator has no text to format, so it has no say in what the selection
        // shares.
        if (piece.end - piece.start == 1
            && edit->document()->characterAt(piece.start) == QChar::ParagraphSeparator) {
            continue;
        }
        common = intersect(common, DeltaCodec::inlineAttributes(piece.format));
    }
    return common.value_or(QJsonObject());
}

// A line counts as a whole even if only part of it is selected, and without a selection the
// caret's line alone decides.
QJsonObject RichTextFormatting::selectionLine(const QTextEdit *edit)
{
    const QTextCursor cursor = edit->textCursor();
    std::optional<QJsonObject> common;
    for (const QTextBlock &block : blocksOf(edit->document(), cursor.selectionStart(), cursor.selectionEnd())) {
        common = intersect(common, DeltaCodec::lineAttributes(block.blockFormat()));
    }
    return common.value_or(QJsonObject());
}

// Changes one key for [start, end) as one undo step. Each piece is rewritten from its own
// attributes, so differences between the runs in other keys remain.
void RichTextFormatting::setInline(QTextEdit *edit, int start, int end, const QString &key, const QJsonValue &value)
{
    QTextDocument *document = edit->document();
    // An empty range changes no text. The attribute goes into the pending format at the edit's own
    // caret, whatever position `start` names.
    if (start == end) {
        QTextCursor caret = edit->textCursor();
        const QJsonObject attributes = withValue(DeltaCodec::inlineAttributes(edit->currentCharFormat()), key, value);
        edit->setCurrentCharFormat(runFormat(attributes, caret.block(), document->defaultFont()));
        return;
    }
    const QList<Piece> pieces = piecesOf(document, start, end);
    QTextCursor edits(document);
    edits.beginEditBlock();
    // Format changes move no text, so the positions collected beforehand hold for the whole loop.
    for (const Piece &piece : pieces) {
        QTextCursor c(document);
        c.setPosition(piece.start);
        c.setPosition(piece.end, QTextCursor::KeepAnchor);
        const QJsonObject attributes = withValue(DeltaCodec::inlineAttributes(piece.format), key, value);
        // The embed's format is copied and only its stored attributes are replaced. An empty set
        // clears the property, so no empty object is left behind.
        if (isEmbed(piece.format)) {
            QTextCharFormat format = piece.format;
            if (attributes.isEmpty()) {
                format.clearProperty(DeltaCodec::kInlineAttributesProperty);
            } else {
                format.setProperty(DeltaCodec::kInlineAttributesProperty, DeltaCodec::writeJson(attributes));
            }
            c.setCharFormat(format);
        } else {
            c.setCharFormat(runFormat(attributes, piece.block, document->defaultFont()));
        }
    }
    edits.endEditBlock();
}

void RichTextFormatting::setInline(QTextEdit *edit, const QString &key, const QJsonValue &value)
{
    const QTextCursor cursor = edit->textCursor();
    setInline(edit, cursor.selectionStart(), cursor.selectionEnd(), key, value);
}

namespace {
// Gives every line of [start, end] the line attributes `change` makes of its own, with the look
// and the lists that follow from them, as one edit.
void changeLines(
    QTextDocument *document, int start, int end, const std::function<QJsonObject(QJsonObject)> &change)
{
    QTextCursor edits(document);
    edits.beginEditBlock();
    for (const QTextBlock &block : blocksOf(document, start, end)) {
        QTextCursor c(block);
        // Replaces the block format as a whole, built from the changed attributes, which is why
        // the lists and the spacing have to be put right after the loop.
        c.setBlockFormat(DeltaCodec::blockFormat(change(DeltaCodec::lineAttributes(block.blockFormat()))));
        restyleRuns(document, block);
    }
    DeltaCodec::rebuildLists(*document);
    relook(document, true);
    edits.endEditBlock();
}
} // namespace

void RichTextFormatting::setLine(
    QTextEdit *edit, int start, int end, const QString &key, const QJsonValue &value)
{
    changeLines(edit->document(), start, end, [&key, &value](const QJsonObject &line) {
        QJsonObject attributes = withValue(line, key, value);
        // A line is a heading, a quote, a code block or a list item, never two of them.
        if (!value.isUndefined() && !value.isNull()) {
            static const QStringList kExclusive { QStringLiteral("header"), QStringLiteral("blockquote"),
                QStringLiteral("code-block"), QStringLiteral("list") };
            // Other keys push nothing out: a list line given header 2 loses its list but keeps its
            // indent. Removing one of the four does not touch the rest either.
            if (kExclusive.contains(key)) {
                for (const QString &other : kExclusive) {
                    if (other != key) {
                        attributes.remove(other);
                    }
                }
            }
        }
        return attributes;
    });
}

void RichTextFormatting::setLine(QTextEdit *edit, const QString &key, const QJsonValue &value)
{
    const QTextCursor cursor = edit->textCursor();
    // The lines change first, because runFormat below reads the new attributes from the caret's
    // block.
    setLine(edit, cursor.selectionStart(), cursor.selectionEnd(), key, value);
    // The caret's pending format follows its line's new look.
    edit->setCurrentCharFormat(runFormat(DeltaCodec::inlineAttributes(edit->currentCharFormat()),
        edit->textCursor().block(), edit->document()->defaultFont()));
}

void RichTextFormatting::indent(QTextEdit *edit, int delta)
{
    const QTextCursor cursor = edit->textCursor();
    changeLines(
        edit->document(), cursor.selectionStart(), cursor.selectionEnd(), [delta](const QJsonObject &line) {
            // A missing indent reads as 0 and the level stays within 0 to 5, so one step in from 5
            // remains 5. One step out from 1 gives 0, which is stored by removing the key, so an
            // unindented line looks the same however it got there.
            const int level = std::clamp(line.value(QLatin1String("indent")).toInt() + delta, 0, 5);
            const QJsonValue value = level == 0 ? QJsonValue(QJsonValue::Undefined) : QJsonValue(level);
            return withValue(line, QStringLiteral("indent"), value);
        });
}

// Drops the indent together with the list, so a nested item becomes an unindented paragraph in one
// step instead of moving out level by level.
void RichTextFormatting::leaveList(QTextEdit *edit)
{
    const QTextCursor cursor = edit->textCursor();
    changeLines(edit->document(), cursor.selectionStart(), cursor.selectionEnd(), [](QJsonObject line) {
        line.remove(QStringLiteral("list"));
        line.remove(QStringLiteral("indent"));
        return line;
    });
}

void RichTextFormatting::clearFormats(QTextEdit *edit)
{
    QTextDocument *document = edit->document();
    const QTextCursor cursor = edit->textCursor();
    QTextCursor edits(document);
    edits.beginEditBlock();
    for (const QTextBlock &block : blocksOf(document, cursor.selectionStart(), cursor.selectionEnd())) {
        QTextCursor c(block);
        // The line attributes live in the block format, so an empty one removes them along with
        // the spacing.
        c.setBlockFormat(QTextBlockFormat());
    }
    for (const Piece &piece : piecesOf(document, cursor.selectionStart(), cursor.selectionEnd())) {
        QTextCursor c(document);
        c.setPosition(piece.start);
        c.setPosition(piece.end, QTextCursor::KeepAnchor);
        // The embed itself stays in the text and loses only its inline attributes.
        if (isEmbed(piece.format)) {
            QTextCharFormat format = piece.format;
            format.clearProperty(DeltaCodec::kInlineAttributesProperty);
            c.setCharFormat(format);
        } else {
            c.setCharFormat(QTextCharFormat());
        }
    }
    DeltaCodec::rebuildLists(*document);
    // Even a plain paragraph has a look, a line height of 160 %, which the emptied block formats
    // lack until this runs.
    relook(document, true);
    edits.endEditBlock();
    // An empty selection yields no pieces; here the pending format is reset, so that the text
    // typed next starts plain.
    if (!cursor.hasSelection()) {
        edit->setCurrentCharFormat(QTextCharFormat());
    }
}

// Any list value other than "checked" turns into "checked", a bullet too, so the caller must make
// sure the line belongs to a check-list, as RichTextEdit::mousePressEvent does.
void RichTextFormatting::toggleChecked(const QTextBlock &block)
{
    // A block gives out its document as const only, while rebuilding lists and looks must change
    // it.
    QTextDocument *document = const_cast<QTextDocument *>(block.document());
    const QJsonObject attributes = DeltaCodec::lineAttributes(block.blockFormat());
    const bool checked = attributes.value(QLatin1String("list")).toString() == QLatin1String("checked");
    QTextCursor c(block);
    c.beginEditBlock();
    c.setBlockFormat(DeltaCodec::blockFormat(
        withValue(attributes, QStringLiteral("list"), checked ? QStringLiteral("unchecked") : QStringLiteral("checked"))));
    DeltaCodec::rebuildLists(*document);
    relook(document, true);
    c.endEditBlock();
}

void RichTextFormatting::insertText(QTextEdit *edit, int position, const QString &text, int caretAfter)
{
    QTextDocument *document = edit->document();
    // characterCount() includes the last paragraph separator, so the last caret position is one
    // less. An empty document has a count of 1 and leaves only position 0.
    position = std::clamp(position, 0, document->characterCount() - 1);
    QTextCursor c(document);
    c.setPosition(position);
    QTextCharFormat format = c.charFormat();
    // Next to an embed or held character the cursor reports that format, and text inserted with it
    // would be stored as another one.
    if (isEmbed(format)) {
        format = DeltaCodec::typingFormat(format);
    }
    c.insertText(text, format);
    QTextCursor caret(document);
    // `caretAfter` is a position in the text as it is after the insertion, hence the fresh count:
    // "ab" inserted at 3 with 5 puts the caret right behind it.
    caret.setPosition(std::clamp(caretAfter, 0, document->characterCount() - 1));
    edit->setTextCursor(caret);
}

void RichTextFormatting::insertImage(QTextEdit *edit, const QString &address)
{
    QTextCursor c = edit->textCursor();
    // The picture goes in at the anchor and the selected text stays: a selection dragged back from
    // 8 to 3 gets it at 8.
    const int at = c.anchor();
    c.setPosition(at);
    QTextImageFormat format;
    format.setProperty(DeltaCodec::kEmbedProperty, DeltaCodec::writeJson(QJsonObject { { QStringLiteral("image"), address } }));
    // The address is stored with the embed in either case. The image name, by which the document
    // asks for the picture, is given only when the rule allows loading it.
    if (AddressRule::mayLoadPicture(QUrl(address))) {
        format.setName(address);
    }
    c.insertText(QString(QChar::ObjectReplacementCharacter), format);
    QTextCursor caret(edit->document());
    // The picture is a single replacement character, so the caret belongs one position further on.
    caret.setPosition(at + 1);
    edit->setTextCursor(caret);
}

// Adds the looks that the attributes call for. Runs of lines without a font look are left as they
// are, so this does not take off a look they got earlier.
void RichTextFormatting::applyLooks(QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!lookOf(block, document->defaultFont()).properties().isEmpty()) {
            restyleRuns(document, block);
        }
    }
    relook(document, false);
}

// Puts right the spacing only, not the fonts. When Enter splits a single quote line in the note
// styles, both halves carry margins of 8 at top and bottom; afterwards the two inner ones are 0
// and the run is one box again.
void RichTextFormatting::fixLineLooks(QTextDocument *document)
{
    relook(document, true);
}

// Only records the choice. Spacing follows at the next relook, and fonts when their runs are next
// restyled, so set this before the looks are applied.
void RichTextFormatting::setNoteStyles(QTextDocument *document, bool noteStyles)
{
    document->setProperty(kNoteStylesProperty, noteStyles);
}

bool RichTextFormatting::noteStyles(const QTextDocument *document)
{
    return noteStylesOf(document);
}

// Goes by kindOf, so a line marked as both quote and code is code only, and RichTextEdit never
// paints a bar and a box for the same line.
bool RichTextFormatting::isQuoteLine(const QTextBlock &block)
{
    return kindOf(block) == LineKind::quote;
}

bool RichTextFormatting::isCodeLine(const QTextBlock &block)
{
    return kindOf(block) == LineKind::code;
}

} // namespace tarnwick
