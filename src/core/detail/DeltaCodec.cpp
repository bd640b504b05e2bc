/*
 * Converts between stored Delta JSON, a list of insert operations, and the QTextDocument that the
 * editor works on. load() parses and cleans the content, lets DocumentBuilder write it block by
 * block and then builds the lists; encode() walks the blocks and has OperationWriter put the
 * operations together again. The two meet in the format properties: each format carries its
 * original attributes as JSON text, so attributes that have no visible effect survive the round
 * trip. Content that is no acceptable Delta document is loaded as plain text.
 */
#include "core/detail/DeltaCodec.h"

#include "core/base/LogUtil.h"
#include "core/toolkit/AddressRule.h"
#include "core/toolkit/RichTextUtil.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <atomic>
#include <cmath>

namespace tarnwick {

namespace {

const QString kColor = QStringLiteral("color");
const QString kBackground = QStringLiteral("background");

bool isColorKey(const QString &key)
{
    return key == kColor || key == kBackground;
}

// Qt's own parser stops at 1024 levels, so these recursions are bounded by it.
bool hasInvalidColor(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(
            array.begin(), array.end(), [](const QJsonValue &element) { return hasInvalidColor(element); });
    }
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // A colour key counts at any depth, but only with a string value: "red" or "" is invalid,
        // while a number or null under the same key is left alone.
        if (isColorKey(it.key()) && it->isString() && !DeltaCodec::_isValidHexColor(it->toString())) {
            return true;
        }
        if ((it->isObject() || it->isArray()) && hasInvalidColor(*it)) {
            return true;
        }
    }
    return false;
}

QJsonValue cleanColors(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        QJsonArray cleaned;
        for (const QJsonValue &element : array) {
            cleaned.append(cleanColors(element));
        }
        return cleaned;
    }
    if (!value.isObject()) {
        return value;
    }
    const QJsonObject object = value.toObject();
    QJsonObject cleaned;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (isColorKey(it.key()) && it->isString() && !DeltaCodec::_isValidHexColor(it->toString())) {
            LogUtil::d(QStringLiteral("移除无效颜色值: ") + it.key() + QLatin1Char(':') + it->toString());
            continue;
        }
        // Objects emptied by the cleaning stay in place: {"attributes":{"color":"red"}} becomes
        // {"attributes":{}}. For an embed, load() treats such an empty object as a refusal of the
        // document.
        cleaned.insert(it.key(), cleanColors(*it));
    }
    return cleaned;
}

// A colour as CSS reads it: #rrggbb, or #rrggbbaa with the alpha last.
QColor cssColor(const QString &text)
{
    // Read by hand because QColor takes eight digits with the alpha first. "#11223380" gives red
    // 17, green 34, blue 51 and alpha 128. The text must have passed _isValidHexColor(), as the
    // digits are not checked here.
    const QString hex = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    const auto channel = [&hex](int at) { return hex.mid(at, 2).toInt(nullptr, 16); };
    QColor color(channel(0), channel(2), channel(4));
    if (hex.size() == 8) {
        color.setAlpha(channel(6));
    }
    return color;
}

void appendEscaped(QString &out, QStringView text)
{
    static const char hexDigits[] = "0123456789abcdef";
    const auto unicodeEscape = [&out](char16_t unit) {
        out += QLatin1String("\\u");
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += QLatin1Char(hexDigits[(unit >> shift) & 0xf]);
        }
    };
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        switch (unit) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\b':
            out += QLatin1String("\\b");
            continue;
        case u'\f':
            out += QLatin1String("\\f");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            unicodeEscape(unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Both halves of the pair are written here, and the extra step of i keeps the second
            // half from being taken for a lone one.
            out += text[i];
            out += text[++i];
        } else if (QChar::isSurrogate(unit)) {
            unicodeEscape(unit); // a lone half stays readable JSON
        } else {
            out += QChar(unit);
        }
    }
    out += QLatin1Char('"');
}

// Numbers as the Delta tools print them (shortest digits; exponent from 1e21 and below 1e-6).
QString numberText(double value)
{
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) {
        return QStringLiteral("null");
    }
    // Negative zero equals 0 as well and so loses its sign.
    if (value == 0) {
        return QStringLiteral("0");
    }
    QString sign;
    if (value < 0) {
        sign = QStringLiteral("-");
        value = -value;
    }
    // The scientific form yields the k significant digits and n, the place of the decimal point
    // counted from the first digit. 1500 is "1.5e+03": digits 15, k = 2, n = 4, so two zeros
    // follow. 12.5 has digits 125 and n = 2. 0.00015 has digits 15 and n = -3, so three zeros come
    // after "0.". 1e-7 has n = -6 and keeps an exponent.
    const QString scientific = QString::number(value, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(e);
    digits.remove(QLatin1Char('.'));
    const int k = int(digits.size());
    const int n = scientific.mid(e + 1).toInt() + 1;
    QString text;
    if (k <= n && n <= 21) {
        text = digits + QString(n - k, QLatin1Char('0'));
    } else if (0 < n && n <= 21) {
        text = digits.left(n) + QLatin1Char('.') + digits.mid(n);
    } else if (-6 < n && n <= 0) {
        text = QStringLiteral("0.") + QString(-n, QLatin1Char('0')) + digits;
    } else {
        const int exponent = n - 1;
        text = digits.left(1) + (k > 1 ? QLatin1Char('.') + digits.mid(1) : QString()) + QLatin1Char('e')
            + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) + QString::number(std::abs(exponent));
    }
    return sign + text;
}

// Writes without spaces and in the key order of QJsonObject, so equal values give equal text.
// OperationWriter depends on this when it compares attributes as strings.
void appendJson(QString &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        return;
    case QJsonValue::Double:
        out += numberText(value.toDouble());
        return;
    case QJsonValue::String:
        appendEscaped(out, value.toString());
        return;
    case QJsonValue::Array: {
        out += QLatin1Char('[');
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0) {
                out += QLatin1Char(',');
            }
            appendJson(out, array.at(i));
        }
        out += QLatin1Char(']');
        return;
    }
    case QJsonValue::Object: {
        out += QLatin1Char('{');
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it != object.constBegin()) {
                out += QLatin1Char(',');
            }
            appendEscaped(out, it.key());
            out += QLatin1Char(':');
            appendJson(out, *it);
        }
        out += QLatin1Char('}');
        return;
    }
    // Null and undefined values both end here.
    default:
        out += QLatin1String("null");
        return;
    }
}

QJsonObject objectOfProperty(const QTextFormat &format, int property)
{
    const QString text = format.stringProperty(property);
    if (text.isEmpty()) {
        return {};
    }
    // Text that does not parse, or that holds something other than an object, gives an empty
    // object.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The characters a QTextDocument would take for a line or frame break of its own.
bool isHeldCharacter(char16_t unit)
{
    // The line feed is not in this list because DocumentBuilder::text() cuts at it before run()
    // sees the text.
    return unit == u'\r' || unit == 0x2029 || unit == 0xfdd0 || unit == 0xfdd1;
}

// A fragment's text with each stand-in replaced by the character it holds.
QString textWithHeldCharacters(const QTextFragment &fragment)
{
    QString text = fragment.text();
    const QString held = fragment.charFormat().stringProperty(DeltaCodec::kHeldCharacterProperty);
    if (!held.isEmpty()) {
        // Only the stand-ins: text typed into the same format is written as typed.
        text.replace(QChar(DeltaCodec::kStandIn), held);
    }
    return text;
}

// The dynamic property that numbers a document's loads, and the last number given.
constexpr const char *kDeltaLoadNumberProperty = "tarnwickDeltaLoadNumber";
// One count serves all documents, so two loads get different numbers even on different threads.
// The first number given is 1.
std::atomic<quint64> lastDeltaLoadNumber { 0 };

QTextCharFormat embedFormat(const QJsonObject &embed, const QJsonObject &attributes)
{
    // Embeds of every kind get an image format, not only pictures. The whole embed is stored as a
    // property, so encode() can write it back even when its address is refused; the refusal merely
    // leaves the format without a name to load.
    QTextImageFormat format;
    format.merge(DeltaCodec::charFormat(attributes));
    format.setProperty(DeltaCodec::kEmbedProperty, DeltaCodec::writeJson(embed));
    const QJsonValue image = embed.value(QLatin1String("image"));
    if (image.isString() && AddressRule::mayLoadPicture(QUrl(image.toString()))) {
        format.setName(image.toString());
    }
    return format;
}

// Writes texts and embeds into the document line by line; a line break only opens the next
// block when something follows, so the final "\n" ends the last block instead of adding one.
class DocumentBuilder
{
public:
    explicit DocumentBuilder(QTextDocument &document)
        : m_cursor(&document)
    {
    }

    void text(const QString &text, const QJsonObject &attributes)
    {
        qsizetype from = 0;
        // For "a\nb\n" the first break gives the first block its format and marks the line as
        // ended, "b" opens the second block, and the last break formats that one. The search then
        // starts at the end of the text, finds nothing and leaves the loop with two blocks.
        while (from <= text.size()) {
            const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from);
            const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
            if (end > from) {
                openLine();
                run(QStringView(text).mid(from, end - from), attributes);
            }
            if (lineEnd < 0) {
                break;
            }
            // Needed for empty lines: in "\n\n" the second break must open its own block, or it
            // would overwrite the format of the first.
            openLine();
            m_cursor.setBlockFormat(m_blockFormats.get(attributes));
            m_lineEnded = true;
            from = lineEnd + 1;
        }
    }

    void embed(const QJsonObject &embed, const QJsonObject &attributes)
    {
        openLine();
        m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), embedFormat(embed, attributes));
    }

private:
    // Text of one line; the characters a document cannot hold inside a line go in as stand-ins.
    void run(QStringView text, const QJsonObject &attributes)
    {
        const QTextCharFormat format = m_charFormats.get(attributes);
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!isHeldCharacter(text[i].unicode())) {
                continue;
            }
            if (i > start) {
                m_cursor.insertText(text.mid(start, i - start).toString(), format);
            }
            // The character goes into a copy of the format, so the text after it does not carry
            // the property.
            QTextCharFormat held = format;
            held.setProperty(DeltaCodec::kHeldCharacterProperty, QString(text[i]));
            m_cursor.insertText(QString(QChar(DeltaCodec::kStandIn)), held);
            start = i + 1;
        }
        if (start < text.size()) {
            m_cursor.insertText(text.mid(start).toString(), format);
        }
    }

    void openLine()
    {
        if (m_lineEnded) {
            // Plain formats are passed on purpose: without them the new block would take over
            // those of the block before, and a heading would spread to the next line until its own
            // break is reached.
            m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            m_lineEnded = false;
        }
    }

    // Documents use a handful of attribute sets many times over: their formats are made once.
    template <typename Format, Format (*make)(const QJsonObject &)> class FormatCache
    {
    public:
        // The returned reference points into the list and holds only until the next call on the
        // same cache, which may append or remove entries.
        const Format &get(const QJsonObject &attributes)
        {
            for (const auto &[key, format] : m_entries) {
                if (key == attributes) {
                    return format;
                }
            }
            // The entry made first goes first, however often it was used; at most 16 are kept,
            // which keeps the linear search short.
            if (m_entries.size() >= 16) {
                m_entries.removeFirst();
            }
            m_entries.append({ attributes, make(attributes) });
            return m_entries.last().second;
        }

    private:
        QList<std::pair<QJsonObject, Format>> m_entries;
    };

    QTextCursor m_cursor;
    bool m_lineEnded = false;
    FormatCache<QTextCharFormat, &DeltaCodec::charFormat> m_charFormats;
    FormatCache<QTextBlockFormat, &DeltaCodec::blockFormat> m_blockFormats;
};

// Merges adjacent texts of equal attributes while writing operations out.
class OperationWriter
{
public:
    OperationWriter() { m_out += QLatin1Char('['); }

    void text(QStringView text, const QString &attributes)
    {
        // Attributes are compared as JSON text, "" meaning none. A plain line "Hi" and its plain
        // break therefore end up in one operation, "Hi\n".
        if (m_hasRun && attributes == m_runAttributes) {
            m_run += text;
            return;
        }
        flush();
        m_run = text.toString();
        m_runAttributes = attributes;
        m_hasRun = true;
    }
    void embed(const QString &embed, const QString &attributes)
    {
        // The pending text comes before the embed in the document, so it has to be written first.
        // Embeds are never merged, even when they are equal.
        flush();
        separate();
        m_out += QLatin1String("{\"insert\":") + embed;
        appendAttributes(attributes);
    }
    QString finish()
    {
        flush();
        m_out += QLatin1Char(']');
        return m_out;
    }

private:
    void separate()
    {
        // The opening bracket is the first character; anything beyond it means that an operation
        // precedes this one.
        if (m_out.size() > 1) {
            m_out += QLatin1Char(',');
        }
    }
    void appendAttributes(const QString &attributes)
    {
        if (!attributes.isEmpty()) {
            m_out += QLatin1String(",\"attributes\":") + attributes;
        }
        m_out += QLatin1Char('}');
    }
    void flush()
    {
        if (!m_hasRun) {
            return;
        }
        separate();
        m_out += QLatin1String("{\"insert\":");
        appendEscaped(m_out, m_run);
        appendAttributes(m_runAttributes);
        m_hasRun = false;
    }

    QString m_out;
    QString m_run;
    QString m_runAttributes;
    bool m_hasRun = false;
};

// Why `content` is no document the editor accepts, for the log line.
QString refusalReason(const QString &content)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return error.errorString();
    }
    if (!json.isArray()) {
        return QStringLiteral("not an array");
    }
    // Reached for content that is a JSON array but was refused for what its elements hold.
    return QStringLiteral("no insert-only operations");
}

} // namespace

DeltaCodec::LoadResult DeltaCodec::load(QTextDocument &document, const QString &content)
{
    const bool undo = document.isUndoRedoEnabled();
    // With undo off, filling the document leaves no steps behind, so an undo in the editor cannot
    // go back to the empty or the previous document. The former setting returns at the end.
    document.setUndoRedoEnabled(false);
    document.clear();
    // Numbered before the content goes in: laying it out already asks for its pictures.
    document.setProperty(kDeltaLoadNumberProperty, QVariant::fromValue(++lastDeltaLoadNumber));
    LoadResult result;
    // Empty content leaves the single empty block of a cleared document, which encode() writes as
    // one insert of "\n".
    if (!content.isEmpty()) {
        std::optional<QJsonArray> operations = RichTextUtil::readDeltaDocument(content);
        if (operations && hasInvalidColor(*operations)) {
            operations = cleanColors(*operations).toArray();
        }
        if (operations) {
            // An embed made only of bad colours is nothing once cleaned.
            for (const QJsonValue &operation : std::as_const(*operations)) {
                const QJsonValue insert = operation.toObject().value(QLatin1String("insert"));
                if (insert.isObject() && insert.toObject().isEmpty()) {
                    // This refuses the document as a whole: the branch below then shows the stored
                    // text as it is, JSON signs included.
                    operations.reset();
                    break;
                }
            }
        }
        DocumentBuilder builder(document);
        if (operations) {
            for (const QJsonValue &value : std::as_const(*operations)) {
                const QJsonObject operation = value.toObject();
                const QJsonValue insert = operation.value(QLatin1String("insert"));
                const QJsonObject attributes = operation.value(QLatin1String("attributes")).toObject();
                if (insert.isString()) {
                    builder.text(insert.toString(), attributes);
                } else {
                    builder.embed(insert.toObject(), attributes);
                }
            }
            // Runs after the last operation because it reads the line attributes of all blocks,
            // and those arrive with each line's closing break.
            rebuildLists(document);
        } else {
            result.legacy = true;
            result.error = refusalReason(content);
            LogUtil::d(QStringLiteral("解析富文本失败，使用纯文本模式: ") + result.error);
            // The stored text unchanged, then the line break that ends every document.
            builder.text(content + QLatin1Char('\n'), {});
        }
    }
    document.setUndoRedoEnabled(undo);
    // Filling the document has marked it as modified; without this reset a freshly opened text
    // would look edited.
    document.setModified(false);
    return result;
}

quint64 DeltaCodec::loadNumber(const QTextDocument &document)
{
    // A document that was never loaded has no such property and gives 0.
    return document.property(kDeltaLoadNumberProperty).toULongLong();
}

QString DeltaCodec::encode(const QTextDocument &document)
{
    OperationWriter writer;
    // A block yields its fragments first and then its line break. A heading "Hi" becomes an insert
    // of "Hi" and an insert of "\n" with {"header":1}, because line attributes belong to the
    // break.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString attributes = format.stringProperty(kInlineAttributesProperty);
            const QString embed = format.stringProperty(kEmbedProperty);
            if (embed.isEmpty()) {
                writer.text(textWithHeldCharacters(fragment), attributes);
                continue;
            }
            const QString text = fragment.text();
            // Text typed right after an embed can take over its format: only object
            // characters are embeds.
            qsizetype from = 0;
            // The extra pass at i == text.size() writes the text after the last object character.
            // Embeds of equal format can share one fragment, and each object character yields its
            // own operation.
            for (qsizetype i = 0; i <= text.size(); ++i) {
                if (i < text.size() && text[i] != QChar::ObjectReplacementCharacter) {
                    continue;
                }
                if (i > from) {
                    writer.text(QStringView(text).mid(from, i - from), attributes);
                }
                if (i < text.size()) {
                    writer.embed(embed, attributes);
                }
                from = i + 1;
            }
        }
        writer.text(u"\n", block.blockFormat().stringProperty(kLineAttributesProperty));
    }
    return writer.finish();
}

QString DeltaCodec::normalize(const QString &content)
{
    // The detour through a document gives one form for equal content: invalid colours go,
    // neighbouring texts of equal attributes merge, and plain text "hi" becomes an insert of
    // "hi\n".
    QTextDocument document;
    load(document, content);
    return encode(document);
}

QString DeltaCodec::cleanInvalidColors(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError) {
        // Text that parses is written anew as a whole, so spacing and key order can change even
        // when no colour was invalid.
        return writeJson(cleanColors(json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object())));
    }
    LogUtil::d(QStringLiteral("JSON解析失败，使用正则清理: ") + error.errorString());
    static const QRegularExpression entry(QStringLiteral(R"re("(color|background)"\s*:\s*"([^"]*)")re"));
    QString cleaned;
    qsizetype from = 0;
    // Here only the invalid pairs are cut out. `from` marks the end of the last cut, and the text
    // between two cuts, commas included, is copied unchanged.
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (_isValidHexColor(match.captured(2))) {
            continue;
        }
        LogUtil::d(
            QStringLiteral("移除无效颜色值: ") + match.captured(1) + QLatin1Char(':') + match.captured(2));
        cleaned += QStringView(text).mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
    }
    cleaned += QStringView(text).mid(from);
    return cleaned;
}

bool DeltaCodec::_isValidHexColor(const QString &text)
{
    if (text.isEmpty()) {
        return false;
    }
    // The leading # is optional, and six or eight digits must follow: "#a1b2c3" and "A1B2C3FF"
    // pass, while "#fff" and "red" do not.
    const QStringView hex = text.startsWith(QLatin1Char('#')) ? QStringView(text).mid(1) : QStringView(text);
    if (hex.size() != 6 && hex.size() != 8) {
        return false;
    }
    return std::all_of(hex.begin(), hex.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

QTextCharFormat DeltaCodec::charFormat(const QJsonObject &attributes)
{
    QTextCharFormat format;
    if (attributes.isEmpty()) {
        return format;
    }
    // Keeps the complete set, including attributes that the code below does not know or refuses to
    // show. encode() writes this property and not the visible settings, so a new visual effect
    // needs no change there.
    format.setProperty(kInlineAttributesProperty, writeJson(attributes));
    // Only the JSON value true switches a style on; the string "true" or the number 1 does not.
    const auto isTrue
        = [&attributes](const char *key) { return attributes.value(QLatin1String(key)) == QJsonValue(true); };
    if (isTrue("bold")) {
        format.setFontWeight(QFont::Bold);
    }
    if (isTrue("italic")) {
        format.setFontItalic(true);
    }
    if (isTrue("underline")) {
        format.setFontUnderline(true);
    }
    if (isTrue("strike")) {
        format.setFontStrikeOut(true);
    }
    if (isTrue("code")) {
        format.setFontFixedPitch(true);
        format.setFontFamilies(QStringList { QStringLiteral("monospace") });
    }
    const QString script = attributes.value(QLatin1String("script")).toString();
    if (script == QLatin1String("super")) {
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (script == QLatin1String("sub")) {
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    }
    const QJsonValue link = attributes.value(QLatin1String("link"));
    // A link that may not be opened stays in the stored attributes but does not become an anchor.
    if (link.isString() && AddressRule::mayOpenLink(QUrl(link.toString()), LinkSource::userClick)) {
        format.setAnchor(true);
        format.setAnchorHref(link.toString());
    }
    for (const QString &key : { kColor, kBackground }) {
        const QJsonValue value = attributes.value(key);
        // Checked here too, because the attributes need not come from load() and cssColor() relies
        // on valid digits.
        if (!value.isString() || !_isValidHexColor(value.toString())) {
            continue;
        }
        const QBrush brush(cssColor(value.toString()));
        if (key == kColor) {
            format.setForeground(brush);
        } else {
            format.setBackground(brush);
        }
    }
    return format;
}

QTextBlockFormat DeltaCodec::blockFormat(const QJsonObject &attributes)
{
    QTextBlockFormat format;
    if (attributes.isEmpty()) {
        return format;
    }
    format.setProperty(kLineAttributesProperty, writeJson(attributes));
    // A missing header, or one that is not a whole number, reads as 0 and leaves the line a normal
    // paragraph.
    const int header = attributes.value(QLatin1String("header")).toInt();
    if (header >= 1 && header <= 6) {
        format.setHeadingLevel(header);
    }
    const QString align = attributes.value(QLatin1String("align")).toString();
    if (align == QLatin1String("center")) {
        format.setAlignment(Qt::AlignHCenter);
    } else if (align == QLatin1String("right")) {
        format.setAlignment(Qt::AlignRight);
    } else if (align == QLatin1String("justify")) {
        format.setAlignment(Qt::AlignJustify);
    } else if (align == QLatin1String("left")) {
        format.setAlignment(Qt::AlignLeft);
    }
    const QString list = attributes.value(QLatin1String("list")).toString();
    // The marker shows the state of the single line; the list around it is made by rebuildLists().
    if (list == QLatin1String("checked")) {
        format.setMarker(QTextBlockFormat::MarkerType::Checked);
    } else if (list == QLatin1String("unchecked")) {
        format.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    }
    const int indent = attributes.value(QLatin1String("indent")).toInt();
    // List lines get no indent here, since their QTextList brings its own and the two would add
    // up. Other lines stop at 8 levels, but their stored attributes keep the larger number.
    if (list.isEmpty() && indent > 0) {
        format.setIndent(std::min(indent, 8));
    }
    return format;
}

QJsonObject DeltaCodec::inlineAttributes(const QTextCharFormat &format)
{
    return objectOfProperty(format, kInlineAttributesProperty);
}

QJsonObject DeltaCodec::lineAttributes(const QTextBlockFormat &format)
{
    return objectOfProperty(format, kLineAttributesProperty);
}

bool DeltaCodec::isStandInFormat(const QTextCharFormat &format)
{
    // True for formats whose character stands for something else, an embed or a held character.
    // New text should not take them over; typingFormat() gives the format to use instead.
    return format.hasProperty(kEmbedProperty) || format.hasProperty(kHeldCharacterProperty)
        || format.isImageFormat();
}

QTextCharFormat DeltaCodec::typingFormat(const QTextCharFormat &format)
{
    // Rebuilding from the inline attributes keeps bold, colours and the like, and drops the embed,
    // the held character and the image name.
    return charFormat(inlineAttributes(format));
}

void DeltaCodec::rebuildLists(QTextDocument &document)
{
    struct OpenList
    {
        QString kind;
        QTextList *list = nullptr;
    };
    // Holds the lists that a following line may still join, at most one per indent. For ordered
    // lines of indent 0, 1, 0 the third line finds the first list still open and becomes its
    // number 2.
    QMap<int, OpenList> open; // by indent
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextList *list = block.textList()) {
            // Taking a line out of a list adds the list's indent to the line's own: the line
            // keeps the indent it had inside the list (none for a list line), as it is stored.
            const int kept = block.blockFormat().indent();
            list->remove(block);
            if (block.blockFormat().indent() != kept) {
                QTextBlockFormat format = block.blockFormat();
                format.setIndent(kept);
                QTextCursor(block).setBlockFormat(format);
            }
        }
        const QString stash = block.blockFormat().stringProperty(kLineAttributesProperty);
        // The plain text search spares parsing the JSON of lines that cannot be list lines. A
        // match elsewhere in the text does no harm, as the "list" value itself decides below.
        const QJsonObject attributes
            = stash.contains(QLatin1String("\"list\"")) ? lineAttributes(block.blockFormat()) : QJsonObject();
        QString kind = attributes.value(QLatin1String("list")).toString();
        if (kind.isEmpty()) {
            // A line outside any list ends them all, so numbering starts again after it.
            open.clear();
            continue;
        }
        if (kind == QLatin1String("unchecked")) {
            kind = QStringLiteral("checked"); // one check list, whatever each line's state
        }
        const int indent = std::clamp(attributes.value(QLatin1String("indent")).toInt(), 0, 8);
        // A shallower line closes the deeper lists: with indents 0, 1, 0, 1 the last line starts a
        // new inner list.
        while (!open.isEmpty() && open.lastKey() > indent) {
            open.remove(open.lastKey());
        }
        const auto it = open.find(indent);
        if (it != open.end() && it->kind == kind) {
            it->list->add(block);
            continue;
        }
        QTextListFormat format;
        format.setStyle(
            kind == QLatin1String("ordered") ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        // Qt counts the first list level as 1, the stored attributes count it as 0.
        format.setIndent(indent + 1);
        QTextCursor cursor(block);
        // Makes this line the first item. A list of another kind at the same indent is replaced in
        // the map, so later lines join the new one.
        open.insert(indent, OpenList { kind, cursor.createList(format) });
    }
}

QString DeltaCodec::plainText(const QTextDocument &document)
{
    QString text;
    text.reserve(document.characterCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (!line.contains(QChar(kStandIn))) {
            text += line;
        } else {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                text += textWithHeldCharacters(it.fragment());
            }
        }
        text += QLatin1Char('\n');
    }
    return text;
}

qsizetype DeltaCodec::editorLength(const QTextDocument &document)
{
    // Each block counts its separator, the last one's included.
    return document.characterCount();
}

qsizetype DeltaCodec::contentCharacterCount(const QString &content)
{
    if (content.isEmpty()) {
        return 0;
    }
    const QString trimmed = content.trimmed();
    // The brackets alone decide, without parsing, so a plain text such as "[note]" is also counted
    // by way of RichTextUtil. Other content counts as stored, outer spaces included, in UTF-16
    // units: an emoji beyond the basic plane counts as 2.
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        return RichTextUtil::getPlainTextFromQuillContent(content).size();
    }
    return content.size();
}

// The JSON kept in format properties comes from here, which is what makes comparing it as text
// meaningful.
QString DeltaCodec::writeJson(const QJsonValue &value)
{
    QString out;
    appendJson(out, value);
    return out;
}

} // namespace tarnwick
