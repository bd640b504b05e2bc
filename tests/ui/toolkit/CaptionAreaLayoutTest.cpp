#include "ToolkitTestSupport.h"
#include "common/LeaveKeys.h"

#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/CaptionRoom.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/RealWindowButtons.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// A window with its caption buttons in the top right corner, as the main window has them.
class CaptionAreaLayoutTest : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        buttons = new RealWindowButtons(nullptr, window);
        buttons->move(window->width() - buttons->width(), 0);
        buttons->show();
        settle();
    }
    QRect caption() const { return RealWindowButtons::areaIn(window); }
    // A top bar: a title, a stretch and a button at its right end, as page bars are made.
    QWidget *makeBar(QWidget *parent, QToolButton **end)
    {
        auto *bar = new QWidget(parent);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(8, 4, 8, 4);
        row->addStretch(1);
        *end = new QToolButton(bar);
        (*end)->setFixedSize(36, 36);
        row->addWidget(*end);
        CaptionRoom::addTo(bar);
        return bar;
    }
    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }
    RealWindowButtons *buttons = nullptr;
};
} // namespace

// Dialogs and sheets that would reach into the caption buttons' corner come down below them; a
// page over the whole window keeps its place (its bar keeps the corner free); and the buttons
// stay above every layer, so the window can be closed or moved whatever is open.
TEST_F(CaptionAreaLayoutTest, PanelsKeepOutAndTheButtonsStayOnTop)
{
    ModalHost::Options tall;
    tall.place = [](const QSize &w) { return QRect(16, 24, w.width() - 32, w.height() - 48); };
    ModalLayer *dialog = host()->push(new QWidget, tall);
    const QRect placed = dialog->panel()->geometry();
    EXPECT_FALSE(placed.intersects(caption())) << placed.y();
    EXPECT_LE(placed.bottom(), window->height() - 1);
    EXPECT_EQ(window->childAt(caption().center()), buttons->childAt(buttons->rect().center()))
        << "the caption buttons are under the dialog's scrim";

    ModalHost::Options whole;
    whole.place = [](const QSize &w) { return QRect(QPoint(0, 0), w); };
    ModalLayer *page = host()->push(new QWidget, whole);
    EXPECT_EQ(page->panel()->geometry(), window->rect());
    EXPECT_NE(buttons->childAt(buttons->rect().center()), nullptr);
    EXPECT_EQ(window->childAt(caption().center()), buttons->childAt(buttons->rect().center()));

    // A narrower window moves the panel again.
    page->dismiss();
    window->resize(900, 600);
    buttons->move(window->width() - buttons->width(), 0);
    settle();
    EXPECT_FALSE(dialog->panel()->geometry().intersects(caption()));
}

// A bar that lies under the caption buttons ends its controls before them and reaches down to
// their lower edge; the same bar in a dialog below them gives up nothing.
TEST_F(CaptionAreaLayoutTest, BarsMakeRoomOnlyWhereTheButtonsAre)
{
    auto *page = new QWidget(window);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    QToolButton *end = nullptr;
    QWidget *bar = makeBar(page, &end);
    column->addWidget(bar);
    column->addStretch(1);
    page->setGeometry(window->rect());
    page->show();
    buttons->raise();
    settle();
    EXPECT_FALSE(inWindow(end).intersects(caption()));
    EXPECT_GE(bar->height(), caption().bottom() + 1) << "what follows the bar starts beside the buttons";

    // The same page as a dialog in the middle of the window.
    page->setGeometry(240, 120, 800, 560);
    settle();
    EXPECT_EQ(inWindow(end).right(), 240 + 800 - 1 - 8) << "the bar keeps its own margin only";
    EXPECT_EQ(bar->height(), bar->sizeHint().height());

    // Back over the whole window, as a page pushed on a wider window.
    window->resize(1600, 900);
    buttons->move(window->width() - buttons->width(), 0);
    page->setGeometry(window->rect());
    settle();
    EXPECT_FALSE(inWindow(end).intersects(caption()));
}

// A bar in a column too narrow for its controls and the room side by side (the detail beside
// the list of a window just wide enough for it) keeps within its column and moves its row below
// the buttons, also where the bar has a fixed height; given the width again, the row goes back
// beside them.
TEST_F(CaptionAreaLayoutTest, ANarrowColumnMovesItsRowBelowTheButtons)
{
    for (const bool fixedHeight : { false, true }) {
        SCOPED_TRACE(fixedHeight ? "a bar of a fixed height" : "a bar as high as its row");
        auto *column = new QWidget(window);
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        QToolButton *end = nullptr;
        QWidget *bar = makeBar(column, &end);
        auto *row = static_cast<QBoxLayout *>(bar->layout());
        QList<QToolButton *> controls { end };
        for (int i = 0; i < 6; ++i) {
            auto *b = new QToolButton(bar);
            b->setFixedSize(36, 36);
            row->insertWidget(1, b);
            controls << b;
        }
        if (fixedHeight) {
            bar->setFixedHeight(56);
        }
        stack->addWidget(bar);
        stack->addStretch(1);
        // Seven controls of 36 and the bar's margins fit; the room beside them does not.
        const int narrow = 300;
        column->setGeometry(window->width() - narrow, 0, narrow, 600);
        column->show();
        buttons->raise();
        settle();
        EXPECT_LE(inWindow(bar).right(), window->width() - 1) << "the bar ran out of its column";
        for (QToolButton *b : controls) {
            EXPECT_FALSE(inWindow(b).intersects(caption()))
                << "a control under the buttons at " << inWindow(b).x();
            EXPECT_EQ(b->height(), 36) << "the row was squeezed";
        }

        column->setGeometry(window->width() - 600, 0, 600, 600);
        settle();
        EXPECT_LE(inWindow(end).top(), caption().bottom()) << "the row stayed below the buttons";
        EXPECT_FALSE(inWindow(end).intersects(caption()));
        delete column;
    }
}

// A sheet rising from the bottom of a small window stays below the caption buttons however
// tall its content: neither its header's buttons (the task picker's 清除) nor a list's first row
// and scroll bar (the white-noise choice) lie under them.
TEST_F(CaptionAreaLayoutTest, RisingSheetsStayBelowTheButtons)
{
    window->resize(700, 800);
    buttons->move(window->width() - buttons->width(), 0);
    settle();
    const auto checkTop = [&](const char *what) {
        SCOPED_TRACE(what);
        ModalLayer *layer = host()->topLayer();
        ASSERT_NE(layer, nullptr);
        // Where it ends up once it has risen (it may still be rising).
        QWidget *panel = layer->panel();
        const QRect placed = layer->placedGeometry();
        panel->setGeometry(placed);
        settle();
        EXPECT_FALSE(placed.intersects(caption())) << "the sheet reaches up to y " << placed.y();
        EXPECT_EQ(placed.bottom(), window->height() - 1);
        for (QWidget *w : panel->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QScrollBar *>(w);
            const QRect at(w->mapTo(panel, QPoint(0, 0)) + placed.topLeft(), w->size());
            if (control && w->isVisibleTo(panel)) {
                EXPECT_FALSE(at.intersects(caption()))
                    << w->metaObject()->className() << " " << w->objectName().toStdString();
            }
        }
        layer->dismiss();
        settle();
    };

    auto *tall = new QWidget;
    tall->setMinimumHeight(2000);
    CustomSheetOptions o;
    o.title = QStringLiteral("关联待办");
    o.positiveText = QStringLiteral("清除");
    o.onNegative = [] {};
    o.onPositive = [] {};
    BottomSheetUtil::showCustomBottomSheet(window, tall, o);
    checkTop("a tall sheet with a header");

    QList<QWidget *> rows;
    for (int i = 0; i < 11; ++i) {
        auto *row = new QLabel(QStringLiteral("第%1行").arg(i));
        row->setFixedHeight(56);
        rows << row;
    }
    BottomSheetUtil::showListBottomSheet(window, rows, [](int) {});
    checkTop("a long list");
}

// The keys that leave a page close a dialog as Escape does; a field keeps Backspace for itself.
TEST_F(CaptionAreaLayoutTest, LeaveKeysCloseADialog)
{
    for (const LeaveKey &row : kLeaveKeys) {
        SCOPED_TRACE(row.name);
        auto *content = new QWidget;
        auto *field = new QLineEdit(QStringLiteral("ab"), content);
        ModalHost::Options options;
        options.place = [](const QSize &) { return QRect(400, 300, 300, 200); };
        QPointer<ModalLayer> layer = host()->push(content, options);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->text(), QStringLiteral("a"));
        ASSERT_TRUE(layer && layer->isOpen()) << "Backspace in a field closed the dialog";
        layer->setFocus();
        QTest::keyClick(layer, row.key, row.modifiers);
        settle();
        EXPECT_TRUE(!layer || !layer->isOpen());
    }
}
