#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/ConvertUtil.h"
#include "core/toolkit/GenerateUtil.h"
#include "core/toolkit/RichTextUtil.h"
#include "core/toolkit/TitlePinyinUtil.h"

#include "common/TestEnvironment.h"

#include <QCoroTask>
#include <QHash>
#include <QRegularExpression>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
class ToolkitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!SpUtil::instance()) {
            ASSERT_NE(
                QCoro::waitFor(SpUtil::initAt(test::processTempDir() + QStringLiteral("/toolkit.json"))),
                nullptr);
        }
        QCoro::waitFor(SpUtil::remove(QStringLiteral("color_theme_color")));
        LogUtil::setSink([this](LogUtil::Level level, const QString &line) {
            if (level == LogUtil::Level::Error) {
                errors.append(line);
            }
        });
    }
    void TearDown() override
    {
        LogUtil::setSink({});
        SpUtil::flush();
    }
    QStringList errors;
};

QString argbText(const QColor &c)
{
    return QStringLiteral("%1").arg(c.rgba(), 8, 16, QLatin1Char('0'));
}
} // namespace

// Random texts come from the 62-letter alphabet in the asked length; steps stay in 10000..19999;
// digests are MD5 of the UTF-8 bytes; new colours are opaque 8-digit lower-case texts.
TEST_F(ToolkitTest, GeneratedValues)
{
    EXPECT_EQ(GenerateUtil::generateRandomStr(0), QString());
    EXPECT_EQ(GenerateUtil::generateRandomStr(-3), QString());
    const QRegularExpression alphabet(QStringLiteral("^[0-9a-zA-Z]{37}$"));
    EXPECT_TRUE(alphabet.match(GenerateUtil::generateRandomStr(37)).hasMatch());

    qint64 low = 20000, high = 0;
    for (int i = 0; i < 20000; ++i) {
        const qint64 delta = GenerateUtil::generateTrendDelta();
        low = std::min(low, delta);
        high = std::max(high, delta);
    }
    EXPECT_GE(low, 10000);
    EXPECT_LE(high, 19999);

    EXPECT_EQ(GenerateUtil::generateMd5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(
        GenerateUtil::generateMd5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(
        GenerateUtil::generateMd5(QStringLiteral("中")), QStringLiteral("aed1dfbc31703955e64806b799b67645"));

    const QRegularExpression colour(QStringLiteral("^ff[0-9a-f]{6}$"));
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(colour.match(GenerateUtil::generateCategoryColorStr()).hasMatch());
        EXPECT_EQ(GenerateUtil::generateCategoryColor().alpha(), 255);
    }
}

// Colour texts are read as ARGB in either case; six digits give alpha 0; empty and unreadable
// texts fall back to the theme colour, and only the unreadable one is logged.
TEST_F(ToolkitTest, ColourTexts)
{
    struct Case
    {
        QString text;
        QString argb;
        bool logged;
    } cases[] = {
        { QStringLiteral("ff3C9566"), QStringLiteral("ff3c9566"), false },
        { QStringLiteral("ff3c9566"), QStringLiteral("ff3c9566"), false },
        { QStringLiteral("3c9566"), QStringLiteral("003c9566"), false },
        { QStringLiteral("80FF0000"), QStringLiteral("80ff0000"), false },
        { QString(), QStringLiteral("ff3c9566"), false },
        { QStringLiteral("red"), QStringLiteral("ff3c9566"), true },
    };
    for (const Case &c : cases) {
        errors.clear();
        EXPECT_EQ(argbText(ColorUtil::fromTag(Tag { .color = c.text })), c.argb) << c.text.toStdString();
        EXPECT_EQ(argbText(ColorUtil::fromCategory(CategoryEntity { .color = c.text })), c.argb);
        EXPECT_EQ(errors.size(), c.logged ? 2 : 0) << c.text.toStdString();
    }
    EXPECT_EQ(argbText(ColorUtil::fromCategory(std::nullopt)), QStringLiteral("ff3c9566"));

    // The theme colour follows the setting, and an unreadable setting gives the default.
    QCoro::waitFor(SpUtil::putString(QStringLiteral("color_theme_color"), QStringLiteral("ff112233")));
    EXPECT_EQ(argbText(ColorUtil::fromTag(Tag {})), QStringLiteral("ff112233"));
    QCoro::waitFor(SpUtil::putString(QStringLiteral("color_theme_color"), QStringLiteral("nonsense")));
    EXPECT_EQ(argbText(ColorUtil::fromTag(Tag {})), QStringLiteral("ff3c9566"));
}

// Text on a colour is black or white, more transparent the nearer the colour is to mid grey;
// a see-through colour is judged as it looks over the background.
TEST_F(ToolkitTest, ForegroundColour)
{
    const QColor white(255, 255, 255), black(0, 0, 0);
    struct Case
    {
        QColor color, background, expected;
    } cases[] = {
        { white, black, QColor(0, 0, 0, 191) },
        { black, white, QColor(255, 255, 255, 191) },
        { QColor(128, 128, 128), white, QColor(255, 255, 255, 255) },
        { QColor(129, 129, 129), white, QColor(0, 0, 0, 254) },
        { QColor(0, 0, 0, 0), white, QColor(0, 0, 0, 191) },
        { QColor(0, 0, 0, 0), black, QColor(255, 255, 255, 191) },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ColorUtil::getFgColor(c.color, c.background).rgba(), c.expected.rgba())
            << argbText(c.color).toStdString();
    }
}

// Keys are ordered by UTF-16 code units, a prefix first, whatever the map type.
TEST_F(ToolkitTest, SortMapByCodeUnits)
{
    const QVariantMap variants { { QStringLiteral("a"), 1 }, { QStringLiteral("B"), 2 },
        { QStringLiteral("ab"), 3 } };
    QStringList keys;
    for (const auto &[key, value] : ConvertUtil::sortMap(variants)) {
        keys.append(key + QLatin1Char('=') + value.toString());
    }
    EXPECT_EQ(keys, (QStringList { "B=2", "a=1", "ab=3" }));

    QHash<QString, QString> hash;
    for (const char *k : { "timestamp", "sign", "b", "中", "Z", "_" }) {
        hash.insert(QString::fromUtf8(k), QString());
    }
    keys.clear();
    for (const auto &entry : ConvertUtil::sortMap(hash)) {
        keys.append(entry.first);
    }
    EXPECT_EQ(keys, (QStringList { "Z", "_", "b", "sign", "timestamp", "中" }));
}

// Pinyin keys join toneless syllables, keep other characters as typed and lower-case the whole;
// the index letter is the key's first Latin letter, else "#".
TEST_F(ToolkitTest, PinyinKeysAndInitials)
{
    struct Case
    {
        const char *title, *key, *initial;
    } cases[] = {
        { "", "", "#" },
        { "   ", "", "#" },
        { "  apple", "apple", "A" },
        { "中国", "zhongguo", "Z" },
        { "阿姨", "ayi", "A" },
        { "Hello 世界!", "hello shijie!", "H" },
        { "你好，世界", "nihao，shijie", "N" },
        { "愛心", "aixin", "A" },
        { "〇号", "linghao", "L" },
        { "3点开会", "3diankaihui", "#" },
        { "😀笑", "😀xiao", "#" },
        { "Émile", "émile", "#" },
        { "绿色", "luse", "L" },
    };
    for (const Case &c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(TitlePinyinUtil::buildPinyinKey(title), QString::fromUtf8(c.key)) << c.title;
        EXPECT_EQ(TitlePinyinUtil::buildInitial(title), QString::fromUtf8(c.initial)) << c.title;
    }
}

// Delta JSON gives its text (one mark per embed); anything the editor would not load is shown,
// trimmed, as the text it is.
TEST_F(ToolkitTest, PlainTextOfStoredContent)
{
    const QString embed(QChar(RichTextUtil::kEmbedCharacter));
    struct Case
    {
        QString content, plain;
        bool document;
    } cases[] = {
        { QString(), QString(), false },
        { QStringLiteral("  word  "), QStringLiteral("word"), false },
        { QStringLiteral("[]"), QStringLiteral("[]"), false },
        { QStringLiteral(" {\"insert\":\"x\"} "), QStringLiteral("{\"insert\":\"x\"}"), false },
        { QStringLiteral("[{\"retain\":3}]"), QStringLiteral("[{\"retain\":3}]"), false },
        { QStringLiteral("[{\"insert\":5}]"), QStringLiteral("[{\"insert\":5}]"), false },
        { QStringLiteral("[{\"insert\":{}}]"), QStringLiteral("[{\"insert\":{}}]"), false },
        { QStringLiteral("[{\"insert\":\"x\",\"attributes\":\"bold\"}]"),
            QStringLiteral("[{\"insert\":\"x\",\"attributes\":\"bold\"}]"), false },
        { QStringLiteral("[{\"insert\":\"  Hello\\n\"}]"), QStringLiteral("Hello"), true },
        { QStringLiteral("[{\"insert\":\"标题\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},"
                         "{\"insert\":{\"image\":\"https://x/y.png\"}},{\"insert\":\"\\n第二行\\n\"}]"),
            QStringLiteral("标题\n") + embed + QStringLiteral("\n第二行"), true },
        { QStringLiteral("[{\"insert\":\"no final break\",\"attributes\":null}]"),
            QStringLiteral("no final break"), true },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RichTextUtil::getPlainTextFromQuillContent(c.content), c.plain) << c.content.toStdString();
        EXPECT_EQ(RichTextUtil::readDeltaDocument(c.content).has_value(), c.document)
            << c.content.toStdString();
    }
    // The untrimmed reading ends every document with a line break, as the editor does.
    const auto doc = RichTextUtil::readDeltaDocument(
        QStringLiteral("[{\"insert\":\"a\"},{\"insert\":{\"image\":\"u\"}}]"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(RichTextUtil::plainTextOfDelta(*doc), QStringLiteral("a") + embed + QStringLiteral("\n"));
}
