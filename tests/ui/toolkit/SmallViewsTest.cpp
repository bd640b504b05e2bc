#include "ToolkitTestSupport.h"

#include "ui/toolkit/AnimatedSwitcherSize.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/SimpleBottomBar.h"
#include "ui/toolkit/SimpleToggleSwitch.h"
#include "ui/toolkit/ToolTipUtil.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVariantAnimation>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using SmallViewsTest = ToolkitFixture;

// Runs a view's animation to its end without waiting.
void finish(QObject *owner)
{
    for (auto *a : owner->findChildren<QVariantAnimation *>()) {
        if (a->state() == QAbstractAnimation::Running) {
            a->setCurrentTime(a->duration());
        }
    }
}
} // namespace

// The squircle fills its rectangle, keeps its corners clear, and with smoothness 0 is the
// ordinary rounded rectangle.
TEST(HarmonyShape, Paths)
{
    const QRectF r(10, 20, 200, 100);
    for (double s : { 0.0, 0.6, 1.0 }) {
        const QPainterPath path = HarmonyRectangleBorder({ 16, 16, 16, 16 }, std::nullopt, s).path(r);
        EXPECT_NEAR(path.boundingRect().left(), r.left(), 0.01) << s;
        EXPECT_NEAR(path.boundingRect().bottom(), r.bottom(), 0.01) << s;
        EXPECT_TRUE(path.contains(r.center()));
        EXPECT_FALSE(path.contains(r.topLeft() + QPointF(1, 1)));
        EXPECT_TRUE(path.contains(QPointF(r.center().x(), r.top() + 0.5)));
    }
    QPainterPath plain;
    plain.addRoundedRect(r, 16, 16);
    const QPainterPath circular = HarmonyRectangleBorder({ 16, 16, 16, 16 }, std::nullopt, 0).path(r);
    for (const QPointF probe : { QPointF(13, 23), QPointF(15, 25), QPointF(206, 116), QPointF(30, 22) }) {
        EXPECT_EQ(circular.contains(probe), plain.contains(probe)) << probe.x() << "," << probe.y();
    }
    // The pill: ends fully round whatever the radius asked.
    const QPainterPath pill = HarmonyCircleBorder().path(QRectF(0, 0, 60, 12));
    EXPECT_FALSE(pill.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(pill.contains(QPointF(6, 6)));
    // Only the top corners of a rising sheet are round.
    const QPainterPath sheet = HarmonyRectangleBorder::top(16).path(r);
    EXPECT_TRUE(sheet.contains(r.bottomLeft() + QPointF(0.5, -0.5)));
    EXPECT_FALSE(sheet.contains(r.topLeft() + QPointF(0.5, 0.5)));
}

// A tooltip built from a user's or the server's text shows that text as typed: markup, entities
// and line breaks included, and nothing is loaded for an image tag; plain text stays as it is.
TEST(ToolTipText, ShowsTextLiterally)
{
    const QString cases[] = {
        QStringLiteral("工作"),
        QStringLiteral("<b>粗体</b>"),
        QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\">图"),
        QStringLiteral("<qt>a &amp; b</qt>"),
        QStringLiteral("a < b && c > d"),
        QStringLiteral("<i>两\n行</i>"),
        QStringLiteral("https://images.example.com/a.png?x=<1>"),
    };
    for (const QString &text : cases) {
        const QString tip = ToolTipUtil::plainText(text);
        // What a tooltip label shows: rich text when the tip looks like markup, else the tip.
        const QString shown
            = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        EXPECT_EQ(shown, text) << text.toStdString();
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(tip, text);
        } else {
            EXPECT_FALSE(tip.contains(QStringLiteral("<img"))) << text.toStdString();
        }
    }
    QLabel label;
    ToolTipUtil::setPlainToolTip(&label, cases[1]);
    EXPECT_EQ(QTextDocumentFragment::fromHtml(label.toolTip()).toPlainText(), cases[1]);
}

// Created hidden it takes no room; shown, it grows to the child's height; hidden again, no room.
TEST_F(SmallViewsTest, AnimatedVisibility)
{
    auto *holder = new QWidget(window);
    holder->setGeometry(0, 0, 300, 300);
    auto *column = new QVBoxLayout(holder);
    auto *child = new QLabel(QStringLiteral("内容"));
    child->setFixedHeight(40);
    auto *v = new MyAnimatedVisibility(child, false, 300, holder);
    column->addWidget(v);
    column->addStretch(1);
    holder->show();
    settle();
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(v->progress(), 0);
    v->setShown(true);
    EXPECT_TRUE(v->isVisible());
    finish(v);
    settle();
    EXPECT_EQ(v->progress(), 1);
    EXPECT_EQ(v->height(), 40);
    v->setShown(true); // no change, no animation
    EXPECT_EQ(v->findChild<QVariantAnimation *>()->state(), QAbstractAnimation::Stopped);
    v->setShown(false);
    finish(v);
    settle();
    EXPECT_FALSE(v->isVisible());
}

// A shown child that grows later (its content arrived) is given its new height whole, not cut to
// the height it had.
TEST_F(SmallViewsTest, AnimatedVisibilityFollowsItsChildsNewHeight)
{
    auto *holder = new QWidget(window);
    holder->resize(200, 300);
    auto *column = new QVBoxLayout(holder);
    auto *child = new QLabel(QStringLiteral("内容"));
    child->setFixedHeight(40);
    auto *v = new MyAnimatedVisibility(child, true, 300, holder);
    column->addWidget(v);
    column->addStretch(1);
    holder->show();
    settle();
    ASSERT_EQ(v->height(), 40);
    child->setFixedHeight(80);
    settle();
    EXPECT_EQ(v->height(), 80);
    EXPECT_EQ(child->height(), 80);
}

// Switching tabs and back finds the first tab as it was left (same widget, same text).
TEST_F(SmallViewsTest, FadeIndexedStackKeepsPages)
{
    int built = 0;
    auto make = [&built] {
        return [&built]() -> QWidget * {
            ++built;
            return new QLineEdit;
        };
    };
    FadeIndexedStack stack({ make(), make() }, 300, window);
    stack.setIndex(0);
    auto *first = static_cast<QLineEdit *>(stack.page(0));
    first->setText(QStringLiteral("草稿"));
    stack.setIndex(1);
    stack.setIndex(0);
    EXPECT_EQ(stack.page(0), first);
    EXPECT_EQ(first->text(), QStringLiteral("草稿"));
    EXPECT_EQ(built, 2);
}

// Toggle geometry in the widgets: the pill cut to its segment, no labels no room, the segment
// width from the longest label.
TEST_F(SmallViewsTest, Toggles)
{
    auto *holder = new QWidget(window);
    holder->setGeometry(0, 0, 100, 60);
    QList<int> taps;
    auto *row = new SimpleToggleSwitch(
        0, { "日", "周" }, [&taps](int i) { taps << i; }, 60, 80, holder);
    row->setGeometry(0, 0, 100, 40);
    holder->show();
    settle();
    EXPECT_EQ(row->indicatorRect().width(), 50);
    EXPECT_EQ(row->indicatorRect().left(), 0);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(75, 10));
    EXPECT_EQ(taps, (QList<int> { 1 }));
    row->setSelected(1);
    EXPECT_EQ(row->indicatorRect().left(), 50);
    SimpleToggleSwitch empty(0, {}, {}, 60, 80);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));

    QVariant chosen;
    MyToggleSwitch mode(MyToggleSwitchSize::large, 0, { 0, 1, 2 }, { "系统", "白天", "夜晚" },
        [&chosen](const QVariant &v) { chosen = v; });
    EXPECT_EQ(mode.segmentWidth(), 48);
    EXPECT_EQ(mode.size(), QSize(144, 32));
    QTest::mouseClick(&mode, Qt::LeftButton, {}, QPoint(120, 16));
    EXPECT_EQ(chosen, QVariant(2));
    EXPECT_EQ(MyToggleSwitch(MyToggleSwitchSize::small, 0, { 0 }, { "a" }, {}).height(), 28);
}

// A change of selection gives the slot's icon a new key, so it cross-fades.
TEST_F(SmallViewsTest, BottomBarRekeysOnSelection)
{
    QList<int> tapped;
    SimpleBottomBar bar([&tapped](int page) { tapped << page; }, window);
    const QList<BottomBarItem> items { { "task_on", "task_off", 1 }, { "calendar_on", "calendar_off", 2 } };
    bar.setItems(items, 1, Qt::blue, Qt::gray, Qt::white);
    EXPECT_EQ(bar.iconKey(0), QStringLiteral("bottom_bar_item_1_true"));
    EXPECT_EQ(bar.iconKey(1), QStringLiteral("bottom_bar_item_2_false"));
    auto *firstButton = bar.buttons()[0];
    bar.setItems(items, 2, Qt::blue, Qt::gray, Qt::white);
    EXPECT_EQ(bar.buttons()[0], firstButton);
    EXPECT_EQ(bar.iconKey(0), QStringLiteral("bottom_bar_item_1_false"));
    EXPECT_EQ(bar.iconKey(1), QStringLiteral("bottom_bar_item_2_true"));
    bar.buttons()[1]->click();
    EXPECT_EQ(tapped, (QList<int> { 2 }));

    // The other mode's colours on the same selection: each icon is painted in them.
    bar.setItems(items, 2, Qt::red, Qt::green, Qt::black);
    const auto tint = [&bar](int slot) {
        const auto *shown = qobject_cast<QLabel *>(bar.buttons()[slot]->findChild<AnimatedSwitcherSize *>()->child());
        const QImage icon = shown->pixmap().toImage();
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                if (icon.pixelColor(x, y).alpha() == 255) {
                    return icon.pixelColor(x, y).rgb();
                }
            }
        }
        return QColor(Qt::transparent).rgb();
    };
    EXPECT_EQ(tint(0), QColor(Qt::green).rgb());
    EXPECT_EQ(tint(1), QColor(Qt::red).rgb());
}

// The empty placeholder shows its second text only when there is one.
TEST_F(SmallViewsTest, EmptyPlaceholder)
{
    EmptyWidget plain(QStringLiteral("暂无内容"));
    EXPECT_EQ(plain.findChildren<QLabel *>().size(), 1);
    EmptyWidget withSub(QStringLiteral("暂无内容"), QStringLiteral("点击右下角添加"), 300);
    EXPECT_EQ(withSub.findChildren<QLabel *>().size(), 2);
    EXPECT_EQ(withSub.height(), 300);
}
