#include "ToolkitTestSupport.h"

#include "common/Drive.h"
#include "common/ImageFetchers.h"
#include "common/PixelContrast.h"
#include "core/shell/Hct.h"
#include "core/shell/ThemeInfo.h"
#include "ui/sync/SyncConflictDialog.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>

#include <cmath>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using SyncConflictDialogTest = ToolkitFixture;
using Action = SyncConflictResolveAction;
using S = SyncConflictFieldDisplayStyle;

const QJsonObject kLocal { { "title", "买菜和水果" }, { "serverRev", 3 } };
const QJsonObject kServer { { "title", "买菜和牛奶" }, { "serverRev", 3 } };
const QList<SyncConflictFieldDiff> kTitleDiff { { "title", "买菜和水果", "买菜和牛奶", S::splitTextDiff } };

QStringList labelTexts(QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    return texts;
}

// The top layer once it has faded in (it is drawn through an opacity effect until then).
QImage shownPicture(ModalLayer *layer)
{
    EXPECT_TRUE(QTest::qWaitFor([layer] { return layer->findChildren<QGraphicsOpacityEffect *>().isEmpty(); }));
    return layer->grab().toImage();
}

QStringList rowFields(QWidget *root)
{
    QStringList fields;
    for (const QWidget *row : root->findChildren<QWidget *>(QStringLiteral("conflictRow"))) {
        fields.append(row->property("field").toString());
    }
    return fields;
}
} // namespace

// The three buttons answer their choice; Escape and a click outside leave the dialog open; a
// dialog that goes away with its window answers nothing; without a window nothing is shown.
TEST_F(SyncConflictDialogTest, AnswersOnlyThroughItsButtons)
{
    const struct
    {
        const char *button;
        Action action;
    } rows[] = { { "conflictLater", Action::later }, { "conflictKeepServer", Action::keepServer },
        { "conflictKeepLocal", Action::keepLocal } };
    for (const auto &row : rows) {
        QCoro::Task<std::optional<Action>> asked = SyncConflictDialog::showSyncConflictDialog(
            window, kTitleDiff, QStringLiteral("todo"), kLocal, kServer);
        ASSERT_NE(top(), nullptr) << row.button;
        pressEscape();
        pressOutside();
        ASSERT_NE(top(), nullptr) << row.button;
        EXPECT_FALSE(top()->isDismissible());
        click(find<QWidget>(row.button));
        EXPECT_EQ(top(), nullptr);
        EXPECT_EQ(drive(std::move(asked)), std::optional<Action>(row.action)) << row.button;
    }

    QCoro::Task<std::optional<Action>> orphaned = SyncConflictDialog::showSyncConflictDialog(
        window, kTitleDiff, QStringLiteral("todo"), kLocal, kServer);
    delete window;
    window = nullptr;
    EXPECT_EQ(drive(std::move(orphaned)), std::nullopt);
    openWindow(800, 600);
    EXPECT_EQ(drive(SyncConflictDialog::showSyncConflictDialog(
                  nullptr, kTitleDiff, QStringLiteral("todo"), kLocal, kServer)),
        std::nullopt);
}

// A button's answer arrives once even when the closed dialog is deleted before the answer has
// reached the waiting sync run, as the application's event loop orders it: the deletion's own
// "closed without a choice" must not queue a second resume of the finished run.
TEST_F(SyncConflictDialogTest, AnswersOnceWhenTheClosedDialogIsDeletedFirst)
{
    for (const char *button : { "conflictKeepServer", "conflictKeepLocal", "conflictLater" }) {
        QCoro::Task<std::optional<Action>> asked = SyncConflictDialog::showSyncConflictDialog(
            window, kTitleDiff, QStringLiteral("todo"), kLocal, kServer);
        ASSERT_NE(top(), nullptr);
        QTest::mouseClick(find<QWidget>(button), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const std::optional<Action> answer = drive(std::move(asked));
        settle();
        EXPECT_TRUE(answer.has_value()) << button;
    }
}

// What the dialog says: title, the record's label and name, a row per difference followed by
// the bookkeeping that differs, or the note that nothing can be shown.
TEST_F(SyncConflictDialogTest, ShowsTheRecordAndItsRows)
{
    SyncConflictDialog::show(
        window, {}, QStringLiteral("todo"), { { "title", "" } }, { { "title", "云" } }, {});
    QStringList texts = labelTexts(top());
    EXPECT_TRUE(texts.contains(QStringLiteral("同步冲突")));
    EXPECT_TRUE(texts.contains(QStringLiteral("待办 · 未命名待办")));
    EXPECT_TRUE(texts.contains(QStringLiteral("没有可展示的差异（可能只有同步元字段不同）。")));
    top()->dismiss();
    settle();

    SyncConflictDialog::show(
        window, {}, QStringLiteral("template"), { { "serverRev", 3 } }, { { "serverRev", 4 } }, {});
    texts = labelTexts(top());
    EXPECT_TRUE(texts.contains(QStringLiteral("template · template")));
    EXPECT_EQ(rowFields(top()), QStringList { QStringLiteral("serverRev") });
    EXPECT_TRUE(texts.contains(QStringLiteral("字段（serverRev）")));
    top()->dismiss();
    settle();

    const QList<SyncConflictFieldDiff> diffs { kTitleDiff.first(),
        { "categoryIndexId", "工作", "未知清单（c9）", S::fullValue },
        { "subImages", "null", QJsonArray { "https://img.example.com/a.png" }, S::changedOnly },
        { "content", "a\nb", "a\nc", S::unifiedLineDiff } };
    SyncConflictDialog::show(window, diffs, QStringLiteral("todo"), kLocal, kServer, {});
    EXPECT_EQ(rowFields(top()), (QStringList { "title", "categoryIndexId", "subImages", "content" }));
    texts = labelTexts(top());
    for (const char *expected : { "所属清单（categoryIndexId）", "工作", "未知清单（c9）", "无",
             "差异（+ 本地 / - 云端）", "+ b", "- c" }) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    }
}

// The split view marks what only one side has, red in this device's column and green in the
// server's; the line view marks "+" lines (this device's) green and "-" lines red.
TEST_F(SyncConflictDialogTest, SplitViewIsRedHereGreenThereAndLinesGoBySign)
{
    SyncConflictDialog::show(window, kTitleDiff, QStringLiteral("todo"), kLocal, kServer, {});
    const QList<QTextEdit *> sides = top()->findChildren<QTextEdit *>();
    ASSERT_EQ(sides.size(), 2);
    const auto markedColour = [](QTextEdit *side, const QString &text) {
        QTextCursor cursor(side->document());
        const QString all = side->toPlainText();
        cursor.setPosition(all.indexOf(text) + 1);
        return cursor.charFormat().foreground().color();
    };
    const QColor red = ToolkitTheme::color(ToolkitTheme::data().paint.diffOldText);
    const QColor green = ToolkitTheme::color(ToolkitTheme::data().paint.diffNewText);
    EXPECT_EQ(sides[0]->toPlainText(), QStringLiteral("买菜和水果"));
    EXPECT_EQ(markedColour(sides[0], QStringLiteral("水果")), red);
    EXPECT_EQ(sides[1]->toPlainText(), QStringLiteral("买菜和牛奶"));
    EXPECT_EQ(markedColour(sides[1], QStringLiteral("牛奶")), green);
    top()->dismiss();
    settle();

    SyncConflictDialog::show(window, { { "content", "a\nb", "a\nc", S::unifiedLineDiff } },
        QStringLiteral("todo"), kLocal, kServer, {});
    int bands = 0;
    for (QLabel *label : top()->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("+ b")) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText), green);
            ++bands;
        } else if (label->text() == QStringLiteral("- c")) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText), red);
            ++bands;
        }
    }
    EXPECT_EQ(bands, 2);
}

// "稍后" is written in the divider colour, in a tone of it that reads at 3:1 on the dialog, in
// every theme, light and dark.
TEST_F(SyncConflictDialogTest, LaterReadsInAToneOfTheDividerColour)
{
    SyncConflictDialog::show(window, kTitleDiff, QStringLiteral("todo"), kLocal, kServer, {});
    shownPicture(top());
    auto *later = find<QWidget>("conflictLater");
    ASSERT_NE(later, nullptr);
    for (int theme = 0; theme < 14; ++theme) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(testing::Message() << theme << (dark ? " dark" : " light"));
            ToolkitTheme::setDataForTests(
                ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, theme }, dark));
            settle();
            const QImage picture = shownPicture(top());
            const IconInk text = iconInk(picture, QRect(later->mapTo(top(), QPoint()), later->size()));
            EXPECT_GE(text.contrast, 3.0);
            // Not the secondary text's tone, which reads at 4.5:1: as near the divider as 3:1 allows.
            EXPECT_LT(text.contrast, 4.5);
            const Hct divider = Hct::fromArgb(ToolkitTheme::scheme().outlineVariant);
            const Hct shown = Hct::fromArgb(text.ink);
            if (divider.chroma() > 4 && shown.chroma() > 4) {
                const double apart = std::fabs(shown.hue() - divider.hue());
                EXPECT_LE(std::min(apart, 360 - apart), 10);
            }
        }
    }
    ToolkitTheme::setDataForTests(std::nullopt);
}

// A picture that cannot be had shows the picture icon on a faint square; one that loads does not.
TEST_F(SyncConflictDialogTest, APictureThatCannotBeHadShowsTheBrokenPictureIcon)
{
    ImageUtil::setFetcher(std::make_shared<RecordingImageFetcher>(true));
    const QList<SyncConflictFieldDiff> diffs { { "subImages", QJsonArray { "file:///tmp/a.png" },
        QJsonArray { "https://img.example.com/b.png" }, S::changedOnly } };
    SyncConflictDialog::show(window, diffs, QStringLiteral("todo"), kLocal, kServer, {});
    const QList<QWidget *> tiles = top()->findChildren<QWidget *>(QStringLiteral("conflictImage"));
    ASSERT_EQ(tiles.size(), 2);
    const QList<NetworkImageView *> refused = tiles[0]->findChildren<NetworkImageView *>();
    ASSERT_EQ(refused.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.first()->failed(); }));
    // The icon reads on its square, light and dark.
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ToolkitTheme::setDataForTests(ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, 0 }, dark));
        const QImage picture = shownPicture(top());
        const QPoint centre = tiles[0]->mapTo(top(), tiles[0]->rect().center());
        EXPECT_GE(iconInk(picture, QRect(centre - QPoint(9, 9), QSize(18, 18))).contrast, 3.0);
    }
    ToolkitTheme::setDataForTests(std::nullopt);
    EXPECT_TRUE(tiles[1]->findChild<NetworkImageView *>()->hasImage());
    EXPECT_FALSE(tiles[1]->findChild<NetworkImageView *>()->failed());
    ImageUtil::setFetcher(nullptr);
}
