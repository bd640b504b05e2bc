#include "DetailTestSupport.h"

#include "common/ImageFetchers.h"
#include "core/db/Database.h"

#include "core/detail/DeltaCodec.h"
#include "core/detail/SubImagesCodec.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/detail/DetailBottomWidgets.h"
#include "ui/detail/DetailEditorState.h"
#include "ui/detail/DetailImageActions.h"
#include "ui/detail/DetailSheets.h"
#include "ui/detail/ImagePreviewPage.h"
#include "ui/detail/MemoDetailPage.h"
#include "ui/detail/QuillToolbarButton.h"
#include "ui/detail/QuillToolbarWidget.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/detail/SubTaskSection.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/toolkit/LongPress.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBuffer>
#include <QTimer>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextList>

#include <QTextDocument>

namespace tarnwick::test {

namespace {

class ToolbarTest : public DetailFixture
{
protected:
    void SetUp() override
    {
        DetailFixture::SetUp();
        edit = show(new RichTextEdit);
        bar = new QuillToolbarWidget(edit, {}, {}, window);
    }
    void load(const QString &content)
    {
        DeltaCodec::load(*edit->document(), content);
    }
    void select(int from, int to)
    {
        QTextCursor c(edit->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
    }
    QString json() const { return DeltaCodec::encode(*edit->document()); }

    RichTextEdit *edit = nullptr;
    QuillToolbarWidget *bar = nullptr;
};

// The open menu after each press, from none: groups open and close, another group replaces the
// open one at once, a third-level button toggles with its parent.
TEST_F(ToolbarTest, MenuTransitions)
{
    struct Step
    {
        const char *press;
        const char *open;
    };
    const QList<Step> steps { { "段落格式", "paragraph" }, { "标题", "paragraph_heading" }, { "段落格式", "" },
        { "样式设置", "style" }, { "文本颜色", "style_text_color" }, { "背景颜色", "style_bg_color" },
        { "收起三级菜单", "style" }, { "高级功能", "advanced" }, { "日期时间", "advanced_datetime" },
        { "日期时间", "advanced" }, { "文字格式", "text_format" }, { "收起二级菜单", "" }, { "序号列表", "numbering" },
        { "收起一级菜单", "" } };
    for (const Step &step : steps) {
        ASSERT_TRUE(bar->press(QString::fromUtf8(step.press))) << step.press;
        settle();
        EXPECT_EQ(bar->openMenu(), QString::fromUtf8(step.open)) << step.press;
    }
    EXPECT_NE(window->findChild<QWidget *>(QStringLiteral("first_menu")), nullptr);
}

// Line formats: headings on every selected line, "正文" removes them, indent stays within 0..5
// and "任务列表" sets unchecked lines.
TEST_F(ToolbarTest, LineFormats)
{
    load(QStringLiteral("[{\"insert\":\"a\\nb\\nc\\n\"}]"));
    select(0, 5);
    bar->setOpenMenu(QStringLiteral("paragraph_heading"));
    ASSERT_TRUE(bar->press(QStringLiteral("标题1")));
    EXPECT_EQ(json(), QStringLiteral("[{\"insert\":\"a\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},{\"insert\":\"b\"},"
                                     "{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},{\"insert\":\"c\"},"
                                     "{\"insert\":\"\\n\",\"attributes\":{\"header\":1}}]"));
    select(2, 2);
    EXPECT_TRUE(bar->button(QStringLiteral("标题1"))->isActive());
    EXPECT_FALSE(bar->button(QStringLiteral("正文"))->isActive());
    ASSERT_TRUE(bar->press(QStringLiteral("正文")));
    EXPECT_FALSE(DeltaCodec::encode(*edit->document()).contains(QStringLiteral("{\"insert\":\"b\"},{\"insert\":\"\\n\",\"attributes\"")));

    load(QStringLiteral("[{\"insert\":\"x\\n\"}]"));
    select(0, 0);
    bar->setOpenMenu(QStringLiteral("numbering"));
    for (int i = 0; i < 6; ++i) {
        bar->press(QStringLiteral("增加缩进"));
    }
    EXPECT_EQ(json(), QStringLiteral("[{\"insert\":\"x\"},{\"insert\":\"\\n\",\"attributes\":{\"indent\":5}}]"));
    for (int i = 0; i < 5; ++i) {
        bar->press(QStringLiteral("减少缩进"));
    }
    EXPECT_EQ(json(), QStringLiteral("[{\"insert\":\"x\\n\"}]"));
    bar->press(QStringLiteral("任务列表"));
    EXPECT_EQ(json(), QStringLiteral("[{\"insert\":\"x\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"unchecked\"}}]"));
    EXPECT_TRUE(bar->button(QStringLiteral("任务列表"))->isActive());
}

// On an empty new line the list buttons leave the caret on that line with the focus in the text,
// so what is typed next lands in the new list item.
TEST_F(ToolbarTest, ListButtonsOnAnEmptyLineKeepTheCaret)
{
    for (const char *button : { "任务列表", "无序列表" }) {
        SCOPED_TRACE(button);
        load(QStringLiteral("[{\"insert\":\"abc\\n\"}]"));
        edit->setFocus();
        select(3, 3);
        QTest::keyClick(edit, Qt::Key_Return);
        bar->setOpenMenu(QStringLiteral("numbering"));
        ASSERT_TRUE(bar->press(QString::fromUtf8(button)));
        QApplication::processEvents();
        EXPECT_TRUE(edit->hasFocus()) << "the text lost the focus";
        EXPECT_EQ(edit->textCursor().blockNumber(), 1) << "the caret left the new line";
        QTest::keyClicks(edit, QStringLiteral("xyz"));
        EXPECT_EQ(edit->document()->findBlockByNumber(1).text(), QStringLiteral("xyz"));
        EXPECT_NE(edit->document()->findBlockByNumber(1).textList(), nullptr);
    }
}

// Colours: a swatch colours exactly the selection and marks itself active there; clearing the
// background keeps the text colour; stored texts follow the rounding rule.
TEST_F(ToolbarTest, Colours)
{
    EXPECT_EQ(QuillToolbarWidget::_convertColorToHex(QColor::fromRgbF(0.5f, 0.25f, 1.0f)), QStringLiteral("#8040ff"));
    EXPECT_EQ(QuillToolbarWidget::_convertColorToHex(QColor(QStringLiteral("#F44336"))), QStringLiteral("#f44336"));

    load(QStringLiteral("[{\"insert\":\"one two\\n\"}]"));
    select(4, 7);
    bar->setOpenMenu(QStringLiteral("style_text_color"));
    QList<QuillToolbarButton *> swatches = window->findChildren<QuillToolbarButton *>(QStringLiteral("color_text_1"));
    ASSERT_EQ(swatches.size(), 1);
    swatches.first()->click();
    bar->_applyColor(QColor(QStringLiteral("#ffeb3b")), true);
    EXPECT_EQ(json(), QStringLiteral("[{\"insert\":\"one \"},{\"insert\":\"two\",\"attributes\":{\"background\":\"#ffeb3b\","
                                     "\"color\":\"#f44336\"}},{\"insert\":\"\\n\"}]"));
    select(5, 5);
    EXPECT_TRUE(bar->_isColorActive(QStringLiteral("#f44336"), false));
    EXPECT_FALSE(bar->_isColorActive(QStringLiteral("#000000"), false));
    select(4, 7);
    bar->_clearColor(true);
    settle();
    EXPECT_EQ(json(), QStringLiteral("[{\"insert\":\"one \"},{\"insert\":\"two\",\"attributes\":{\"color\":\"#f44336\"}},"
                                     "{\"insert\":\"\\n\"}]"));
}

// Date insertion at a caret, and the horizontal line at a range's base, keep what was there.
TEST_F(ToolbarTest, InsertedTexts)
{
    load(QStringLiteral("[{\"insert\":\"0123456789abc\\n\"}]"));
    select(10, 10);
    bar->_insertDateTime(DateTimeType::date);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("01234567892025年03月09日abc"));
    EXPECT_EQ(edit->textCursor().position(), 21);
    select(1, 3);
    bar->setOpenMenu(QStringLiteral("advanced"));
    bar->press(QStringLiteral("水平线"));
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("0\n---\n123")));
    EXPECT_EQ(edit->textCursor().position(), 6);
}

// Pictures of a synced document are fetched only under the address rule: an https address is,
// a file: address or another scheme never is; a link with such a scheme is no anchor.
TEST_F(ToolbarTest, RemoteAddressesFollowTheRule)
{
    struct Recorder : ImageFetcher
    {
        QStringList asked;
        QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
        {
            asked << url.toString();
            co_return std::nullopt;
        }
    };
    auto recorder = std::make_shared<Recorder>();
    ImageUtil::setFetcher(recorder);
    load(QStringLiteral("[{\"insert\":{\"image\":\"https://img.example.com/a.png\"}},{\"insert\":{\"image\":\"file:///etc/passwd\"}},"
                        "{\"insert\":{\"image\":\"smb://host/x.png\"}},{\"insert\":\"x\",\"attributes\":{\"link\":\"file:///etc/hosts\"}},"
                        "{\"insert\":\"y\",\"attributes\":{\"link\":\"https://example.com\"}},{\"insert\":\"\\n\"}]"));
    edit->viewport()->repaint();
    settle();
    ImageUtil::setFetcher(nullptr);
    EXPECT_EQ(recorder->asked, QStringList { QStringLiteral("https://img.example.com/a.png") });
    QTextCursor c(edit->document());
    c.setPosition(4);
    EXPECT_FALSE(c.charFormat().isAnchor()) << "file: link";
    c.setPosition(5);
    EXPECT_TRUE(c.charFormat().isAnchor());
    EXPECT_TRUE(json().contains(QStringLiteral("file:///etc/passwd"))) << "what others wrote is kept as written";
}

// Pictures of the content show again after the document is loaded anew (another item opened
// and back, or a change taken in); a picture that failed is not asked for again on every repaint,
// but is tried again on the next load.
TEST_F(ToolbarTest, PicturesComeBackAfterAReloadAndFailuresAreRetried)
{
    struct Flaky : ImageFetcher
    {
        QStringList asked;
        int failures = 1;
        QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
        {
            asked << url.toString();
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            if (failures > 0) {
                --failures;
                co_return std::nullopt;
            }
            co_return pictureBytes(Qt::red, QSize(4, 4));
        }
    };
    auto fetcher = std::make_shared<Flaky>();
    ImageUtil::setFetcher(fetcher);
    const QString address = QStringLiteral("https://img.example.com/a.png");
    const QString withPicture = QStringLiteral(R"([{"insert":{"image":"%1"}},{"insert":"\n"}])").arg(address);
    const auto shown = [this, &address] {
        edit->viewport()->repaint();
        QTest::qWait(20);
        settle();
        return !edit->document()
                    ->resource(QTextDocument::ImageResource, QUrl(address))
                    .value<QImage>()
                    .isNull();
    };

    load(withPicture);
    EXPECT_FALSE(shown()) << "the first fetch fails";
    EXPECT_FALSE(shown());
    EXPECT_EQ(fetcher->asked.size(), 1) << "a failure is not asked for again within one load";

    load(withPicture);
    EXPECT_TRUE(shown()) << "the next load tries again";
    EXPECT_EQ(fetcher->asked.size(), 2);

    load(QStringLiteral(R"([{"insert":"another item\n"}])"));
    load(withPicture);
    EXPECT_TRUE(shown()) << "the picture shows again after the document was replaced";
    ImageUtil::setFetcher(nullptr);
}

// The keys that change a list line or an indent: what is stored is what the editor shows, line
// by line (list or not, its kind and level, the indent), and loads back into the same.
TEST_F(ToolbarTest, ListKeysStoreWhatTheEditorShows)
{
    const QString bullets
        = QStringLiteral(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                         R"({"insert":"two"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    const QString nested
        = QStringLiteral(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                         R"({"insert":"two"},{"insert":"\n","attributes":{"indent":1,"list":"bullet"}}])");
    const QString emptyItem
        = QStringLiteral(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                         R"({"insert":"\n","attributes":{"align":"center","indent":1,"list":"bullet"}}])");
    const QString indented
        = QStringLiteral(R"([{"insert":"para"},{"insert":"\n","attributes":{"indent":2}}])");
    struct Case
    {
        const char *name;
        QString content;
        int caret;
        QList<std::pair<int, Qt::KeyboardModifiers>> keys;
        QString stored;
    };
    const QList<Case> cases {
        { "Backspace at a bullet's start ends the list there", bullets, 4, { { Qt::Key_Backspace, {} } },
            QStringLiteral(
                R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"two\n"}])") },
        { "a second Backspace joins the lines", bullets, 4,
            { { Qt::Key_Backspace, {} }, { Qt::Key_Backspace, {} } },
            QStringLiteral(R"([{"insert":"onetwo"},{"insert":"\n","attributes":{"list":"bullet"}}])") },
        { "Backspace at a nested bullet's start steps out one level", nested, 4,
            { { Qt::Key_Backspace, {} } }, bullets },
        { "Backspace at an indented line's start lowers its indent", indented, 0,
            { { Qt::Key_Backspace, {} } },
            QStringLiteral(R"([{"insert":"para"},{"insert":"\n","attributes":{"indent":1}}])") },
        { "Enter at a bullet's start adds an empty bullet above", bullets, 4, { { Qt::Key_Return, {} } },
            QStringLiteral(R"([{"insert":"one"},{"insert":"\n\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":"two"},{"insert":"\n","attributes":{"list":"bullet"}}])") },
        { "Enter on an empty bullet ends the list and keeps the alignment", emptyItem, 4,
            { { Qt::Key_Return, {} } },
            QStringLiteral(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":"\n","attributes":{"align":"center"}}])") },
        { "Tab at a bullet's start nests it", bullets, 4, { { Qt::Key_Tab, {} } }, nested },
        { "Shift+Tab takes the nesting back", nested, 6, { { Qt::Key_Backtab, Qt::ShiftModifier } },
            bullets },
        { "Tab inside a bullet's text is a tab", bullets, 5, { { Qt::Key_Tab, {} } },
            QStringLiteral(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":"t\two"},{"insert":"\n","attributes":{"list":"bullet"}}])") },
    };
    // Per line: its text, its list kind and level or none, and its indent.
    const auto shownLines = [](const QTextDocument &document) {
        QStringList lines;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextList *list = block.textList();
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(block.text())
                         .arg(list ? int(list->format().style()) : 0)
                         .arg(list ? list->format().indent() : 0)
                         .arg(block.blockFormat().indent());
        }
        return lines;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.content);
        edit->setFocus();
        select(c.caret, c.caret);
        for (const auto &[key, modifiers] : c.keys) {
            QTest::keyClick(edit, Qt::Key(key), modifiers);
        }
        settle();
        EXPECT_EQ(json(), c.stored);
        QTextDocument reloaded;
        DeltaCodec::load(reloaded, json());
        EXPECT_EQ(shownLines(*edit->document()), shownLines(reloaded));
    }
}

// The gallery: deleting the last of three shows the second; deleting the first shows the former
// second at the first place; deleting the only one closes it with an empty list.
TEST_F(DetailFixture, GalleryDeletes)
{
    const QStringList three { QStringLiteral("https://x/1"), QStringLiteral("https://x/2"), QStringLiteral("https://x/3") };
    ImagePreviewPage last(2, three);
    EXPECT_EQ(last.currentIndex(), 2);
    last.deleteCurrent();
    EXPECT_EQ(last.currentIndex(), 1);
    EXPECT_EQ(last.imageUrls(), (QStringList { three[0], three[1] }));
    ImagePreviewPage first(0, three);
    first.deleteCurrent();
    EXPECT_EQ(first.currentIndex(), 0);
    EXPECT_EQ(first.imageUrls().first(), three[1]);

    QVariant returned;
    bool closed = false;
    auto *only = new ImagePreviewPage(0, { three[0] });
    PageUtil::openPageForResult(window, only, [&](const QVariant &result) {
        closed = true;
        returned = result;
    });
    settle();
    only->deleteCurrent();
    settle();
    EXPECT_TRUE(closed);
    EXPECT_EQ(returned.toStringList(), QStringList {});
}

namespace {
// A pointer drag across the gallery's picture, as the window system sends it.
void dragAcross(QWidget *view, double dx)
{
    const QPointF from = QRectF(view->rect()).center();
    const QPointF to = from + QPointF(dx, 0);
    const auto send = [view](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
} // namespace

// While a picture comes in, the ring in the middle of the gallery fills with the share of its
// bytes received: nothing at 0 %, the half from the top round the right at 50 %, nothing while
// the size is not known.
TEST_F(DetailFixture, GalleryRingShowsTheBytesReceived)
{
    struct Held : ImageFetcher
    {
        Progress progress;
        QTimer gate;
        QCoro::Task<std::optional<QByteArray>> fetch(QUrl) override { co_return std::nullopt; }
        QCoro::Task<std::optional<QByteArray>> fetchWithProgress(QUrl, Progress told) override
        {
            progress = std::move(told);
            gate.setSingleShot(true);
            co_await qCoro(&gate, &QTimer::timeout);
            co_return std::nullopt;
        }
    };
    auto held = std::make_shared<Held>();
    ImageUtil::setFetcher(held);
    auto *gallery = new ImagePreviewPage(0, { QStringLiteral("https://x/1") }, window);
    gallery->resize(600, 400);
    gallery->show();
    settle();
    auto *view = gallery->findChild<ZoomImageView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isLoading());
    ASSERT_TRUE(held->progress) << "the gallery asks to hear the bytes";
    const QColor ink = ToolkitTheme::color(ToolkitTheme::data().paint.accentIcon);
    const auto inked = [&ink](const QColor &c) {
        return std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 60;
    };
    struct Case
    {
        qint64 received;
        qint64 total;
        double share;
    };
    for (const Case &c : { Case { 0, 100, 0 }, Case { 50, 100, 0.5 }, Case { 50, -1, 0 } }) {
        SCOPED_TRACE(std::to_string(c.received) + " of " + std::to_string(c.total));
        held->progress(c.received, c.total);
        EXPECT_DOUBLE_EQ(view->loadedShare(), c.share);
        const QImage shot = view->grab().toImage();
        const QPointF centre = QRectF(view->rect()).center();
        // The middle of the ring's stroke, at three and at nine o'clock.
        const QColor right = shot.pixelColor((centre + QPointF(8, 0)).toPoint());
        const QColor left = shot.pixelColor((centre + QPointF(-9, 0)).toPoint());
        EXPECT_EQ(inked(right), c.share > 0) << right.name().toStdString();
        EXPECT_FALSE(inked(left)) << left.name().toStdString();
    }
    held->gate.start(0);
    EXPECT_TRUE(QTest::qWaitFor([view] { return !view->isLoading(); }, 10000));
    delete gallery;
    ImageUtil::setFetcher(nullptr);
}

// The strip's tiles, through the image fetcher: a fetch held open shows the progress ring, a
// failed one the error mark, a finished one the picture (and a held one its picture once it
// comes). The tiles are 64 × 64 in a strip 64 high with 8 of space above; a strip wider than the
// page moves sideways with the wheel.
TEST_F(DetailFixture, ImageTilesShowLoadingFailureAndPicture)
{
    struct Fetcher : ImageFetcher
    {
        QTimer gate;
        QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
        {
            if (url.path().endsWith(QStringLiteral("held.png"))) {
                gate.setSingleShot(true);
                co_await qCoro(&gate, &QTimer::timeout);
            }
            if (url.path().endsWith(QStringLiteral("bad.png"))) {
                co_return std::nullopt;
            }
            co_return pictureBytes(Qt::red, QSize(64, 64));
        }
    };
    auto fetcher = std::make_shared<Fetcher>();
    ImageUtil::setFetcher(fetcher);
    auto *strip = show(new DetailImageStrip([] {}));
    TodoWithCategory item;
    item.todo.todoIndexId = QStringLiteral("s1");
    item.todo.subImages = QStringLiteral(
        R"(["https://img.example.com/held.png","https://img.example.com/bad.png","https://img.example.com/ok.png"])");
    strip->setItem(item);
    settle();
    EXPECT_EQ(strip->sizeHint().height(), 72);
    EXPECT_EQ(strip->findChild<QScrollArea *>()->height(), 64);

    const auto image = [strip](int i) {
        auto *tile = strip->findChild<QWidget *>(QStringLiteral("image_tile_%1").arg(i));
        EXPECT_NE(tile, nullptr);
        EXPECT_EQ(tile ? tile->size() : QSize(), QSize(64, 64));
        return tile ? tile->findChild<NetworkImageView *>() : nullptr;
    };
    const auto ringShown = [](NetworkImageView *view) {
        auto *ring = view->findChild<QWidget *>(QStringLiteral("imageLoading"));
        return ring && ring->isVisible();
    };
    // Pixels of the middle of a tile in the colour of error marks.
    const auto errorInk = [](NetworkImageView *view) {
        const QImage shot = view->grab().toImage();
        const QColor ink = ToolkitTheme::color(ToolkitTheme::data().paint.errorText);
        int count = 0;
        for (int y = 20; y < 44; ++y) {
            for (int x = 20; x < 44; ++x) {
                const QColor c = shot.pixelColor(x, y);
                count += std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green())
                        + std::abs(c.blue() - ink.blue()) < 40
                    && c.alpha() > 200;
            }
        }
        return count;
    };
    NetworkImageView *held = image(0);
    NetworkImageView *bad = image(1);
    NetworkImageView *ok = image(2);
    ASSERT_TRUE(held && bad && ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bad->failed() && ok->hasImage(); }, 10000));

    EXPECT_TRUE(held->isLoading());
    EXPECT_TRUE(ringShown(held));
    EXPECT_EQ(errorInk(held), 0);

    EXPECT_FALSE(ringShown(bad));
    EXPECT_GT(errorInk(bad), 20) << "the error mark";

    EXPECT_FALSE(ringShown(ok));
    EXPECT_EQ(ok->grab().toImage().pixelColor(32, 32), QColor(Qt::red));

    fetcher->gate.start(0);
    ASSERT_TRUE(QTest::qWaitFor([held] { return held->hasImage(); }, 10000));
    EXPECT_FALSE(ringShown(held));
    EXPECT_EQ(held->grab().toImage().pixelColor(32, 32), QColor(Qt::red));

    // Twelve tiles in a strip 400 wide: the wheel moves it sideways.
    QStringList many;
    for (int i = 0; i < 12; ++i) {
        many << QStringLiteral("\"https://img.example.com/%1.png\"").arg(i);
    }
    item.todo.subImages = QLatin1Char('[') + many.join(QLatin1Char(',')) + QLatin1Char(']');
    strip->setItem(item);
    strip->resize(400, strip->sizeHint().height());
    settle();
    auto *scroll = strip->findChild<QScrollArea *>();
    QWidget *viewport = scroll->viewport();
    const QPointF at(100, 30);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(scroll->horizontalScrollBar()->value(), 0);
    ImageUtil::setFetcher(nullptr);
}

// An image tile of the task page and of the memo page: a click opens the gallery, a press held
// for the long-press time the image's options (「处理图片」) without waiting for the release, and
// that release opens no gallery; a right click opens the options; a press that leaves the tile
// opens nothing. The add tile knows no long press: held, it still adds pictures when let go.
TEST_F(DetailFixture, ImageTilesTapHoldAndRightClick)
{
    ImageUtil::setFetcher(std::make_shared<RecordingImageFetcher>());
    int picks = 0;
    DetailImageActions::setPicker([&picks](QWidget *, std::function<void(QStringList)>) { ++picks; });
    const QString images = QStringLiteral(R"(["https://img.example.com/1.png","https://img.example.com/2.png"])");
    put(Todo { .todoIndexId = QStringLiteral("t1"), .title = QStringLiteral("t"), .subImages = images, .type = 1 });
    put(Todo { .todoIndexId = QStringLiteral("m1"), .title = QStringLiteral("m"), .subImages = images, .type = 2 });

    const auto send = [](QWidget *tile, QEvent::Type type, Qt::MouseButton button, QPoint at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, tile->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
            Qt::NoModifier);
        QApplication::sendEvent(tile, &event);
    };
    // What shows over the page: the gallery, the image's options or nothing.
    const auto shown = [this]() -> std::string {
        if (!top()) {
            return "nothing";
        }
        if (top()->findChild<QWidget *>(QStringLiteral("gallery_back"))) {
            return "gallery";
        }
        for (const QLabel *label : top()->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("处理图片")) {
                return "options";
            }
        }
        return "another layer";
    };
    struct Case
    {
        const char *name;
        const char *tile;
        Qt::MouseButton button;
        // Where the pointer goes while held (the tile's centre when null), and for how long.
        std::optional<QPoint> moveTo;
        int heldMs;
        // What shows before the release (only when the press was held), and after it.
        const char *whileHeld;
        const char *afterRelease;
        int picks;
    };
    const QPoint off(-20, 32);
    const Case cases[] = {
        { "click", "image_tile_0", Qt::LeftButton, {}, 0, "nothing", "gallery", 0 },
        { "held a moment short of a long press", "image_tile_1", Qt::LeftButton, {}, LongPress::kLongPressMs - 1,
            "nothing", "gallery", 0 },
        { "long press", "image_tile_0", Qt::LeftButton, {}, LongPress::kLongPressMs, "options", "options", 0 },
        { "right click", "image_tile_1", Qt::RightButton, {}, 0, "nothing", "options", 0 },
        { "held, moved off the tile", "image_tile_0", Qt::LeftButton, off, LongPress::kLongPressMs, "nothing",
            "nothing", 0 },
        { "add tile held", "image_tile_add", Qt::LeftButton, {}, LongPress::kLongPressMs, "nothing", "nothing", 1 },
    };
    for (const int type : { 1, 2 }) {
        if (type == 1) {
            show(new TaskDetailPage);
        } else {
            show(new MemoDetailPage);
        }
        open(type == 1 ? QStringLiteral("t1") : QStringLiteral("m1"), type);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << (type == 1 ? "task: " : "memo: ") << c.name);
            picks = 0;
            auto *tile = page->findChild<QWidget *>(QString::fromLatin1(c.tile));
            ASSERT_NE(tile, nullptr);
            ASSERT_TRUE(tile->isVisible());
            const QPoint centre = tile->rect().center();
            send(tile, QEvent::MouseButtonPress, c.button, centre);
            const QPoint at = c.moveTo.value_or(centre);
            if (at != centre) {
                send(tile, QEvent::MouseMove, c.button, at);
            }
            clock->advance(c.heldMs);
            settle();
            EXPECT_EQ(shown(), c.whileHeld) << "while held";
            send(tile, QEvent::MouseButtonRelease, c.button, at);
            settle();
            EXPECT_EQ(shown(), c.afterRelease) << "after the release";
            EXPECT_EQ(picks, c.picks);
            while (top()) {
                top()->dismiss();
                settle();
            }
        }
    }
    DetailImageActions::setPicker({});
    ImageUtil::setFetcher(nullptr);
}

// A picture that fits its box is dragged to the next or the previous one (past the first it
// springs back); zoomed in, the drag moves the picture instead.
TEST_F(DetailFixture, GalleryDragSwipesOrPans)
{
    struct Pictures : ImageFetcher
    {
        QCoro::Task<std::optional<QByteArray>> fetch(QUrl) override
        {
            co_return pictureBytes(Qt::darkCyan, QSize(40, 30));
        }
    };
    ImageUtil::setFetcher(std::make_shared<Pictures>());
    const QStringList three { QStringLiteral("https://x/1"), QStringLiteral("https://x/2"), QStringLiteral("https://x/3") };
    auto *gallery = new ImagePreviewPage(0, three, window);
    gallery->resize(600, 400);
    gallery->show();
    settle();
    auto *view = gallery->findChild<ZoomImageView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasImage(); }, 10000));
    dragAcross(view, -200);
    EXPECT_EQ(gallery->currentIndex(), 1);
    dragAcross(view, 200);
    EXPECT_EQ(gallery->currentIndex(), 0);
    dragAcross(view, 200);
    EXPECT_EQ(gallery->currentIndex(), 0) << "nothing before the first";
    dragAcross(view, -20);
    EXPECT_EQ(gallery->currentIndex(), 0) << "a short drag changes nothing";
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasImage(); }, 10000));

    QWheelEvent wheel(QRectF(view->rect()).center(), view->mapToGlobal(QRectF(view->rect()).center()), QPoint(),
        QPoint(0, 120 * 4), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    ASSERT_GT(view->scale(), 1.0);
    dragAcross(view, -200);
    EXPECT_EQ(gallery->currentIndex(), 0) << "a zoomed picture is moved, not changed";
    EXPECT_DOUBLE_EQ(view->offset().x(), -200);
    delete gallery;
    ImageUtil::setFetcher(nullptr);
}

// Every way out of the gallery hands back the list as it is then: a deletion is stored whether
// the user leaves by the back button, Escape or a press outside; leaving without one stores
// nothing.
TEST_F(DetailFixture, GalleryReturnsItsListOnEveryWayOut)
{
    const QStringList three { QStringLiteral("https://x/1"), QStringLiteral("https://x/2"),
        QStringLiteral("https://x/3") };
    struct Case
    {
        const char *way;
        bool deletes;
    };
    const QList<Case> cases { { "back", true }, { "escape", true }, { "outside", true }, { "escape", false },
        { "outside", false } };
    struct NoPictures : ImageFetcher
    {
        QCoro::Task<std::optional<QByteArray>> fetch(QUrl) override { co_return std::nullopt; }
    };
    ImageUtil::setFetcher(std::make_shared<NoPictures>());
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.deletes ? " after a deletion" : " without one"));
        const QString id = QStringLiteral("g%1").arg(n++);
        put(Todo { .todoIndexId = id, .subImages = SubImagesCodec::write(three) });
        DetailImageActions::openGallery(window, id, three, 1);
        settle();
        if (c.deletes) {
            click(find<QWidget>("gallery_delete"));
            closeBy(QStringLiteral("ok"));
        }
        ASSERT_NE(find<QWidget>("gallery_back"), nullptr) << "the gallery is still open";
        if (QString::fromLatin1(c.way) == QStringLiteral("back")) {
            click(find<QWidget>("gallery_back"));
        } else {
            closeBy(QString::fromLatin1(c.way));
        }
        settleSaves();
        EXPECT_EQ(top(), nullptr) << "the gallery closed";
        EXPECT_EQ(SubImagesCodec::read(stored(id).subImages),
            c.deletes ? QStringList({ three[0], three[2] }) : three);
        EXPECT_EQ(updatesOf(id), c.deletes ? 1 : 0);
    }
    ImageUtil::setFetcher(nullptr);
}

// Deleting from a page: a task in the trash, also one whose deletion the server confirmed, is
// deleted for good ("永久"); anything else goes to the trash, a note even from the trash.
TEST_F(DetailFixture, DeleteFromThePageKnowsTheTrash)
{
    struct Case
    {
        qint64 type;
        qint64 syncState;
        const char *title;
        bool forGood;
    };
    const QList<Case> cases { { 1, 0, "删除待办", false }, { 1, -1, "永久删除待办", true }, { 1, -2, "永久删除待办", true },
        { 3, 0, "删除笔记", false }, { 3, -1, "删除笔记", false } };
    int n = 0;
    for (const Case &c : cases) {
        const QString id = QStringLiteral("d%1").arg(n++);
        const Todo row = put(Todo { .todoIndexId = id, .title = QStringLiteral("x"), .syncState = c.syncState,
            .type = c.type, .deleteTime = c.syncState < 0 ? 5 : 0 });
        toasts.clear();
        DetailSheets::confirmDelete(window, TodoWithCategory { .todo = row }, {});
        settle();
        auto *title = top()->findChild<QLabel *>(QStringLiteral("dialogTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        if (c.type == 3) {
            EXPECT_EQ(find<QLabel>("dialogContent")->text(), QStringLiteral("确定要删除『x』吗？"));
            EXPECT_EQ(find<QAbstractButton>("dialogOk")->text(), QStringLiteral("删除"));
        }
        closeBy(QStringLiteral("ok"));
        EXPECT_TRUE(waitUntil([this] { return !toasts.isEmpty(); }));
        const Todo after = stored(id);
        EXPECT_EQ(after.deleteTime == 1, c.forGood) << c.syncState;
        EXPECT_EQ(after.syncState, -1) << c.syncState;
        EXPECT_TRUE(toastTexts().contains(c.forGood ? QStringLiteral("已永久删除") : QStringLiteral("已删除"))) << c.syncState << toastTexts().join(u'|').toStdString();
    }
}

// A copy that fails tells the user it failed, in its own words.
TEST_F(DetailFixture, AFailedCopySaysSo)
{
    const Todo row = put(Todo { .todoIndexId = QStringLiteral("c1"), .title = QStringLiteral("x") });
    DetailSheets::showTaskMoreSheet(window, TodoWithCategory { .todo = row }, {});
    settle();
    ASSERT_NE(find<QWidget>("sheetItem2"), nullptr);
    toasts.clear();
    Database::setAccessHookForTests([] { throw std::runtime_error("disk gone"); });
    click(find<QWidget>("sheetItem2"));
    const bool told = QTest::qWaitFor([this] { return !toasts.isEmpty(); }, 10000);
    Database::setAccessHookForTests({});
    EXPECT_TRUE(told);
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("复制失败，请重试") });
}

// Choosing a parent: the task itself, a descendant, or a task of a chain that already loops is
// refused; any other task becomes the parent.
TEST_F(DetailFixture, ParentChoiceRefusesLoops)
{
    put(Todo { .todoIndexId = QStringLiteral("p"), .title = QStringLiteral("p") });
    put(Todo { .todoIndexId = QStringLiteral("c"), .parentIndexId = QStringLiteral("p") });
    put(Todo { .todoIndexId = QStringLiteral("g"), .parentIndexId = QStringLiteral("c") });
    put(Todo { .todoIndexId = QStringLiteral("l1"), .parentIndexId = QStringLiteral("l2") });
    put(Todo { .todoIndexId = QStringLiteral("l2"), .parentIndexId = QStringLiteral("l1") });
    put(Todo { .todoIndexId = QStringLiteral("free"), .title = QStringLiteral("自由") });
    struct Case
    {
        const char *chosen;
        const char *toast;
    };
    const QList<Case> cases { { "p", "不能将自身设置为父任务" }, { "g", "不能将子任务或后代任务设置为父任务" },
        { "l1", "不能将子任务或后代任务设置为父任务" }, { "free", "已将主任务设置为『自由』" } };
    for (const Case &c : cases) {
        toasts.clear();
        DetailSheets::setParent(TodoWithCategory { .todo = stored(QStringLiteral("p")) },
            stored(QString::fromLatin1(c.chosen)));
        EXPECT_TRUE(waitUntil([this] { return !toasts.isEmpty(); }));
        EXPECT_EQ(toastTexts(), QStringList { QString::fromUtf8(c.toast) }) << c.chosen;
    }
    EXPECT_EQ(stored(QStringLiteral("p")).parentIndexId, QStringLiteral("free"));
}

// Moving sub-tasks: the order shown at once for each move (from, gap), no sub-task lost or
// doubled.
TEST(SubTaskMoves, MovedCopy)
{
    QList<TodoWithCategory> four;
    for (const char *id : { "1", "2", "3", "4" }) {
        four.append(TodoWithCategory { .todo = Todo { .todoIndexId = QString::fromLatin1(id) } });
    }
    struct Case
    {
        int from;
        int gap;
        const char *order;
    };
    const QList<Case> cases { { 2, 0, "3124" }, { 0, 4, "2341" }, { 1, 3, "1324" }, { 3, 3, "1234" } };
    for (const Case &c : cases) {
        QString order;
        for (const TodoWithCategory &row : SubTaskSection::movedCopy(four, c.from, c.gap)) {
            order += row.todo.todoIndexId;
        }
        EXPECT_EQ(order, QString::fromLatin1(c.order)) << c.from << "->" << c.gap;
    }
}

} // namespace
} // namespace tarnwick::test
