#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class QTextDocument;

namespace tarnwick {

// The rich-text `content` of tasks and notes (Delta JSON) in and out of a QTextDocument.
//
// Every attribute of an operation is kept, so what another client wrote comes back out as it
// went in: a text run's attributes live in its character format, a line's (those of the "\n"
// that ends it) in its block format, an embed's object in the object character's format, each
// as compact JSON text in a property of our own. The formats also carry the look of the
// attributes this program knows (bold, headers, lists…), so an editor shows them; the look is
// never read back. Editors change formatting through charFormat / blockFormat, never by
// setting a look alone.
//
// A QTextDocument has no room for some characters inside a line: it takes "\r", U+2029, U+FDD0
// and U+FDD1 for line or frame breaks of its own. Such a character is held by a stand-in, a
// zero-width space whose format names the character it stands for, and is written back as it
// was, so a document another client wrote comes out as it went in.
//
// Nothing here lays the document out: it runs in core and in tests under QCoreApplication.
// Links only become anchors, and images only get a picture address, under AddressRule; the
// stored text of a refused address is still written back as it was.
//
// Stored form: a compact JSON array of {"insert":…} or {"insert":…,"attributes":{…}} with
// "insert" first, attribute keys in name order, adjacent texts with equal attributes merged,
// and a final "\n" carrying the last line's attributes.
class DeltaCodec
{
public:
    // Property ids of the formats (QTextFormat::UserProperty and up).
    static constexpr int kInlineAttributesProperty = 0x100000 + 0x4401;
    static constexpr int kLineAttributesProperty = 0x100000 + 0x4402;
    static constexpr int kEmbedProperty = 0x100000 + 0x4403;
    // The character a stand-in holds (see above).
    static constexpr int kHeldCharacterProperty = 0x100000 + 0x4404;
    static constexpr char16_t kStandIn = 0x200b;

    struct LoadResult
    {
        // The content was not loadable Delta JSON and the document holds it as plain text (the
        // detail editor then stores the document's JSON once).
        bool legacy = false;
        // Why it was not loadable (empty when it was).
        QString error;
    };

    // Replaces the document's contents with `content`: the empty text gives one empty line,
    // Delta JSON its document after colour cleaning, anything else (legacy text, "[]", a JSON
    // object, malformed or too deeply nested JSON) the text itself followed by the final line
    // break. The undo history is cleared, and so are the document's resources (its pictures):
    // each load gives the document a new load number.
    static LoadResult load(QTextDocument &document, const QString &content);
    // The number of the document's last load (0 before any); views that fetch pictures start
    // again on a new one.
    static quint64 loadNumber(const QTextDocument &document);
    // The document's Delta JSON in the stored form.
    static QString encode(const QTextDocument &document);
    // `content` loaded and encoded again: what an editor would store for it.
    static QString normalize(const QString &content);

    // The colour cleaning of stored content: every "color" or "background" entry whose value is
    // a text but not a colour is left out, at any depth. Text that is not JSON is cleaned by
    // pattern instead (the result is no document either way). Output is compact JSON.
    static QString cleanInvalidColors(const QString &text);
    // An optional leading "#" and then exactly 6 or 8 hexadecimal digits of either case.
    static bool _isValidHexColor(const QString &text);

    // Formats for attributes (for loading and for editors applying formatting).
    static QTextCharFormat charFormat(const QJsonObject &attributes);
    static QTextBlockFormat blockFormat(const QJsonObject &attributes);
    static QJsonObject inlineAttributes(const QTextCharFormat &format);
    static QJsonObject lineAttributes(const QTextBlockFormat &format);
    // Whether a character of this format stands for something else: an embed, or a held
    // character. Editors keep such formats whole when they change attributes, and never give
    // them to typed text.
    static bool isStandInFormat(const QTextCharFormat &format);
    // The format typed text gets next to a character of `format`: the same attributes without
    // what makes it a stand-in.
    static QTextCharFormat typingFormat(const QTextCharFormat &format);
    // Gathers list lines into QTextLists again (after loading, and after an editor changed the
    // "list" or "indent" of lines): one list per run of lines of one kind and indent, a deeper
    // line nesting inside it.
    static void rebuildLists(QTextDocument &document);

    // Plain text as list rows and search read it: the lines, each followed by "\n", one
    // U+FFFC per embed. Equals RichTextUtil::plainTextOfDelta of the encoded operations.
    static QString plainText(const QTextDocument &document);
    // The editor's length of a document: UTF-16 units of text, one per embed, one per line end
    // (the last line's included).
    static qsizetype editorLength(const QTextDocument &document);
    // The character count of a stored `content` shown by the detail pages: 0 for the empty
    // text; for a text that, trimmed, starts with "[" and ends with "]", the length of its
    // trimmed plain text (the trimmed text itself when it is no document); otherwise the length
    // of the text as stored.
    static qsizetype contentCharacterCount(const QString &content);

    // A JSON value as compact text with keys in name order, escaped as the Delta tools escape.
    static QString writeJson(const QJsonValue &value);
};

} // namespace tarnwick
