#include "ToolkitTestSupport.h"

#include "core/me/GlobalSetting.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/LoadingOverlay.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/ToastCard.h"
#include "ui/toolkit/ToastPresenter.h"
#include "ui/toolkit/ToolkitSetup.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class ToastTest : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        ToolkitSetup::install(window);
    }
    ToastPresenter *presenter() { return ToastPresenter::of(window); }
    void setCorner(qint64 value)
    {
        globalProviderContainer().read(globalSettingProvider).saveToastPosition(value);
    }
};
} // namespace

// Blank messages show nothing; the setting picks the corner at every card, anything unknown
// meaning top right; a card moved by a changed setting stays where it is.
TEST_F(ToastTest, CornerFromSettingAtEveryCard)
{
    ToastUtil::showError(QStringLiteral("  \n "));
    ToastUtil::showInfo(QString());
    EXPECT_TRUE(presenter()->cards().isEmpty());

    ToastUtil::showInfo(QStringLiteral("默认"));
    ToastCard *first = presenter()->cards().last();
    EXPECT_EQ(first->corner(), ToastCorner::topRight);
    EXPECT_EQ(first->target().topLeft(), QPoint(1280 - 380, 20));

    setCorner(7);
    ToastUtil::showInfo(QStringLiteral("七"));
    EXPECT_EQ(presenter()->cards().last()->corner(), ToastCorner::topRight);

    setCorner(2);
    ToastUtil::showSuccess(QStringLiteral("左下"));
    ToastCard *bottomLeft = presenter()->cards().last();
    EXPECT_EQ(bottomLeft->corner(), ToastCorner::bottomLeft);
    EXPECT_EQ(bottomLeft->target(), QRect(20, 800 - 96 - 40, 360, 96));
    EXPECT_EQ(first->corner(), ToastCorner::topRight);
    EXPECT_EQ(first->target().topLeft(), QPoint(900, 20));
}

// Two quick errors stack apart in a top corner (never off the window, never one over the other);
// in a bottom corner the second covers the first at the same place, drawn above it. Each leaves
// 3 seconds after it came.
TEST_F(ToastTest, StackAndLifetime)
{
    const struct
    {
        qint64 setting;
        int firstTop, secondTop;
    } rows[] = { { 0, 20, 126 }, { 3, 664, 664 } };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.setting);
        setCorner(row.setting);
        ToastUtil::showError(QStringLiteral("一"));
        clock->advance(1000);
        ToastUtil::showError(QStringLiteral("二"));
        auto shown = presenter()->cards();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0]->target().top(), row.firstTop);
        EXPECT_EQ(shown[1]->target().top(), row.secondTop);
        EXPECT_EQ(shown[0]->target().intersects(shown[1]->target()), row.firstTop == row.secondTop);
        // The newer card is drawn above the older one, also after a dialog opens and closes.
        const QObjectList stacking = window->children();
        EXPECT_GT(stacking.indexOf(shown[1]), stacking.indexOf(shown[0]));
        host()->push(new QWidget, ModalHost::Options {})->dismiss();
        EXPECT_GT(window->children().indexOf(shown[1]), window->children().indexOf(shown[0]));
        clock->advance(2000);
        shown = presenter()->cards();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0]->message(), QStringLiteral("二"));
        // The one left moves into the freed place (or stays where it stood).
        EXPECT_EQ(shown[0]->target().top(), row.firstTop);
        clock->advance(1000);
        EXPECT_TRUE(presenter()->cards().isEmpty());
    }
}

// A card never lies over the top bar of the dialog on top, where its close control is: cards
// shown while it is open start below that bar, and those already shown move there when it opens
// and back when it closes.
TEST_F(ToastTest, CardsKeepTheTopDialogsBarClear)
{
    const QRect page(256, 80, 768, 640);
    const QRect bar(page.topLeft(), QSize(page.width(), 56));
    ToastUtil::showInfo(QStringLiteral("先来的"));
    ToastCard *earlier = presenter()->cards().last();
    ASSERT_TRUE(earlier->target().intersects(bar)) << "the case needs a card where the bar will be";

    ModalHost::Options options;
    options.place = [page](const QSize &) { return page; };
    ModalLayer *layer = host()->push(new QWidget, options);
    EXPECT_FALSE(earlier->target().intersects(bar));
    ToastUtil::showError(QStringLiteral("后来的"));
    for (ToastCard *card : presenter()->cards()) {
        EXPECT_FALSE(card->target().intersects(bar)) << card->message().toStdString();
    }

    layer->dismiss();
    EXPECT_EQ(earlier->target().top(), 20);
}

// Kinds: titles, colours, shapes; the close button ends a card at once.
TEST_F(ToastTest, KindsAndClose)
{
    ToastUtil::showWarning(QStringLiteral("小心"));
    ToastCard *warning = presenter()->cards().last();
    EXPECT_EQ(warning->findChild<QLabel *>("toastTitle")->text(), QStringLiteral("警告"));
    EXPECT_EQ(ToastCard::colorOf(ToastType::warning), ToastCard::colorOf(ToastType::error));
    EXPECT_EQ(warning->border().radii().bottomLeft, 5);
    ToastUtil::showInfo(QStringLiteral("看"));
    ToastCard *info = presenter()->cards().last();
    EXPECT_EQ(info->findChild<QLabel *>("toastTitle")->text(), QStringLiteral("提示"));
    EXPECT_EQ(info->border().radii().topLeft, 8);
    EXPECT_EQ(info->border().radii().bottomRight, 0);
    EXPECT_EQ(ToastCard::titleOf(ToastType::success), QStringLiteral("成功"));
    EXPECT_EQ(ToastCard::titleOf(ToastType::error), QStringLiteral("错误"));
    click(warning->findChild<QToolButton *>("toastClose"));
    EXPECT_EQ(presenter()->cards(), (QList<ToastCard *> { info }));
    // A long text makes the card taller instead of cutting it off.
    ToastUtil::showError(QStringList(12, QStringLiteral("https://example.com/image.png")).join(u'\n'));
    EXPECT_GT(presenter()->cards().last()->target().height(), 96);
}

// Each kind's progress bar runs in its own colour over the FFF3F3F3 track: at half its life the
// left of the bar is coloured and the right still the track.
TEST_F(ToastTest, ProgressBarColours)
{
    const QList<std::pair<ToastType, QRgb>> kinds { { ToastType::info, 0xFF0066FF }, { ToastType::success, 0xFF01CB67 },
        { ToastType::warning, 0xFFFE355C }, { ToastType::error, 0xFFFE355C } };
    for (const auto &[type, argb] : kinds) {
        SCOPED_TRACE(ToastCard::titleOf(type).toStdString());
        EXPECT_EQ(ToastCard::progressColorOf(type).rgba(), argb);
        ToastUtil::showToast(QStringLiteral("进度"), type);
        ToastCard *card = presenter()->cards().last();
        auto *progress = card->findChild<QVariantAnimation *>(QStringLiteral("toastProgress"));
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->duration(), ToastCard::kLifeMs);
        progress->pause();
        progress->setCurrentTime(ToastCard::kLifeMs / 2);
        const QImage shot = card->grab().toImage();
        const int y = shot.height() - 2;
        EXPECT_EQ(shot.pixel(shot.width() / 4, y), argb);
        EXPECT_EQ(shot.pixel(shot.width() * 3 / 4, y), 0xFFF3F3F3u);
    }
}

// The loading indicator: one at a time with the latest text; it takes presses meant for the
// page and stays until dismissed; cards still show above it.
TEST_F(ToastTest, LoadingOverlay)
{
    auto *button = new QPushButton(QStringLiteral("下面"), window);
    button->setGeometry(600, 380, 80, 40);
    button->show();
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });

    ToastUtil::show(QStringLiteral("准备上传"));
    ToastUtil::show(QStringLiteral("正在上传"));
    settle();
    EXPECT_EQ(window->findChildren<LoadingOverlay *>().size(), 1);
    EXPECT_EQ(presenter()->loading()->status(), QStringLiteral("正在上传"));
    QTest::mouseClick(window->childAt(640, 400), Qt::LeftButton);
    pressEscape();
    EXPECT_EQ(pressed, 0);
    EXPECT_NE(presenter()->loading(), nullptr);
    ToastUtil::showError(QStringLiteral("失败"));
    ToastCard *card = presenter()->cards().last();
    EXPECT_GT(window->children().indexOf(card), window->children().indexOf(presenter()->loading()));

    ToastUtil::dismiss();
    settle();
    EXPECT_EQ(presenter()->loading(), nullptr);
    click(button);
    EXPECT_EQ(pressed, 1);
}

// A card lies inside the window at every size and with a sheet open, its long text wrapped.
TEST_F(ToastTest, CardsStayInsideTheWindow)
{
    const QString message = QStringLiteral("待办同步失败（连接被拒绝），本地修改已保留，下次同步会自动重试");
    for (const QSize size : { QSize(1000, 750), QSize(800, 600), QSize(1920, 1080), QSize(420, 500) }) {
        SCOPED_TRACE(size.width());
        openWindow(size.width(), size.height());
        ToolkitSetup::install(window);
        auto *content = new QWidget;
        content->setMinimumSize(300, 300);
        CustomSheetOptions options;
        options.title = QStringLiteral("修改标签");
        BottomSheetUtil::showCustomBottomSheet(window, content, options);
        settle();
        ToastUtil::showWarning(message);
        settle();
        ToastCard *card = presenter()->cards().last();
        card->moveTo(card->target(), false);
        settle();
        EXPECT_TRUE(window->rect().contains(card->geometry())) << card->geometry().x() << "," << card->geometry().y()
                                                                << " " << card->width() << "x" << card->height();
        EXPECT_EQ(card->width(), int(ToastGeometry::kWidth));
    }
}
