#include "ToolkitTestSupport.h"

#include "core/model/TodoWithCategory.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using DialogTest = ToolkitFixture;

// Records what the dialog's callbacks saw: each call and whether the dialog was still open.
struct Calls
{
    QStringList log;
    ModalHost *host = nullptr;
    std::function<void()> note(const QString &name)
    {
        return [this, name] { log << name + (host->topLayer() ? QStringLiteral("(open)") : QString()); };
    }
    std::function<void(bool)> closed()
    {
        return [this](bool ok) { log << QStringLiteral("closed:%1").arg(ok); };
    }
};

ModalLayer *openCustom(QWidget *window, Calls &calls, bool cancelable = true)
{
    calls.host = ModalHost::of(window);
    DialogOptions o;
    o.title = QStringLiteral("标题");
    o.onOk = calls.note("ok");
    o.onCancel = calls.note("cancel");
    o.onClosed = calls.closed();
    o.cancelable = cancelable;
    return DialogUtil::showCustomDialog(window, new QLabel(QStringLiteral("内容")), o);
}
} // namespace

// OK and Cancel close the dialog first, then call back, then report the result; Escape and a
// press outside close it with false and call neither button's callback.
TEST_F(DialogTest, CloseFirstThenCallBack)
{
    const struct
    {
        const char *how;
        QStringList log;
    } rows[] = {
        { "ok", { "ok", "closed:1" } },
        { "cancel", { "cancel", "closed:0" } },
        { "escape", { "closed:0" } },
        { "outside", { "closed:0" } },
    };
    for (const auto &row : rows) {
        Calls calls;
        openCustom(window, calls);
        ASSERT_NE(top(), nullptr);
        closeBy(QString::fromLatin1(row.how));
        EXPECT_EQ(calls.log, row.log) << row.how;
        EXPECT_EQ(top(), nullptr) << row.how;
    }
}

// A dialog that is not cancelable ignores Escape and presses outside; a guard can veto both,
// and closing from code passes the guard by.
TEST_F(DialogTest, NotCancelableAndGuardedCloses)
{
    Calls calls;
    openCustom(window, calls, false);
    pressEscape();
    pressOutside();
    EXPECT_NE(top(), nullptr);
    EXPECT_TRUE(calls.log.isEmpty());
    click(find<TextButton>("dialogOk"));
    EXPECT_EQ(calls.log, (QStringList { "ok", "closed:1" }));

    calls.log.clear();
    ModalLayer *layer = openCustom(window, calls);
    int asked = 0;
    bool allow = false;
    layer->setCloseGuard([&] {
        ++asked;
        return allow;
    });
    pressEscape();
    pressOutside();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(top(), layer);
    allow = true;
    pressEscape();
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(calls.log, (QStringList { "closed:0" }));

    // Closing from code does not ask.
    calls.log.clear();
    layer = openCustom(window, calls);
    asked = 0;
    layer->setCloseGuard([&] {
        ++asked;
        return false;
    });
    layer->dismiss(true);
    settle();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(calls.log, (QStringList { "ok", "closed:1" }));
}

// Buttons appear only for the callbacks given; empty labels read 确定 and 取消; Latin labels are
// upper case; a dangerous OK is drawn in the error colour.
TEST_F(DialogTest, ButtonRow)
{
    DialogOptions o;
    o.onCancel = [] {};
    DialogUtil::showCustomDialog(window, new QLabel("x"), o);
    EXPECT_EQ(find<TextButton>("dialogOk"), nullptr);
    EXPECT_EQ(find<TextButton>("dialogCancel")->text(), QStringLiteral("取消"));
    top()->dismiss();

    DialogUtil::showCustomDialog(window, new QLabel("x"), DialogOptions {});
    EXPECT_EQ(top()->findChildren<TextButton *>().size(), 0);
    top()->dismiss();

    o.onOk = [] {};
    o.okText = QStringLiteral("Delete");
    o.cancelText = QStringLiteral("keep");
    DialogUtil::showCustomDialog(window, new QLabel("x"), o);
    EXPECT_EQ(find<TextButton>("dialogOk")->text(), QStringLiteral("DELETE"));
    EXPECT_EQ(find<TextButton>("dialogCancel")->text(), QStringLiteral("KEEP"));
    top()->dismiss();

    o.okText.clear();
    DialogUtil::showCustomDialog(window, new QLabel("x"), o);
    EXPECT_EQ(find<TextButton>("dialogOk")->text(), QStringLiteral("确定"));
    top()->dismiss();
    settle();
}

// The box is centred, at most 420 wide, 24 from the top and bottom at most; in a compact
// window (480 × 480) 8, with the content 8 below the top and no room around the buttons.
TEST_F(DialogTest, FrameGeometry)
{
    DialogOptions o;
    o.title = QStringLiteral("标题");
    o.onOk = [] {};
    auto *tall = new QWidget;
    tall->setFixedSize(300, 3000);
    DialogUtil::showCustomDialog(window, tall, o);
    QWidget *frame = top()->panel();
    EXPECT_EQ(frame->geometry(), QRect(430, 24, 420, 752));
    top()->dismiss();
    settle();

    openWindow(480, 480);
    auto *small = new QWidget;
    small->setFixedSize(100, 100);
    DialogUtil::showCustomDialog(window, small, o);
    frame = top()->panel();
    EXPECT_EQ(frame->width(), 420);
    EXPECT_EQ(frame->layout()->contentsMargins().top(), 8);
    auto *title = find<QLabel>("dialogTitle");
    const QRect ok = find<TextButton>("dialogOk")->geometry();
    EXPECT_EQ(title->geometry().top(), 8);
    EXPECT_EQ(ok.bottom(), frame->height() - 1);
    // Title (its height) + 8 + content 100 + buttons, nothing else.
    EXPECT_EQ(frame->height(), 8 + title->height() + 8 + 100 + ok.height());
    top()->dismiss();
    settle();
}

// Text input: an empty text closes and shows "输入不能为空" without calling back; spaces are
// passed as typed; allowEmpty passes the empty text; the limit cuts and counts.
TEST_F(DialogTest, TextFieldDialog)
{
    QStringList got;
    const auto onOk = [&got](const QString &text) { got << text; };
    DialogUtil::showTextFieldDialog(window, onOk, QStringLiteral("重命名"));
    click(find<TextButton>("dialogOk"));
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(top(), nullptr);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0], std::make_pair(ToastType::error, QStringLiteral("输入不能为空")));

    DialogUtil::showTextFieldDialog(window, onOk, QStringLiteral("重命名"));
    find<QLineEdit>("dialogTextField")->setText(QStringLiteral("   "));
    click(find<TextButton>("dialogOk"));
    EXPECT_EQ(got, (QStringList { "   " }));

    TextFieldDialogOptions f;
    f.allowEmpty = true;
    f.limit = 4;
    f.contentText = QStringLiteral("  ");
    DialogUtil::showTextFieldDialog(window, onOk, QStringLiteral("重命名"), f);
    EXPECT_EQ(find<QLabel>("dialogContentText"), nullptr);
    auto *field = find<QLineEdit>("dialogTextField");
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("abcdef"));
    EXPECT_EQ(field->text(), QStringLiteral("abcd"));
    EXPECT_EQ(find<QLabel>("dialogCounter")->text(), QStringLiteral("4/4"));
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(got, (QStringList { "   ", "" }));
    EXPECT_EQ(top(), nullptr);

    DialogUtil::showTextFieldDialog(window, onOk, QStringLiteral("t"));
    EXPECT_EQ(find<QLabel>("dialogCounter"), nullptr);
    EXPECT_EQ(find<QLineEdit>("dialogTextField")->maxLength(), 32767);
    pressEscape();
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(got.size(), 2);
}

// The delete confirmation's texts by record type and trash state.
TEST_F(DialogTest, DeleteConfirmTexts)
{
    const struct
    {
        qint64 type;
        qint64 deleteTime;
        QString title, content;
        QString heading, text, sub, ok;
    } rows[] = {
        { 1, 0, "买菜", "", "删除待办", "确定要删除『买菜』吗？",
            "此操作会删除该待办下的所有子项和关联的Trob。", "删除" },
        { 1, 5, "买菜", "", "永久删除待办", "确定要永久删除『买菜』吗？",
            "此操作会永久删除该待办下的所有子项和关联的Trob。", "永久删除" },
        { 2, 0, "", "记一笔", "删除小记", "确定要删除『记一笔』吗？", "", "删除" },
        { 3, 9, "笔记", "", "永久删除笔记", "确定要永久删除『笔记』吗？", "", "永久删除" },
    };
    for (const auto &row : rows) {
        TodoWithCategory item;
        item.todo.type = row.type;
        item.todo.deleteTime = row.deleteTime;
        item.todo.title = row.title;
        item.todo.content = row.content;
        std::optional<bool> result;
        DialogUtil::showDeleteConfirmDialog(window, item, [&result](bool ok) { result = ok; });
        EXPECT_EQ(find<QLabel>("dialogTitle")->text(), row.heading);
        EXPECT_EQ(find<QLabel>("dialogContent")->text(), row.text);
        auto *sub = find<QLabel>("dialogSubContent");
        EXPECT_EQ(sub ? sub->text() : QString(), row.sub);
        EXPECT_EQ(find<TextButton>("dialogOk")->text(), row.ok);
        click(find<TextButton>("dialogOk"));
        EXPECT_EQ(result, true);
    }
    TodoWithCategory other;
    other.todo.type = 7;
    std::optional<bool> result;
    EXPECT_EQ(
        DialogUtil::showDeleteConfirmDialog(window, other, [&result](bool ok) { result = ok; }), nullptr);
    EXPECT_EQ(result, false);
    EXPECT_EQ(top(), nullptr);
}

// A reversed list shows the last item on top and reports its real index; 取消 reports nothing.
TEST_F(DialogTest, ListDialog)
{
    QList<int> chosen;
    ListDialogOptions l;
    l.reverse = true;
    l.dangerousIndexList = { 0 };
    DialogUtil::showListDialog(
        window, { "a", "b", "c" }, [&chosen](int i) { chosen << i; }, QStringLiteral("选择"), l);
    auto *first = find<QWidget>("listItem0");
    auto *last = find<QWidget>("listItem2");
    EXPECT_LT(last->mapTo(top(), QPoint()).y(), first->mapTo(top(), QPoint()).y());
    // Labels draw with the role their row button hands them: dangerous ones in the readable error
    // tone, the others in the readable accent tone.
    const auto drawnColor = [](QWidget *row) {
        auto *label = row->findChild<QLabel *>();
        return label->palette().color(label->foregroundRole());
    };
    EXPECT_EQ(drawnColor(first), ToolkitTheme::color(ToolkitTheme::data().paint.errorText));
    EXPECT_EQ(drawnColor(last), ToolkitTheme::color(ToolkitTheme::data().paint.accentText));
    click(last);
    EXPECT_EQ(chosen, (QList<int> { 2 }));
    EXPECT_EQ(top(), nullptr);

    DialogUtil::showListDialog(
        window, { "a", "b" }, [&chosen](int i) { chosen << i; }, QStringLiteral("选择"));
    click(find<TextButton>("listCancel"));
    EXPECT_EQ(chosen, (QList<int> { 2 }));
    EXPECT_EQ(top(), nullptr);
}

// A layer whose opener goes away closes with it and calls nothing back; layers stack, newest on
// top, and Escape closes only the top one.
TEST_F(DialogTest, OpenerGoneAndStacking)
{
    auto *page = new QWidget(window);
    page->show();
    Calls calls;
    calls.host = host();
    DialogOptions o;
    o.onOk = calls.note("ok");
    o.onClosed = calls.closed();
    DialogUtil::showCustomDialog(page, new QLabel("x"), o);
    ModalLayer *second = DialogUtil::showSimpleDialog(page, QStringLiteral("二"), QString());
    EXPECT_EQ(host()->layers().size(), 2);
    EXPECT_EQ(top(), second);
    pressEscape();
    EXPECT_EQ(host()->layers().size(), 1);
    delete page;
    settle();
    EXPECT_EQ(top(), nullptr);
    EXPECT_TRUE(calls.log.isEmpty());
}

// A window torn down with stacked layers ends them all without calling back, also a layer opened
// from a view inside a lower layer (its opener goes with that layer, after the host has gone);
// a layer deleted on its own leaves the host, which goes on serving the window.
TEST_F(DialogTest, HostAndLayersEndInAnyOrder)
{
    Calls calls;
    calls.host = host();
    auto *inner = new QLabel(QStringLiteral("内层"));
    DialogOptions o;
    o.onOk = calls.note("ok");
    o.onClosed = calls.closed();
    DialogUtil::showCustomDialog(window, inner, o);
    DialogOptions fromInner = o;
    ModalLayer *second = DialogUtil::showCustomDialog(inner, new QLabel(QStringLiteral("二")), fromInner);
    ModalLayer *third = DialogUtil::showSimpleDialog(window, QStringLiteral("三"), QString());
    ASSERT_EQ(host()->layers().size(), 3);

    delete third;
    EXPECT_EQ(host()->layers().size(), 2);
    EXPECT_EQ(top(), second);
    pressEscape();
    EXPECT_EQ(calls.log, QStringList { QStringLiteral("closed:0") });
    calls.log.clear();

    DialogUtil::showCustomDialog(inner, new QLabel(QStringLiteral("二")), fromInner);
    DialogUtil::showSimpleDialog(window, QStringLiteral("三"), QString());
    ASSERT_EQ(host()->layers().size(), 3);
    delete window;
    window = nullptr;
    settle();
    EXPECT_TRUE(calls.log.isEmpty());
    openWindow(400, 300);
    EXPECT_EQ(host()->layers().size(), 0);
}

// The right-click menu reports the chosen entry's index and nothing when dismissed.
TEST_F(DialogTest, SecondaryTapMenu)
{
    QList<int> chosen;
    const QList<SecondaryTapDialogItem> items { { QIcon(), "编辑" }, { QIcon(), "删除" } };
    DialogUtil::showSecondaryTapDialog(
        window, window->mapToGlobal(QPoint(100, 100)), items, [&chosen](int i) { chosen << i; });
    settle();
    auto *menu = window->findChild<QMenu *>("secondaryTapMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), window->mapToGlobal(QPoint(100, 100)));
    menu->actions()[1]->trigger();
    menu->close();
    settle();
    EXPECT_EQ(chosen, (QList<int> { 1 }));

    DialogUtil::showSecondaryTapDialog(window, QPoint(10, 10), items, [&chosen](int i) { chosen << i; });
    settle();
    menu = window->findChild<QMenu *>("secondaryTapMenu");
    ASSERT_NE(menu, nullptr);
    menu->close();
    settle();
    EXPECT_EQ(chosen, (QList<int> { 1 }));
}

namespace {
// Records the addresses images were fetched from, answering with no bytes.
struct RecordingFetcher : ImageFetcher
{
    QStringList fetched;
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
    {
        fetched << url.toString();
        co_return std::nullopt;
    }
};
} // namespace

// The picture dialog closes first and then calls back (a press outside calls neither); a picture
// the address rule refuses is never fetched.
TEST_F(DialogTest, PictureDialog)
{
    auto fetcher = std::make_shared<RecordingFetcher>();
    ImageUtil::setFetcher(fetcher);
    const struct
    {
        const char *image;
        const char *how;
        QStringList log;
        QStringList fetched;
    } rows[] = {
        { "https://img.example/a.png", "ok", { "ok" }, { "https://img.example/a.png" } },
        { "http://img.example/b.png", "cancel", { "cancel" }, {} },
        { "file:///etc/passwd", "outside", {}, {} },
        { "assets/images/img_empty2.svg", "escape", {}, {} },
    };
    for (const auto &row : rows) {
        fetcher->fetched.clear();
        QStringList log;
        DialogUtil::showSimpleImageDialog(
            window, QString::fromUtf8(row.image),
            [&] { log << QStringLiteral("cancel") + (top() ? "(open)" : ""); },
            [&] { log << QStringLiteral("ok") + (top() ? "(open)" : ""); }, QStringLiteral("公告"));
        settle();
        ASSERT_NE(find<QWidget>("dialogImage"), nullptr) << row.image;
        closeBy(QString::fromLatin1(row.how));
        EXPECT_EQ(log, row.log) << row.image;
        EXPECT_EQ(fetcher->fetched, row.fetched) << row.image;
        EXPECT_EQ(top(), nullptr) << row.image;
    }
    ImageUtil::setFetcher(nullptr);
}
