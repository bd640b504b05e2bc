#pragma once

#include <QJsonArray>
#include <QString>

#include <optional>

namespace tarnwick {

// Reading the rich-text `content` of tasks and notes without an editor.
//
// A stored document is Quill Delta JSON: an array of operations in document order, each an
// object {"insert": X} with an optional "attributes" object, where X is either a text or an
// embed object with one key ({"image": address}). Line formats sit on the "\n" that ends a line;
// the document ends with "\n". Anything else in `content` (plain text from older versions,
// memos, JSON that is not such an array) is legacy text and shown as it is.
//
// Nothing here lays text out or needs a GUI, so it runs in core and in tests under
// QCoreApplication. The rich-text codec of the detail pages loads documents through
// readDeltaDocument so that both agree on what counts as a document.
class RichTextUtil
{
public:
    // What one embed (image, video) contributes to plain text: one character.
    static constexpr char16_t kEmbedCharacter = u'\uFFFC';

    // The operations of `content` when it is a document the editor accepts: a non-empty JSON
    // array whose every element is an object with an "insert" that is a text or a non-empty
    // object, and whose "attributes", when present and not null, is an object. Operations are
    // returned unchanged (attributes and unknown keys kept). None for anything else, the empty
    // text and "[]" included.
    static std::optional<QJsonArray> readDeltaDocument(const QString &content);

    // The plain text of operations accepted by readDeltaDocument: the texts in order, one
    // kEmbedCharacter per embed, and a final "\n" when the last insert lacks it (the editor
    // always ends a document with a line break). Not trimmed.
    static QString plainTextOfDelta(const QJsonArray &operations);

    // The plain text of a stored content, trimmed: the document's text for Delta JSON, the
    // content itself for legacy text, empty for empty. Never fails and logs nothing.
    static QString getPlainTextFromQuillContent(const QString &content);
};

} // namespace tarnwick
