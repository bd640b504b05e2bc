#include "../lists/SidePanelTestSupport.h"

#include "common/PixelContrast.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/shell/ThemeInfo.h"
#include "ui/focus/StatisticsRankedList.h"
#include "ui/focus/TomatoPage.h"
#include "ui/shell/ThemeController.h"
#include "ui/toolkit/ToolTipUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QTextDocument>
#include <QToolTip>

namespace tarnwick::test {
namespace {

class PlainToolTipTest : public ListsFixture
{
protected:
    // The tooltips under `root` that Qt shows as rich text although they are not the plain-text
    // helper's literal form: a title such as "<b>x</b>" would show as a bold x there.
    static QStringList richToolTips(const QWidget *root)
    {
        QStringList found;
        QList<const QWidget *> widgets { root };
        for (const QWidget *w : root->findChildren<QWidget *>()) {
            widgets.append(w);
        }
        for (const QWidget *w : widgets) {
            const QString tip = w->toolTip();
            if (!Qt::mightBeRichText(tip)) {
                continue;
            }
            QTextDocument shown;
            shown.setHtml(tip);
            if (ToolTipUtil::plainText(shown.toPlainText()) != tip) {
                found.append(QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(": ") + tip);
            }
        }
        return found;
    }
};

} // namespace

// User text reaches no tooltip as markup: the focus page's bound task, the statistics ranking and
// every page of the route table show a task and a category titled with markup literally.
TEST_F(PlainToolTipTest, PagesShowUserTextInTooltipsLiterally)
{
    const QString markup = QStringLiteral("<b>x</b>");
    CategoryEntity category;
    category.categoryIndexId = QStringLiteral("c1");
    category.title = QStringLiteral("<i>分类</i>");
    putCategory(category);
    Todo todo;
    todo.todoIndexId = QStringLiteral("t1");
    todo.title = markup;
    todo.categoryIndexId = QStringLiteral("c1");
    putTodo(todo);
    drive(globalProviderContainer().read(currentFocusTodoIndexIdProvider).setTodoIndexId(todo.todoIndexId));
    globalProviderContainer().read(currentTodoIndexIdProvider).setCurrentTodoIndexId(todo.todoIndexId);

    auto *focus = new TomatoPage(window);
    focus->resize(900, 700);
    focus->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus->taskTitle() == markup; })) << "the bound task never showed";
    EXPECT_EQ(richToolTips(focus), QStringList {});
    delete focus;

    auto *ranking = new StatisticsRankedList(window);
    StatisticsChartModel::RankedItem item;
    item.title = markup;
    item.focusLength = 600;
    item.share = 100;
    item.inList = true;
    ranking->setItems({ item }, 900);
    ranking->show();
    settle();
    EXPECT_EQ(richToolTips(ranking), QStringList {});
    delete ranking;

    for (const RouteDef &route : RouteTable::routes()) {
        SCOPED_TRACE(route.path.toStdString());
        nav->go(route.path);
        settle();
        EXPECT_EQ(richToolTips(window), QStringList {});
    }
}

// A tooltip reads on its box (4.5:1) in light and dark, for a dark and a pale seed, and in dark
// mode the box is dark: no light block over a dark window.
TEST_F(PlainToolTipTest, TooltipReadsInItsMode)
{
    for (int theme : { 7, 3 }) {
        for (bool dark : { false, true }) {
            SCOPED_TRACE(testing::Message() << theme << (dark ? " dark" : " light"));
            const ThemeData data = ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, theme }, dark);
            // As the theme applies itself to the application.
            QApplication::setPalette(ThemeController::paletteFor(data.scheme, data.paint));
            qApp->setStyleSheet(ThemeController::styleSheetFor(data));
            QToolTip::showText(window->mapToGlobal(QPoint(40, 40)), QStringLiteral("专注任务：整理周报"), window);
            QWidget *tip = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (w->inherits("QTipLabel") && w->isVisible()) {
                        tip = w;
                    }
                }
                return tip != nullptr;
            }));
            const QImage picture = tip->grab().toImage();
            const QColor box = picture.pixelColor(picture.width() / 2, 2);
            if (dark) {
                EXPECT_LT(Hct::lstarFromArgb(box.rgba()), 50) << "a light box " << box.name().toStdString();
            }
            EXPECT_GE(glyphContrast(picture, picture.rect().adjusted(4, 4, -4, -4), box), 4.5);
            QToolTip::hideText();
            settle();
        }
    }
    qApp->setStyleSheet(QString());
}

} // namespace tarnwick::test
