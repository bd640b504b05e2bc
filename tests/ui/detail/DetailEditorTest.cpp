#include "DetailTestSupport.h"

#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/detail/DeltaCodec.h"
#include "ui/detail/DetailEditorState.h"
#include "ui/detail/DetailImageActions.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/MemoDetailPage.h"
#include "ui/detail/NoteDetailPage.h"
#include "ui/detail/QuillToolbarWidget.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/detail/DetailBottomWidgets.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/toolkit/MyAnimatedVisibility.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTextBlock>
#include <QRegularExpression>
#include <QVariantAnimation>

namespace tarnwick::test {

namespace {

class DetailEditorTest : public DetailFixture
{
protected:
    Todo task(const QString &id, const QString &title, const QString &content, qint64 type = 1)
    {
        return put(Todo { .todoIndexId = id, .title = title, .content = content, .type = type });
    }
    TaskDetailPage *openTask(const QString &id)
    {
        auto *p = show(new TaskDetailPage);
        open(id, 1);
        return p;
    }
    static void typeInto(QWidget *w, const QString &text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
        settleSaves();
    }
};

// A click on the empty room under the text puts the caret at the text's end, so what is typed
// next goes into it instead of nowhere.
TEST_F(DetailEditorTest, ClickUnderTheTextFocusesIt)
{
    task(QStringLiteral("t1"), QStringLiteral("标题"), QStringLiteral("[{\"insert\":\"abc\\n\"}]"));
    TaskDetailPage *p = openTask(QStringLiteral("t1"));
    RichTextEdit *edit = p->contentEdit();
    ASSERT_EQ(edit->toPlainText(), QStringLiteral("abc"));
    auto *scroll = p->findChild<QScrollArea *>(QStringLiteral("detail_scroll"));
    ASSERT_NE(scroll, nullptr);
    QWidget *body = scroll->widget();
    const QPoint under(body->width() / 2, edit->mapTo(body, QPoint(0, edit->height())).y() + 60);
    ASSERT_LT(under.y(), body->height());
    ASSERT_EQ(body->childAt(under), nullptr) << "not an empty spot";
    QTest::mouseClick(body, Qt::LeftButton, {}, under);
    settle();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->textCursor().position(), 3);
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : window, QStringLiteral("d"));
    settleSaves();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("abcd"));
}

// On the open task, the list buttons on an empty new line keep the caret there through the save
// that follows, so what is typed next is neither lost nor written over by the stored text.
TEST_F(DetailEditorTest, ListButtonOnAnEmptyLineKeepsWhatIsTypedNext)
{
    task(QStringLiteral("t1"), QStringLiteral("标题"), QStringLiteral("[{\"insert\":\"abc\\n\"}]"));
    TaskDetailPage *p = openTask(QStringLiteral("t1"));
    RichTextEdit *edit = p->contentEdit();
    ASSERT_EQ(edit->toPlainText(), QStringLiteral("abc"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Return);
    QuillToolbarWidget *bar = p->bottom()->toolbar();
    ASSERT_NE(bar, nullptr);
    bar->setOpenMenu(QStringLiteral("numbering"));
    ASSERT_TRUE(bar->press(QStringLiteral("任务列表")));
    settleSaves();
    EXPECT_TRUE(edit->hasFocus()) << "the text lost the focus";
    // Typed where the keyboard's input goes: the focused widget.
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : window, QStringLiteral("xyz"));
    settleSaves();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("abc\nxyz"));
    EXPECT_TRUE(stored(QStringLiteral("t1")).content.contains(QStringLiteral("xyz")));
}

// Typing, formatting and caret moves: each change of the document is one stored update of its
// content, and moving the caret or selecting stores nothing.
TEST_F(DetailEditorTest, EachRealChangeIsOneUpdateAndCaretMovesNone)
{
    task(QStringLiteral("t1"), QStringLiteral("标题"), QStringLiteral("[{\"insert\":\"abc\\n\"}]"));
    TaskDetailPage *p = openTask(QStringLiteral("t1"));
    RichTextEdit *edit = p->contentEdit();
    ASSERT_EQ(edit->toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(updatesOf(QStringLiteral("t1")), 0) << "opening writes nothing";

    edit->setFocus();
    for (Qt::Key key : { Qt::Key_End, Qt::Key_Left, Qt::Key_Home, Qt::Key_Right }) {
        QTest::keyClick(edit, key);
    }
    QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    settleSaves();
    EXPECT_EQ(updatesOf(QStringLiteral("t1")), 0);

    QTest::keyClick(edit, Qt::Key_End);
    typeInto(edit, QStringLiteral("d"));
    EXPECT_EQ(updatesOf(QStringLiteral("t1")), 1);
    EXPECT_EQ(stored(QStringLiteral("t1")).content, QStringLiteral("[{\"insert\":\"abcd\\n\"}]"));

    // Bold on a selection through the toolbar: one more update, the attribute on that text only.
    ASSERT_TRUE(p->editorState()->isEditing()) << "focusing the content shows the toolbar";
    QuillToolbarWidget *toolbar = p->bottom()->toolbar();
    ASSERT_NE(toolbar, nullptr);
    QTextCursor c = edit->textCursor();
    c.setPosition(1);
    c.setPosition(3, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    ASSERT_TRUE(toolbar->press(QStringLiteral("文字格式")));
    ASSERT_TRUE(toolbar->press(QStringLiteral("加粗")));
    settleSaves();
    EXPECT_EQ(updatesOf(QStringLiteral("t1")), 2);
    EXPECT_EQ(stored(QStringLiteral("t1")).content,
        QStringLiteral("[{\"insert\":\"a\"},{\"insert\":\"bc\",\"attributes\":{\"bold\":true}},{\"insert\":\"d\\n\"}]"));
}

// A title change that arrives by sync while the user types in the content is shown, and the
// next content save keeps it (each save replaces only its own field of the stored row). A
// content change from elsewhere while the content is unedited replaces the document with the
// caret kept, is not written back, and a second one is taken in too.
TEST_F(DetailEditorTest, ChangesFromElsewhereAreTakenInAndKept)
{
    task(QStringLiteral("t2"), QStringLiteral("旧标题"), QStringLiteral("[{\"insert\":\"hello\\n\"}]"));
    TaskDetailPage *p = openTask(QStringLiteral("t2"));

    changeElsewhere(QStringLiteral("t2"), [](Todo &row) { row.content = QStringLiteral("[{\"insert\":\"hello world\\n\"}]"); });
    QTextCursor caret = p->contentEdit()->textCursor();
    caret.setPosition(3);
    p->contentEdit()->setTextCursor(caret);
    changeElsewhere(QStringLiteral("t2"), [](Todo &row) { row.content = QStringLiteral("[{\"insert\":\"hello world!\\n\"}]"); });
    settleSaves();
    EXPECT_EQ(p->contentEdit()->toPlainText(), QStringLiteral("hello world!"));
    EXPECT_EQ(p->contentEdit()->textCursor().position(), 3) << "the caret stays where it was";
    EXPECT_EQ(updatesOf(QStringLiteral("t2")), 0) << "nothing taken in is written back";

    // The user types; meanwhile the title changes on another device.
    p->contentEdit()->setFocus();
    QTest::keyClick(p->contentEdit(), Qt::Key_End);
    QTest::keyClicks(p->contentEdit(), QStringLiteral("?"));
    settleSaves();
    changeElsewhere(QStringLiteral("t2"), [](Todo &row) { row.title = QStringLiteral("新标题"); });
    settleSaves();
    EXPECT_EQ(p->titleEdit()->text(), QStringLiteral("新标题"));
    typeInto(p->contentEdit(), QStringLiteral("!"));
    const Todo row = stored(QStringLiteral("t2"));
    EXPECT_EQ(row.title, QStringLiteral("新标题"));
    EXPECT_EQ(row.content, QStringLiteral("[{\"insert\":\"hello world!?!\\n\"}]"));
}

// Each field of an open page shows what is stored: a change made elsewhere (sync, the conflict
// dialog) reaches a field the user edited before and has left, and while the user is typing in
// that very field their text stays and is saved on top of the change, so page and store agree.
TEST_F(DetailEditorTest, FieldsShowWhatIsStoredUnlessTheUserTypesThere)
{
    const auto delta = [](const QString &text) { return QStringLiteral("[{\"insert\":\"%1\\n\"}]").arg(text); };
    const auto plain = [](const QString &text) { return text; };
    const auto shown = [](QWidget *w) {
        auto *title = qobject_cast<DetailTitleEdit *>(w);
        return (title ? title->text() : static_cast<RichTextEdit *>(w)->toPlainText()).toStdString();
    };
    struct Case
    {
        const char *name;
        qint64 type;
        QString Todo::*member;
        std::function<QString(const QString &)> stored;
        // The field and another editor of the page, to leave the field for.
        std::function<std::pair<QWidget *, QWidget *>(QWidget *)> editors;
    };
    const auto taskEditors = [](bool title) {
        return [title](QWidget *page) {
            auto *p = static_cast<TaskDetailPage *>(page);
            return title ? std::pair<QWidget *, QWidget *>(p->titleEdit(), p->contentEdit())
                         : std::pair<QWidget *, QWidget *>(p->contentEdit(), p->titleEdit());
        };
    };
    const auto memoEditors = [](bool title) {
        return [title](QWidget *page) {
            auto *p = static_cast<MemoDetailPage *>(page);
            return title ? std::pair<QWidget *, QWidget *>(p->titleEdit(), p->bodyEdit())
                         : std::pair<QWidget *, QWidget *>(p->bodyEdit(), p->titleEdit());
        };
    };
    const QList<Case> cases {
        { "task title", 1, &Todo::title, plain, taskEditors(true) },
        { "task content", 1, &Todo::content, delta, taskEditors(false) },
        { "memo title", 2, &Todo::title, plain, memoEditors(true) },
        { "memo body", 2, &Todo::content, plain, memoEditors(false) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("f-") + QString::fromLatin1(c.name).replace(u' ', u'-');
        Todo row { .todoIndexId = id, .title = QStringLiteral("t"), .type = c.type };
        row.*c.member = c.stored(QStringLiteral("a"));
        put(row);
        QWidget *p = c.type == 1 ? static_cast<QWidget *>(show(new TaskDetailPage)) : show(new MemoDetailPage);
        open(id, c.type);
        const auto [field, other] = c.editors(p);
        const auto storedField = [&] { return stored(id).*c.member; };

        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        typeInto(field, QStringLiteral("1"));
        other->setFocus();
        changeElsewhere(id, [&](Todo &r) { r.*c.member = c.stored(QStringLiteral("b")); });
        settleSaves();
        EXPECT_EQ(shown(field), "b") << "a field the user left shows what is stored";

        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        typeInto(field, QStringLiteral("2"));
        changeElsewhere(id, [&](Todo &r) { r.*c.member = c.stored(QStringLiteral("c")); });
        settleSaves();
        EXPECT_EQ(shown(field), "b2") << "the text the user is typing stays";
        EXPECT_EQ(storedField().toStdString(), c.stored(QStringLiteral("b2")).toStdString())
            << "and is saved on top of the change";
        EXPECT_EQ(updatesOf(id), 3);
    }
}

// Deleted elsewhere while it is open (sync stores the trash state after the page's own upload
// was answered), the item is shown as the trash shows it and nothing is written back; typing on
// in it keeps it deleted.
TEST_F(DetailEditorTest, ADeletionFromElsewhereReachesThePageAndStays)
{
    task(QStringLiteral("d1"), QStringLiteral("标题"), QStringLiteral("[{\"insert\":\"x\\n\"}]"));
    TaskDetailPage *p = openTask(QStringLiteral("d1"));
    p->contentEdit()->setFocus();
    QTest::keyClick(p->contentEdit(), Qt::Key_End);
    typeInto(p->contentEdit(), QStringLiteral("y"));
    changeElsewhere(QStringLiteral("d1"), [](Todo &row) {
        row.syncState = 100;
        row.serverRev = 5;
    });
    changeElsewhere(QStringLiteral("d1"), [](Todo &row) {
        row.syncState = -2;
        row.deleteTime = 1741312800000;
        row.serverRev = 6;
    });
    settleSaves();
    ASSERT_TRUE(p->item());
    EXPECT_EQ(p->item()->todo.syncState, -2);
    EXPECT_EQ(updatesOf(QStringLiteral("d1")), 1) << "only the typed character was written";

    typeInto(p->contentEdit(), QStringLiteral("z"));
    const Todo row = stored(QStringLiteral("d1"));
    EXPECT_EQ(row.content, QStringLiteral("[{\"insert\":\"xyz\\n\"}]"));
    EXPECT_EQ(row.syncState, -2);
    EXPECT_EQ(row.deleteTime, 1741312800000);
}

// A quick title edit followed by a content edit, faster than the stored row comes back: both
// survive.
TEST_F(DetailEditorTest, QuickEditsOfTwoFieldsBothStay)
{
    task(QStringLiteral("t3"), QStringLiteral("a"), QString());
    TaskDetailPage *p = openTask(QStringLiteral("t3"));
    p->titleEdit()->setFocus();
    QTest::keyClick(p->titleEdit(), Qt::Key_End);
    QTest::keyClicks(p->titleEdit(), QStringLiteral("b"));
    p->contentEdit()->setFocus();
    QTest::keyClicks(p->contentEdit(), QStringLiteral("x"));
    settleSaves();
    const Todo row = stored(QStringLiteral("t3"));
    EXPECT_EQ(row.title, QStringLiteral("ab"));
    EXPECT_EQ(row.content, QStringLiteral("[{\"insert\":\"x\\n\"}]"));
    EXPECT_EQ(updatesOf(QStringLiteral("t3")), 2);
}

// Legacy text, "[]" and a JSON object are shown as text and, once the page is drawn, stored as
// the document that shows them (the text and the final newline); in a shared list the user may
// only read, opening stores nothing and warns of nothing.
TEST_F(DetailEditorTest, LegacyContentIsStoredAsADocumentOnceShown)
{
    const QStringList contents { QStringLiteral("plain words"), QStringLiteral("[]"), QStringLiteral("{\"a\":1}") };
    auto *p = show(new NoteDetailPage);
    for (int i = 0; i < contents.size(); ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        task(id, QStringLiteral("笔记"), contents.at(i), 3);
        open(id, 3);
        EXPECT_EQ(p->contentEdit()->toPlainText(), contents.at(i));
        EXPECT_TRUE(waitUntil([&] { return updatesOf(id) == 1; })) << contents.at(i).toStdString();
        QJsonArray ops { QJsonObject { { QStringLiteral("insert"), contents.at(i) + u'\n' } } };
        EXPECT_EQ(stored(id).content, QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact)));
        EXPECT_EQ(p->contentEdit()->toPlainText(), contents.at(i)) << "storing it changed nothing shown";
    }
    typeInto(p->contentEdit(), QStringLiteral("!"));
    EXPECT_EQ(updatesOf(QStringLiteral("n2")), 2);
    EXPECT_EQ(stored(QStringLiteral("n2")).content, QStringLiteral("[{\"insert\":\"!{\\\"a\\\":1}\\n\"}]"));

    // A note of someone else's shared list in which the user (7) may only read.
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("team"), .title = QStringLiteral("团队") }, true));
    drive(CategoryMemberDao::instance().insert(
        { .categoryId = QStringLiteral("team"), .userId = 7, .state = 1, .canWrite = 0 }));
    drive(SpUtil::putInt(QStringLiteral("userId"), 7));
    put(Todo { .todoIndexId = QStringLiteral("ro"), .categoryIndexId = QStringLiteral("team"),
        .title = QStringLiteral("只读"), .content = QStringLiteral("old text"), .ownerId = 5, .type = 3 });
    toasts.clear();
    open(QStringLiteral("ro"), 3);
    EXPECT_EQ(p->contentEdit()->toPlainText(), QStringLiteral("old text"));
    // The conversion's read of the membership has come and gone.
    settleSaves();
    settleSaves();
    EXPECT_EQ(toastTexts(), QStringList {});
    EXPECT_EQ(updatesOf(QStringLiteral("ro")), 0);
    EXPECT_EQ(stored(QStringLiteral("ro")).content, QStringLiteral("old text"));
}

// Titles over 250 units are cut in the field, never inside a surrogate pair, with the error
// toast; the field and the stored title agree, on the task page as on the memo page, and a title
// cut back to what is stored writes nothing.
TEST_F(DetailEditorTest, LongTitlesAreCutOnACharacterBoundary)
{
    struct Case
    {
        QString typed;
        QString kept;
        bool written;
    };
    const QString face = QStringLiteral("😀"); // two UTF-16 units
    const QList<Case> cases {
        { QString(250, u'a'), QString(250, u'a'), true },
        { QString(251, u'b'), QString(250, u'b'), true },
        { QString(249, u'c') + face, QString(249, u'c'), true },
        { QString(249, u'c') + face + face, QString(249, u'c'), false },
    };
    for (const qint64 type : { 1, 2 }) {
        const QString id = QStringLiteral("long%1").arg(type);
        task(id, QString(), QString(), type);
        QWidget *p = type == 1 ? static_cast<QWidget *>(show(new TaskDetailPage)) : show(new MemoDetailPage);
        open(id, type);
        DetailTitleEdit *title = type == 1 ? static_cast<TaskDetailPage *>(p)->titleEdit()
                                           : static_cast<MemoDetailPage *>(p)->titleEdit();
        for (const Case &c : cases) {
            SCOPED_TRACE(type == 1 ? "task page" : "memo page");
            toasts.clear();
            const int before = updatesOf(id);
            title->selectAll();
            title->insertPlainText(c.typed);
            settleSaves();
            EXPECT_EQ(title->text(), c.kept);
            EXPECT_EQ(stored(id).title, c.kept);
            EXPECT_EQ(toastTexts().contains(QStringLiteral("标题不能超过250个字符")), c.typed.size() > 250);
            EXPECT_EQ(updatesOf(id) > before, c.written) << c.typed.size();
        }
    }
}

// The memo page saves title and body each as typed, one update per change, and a body change
// from elsewhere is shown until the user types in the body.
TEST_F(DetailEditorTest, MemoFieldsSaveAndTakeIn)
{
    task(QStringLiteral("m1"), QStringLiteral("t"), QStringLiteral("body"), 2);
    auto *p = show(new MemoDetailPage);
    open(QStringLiteral("m1"), 2);
    EXPECT_EQ(p->bodyEdit()->text(), QStringLiteral("body"));
    changeElsewhere(QStringLiteral("m1"), [](Todo &row) { row.content = QStringLiteral("body2"); });
    settleSaves();
    EXPECT_EQ(p->bodyEdit()->text(), QStringLiteral("body2"));
    p->titleEdit()->setFocus();
    QTest::keyClick(p->titleEdit(), Qt::Key_End);
    QTest::keyClicks(p->titleEdit(), QStringLiteral("2"));
    p->bodyEdit()->setFocus();
    QTest::keyClick(p->bodyEdit(), Qt::Key_End);
    QTest::keyClicks(p->bodyEdit(), QStringLiteral("!"));
    settleSaves();
    const Todo row = stored(QStringLiteral("m1"));
    EXPECT_EQ(row.title, QStringLiteral("t2"));
    EXPECT_EQ(row.content, QStringLiteral("body2!"));
    EXPECT_EQ(updatesOf(QStringLiteral("m1")), 2);
    EXPECT_EQ(row.type, 2) << "a memo stays plain text";
}

// The bottom area: the info line counts the stored content, the strip shows the attached
// images with the add tile, the tags show as chips; while the content is edited the toolbar
// takes their place, and closing it brings them back.
TEST_F(DetailEditorTest, BottomAreaFollowsTheItemAndTheEditing)
{
    put(Todo { .todoIndexId = QStringLiteral("b1"), .title = QStringLiteral("t"),
        .content = QStringLiteral("[{\"insert\":\"abc\\n\"}]"),
        .subImages = QStringLiteral("[\"https://img.example.com/1.png\",\"https://img.example.com/2.png?x=1\"]") });
    drive(TagDao::instance().insert(Tag { .tagIndexId = QStringLiteral("g1"), .title = QStringLiteral("重要") }, false));
    drive(TodoTagDao::instance().insert(TodoTag { .todoTagIndexId = QStringLiteral("l1"), .todoIndexId = QStringLiteral("b1"),
        .tagIndexId = QStringLiteral("g1") }));
    TaskDetailPage *p = openTask(QStringLiteral("b1"));
    DetailFloatingBottomWidget *bottom = p->bottom();
    EXPECT_EQ(bottom->infoLine()->rightText(), QStringLiteral("共3字"));
    EXPECT_EQ(bottom->strip()->urls().size(), 2);
    EXPECT_TRUE(bottom->strip()->isVisible());
    EXPECT_NE(p->findChild<QWidget *>(QStringLiteral("image_tile_add")), nullptr);
    QWidget *chips = p->findChild<QWidget *>(QStringLiteral("tag_chips"));
    ASSERT_NE(chips, nullptr);
    EXPECT_TRUE(chips->isVisible());

    // Editing: the toolbar fades in while the images, info line and tags collapse and fade,
    // each over 300 ms, the height easing in and out.
    p->editorState()->setEditing(true);
    settle();
    ASSERT_NE(bottom->toolbar(), nullptr);
    QPropertyAnimation *fade = bottom->toolbarFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 300);
    EXPECT_EQ(fade->endValue().toDouble(), 1.0);
    QVariantAnimation *collapse = bottom->restBox()->animation();
    EXPECT_EQ(collapse->duration(), 300);
    EXPECT_EQ(collapse->endValue().toDouble(), 0.0);
    const int full = bottom->restBox()->child()->height();
    collapse->setCurrentTime(150);
    EXPECT_NEAR(bottom->restBox()->height(), full / 2.0, 2) << "half way in time is half way in height";
    collapse->setCurrentTime(300);
    fade->setCurrentTime(300);
    EXPECT_FALSE(bottom->restBox()->isVisible());
    EXPECT_FALSE(bottom->strip()->isVisible());

    // Closing the toolbar: it fades out and goes; the rest grows back.
    bottom->toolbar()->press(QStringLiteral("收起一级菜单"));
    settle();
    EXPECT_EQ(bottom->toolbar(), nullptr);
    fade = bottom->toolbarFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 300);
    EXPECT_EQ(fade->endValue().toDouble(), 0.0);
    EXPECT_EQ(collapse->endValue().toDouble(), 1.0);
    fade->setCurrentTime(300);
    collapse->setCurrentTime(300);
    settle();
    EXPECT_EQ(bottom->findChild<QuillToolbarWidget *>(), nullptr) << "the faded toolbar is gone";
    EXPECT_TRUE(bottom->strip()->isVisible());
    EXPECT_TRUE(chips->isVisible());
}

// Pictures added to the strip show there: the focus that comes back to the text when the
// picker's window or the sheet that started it goes away does not open the toolbar in the
// strip's place, and a toolbar open when they were added closes; a click into the text, also one
// that kept the focus, opens it.
TEST_F(DetailEditorTest, AddedPicturesShowWithoutTheToolbar)
{
    put(Todo { .todoIndexId = QStringLiteral("b1"),
        .title = QStringLiteral("t"),
        .content = QStringLiteral("[{\"insert\":\"abc\\n\"}]") });
    // The system's picker is a window of its own: while it is open this window is not active.
    int picked = 0;
    DetailImageActions::setPicker([this, &picked](QWidget *, std::function<void(QStringList)> done) {
        QApplication::setActiveWindow(nullptr);
        settle();
        QApplication::setActiveWindow(window);
        settle();
        done({ QStringLiteral("/tmp/%1.png").arg(++picked) });
    });
    DetailImageActions::setUploader([](QStringList paths) -> QCoro::Task<QStringList> {
        co_return QStringList { QStringLiteral("https://img.example.com/")
            + QFileInfo(paths.first()).fileName() };
    });
    struct Restore
    {
        ~Restore()
        {
            DetailImageActions::setPicker({});
            DetailImageActions::setUploader({});
        }
    } restore;
    TaskDetailPage *p = openTask(QStringLiteral("b1"));
    RichTextEdit *edit = p->contentEdit();
    DetailFloatingBottomWidget *bottom = p->bottom();
    const auto settled = [&] {
        if (QPropertyAnimation *fade = bottom->toolbarFade()) {
            fade->setCurrentTime(fade->duration());
        }
        QVariantAnimation *collapse = bottom->restBox()->animation();
        collapse->setCurrentTime(collapse->duration());
        settle();
    };
    // The user writes in the text, then closes the toolbar with ▾: the caret stays in the text.
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    ASSERT_TRUE(p->editorState()->isEditing());
    bottom->toolbar()->press(QStringLiteral("收起一级菜单"));
    settled();
    ASSERT_FALSE(p->editorState()->isEditing());
    ASSERT_TRUE(edit->hasFocus());

    const auto viaAppBar = [&] { click(p->findChild<QWidget *>(QStringLiteral("add_images"))); };
    const auto viaMoreSheet = [&] {
        click(p->findChild<QWidget *>(QStringLiteral("more_settings")));
        click(top() ? top()->findChild<QWidget *>(QStringLiteral("sheetItem3")) : nullptr);
    };
    const struct
    {
        const char *how;
        bool toolbarOpen;
        std::function<void()> add;
    } ways[] = {
        { "the app bar's button, the toolbar closed", false, viaAppBar },
        { "the more sheet's row, the toolbar closed", false, viaMoreSheet },
        { "the app bar's button, the toolbar open", true, viaAppBar },
    };
    int added = 0;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        if (way.toolbarOpen) {
            QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
            settled();
            ASSERT_NE(bottom->toolbar(), nullptr);
        }
        way.add();
        ++added;
        ASSERT_TRUE(waitUntil([&] { return bottom->strip()->urls().size() == added; }));
        settled();
        EXPECT_FALSE(p->editorState()->isEditing());
        EXPECT_EQ(bottom->toolbar(), nullptr) << "the toolbar covers the pictures";
        EXPECT_TRUE(bottom->strip()->isVisible());
    }

    ASSERT_TRUE(edit->hasFocus());
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_TRUE(p->editorState()->isEditing())
        << "a click into the text that kept the focus opens the toolbar";
}

// The note page spaces headings, lists, and each run of quote or code lines as one box, and
// sizes its lines; the task page sets only the paragraphs' line height. The look is never part
// of what is stored, and a line added inside a run joins the run's box.
TEST_F(DetailEditorTest, NoteStylesSpaceLinesAndRuns)
{
    const QString content = QStringLiteral(
        "[{\"insert\":\"a\\nq1\"},{\"insert\":\"\\n\",\"attributes\":{\"blockquote\":true}},"
        "{\"insert\":\"q2\"},{\"insert\":\"\\n\",\"attributes\":{\"blockquote\":true}},"
        "{\"insert\":\"c1\"},{\"insert\":\"\\n\",\"attributes\":{\"code-block\":true}},"
        "{\"insert\":\"c2\"},{\"insert\":\"\\n\",\"attributes\":{\"code-block\":true}},"
        "{\"insert\":\"h\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},"
        "{\"insert\":\"l\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"bullet\"}}]");
    struct Look
    {
        const char *line;
        double top, bottom, left, lineHeight;
    };
    const QList<Look> note { { "a", 0, 0, 0, 160 }, { "q1", 8, 0, 16, 160 }, { "q2", 0, 8, 16, 160 },
        { "c1", 8, 0, 12, 140 }, { "c2", 0, 8, 12, 140 }, { "h", 12, 8, 0, 150 }, { "l", 4, 4, 0, 160 } };
    const QList<Look> basic { { "a", 0, 0, 0, 160 }, { "q1", 0, 0, 16, 100 }, { "q2", 0, 0, 16, 100 },
        { "c1", 0, 0, 12, 100 }, { "c2", 0, 0, 12, 100 }, { "h", 0, 0, 0, 100 }, { "l", 0, 0, 0, 100 } };
    auto check = [](QTextDocument *document, const QList<Look> &looks, const char *page) {
        QTextBlock block = document->begin();
        for (const Look &look : looks) {
            ASSERT_TRUE(block.isValid());
            const QTextBlockFormat f = block.blockFormat();
            EXPECT_EQ(block.text(), QString::fromLatin1(look.line)) << page;
            EXPECT_EQ(f.topMargin(), look.top) << page << " " << look.line;
            EXPECT_EQ(f.bottomMargin(), look.bottom) << page << " " << look.line;
            EXPECT_EQ(f.leftMargin(), look.left) << page << " " << look.line;
            EXPECT_EQ(f.lineHeight(), look.lineHeight) << page << " " << look.line;
            block = block.next();
        }
    };
    task(QStringLiteral("s1"), QStringLiteral("t"), content);
    TaskDetailPage *taskPage = openTask(QStringLiteral("s1"));
    check(taskPage->contentEdit()->document(), basic, "task");
    EXPECT_EQ(DeltaCodec::encode(*taskPage->contentEdit()->document()), content);

    task(QStringLiteral("s2"), QStringLiteral("t"), content, 3);
    auto *notePage = show(new NoteDetailPage);
    open(QStringLiteral("s2"), 3);
    RichTextEdit *edit = notePage->contentEdit();
    check(edit->document(), note, "note");
    EXPECT_EQ(DeltaCodec::encode(*edit->document()), content);
    EXPECT_EQ(updatesOf(QStringLiteral("s2")), 0) << "the look is no change";

    // A new code line after the last one: the box now ends below it.
    edit->setFocus();
    QTextCursor caret(edit->document()->findBlockByNumber(4));
    caret.movePosition(QTextCursor::EndOfBlock);
    edit->setTextCursor(caret);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("c3"));
    settleSaves();
    const QTextBlock c2 = edit->document()->findBlockByNumber(4);
    const QTextBlock c3 = c2.next();
    EXPECT_EQ(c3.text(), QStringLiteral("c3"));
    EXPECT_EQ(c2.blockFormat().bottomMargin(), 0);
    EXPECT_EQ(c3.blockFormat().topMargin(), 0);
    EXPECT_EQ(c3.blockFormat().bottomMargin(), 8);
    EXPECT_TRUE(stored(QStringLiteral("s2")).content.contains(QStringLiteral(
        "{\"insert\":\"c2\"},{\"insert\":\"\\n\",\"attributes\":{\"code-block\":true}},"
        "{\"insert\":\"c3\"},{\"insert\":\"\\n\",\"attributes\":{\"code-block\":true}}")));
}

// A user opens a task, edits its title and its formatted description, adds a sub-task, and
// finds all of it again after a restart.
TEST_F(DetailEditorTest, EditsSurviveARestart)
{
    task(QStringLiteral("r1"), QStringLiteral("周报"), QString());
    TaskDetailPage *p = openTask(QStringLiteral("r1"));
    p->titleEdit()->setFocus();
    QTest::keyClick(p->titleEdit(), Qt::Key_End);
    p->titleEdit()->insertPlainText(QStringLiteral("草稿"));
    p->contentEdit()->setFocus();
    p->contentEdit()->insertPlainText(QStringLiteral("要点"));
    settleSaves();
    QuillToolbarWidget *toolbar = p->bottom()->toolbar();
    ASSERT_NE(toolbar, nullptr);
    toolbar->setOpenMenu(QStringLiteral("paragraph_heading"));
    ASSERT_TRUE(toolbar->press(QStringLiteral("标题2")));
    settleSaves();
    useRouter();
    p->addSubTask();
    settle();
    sendFromEntryPanel(QStringLiteral("收集数据"));
    EXPECT_TRUE(waitUntil([p] { return subTaskRows(p) == 1; }));

    // Restart: the page and the database connection go; a new page opens the same item.
    delete page;
    settleSaves();
    DBHelper::resetForTests();
    DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
    DetailNavigation::close(nullptr);
    TaskDetailPage *again = openTask(QStringLiteral("r1"));
    EXPECT_TRUE(waitUntil([again] { return subTaskRows(again) == 1; }));
    EXPECT_EQ(again->titleEdit()->text(), QStringLiteral("周报草稿"));
    EXPECT_EQ(DeltaCodec::encode(*again->contentEdit()->document()),
        QStringLiteral("[{\"insert\":\"要点\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":2}}]"));
}

} // namespace
} // namespace tarnwick::test
