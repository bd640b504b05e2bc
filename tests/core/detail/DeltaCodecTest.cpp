#include "core/detail/DeltaCodec.h"
#include "core/base/LogUtil.h"
#include "core/detail/DetailTextLimits.h"
#include "core/detail/SubImagesCodec.h"
#include "core/toolkit/RichTextUtil.h"

#include <QJsonDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>

#include <gtest/gtest.h>

#include <random>

using namespace tarnwick;

namespace {

QString loadAndEncode(const QString &content, bool *legacy = nullptr)
{
    QTextDocument document;
    const DeltaCodec::LoadResult result = DeltaCodec::load(document, content);
    if (legacy) {
        *legacy = result.legacy;
    }
    return DeltaCodec::encode(document);
}

// The fragment formats of a loaded document, in order, object characters one by one.
QList<QTextCharFormat> formatsOf(const QTextDocument &document)
{
    QList<QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            formats.append(it.fragment().charFormat());
        }
    }
    return formats;
}

} // namespace

// What is stored for a content when it is loaded and saved: empty and Delta JSON as the
// editor keeps them (colours cleaned, runs merged, a final line break), everything else as
// legacy text holding the stored text unchanged.
TEST(DeltaCodec, LoadAndSaveTable)
{
    const QString deep = QString(3000, QLatin1Char('[')) + QString(3000, QLatin1Char(']'));
    const struct
    {
        QString content;
        bool legacy;
        QString stored;
    } rows[] = {
        { "", false, R"([{"insert":"\n"}])" },
        { "[]", true, R"([{"insert":"[]\n"}])" },
        { R"({"insert":"x\n"})", true, R"([{"insert":"{\"insert\":\"x\\n\"}\n"}])" },
        { "42", true, R"([{"insert":"42\n"}])" },
        { "old note\nsecond line", true, R"([{"insert":"old note\nsecond line\n"}])" },
        { "ends with break\n", true, R"([{"insert":"ends with break\n\n"}])" },
        { R"([{"insert":"one line\n"}])", false, R"([{"insert":"one line\n"}])" },
        { R"([{"insert":"no break"}])", false, R"([{"insert":"no break\n"}])" },
        { R"([{"insert":"a"},{"insert":"b"},{"insert":"\n"}])", false, R"([{"insert":"ab\n"}])" },
        { R"( [ {"attributes":{"bold":true},"insert":"x"} , {"insert":"\n","attributes":null} ] )", false,
            R"([{"insert":"x","attributes":{"bold":true}},{"insert":"\n"}])" },
        // wrong kinds
        { R"([{"insert":5}])", true, R"([{"insert":"[{\"insert\":5}]\n"}])" },
        { R"([{"retain":3}])", true, R"([{"insert":"[{\"retain\":3}]\n"}])" },
        { R"([{"insert":"a","attributes":[1]}])", true,
            R"([{"insert":"[{\"insert\":\"a\",\"attributes\":[1]}]\n"}])" },
        { R"([{"insert":{}}])", true, R"([{"insert":"[{\"insert\":{}}]\n"}])" },
        { R"(["a\n"])", true, R"([{"insert":"[\"a\\n\"]\n"}])" },
        { R"([{"insert":"a\n"})", true, R"([{"insert":"[{\"insert\":\"a\\n\"}\n"}])" },
        // an embed made only of a bad colour is nothing once cleaned
        { R"([{"insert":{"color":"red"}},{"insert":"\n"}])", true,
            R"([{"insert":"[{\"insert\":{\"color\":\"red\"}},{\"insert\":\"\\n\"}]\n"}])" },
        // colours: bad ones go with their key, good ones stay as written
        { R"([{"insert":"x","attributes":{"bold":true,"color":"red"}},{"insert":"\n"}])", false,
            R"([{"insert":"x","attributes":{"bold":true}},{"insert":"\n"}])" },
        { R"([{"insert":"x","attributes":{"color":"#abc"}},{"insert":"y\n"}])", false,
            R"([{"insert":"xy\n"}])" },
        { R"([{"insert":"x","attributes":{"background":"#80FF0000","color":"ABCDEF"}},{"insert":"\n"}])",
            false,
            R"([{"insert":"x","attributes":{"background":"#80FF0000","color":"ABCDEF"}},{"insert":"\n"}])" },
        { R"([{"insert":"x","attributes":{"background":5,"color":"#gg0000"}},{"insert":"\n"}])", false,
            R"([{"insert":"x","attributes":{"background":5}},{"insert":"\n"}])" },
        // align "left" is kept apart from no align
        { R"([{"insert":"a"},{"insert":"\n","attributes":{"align":"left"}},{"insert":"b\n"}])", false,
            R"([{"insert":"a"},{"insert":"\n","attributes":{"align":"left"}},{"insert":"b\n"}])" },
        // unknown attributes, nested values and a video come back unchanged
        { R"([{"insert":{"video":"https://v.example/x.mp4"},"attributes":{"width":"320"}},{"insert":"\n","attributes":{"custom":{"a":[1,null,"x"],"b":false},"direction":"rtl"}}])",
            false,
            R"([{"insert":{"video":"https://v.example/x.mp4"},"attributes":{"width":"320"}},{"insert":"\n","attributes":{"custom":{"a":[1,null,"x"],"b":false},"direction":"rtl"}}])" },
        { deep, true, R"([{"insert":")" + deep + R"(\n"}])" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.content.left(120).toStdString());
        bool legacy = false;
        EXPECT_EQ(loadAndEncode(row.content, &legacy), row.stored);
        EXPECT_EQ(legacy, row.legacy);
        // Saving is stable: what was stored loads as a document and is stored again unchanged.
        EXPECT_EQ(loadAndEncode(row.stored, &legacy), row.stored);
        EXPECT_FALSE(legacy);
    }
    LogUtil::setSink({});
}

// Nesting as deep as the JSON reader takes still loads; deeper is legacy text, never a crash.
TEST(DeltaCodec, DeepNestingInsideAttributes)
{
    const auto nested = [](int depth) {
        return R"([{"insert":"a","attributes":{"x":)" + QString(depth, QLatin1Char('['))
            + QString(depth, QLatin1Char(']')) + R"(}},{"insert":"\n"}])";
    };
    bool legacy = true;
    EXPECT_EQ(loadAndEncode(nested(500), &legacy), nested(500));
    EXPECT_FALSE(legacy);
    loadAndEncode(nested(5000), &legacy);
    EXPECT_TRUE(legacy);
}

// The log lines of loading and colour cleaning.
TEST(DeltaCodec, CleaningAndFallbackLogLines)
{
    QStringList lines;
    LogUtil::setSink([&lines](LogUtil::Level, const QString &line) { lines.append(line); });
    loadAndEncode(R"([{"insert":"x","attributes":{"color":"blue"}},{"insert":"\n"}])");
    loadAndEncode(QStringLiteral("plain"));
    LogUtil::setSink({});
    const auto has = [&lines](const QString &start) {
        return std::any_of(
            lines.begin(), lines.end(), [&start](const QString &line) { return line.contains(start); });
    };
    EXPECT_TRUE(has(QStringLiteral("移除无效颜色值: color:blue")));
    EXPECT_TRUE(has(QStringLiteral("解析富文本失败，使用纯文本模式: ")));
}

// The colour test and the cleaning of text, JSON or not.
TEST(DeltaCodec, ColourCleaning)
{
    const struct
    {
        const char *text;
        bool valid;
    } colours[] = { { "#ABCDEF", true }, { "abcdef", true }, { "#80ff00aa", true }, { "#12345678", true },
        { "", false }, { "#", false }, { "red", false }, { "#abc", false }, { "#abcdeg", false },
        { "##abcdef", false }, { "#abcdef0", false }, { " #abcdef", false } };
    for (const auto &row : colours) {
        EXPECT_EQ(DeltaCodec::_isValidHexColor(QString::fromLatin1(row.text)), row.valid) << row.text;
    }
    EXPECT_EQ(DeltaCodec::cleanInvalidColors(QStringLiteral(
                  R"({"list":[{"color":"red","x":{"background":"#ffffff","color":"#12"}}],"color":3})")),
        QStringLiteral(R"({"color":3,"list":[{"x":{"background":"#ffffff"}}]})"));
    // Not JSON: cleaned by pattern, so only bad quoted colour entries go.
    EXPECT_EQ(
        DeltaCodec::cleanInvalidColors(QStringLiteral(R"(x "color" : "red", "background":"#00ff00" y)")),
        QStringLiteral(R"(x , "background":"#00ff00" y)"));
}

// Links and pictures follow the address rule: only http(s) links become anchors and only https
// (or loopback http) images get an address to load; the stored addresses are still kept.
TEST(DeltaCodec, AddressesFollowTheRule)
{
    const struct
    {
        const char *address;
        bool link;
        bool picture;
    } rows[] = {
        { "https://example.com/a", true, true },
        { "http://example.com/a", true, false },
        { "http://127.0.0.1:8080/a.png", true, true },
        { "file:///etc/passwd", false, false },
        { "javascript:alert(1)", false, false },
        { "data:image/png;base64,AAAA", false, false },
        { "relative/a.png", false, false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.address);
        const QString address = DeltaCodec::writeJson(QString::fromLatin1(row.address));
        const QString content = R"([{"insert":"l","attributes":{"link":)" + address
            + R"(}},{"insert":{"image":)" + address + R"(}},{"insert":"\n"}])";
        QTextDocument document;
        DeltaCodec::load(document, content);
        const QList<QTextCharFormat> formats = formatsOf(document);
        ASSERT_EQ(formats.size(), 2);
        EXPECT_EQ(formats[0].isAnchor(), row.link);
        EXPECT_EQ(formats[0].anchorHref(), row.link ? QString::fromLatin1(row.address) : QString());
        ASSERT_TRUE(formats[1].isImageFormat());
        EXPECT_EQ(
            formats[1].toImageFormat().name(), row.picture ? QString::fromLatin1(row.address) : QString());
        EXPECT_EQ(DeltaCodec::encode(document), content);
    }
}

// Formats carry the look of known attributes; eight-digit colours read as CSS does (alpha last).
TEST(DeltaCodec, FormatsShowKnownAttributes)
{
    const QTextCharFormat text = DeltaCodec::charFormat(QJsonDocument::fromJson(
        R"({"bold":true,"italic":true,"strike":true,"script":"super","color":"#80ff0000","background":"00ff00"})")
                                                            .object());
    EXPECT_EQ(text.fontWeight(), QFont::Bold);
    EXPECT_TRUE(text.fontItalic());
    EXPECT_TRUE(text.fontStrikeOut());
    EXPECT_EQ(text.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(text.foreground().color(), QColor(0x80, 0xff, 0x00, 0x00));
    EXPECT_EQ(text.background().color(), QColor(0x00, 0xff, 0x00));
    const QTextBlockFormat line = DeltaCodec::blockFormat(
        QJsonDocument::fromJson(R"({"header":2,"align":"center","list":"checked"})").object());
    EXPECT_EQ(line.headingLevel(), 2);
    EXPECT_EQ(line.alignment(), Qt::AlignHCenter);
    EXPECT_EQ(line.marker(), QTextBlockFormat::MarkerType::Checked);
    EXPECT_EQ(
        DeltaCodec::lineAttributes(line).value(QLatin1String("list")).toString(), QStringLiteral("checked"));
}

// List lines gather into one list per run of a kind and indent; a deeper line nests without
// ending the outer list, and a plain line ends every list.
TEST(DeltaCodec, ListsFollowKindAndIndent)
{
    QTextDocument document;
    DeltaCodec::load(document,
        QStringLiteral(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                       R"({"insert":"a1"},{"insert":"\n","attributes":{"indent":1,"list":"bullet"}},)"
                       R"({"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                       R"({"insert":"c"},{"insert":"\n","attributes":{"list":"checked"}},)"
                       R"({"insert":"d"},{"insert":"\n","attributes":{"list":"unchecked"}},)"
                       R"({"insert":"plain\ne"},{"insert":"\n","attributes":{"list":"checked"}}])"));
    QList<QTextList *> lists;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        lists.append(block.textList());
    }
    ASSERT_EQ(lists.size(), 7);
    ASSERT_NE(lists[0], nullptr);
    EXPECT_EQ(lists[0]->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(lists[2], lists[0]);
    ASSERT_NE(lists[1], nullptr);
    EXPECT_NE(lists[1], lists[0]);
    EXPECT_EQ(lists[1]->format().indent(), 2);
    ASSERT_NE(lists[3], nullptr);
    EXPECT_NE(lists[3], lists[0]);
    EXPECT_EQ(lists[4], lists[3]);
    EXPECT_EQ(lists[5], nullptr);
    ASSERT_NE(lists[6], nullptr);
    EXPECT_NE(lists[6], lists[3]);
}

// Edits made as an editor makes them: formatting part of a run splits it, text typed after an
// image is text and not another image, and the undo history starts empty after a load.
TEST(DeltaCodec, EditsAreWrittenBack)
{
    QTextDocument document;
    DeltaCodec::load(document,
        QStringLiteral(
            R"([{"insert":"hello"},{"insert":{"image":"https://x.example/a.png"}},{"insert":"\n"}])"));
    EXPECT_FALSE(document.isUndoAvailable());
    QTextCursor cursor(&document);
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    cursor.setCharFormat(DeltaCodec::charFormat(QJsonObject { { QStringLiteral("bold"), true } }));
    cursor.setPosition(6);
    cursor.insertText(QStringLiteral("z"));
    EXPECT_EQ(DeltaCodec::encode(document),
        QStringLiteral(R"([{"insert":"h"},{"insert":"el","attributes":{"bold":true}},{"insert":"lo"},)"
                       R"({"insert":{"image":"https://x.example/a.png"}},{"insert":"z\n"}])"));
}

// Characters a document would break a line at ("\r", U+2029, U+FDD0, U+FDD1) stay inside their
// line: a document holding them loads with its lines as stored, and edits around them (text
// typed right after one, formatting over one) write them back as they were.
TEST(DeltaCodec, HeldCharactersStayThroughEdits)
{
    // Written as the Delta tools write them: "\r" escaped, the others as they are.
    QTextDocument document;
    const QString stored = QStringLiteral("[{\"insert\":\"a\\rb\u2029c\ufdd0\ufdd1\\r\\nx\\n\"}]");
    DeltaCodec::load(document, stored);
    EXPECT_EQ(document.blockCount(), 2);
    EXPECT_EQ(DeltaCodec::encode(document), stored);
    EXPECT_EQ(DeltaCodec::plainText(document), QStringLiteral("a\rb\u2029c\ufdd0\ufdd1\r\nx\n"));
    EXPECT_EQ(DeltaCodec::editorLength(document), 11);

    QTextCursor cursor(&document);
    cursor.setPosition(2); // right after the stand-in of "\r"
    EXPECT_TRUE(DeltaCodec::isStandInFormat(cursor.charFormat()));
    cursor.insertText(QStringLiteral("z"), DeltaCodec::typingFormat(cursor.charFormat()));
    cursor.setPosition(5); // right after the stand-in of U+2029, in its own format
    cursor.insertText(QStringLiteral("y"));
    cursor.setPosition(0);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(DeltaCodec::charFormat(QJsonObject { { QStringLiteral("bold"), true } }));
    EXPECT_EQ(DeltaCodec::encode(document),
        QStringLiteral("[{\"insert\":\"a\\rzb\u2029yc\ufdd0\",\"attributes\":{\"bold\":true}},"
                       "{\"insert\":\"\ufdd1\\r\\nx\\n\"}]"));
}

// The counts the editor, the bottom bar and the lists show, and the plain text behind them.
TEST(DeltaCodec, CountsAndPlainText)
{
    const QString image = QStringLiteral(
        R"([{"insert":"ab"},{"insert":{"image":"https://x.example/a.png"}},{"insert":"\n\n"}])");
    const struct
    {
        QString content;
        qsizetype editorLength;
        qsizetype shownCount;
    } rows[] = {
        { "", 1, 0 },
        { R"([{"insert":"abc\n"}])", 4, 3 },
        { image, 5, 3 },
        { "  [not a document]  ", 21, 16 },
        { "  plain  ", 10, 9 },
        { "😀\n", 4, 3 },
        { QString(9999, QLatin1Char('x')), 10000, 9999 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.content.left(40).toStdString());
        QTextDocument document;
        DeltaCodec::load(document, row.content);
        EXPECT_EQ(DeltaCodec::editorLength(document), row.editorLength);
        EXPECT_EQ(DeltaCodec::plainText(document).size(), row.editorLength);
        EXPECT_EQ(DeltaCodec::contentCharacterCount(row.content), row.shownCount);
        const std::optional<QJsonArray> operations
            = RichTextUtil::readDeltaDocument(DeltaCodec::encode(document));
        ASSERT_TRUE(operations);
        EXPECT_EQ(RichTextUtil::plainTextOfDelta(*operations), DeltaCodec::plainText(document));
    }
}

// Cuts to the title and memo limits never leave half of a surrogate pair.
TEST(DetailTextLimits, CutsAtCharacterBoundaries)
{
    const QString emoji = QStringLiteral("😀");
    const QString a249 = QString(249, QLatin1Char('a'));
    const struct
    {
        QString text;
        qsizetype limit;
        QString cut;
    } rows[] = {
        { QString(250, QLatin1Char('a')), 250, QString(250, QLatin1Char('a')) },
        { QString(251, QLatin1Char('a')), 250, QString(250, QLatin1Char('a')) },
        { a249 + emoji, 250, a249 },
        { a249 + emoji + emoji, 251, a249 + emoji },
        { QString(9999, QLatin1Char('b')) + emoji, 10000, QString(9999, QLatin1Char('b')) },
        { emoji, 0, QString() },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(DetailTextLimits::cut(row.text, row.limit), row.cut) << row.text.size() << " " << row.limit;
    }
    EXPECT_EQ(DetailTextLimits::kTitleMaxLength, 250);
}

// Random Delta arrays: canonical documents come back as they went in, and arrays of any shape
// load without a crash, as a document or as legacy text, and then save into a loadable document.
TEST(DeltaCodec, RandomArraysRoundTrip)
{
    LogUtil::setSink([](LogUtil::Level, const QString &) {});
    std::mt19937 random(20250307);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const QStringList texts { "a", "词", "😀", " ", "\"", "\\", "\t", "\u0001", "x y", "\r", "\u2029",
        "\ufdd0", "\ufdd1", "\n" };
    const QStringList inlineSets { "", "", R"({"bold":true})", R"({"color":"#12ab34"})",
        R"({"italic":true,"link":"https://e.example/"})", R"({"zz":[1,{"k":null}]})" };
    const QStringList lineSets { "", R"({"header":1})", R"({"list":"bullet"})",
        R"({"indent":2,"list":"ordered"})", R"({"align":"left"})", R"({"code-block":true})" };
    for (int round = 0; round < 300; ++round) {
        // A canonical document built by the merge rule.
        QJsonArray operations;
        const auto push = [&operations](const QJsonValue &insert, const QString &attributes) {
            const QJsonObject attributeObject = QJsonDocument::fromJson(attributes.toUtf8()).object();
            if (!operations.isEmpty() && insert.isString()) {
                QJsonObject last = operations.last().toObject();
                if (last.value(QLatin1String("insert")).isString()
                    && last.value(QLatin1String("attributes")).toObject() == attributeObject) {
                    last.insert(QStringLiteral("insert"),
                        last.value(QLatin1String("insert")).toString() + insert.toString());
                    operations.replace(operations.size() - 1, last);
                    return;
                }
            }
            QJsonObject operation { { QStringLiteral("insert"), insert } };
            if (!attributeObject.isEmpty()) {
                operation.insert(QStringLiteral("attributes"), attributeObject);
            }
            operations.append(operation);
        };
        const int lines = 1 + pick(5);
        for (int line = 0; line < lines; ++line) {
            for (int run = pick(4); run > 0; --run) {
                if (pick(10) == 0) {
                    push(QJsonObject { { QStringLiteral("image"),
                             QStringLiteral("https://i.example/%1").arg(run) } },
                        inlineSets.at(pick(inlineSets.size())));
                } else {
                    QString text = texts.at(pick(texts.size() - 1));
                    push(text, inlineSets.at(pick(inlineSets.size())));
                }
            }
            push(QStringLiteral("\n"), lineSets.at(pick(lineSets.size())));
        }
        QString canonical = QStringLiteral("[");
        for (qsizetype i = 0; i < operations.size(); ++i) {
            const QJsonObject operation = operations.at(i).toObject();
            canonical += (i > 0 ? QStringLiteral(",") : QString()) + QStringLiteral("{\"insert\":")
                + DeltaCodec::writeJson(operation.value(QLatin1String("insert")));
            if (operation.contains(QLatin1String("attributes"))) {
                canonical += QStringLiteral(",\"attributes\":")
                    + DeltaCodec::writeJson(operation.value(QLatin1String("attributes")));
            }
            canonical += QLatin1Char('}');
        }
        canonical += QLatin1Char(']');
        bool legacy = true;
        ASSERT_EQ(loadAndEncode(canonical, &legacy), canonical);
        ASSERT_FALSE(legacy);

        // Arrays of any shape: operations of wrong kinds, stray keys, nesting.
        QJsonArray junk;
        for (int i = pick(5); i >= 0; --i) {
            const QJsonValue kinds[] = { QJsonValue(texts.at(pick(texts.size()))), QJsonValue(pick(100)),
                QJsonValue(), QJsonValue(true), QJsonValue(QJsonArray { 1, "x" }),
                QJsonValue(QJsonObject { { "image", pick(3) } }) };
            QJsonObject operation;
            if (pick(6) > 0) {
                operation.insert(QStringLiteral("insert"), kinds[pick(6)]);
            }
            if (pick(3) == 0) {
                operation.insert(QStringLiteral("attributes"), kinds[pick(6)]);
            }
            if (pick(6) == 0) {
                operation.insert(QStringLiteral("retain"), 1);
            }
            junk.append(pick(8) == 0 ? kinds[pick(6)] : QJsonValue(operation));
        }
        const QString junkText = QString::fromUtf8(QJsonDocument(junk).toJson(QJsonDocument::Compact));
        const QString stored = loadAndEncode(junkText, &legacy);
        EXPECT_EQ(loadAndEncode(stored, &legacy), stored) << junkText.toStdString();
        EXPECT_FALSE(legacy);
    }
    LogUtil::setSink({});
}

// Attached images are read only from a bracketed JSON array of texts and written back whole.
TEST(SubImagesCodec, ReadAndWrite)
{
    const struct
    {
        QString text;
        QStringList addresses;
    } rows[] = {
        { "", {} },
        { "[]", {} },
        { "null", {} },
        { "https://a/1.png,https://a/2.png", {} },
        { "[1,2]", {} },
        { R"(["https://a/1.png",3])", {} },
        { R"(["https://a/2.png","https://a/1.png","https://a/2.png"])",
            { "https://a/2.png", "https://a/1.png", "https://a/2.png" } },
        { R"( ["https://a/1.png"])", {} },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(SubImagesCodec::read(row.text), row.addresses) << row.text.toStdString();
    }
    EXPECT_EQ(SubImagesCodec::write({}), QStringLiteral("[]"));
    EXPECT_EQ(SubImagesCodec::write({ "https://a/1.png?x=\"y\"", "https://a/2.png" }),
        QStringLiteral(R"(["https://a/1.png?x=\"y\"","https://a/2.png"])"));
}
