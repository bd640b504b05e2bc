#include "ScreenshotRegistry.h"
#include "ScreenshotSeed.h"
#include "common/RowCorners.h"

#include "core/net/ApiConfig.h"

#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/calendar/CalendarCellRule.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/categories/TagService.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/focus/TomatoController.h"
#include "core/shell/PageIndex.h"
#include "core/lists/ListState.h"
#include "core/me/GlobalSetting.h"
#include "core/lists/SearchResultList.h"
#include "core/lists/TaskListModel.h"
#include "core/model/Tag.h"
#include "core/model/TodoWithCategory.h"
#include "core/net/DioManager.h"
#include "core/schedule/CalendarState.h"
#include "core/schedule/CalendarUtil.h"
#include "core/shell/PageIndex.h"
#include "core/tasks/CoreDataRepository.h"
#include "core/toolkit/ImageUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/detail/DetailBottomWidgets.h"
#include "ui/focus/ImmersiveFocusPage.h"
#include "ui/detail/DetailEditorState.h"
#include "ui/detail/DetailImageActions.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/detail/DetailSheets.h"
#include "ui/detail/ImagePreviewPage.h"
#include "ui/detail/QuillToolbarWidget.h"
#include "ui/detail/RichDetailPage.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/schedule/SchedulePage.h"
#include "ui/schedule/WeekSummaryDetailPage.h"
#include "ui/entry/InputUtilIconBtnGroupWidget.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/lists/MemoPage.h"
#include "ui/lists/NotePage.h"
#include "ui/lists/SidePage.h"
#include "ui/lists/SidePageModel.h"
#include "ui/lists/TaskGroupActions.h"
#include "core/lists/TaskRowsModel.h"
#include "ui/lists/TaskFourQuadrantsWidget.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/lists/TaskRowActions.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/lists/TaskRowSwipe.h"
#include "core/account/UserInfoPageData.h"
#include "ui/account/AvatarCropView.h"
#include "ui/account/ImageEditPage.h"
#include "ui/account/QrCodeView.h"
#include "ui/net/LoginCheckDialog.h"
#include "ui/shell/DatabaseErrorPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/sync/SyncConflictDialog.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/sync/SyncUploadDialogs.h"
#include "ui/toolkit/AnchorWidget.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/CheckUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/SyncOrConnectionIndicator.h"
#include "ui/trob/TrobCenterWidget.h"
#include "ui/trob/TrobHeatMapWidget.h"
#include "ui/trob/TrobPage.h"

#include <QBuffer>
#include <QListView>
#include <QScrollBar>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnwick::shots {

namespace {
QLabel *text(const QString &s)
{
    auto *label = new QLabel(s);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A few lines of a form, as sheets and custom dialogs usually hold. Neither frame keeps room
// around what it holds, so the form brings its inset, as the product's contents do: 20 at the
// sides of a dialog's body (under its title, above its buttons), 16 around a sheet's.
constexpr QMargins kDialogInset { 20, 0, 20, 0 };
constexpr QMargins kSheetInset { 16, 8, 16, 16 };

QWidget *formContent(const QMargins &inset)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(inset);
    layout->addWidget(text(QStringLiteral("名称：周末采购清单")));
    layout->addWidget(text(QStringLiteral("分类：生活 / 购物")));
    layout->addWidget(text(QStringLiteral("提醒：提前 15 分钟")));
    return box;
}

void simpleDialog(ShotContext &c)
{
    SimpleDialogOptions o;
    o.subContent = QStringLiteral("下次登录后会继续同步。");
    DialogUtil::showSimpleDialog(
        c.page(), QStringLiteral("确定要退出登录吗？本机的数据会保留。"), QStringLiteral("退出登录"), o);
}

void syncMutationErrorDialog(ShotContext &c)
{
    SyncUploadDialogs::show(c.page(),
        { QStringLiteral("待办同步失败"), QStringLiteral("没有修改权限"),
            QStringLiteral("选择「重试」将在下次同步时重新尝试；选择「放弃」将丢弃本次未同步的修改。"),
            QStringLiteral("重试"), QStringLiteral("放弃") },
        {});
}

// A task edited on two devices: a title and a note both changed, a move, a time and its
// pictures (one of the server's may not be loaded: http from another host).
void syncConflictDialog(ShotContext &c)
{
    const QJsonObject local { { "title", "周末采购：蔬菜、水果和牛奶" },
        { "content", "鸡蛋\n西红柿\n黄瓜\n苹果 2 斤\n全脂牛奶" }, { "serverRev", 12 }, { "syncState", 1 },
        { "version", 5 }, { "lastModifiedDeviceId", "desktop-1" } };
    const QJsonObject server { { "title", "周末采购：蔬菜和水果" },
        { "content", "鸡蛋\n西红柿\n苹果 3 斤\n酸奶" }, { "serverRev", 14 }, { "syncState", 100 },
        { "version", 6 }, { "lastModifiedDeviceId", "phone-2" } };
    using S = SyncConflictFieldDisplayStyle;
    const QList<SyncConflictFieldDiff> diffs {
        { "title", local.value("title"), server.value("title"), S::splitTextDiff },
        { "time", "09:30", "18:00", S::changedOnly },
        { "categoryIndexId", "生活", "工作", S::fullValue },
        { "importantLevel", "重要", "不重要", S::changedOnly },
        { "subImages", R"(["https://images.example.com/a.png","https://images.example.com/b.png"])",
            R"(["https://images.example.com/a.png","http://images.example.com/c.png"])", S::changedOnly },
        { "content", local.value("content"), server.value("content"), S::unifiedLineDiff },
    };
    SyncConflictDialog::show(c.page(), diffs, QStringLiteral("todo"), local, server, {});
}

void dangerousDialog(ShotContext &c)
{
    SimpleDialogOptions o;
    o.okText = QStringLiteral("清空");
    o.isDangerous = true;
    DialogUtil::showSimpleDialog(
        c.page(), QStringLiteral("清空后无法恢复，确定要清空最近删除吗？"), QStringLiteral("清空"), o);
}

void customDialog(ShotContext &c)
{
    DialogOptions o;
    o.title = QStringLiteral("编辑清单");
    o.onOk = [] {};
    o.onCancel = [] {};
    DialogUtil::showCustomDialog(c.page(), formContent(kDialogInset), o);
}

void textFieldDialog(ShotContext &c)
{
    TextFieldDialogOptions o;
    o.initText = QStringLiteral("读书笔记");
    o.limit = 20;
    o.contentText = QStringLiteral("新名称会同步到所有设备。");
    DialogUtil::showTextFieldDialog(c.page(), [](const QString &) {}, QStringLiteral("重命名"), o);
}

void deleteDialog(ShotContext &c)
{
    TodoWithCategory item;
    item.todo.title = QStringLiteral("整理发票");
    item.todo.type = 1;
    DialogUtil::showDeleteConfirmDialog(c.page(), item, [](bool) {});
}

void listDialog(ShotContext &c)
{
    ListDialogOptions o;
    o.dangerousIndexList = { 3 };
    DialogUtil::showListDialog(c.page(),
        { QStringLiteral("复制"), QStringLiteral("移动到…"), QStringLiteral("归档"), QStringLiteral("删除") },
        [](int) {}, QStringLiteral("更多操作"), o);
}

void imageDialog(ShotContext &c)
{
    DialogUtil::showSimpleImageDialog(
        c.page(), QStringLiteral("assets/images/img_empty2.svg"), [] {}, [] {}, QStringLiteral("保存图片"));
}

void secondaryTap(ShotContext &c)
{
    QWidget *page = c.page();
    DialogUtil::showSecondaryTapDialog(page, page->mapToGlobal(QPoint(420, 260)),
        { { QIcon(QStringLiteral(":/icons/add.svg")), QStringLiteral("新建子任务") },
            { QIcon(QStringLiteral(":/icons/undo.svg")), QStringLiteral("撤销") },
            { QIcon(QStringLiteral(":/icons/close.svg")), QStringLiteral("删除") } },
        [](int) {});
}

void dateDialog(ShotContext &c)
{
    DateSelectDialogOptions o;
    o.displayDateTime = QDate(2026, 2, 17);
    o.selectDateTime = QDate(2026, 2, 17);
    DialogUtil::showDateSelectDialog(c.page(), true, DateRangePickerView::month, [](const QDate &) {}, o);
}

void dateRangeDialog(ShotContext &c)
{
    DialogUtil::showDateRangeSelectDialog(
        c.page(), QDate(2026, 10, 1), QDate(2026, 10, 7), [](std::optional<DateRangeSelection>) {});
}

void categoryDialog(ShotContext &c)
{
    DialogUtil::showCategorySelectDialog(c.page(), [](std::optional<ChosenCategory>) {});
}

void customSheet(ShotContext &c)
{
    CustomSheetOptions o;
    o.title = QStringLiteral("提醒设置");
    o.onPositive = [] {};
    BottomSheetUtil::showCustomBottomSheet(c.page(), formContent(kSheetInset), o);
}

void textListSheet(ShotContext &c)
{
    TextListSheetOptions o;
    o.title = QStringLiteral("排序方式");
    BottomSheetUtil::showTextListBottomSheet(c.page(),
        { QStringLiteral("按日期"), QStringLiteral("按优先级"), QStringLiteral("按分类"), QStringLiteral("手动排序") },
        [](int) {}, o);
}

void listSheet(ShotContext &c)
{
    BottomSheetUtil::showListBottomSheet(c.page(),
        { text(QStringLiteral("拍照")), text(QStringLiteral("从相册选择")), text(QStringLiteral("从文件选择")) },
        [](int) {});
}

void responsiveSheet(ShotContext &c)
{
    BottomSheetUtil::showResponsiveBottomDialog(c.page(), formContent(kSheetInset));
}

void dateSheet(ShotContext &c)
{
    BottomSheetUtil::showDateSelectDialog(c.page(), true, QDate(2026, 12, 1), [](const QDate &) {}, QDate(2026, 12, 24));
}

void toasts(ShotContext &)
{
    ToastUtil::showInfo(QStringLiteral("已复制到剪贴板"));
    ToastUtil::showSuccess(QStringLiteral("保存成功"));
    ToastUtil::showWarning(QStringLiteral("标题最多 250 个字"));
    ToastUtil::showError(QStringLiteral("网络连接失败，请稍后重试"));
}

// Two cards in a bottom corner (`setting` 2 or 3): the newer one stands where the older one does
// and covers it; the older card's longer text shows above it.
std::function<void(ShotContext &)> bottomCornerToasts(qint64 setting)
{
    return [setting](ShotContext &c) {
        auto &settings = globalProviderContainer().read(globalSettingProvider);
        const qint64 before = settings.value().toastPosition;
        settings.saveToastPosition(setting);
        c.afterwards([before] { globalProviderContainer().read(globalSettingProvider).saveToastPosition(before); });
        ToastUtil::showError(QStringLiteral("同步失败：服务器暂时无法连接。\n已保存在本机，恢复连接后会自动上传。\n也可以稍后在设置中手动同步。"));
        ToastUtil::showSuccess(QStringLiteral("保存成功"));
    };
}

void loading(ShotContext &c)
{
    ToastUtil::show(QStringLiteral("正在导出…"));
    c.afterwards([] { ToastUtil::dismiss(); });
}

// The entry panel with a title holding a recognised date phrase and a tag.
void entryPanel(ShotContext &c)
{
    auto &entry = globalProviderContainer().read(inputtingCoreDataProvider);
    entry.clearCoreData();
    entry.setNewCoreData(entry.value().copyWith({ .importantLevel = 2,
        .title = QStringLiteral("明天下午3点开会 #工作"),
        .content = QStringLiteral("带上季度报表") }));
    MyInputWidget::openForNewEntry(c.page());
    c.afterwards([] { globalProviderContainer().read(inputtingCoreDataProvider).clearCoreData(); });
}

void versionNotes(ShotContext &c)
{
    const QString key = CheckUtil::notesKey(CheckUtil::installedVersionCode());
    QCoro::waitFor(SpUtil::putString(key,
        QStringLiteral("1. 新增周总结页面\n2. 修复了提醒在夏令时切换后偏移一小时的问题\n3. 提升了长列表的滚动流畅度")));
    QCoro::waitFor(SpUtil::putBool(CheckUtil::notesReadKey(CheckUtil::installedVersionCode()), false));
    CheckUtil::checkUpdateContent(c.page());
    // Only its buttons answer the notice; the picture's end takes it away unanswered, and the
    // workspace built for a later picture would show it again.
    c.afterwards([] {
        QCoro::waitFor(SpUtil::putBool(CheckUtil::notesReadKey(CheckUtil::installedVersionCode()), true));
    });
}

void reminderSetup(ShotContext &c)
{
    CheckUtil::checkHasShowNotifySetting(c.page());
}

void syncLegend(ShotContext &c)
{
    SyncOrConnectionIndicator::showLegend(c.page());
}

void anchoredCard(ShotContext &c)
{
    auto *controller = new AnchorController(c.page());
    AnchorOptions below;
    below.targetAnchor = { 0.5, 1 };
    below.followerAnchor = { 0.5, 0 };
    below.position = AnchorPosition::bottomCenter;
    auto *button = new QPushButton(QStringLiteral("筛选"));
    auto *anchor = new AnchorWidget(
        button,
        [] {
            auto *card = new QWidget;
            auto *layout = new QVBoxLayout(card);
            layout->setContentsMargins(16, 8, 16, 8);
            for (const QString &s : { QStringLiteral("全部"), QStringLiteral("今天"), QStringLiteral("未来七天"),
                     QStringLiteral("已逾期") }) {
                QLabel *row = text(s);
                row->setWordWrap(false);
                layout->addWidget(row);
            }
            return card;
        },
        controller, below);
    c.place(anchor, QRect(560, 200, 120, 40));
    c.afterwards([controller] { delete controller; });
    // The card opens once the anchor has been drawn.
    if (waitUntilShown(c, Screen { {}, QStringLiteral("AnchorWidget") }).isEmpty()) {
        controller->show();
    }
}

void colorPicker(ShotContext &c)
{
    DialogUtil::showColorPickerDialog(c.page(), QColor(QStringLiteral("#4C7BD9")), [](const QColor &) {});
}

void editTagDialog(ShotContext &c)
{
    DialogUtil::showEditTagDialog(
        c.page(), QStringLiteral("标签名称"), [] {}, [](const Tag &) {}, QStringLiteral("新建标签"));
}

void editCategoryDialog(ShotContext &c)
{
    DialogUtil::showEditCategoryDialog(
        c.page(), [] {}, [](const CategoryEntity &) {}, QStringLiteral("新建清单"));
}

void importantLevelsDialog(ShotContext &c)
{
    DialogUtil::showImportantLevelsDialog(c.page(), { 1, 2 }, [](const QList<int> &) {});
}
// The list pane on one of its tabs (0 tasks, 1 memos, 2 notes), back to the tasks afterwards.
void listTab(ShotContext &c, qint64 tab)
{
    auto &tabs = globalProviderContainer().read(listTabIndexProvider);
    const qint64 before = tabs.value();
    tabs.setTabIndex(tab);
    c.afterwards([before] { globalProviderContainer().read(listTabIndexProvider).setTabIndex(before); });
}

void memoTab(ShotContext &c)
{
    listTab(c, 1);
}

// The lists show every category for this picture.
void showAllCategories(ShotContext &c)
{
    CurrentShowWhatNotifier &showWhat = globalProviderContainer().read(currentShowWhatProvider);
    const TaskPageShowWhat before = showWhat.value();
    showWhat.setShowWhat(TaskPageShowWhat::all);
    c.afterwards([before] { globalProviderContainer().read(currentShowWhatProvider).setShowWhat(before); });
}

// The note tab on every category's notes.
void allNotes(ShotContext &c)
{
    showAllCategories(c);
    listTab(c, 2);
}

// The search page with a text that finds tasks, memos and notes.
void searchResults(ShotContext &c)
{
    globalProviderContainer().read(searchTextProvider).setText(QStringLiteral("会"));
    c.afterwards([] { globalProviderContainer().read(searchTextProvider).setText(QString()); });
    c.navigator->pushNamed(QStringLiteral("searchpage"));
}

// Opens the seeded item as a tap on its row does: beside the lists on a large window, in the
// right drawer on a medium one, as a page of its own on a small one.
void openItem(ShotContext &c, const QString &title, qint64 type)
{
    DetailNavigation::open(seededId(title), type);
    if (Responsive::isMedium(c.window)) {
        c.navigator->pushNamed(QStringLiteral("mediumdetailpage"));
    } else if (Responsive::isSmall(c.window)) {
        c.navigator->pushNamed(QStringLiteral("smalldetailpage"));
    }
    c.afterwards([] { DetailNavigation::close(nullptr); });
}

// Opens the item and waits until its page shows it.
RichDetailPage *openDetail(ShotContext &c, const QString &title, qint64 type)
{
    openItem(c, title, type);
    RichDetailPage *page = nullptr;
    waitFor([&] {
        for (RichDetailPage *p : c.window->findChildren<RichDetailPage *>()) {
            if (p->isVisible() && p->item()) {
                page = p;
            }
        }
        return page != nullptr;
    });
    return page;
}

void taskDetail(ShotContext &c)
{
    openDetail(c, QStringLiteral("准备演示文稿"), 1);
}

// A sub-task, with the row leading to its parent above the title.
void subTaskDetail(ShotContext &c)
{
    openDetail(c, QStringLiteral("画图表"), 1);
}

// The task list of one category ("工作").
void workCategory(ShotContext &c)
{
    const QList<CategoryEntity> categories = QCoro::waitFor(CategoryDao::instance().getCategoryList(
        CategoryQueryDTO { .userId = SpUtil::getInt(QStringLiteral("userId"), -1) }));
    const auto work = std::find_if(categories.begin(), categories.end(),
        [](const CategoryEntity &e) { return e.title == QStringLiteral("工作"); });
    if (work == categories.end()) {
        return;
    }
    auto &c2 = globalProviderContainer();
    const TaskPageShowWhat before = c2.read(currentShowWhatProvider).value();
    const QString beforeId = c2.read(currentCategoryIndexIdProvider).value();
    c2.read(currentCategoryIndexIdProvider).setShowCategoryId(work->categoryIndexId);
    c2.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
    c.afterwards([before, beforeId] {
        globalProviderContainer().read(currentCategoryIndexIdProvider).setShowCategoryId(beforeId);
        globalProviderContainer().read(currentShowWhatProvider).setShowWhat(before);
    });
}

void noteDetail(ShotContext &c)
{
    openDetail(c, QStringLiteral("Qt 信号与槽笔记"), 3);
}

void memoDetail(ShotContext &c)
{
    openItem(c, QStringLiteral("灵感：周末去爬山"), 2);
}

// The formatting toolbar with `menu` open ("" for the first level only).
std::function<void(ShotContext &)> toolbar(const QString &menu)
{
    return [menu](ShotContext &c) {
        RichDetailPage *page = openDetail(c, QStringLiteral("准备演示文稿"), 1);
        if (!page) {
            return;
        }
        page->contentEdit()->setFocus();
        page->editorState()->setEditing(true);
        QPointer<QuillToolbarWidget> bar = page->bottom()->toolbar();
        if (bar) {
            bar->setOpenMenu(menu);
        }
        QPointer<RichDetailPage> shown(page);
        c.afterwards([shown, bar] {
            if (bar) {
                bar->setOpenMenu(QString());
            }
            if (shown) {
                shown->editorState()->setEditing(false);
            }
        });
    };
}

// Pictures added to a task while its text is edited (the toolbar open): uploaded, they show in
// the strip below the text.
void picturesAddedWhileEditing(ShotContext &c)
{
    RichDetailPage *page = openDetail(c, QStringLiteral("准备演示文稿"), 1);
    if (!page) {
        return;
    }
    const QString id = page->item()->todo.todoIndexId;
    const QString before = page->item()->todo.subImages;
    page->contentEdit()->setFocus(Qt::MouseFocusReason);
    page->editorState()->setEditing(true);
    DetailImageActions::setPicker(
        [](QWidget *, std::function<void(QStringList)> picked) { picked({ QStringLiteral("a.png") }); });
    DetailImageActions::setUploader(
        [](QStringList) -> QCoro::Task<QStringList> { co_return QStringList { kSamplePictureA }; });
    page->addSubImages();
    QPointer<RichDetailPage> shown(page);
    c.afterwards([id, before, shown] {
        DetailImageActions::setPicker({});
        DetailImageActions::setUploader({});
        if (shown) {
            shown->editorState()->setEditing(false);
        }
        DetailFieldSaver::instance().save(id, [before](Todo &row) { row.subImages = before; });
        QCoro::waitFor(DetailFieldSaver::instance().whenIdle());
    });
}

QString addedPicturesLack(QWidget *shown)
{
    auto *strip = shown->window()->findChild<DetailImageStrip *>();
    return strip && !strip->urls().isEmpty() ? QString() : QStringLiteral("the picture is not added yet");
}

// Answers the strip's pictures as the object store does, except that "loading.png" takes its time
// (until the picture has been taken) and "broken.png" cannot be had.
class TileStatesFetcher : public ImageFetcher
{
public:
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
    {
        if (url.path().endsWith(QStringLiteral("loading.png"))) {
            co_await qCoro(&m_gate, &QTimer::timeout);
            co_return std::nullopt;
        }
        if (url.path().endsWith(QStringLiteral("broken.png"))) {
            co_return std::nullopt;
        }
        co_return samplePicture(0);
    }
    void release() { m_gate.start(0); }

private:
    QTimer m_gate;
};

// The strip's addresses for the `run`th picture of it: new ones every time, so that a page that
// showed them before (its tile that was loading has failed since) builds its tiles anew.
QStringList tileStateAddresses(int run)
{
    QStringList addresses;
    for (const char *name : { "a.png", "loading.png", "broken.png" }) {
        addresses << QStringLiteral("https://images.example.com/%1?run=%2").arg(QLatin1String(name)).arg(run);
    }
    return addresses;
}

// An item's image strip with a picture, one still loading and one that cannot be had.
std::function<void(ShotContext &)> imageTileStates(const QString &title, qint64 type)
{
    return [title, type](ShotContext &c) {
        auto fetcher = std::make_shared<TileStatesFetcher>();
        ImageUtil::setFetcher(fetcher);
        const QString id = seededId(title);
        const Todo before
            = QCoro::waitFor(CoreDataDao::instance().queryCoreDataWithIndexId(id)).value_or(Todo {});
        static int runs = 0;
        QJsonArray addresses;
        for (const QString &address : tileStateAddresses(++runs)) {
            addresses << address;
        }
        const QString images = QString::fromUtf8(QJsonDocument(addresses).toJson(QJsonDocument::Compact));
        DetailFieldSaver::instance().save(id, [images](Todo &row) { row.subImages = images; });
        QCoro::waitFor(DetailFieldSaver::instance().whenIdle());
        openItem(c, title, type);
        c.afterwards([fetcher, id, before = before.subImages] {
            fetcher->release();
            serveSamplePictures();
            DetailFieldSaver::instance().save(id, [before](Todo &row) { row.subImages = before; });
            QCoro::waitFor(DetailFieldSaver::instance().whenIdle());
        });
    };
}

QString imageTileStatesLack(QWidget *shown)
{
    DetailImageStrip *strip = nullptr;
    for (DetailImageStrip *s : shown->window()->findChildren<DetailImageStrip *>()) {
        if (s->isVisible()) {
            strip = s;
        }
    }
    if (!strip || strip->urls().size() != 3 || !strip->urls().at(1).contains(QStringLiteral("loading.png"))) {
        return QStringLiteral("the strip does not show the three pictures yet");
    }
    const auto view = [strip](int i) {
        QWidget *tile = strip->findChild<QWidget *>(QStringLiteral("image_tile_%1").arg(i));
        return tile ? tile->findChild<NetworkImageView *>() : nullptr;
    };
    const NetworkImageView *shownPicture = view(0);
    const NetworkImageView *loading = view(1);
    const NetworkImageView *broken = view(2);
    if (!shownPicture || !shownPicture->hasImage() || !loading || !loading->isLoading() || !broken
        || !broken->failed()) {
        return QStringLiteral("the tiles are not in their states yet");
    }
    return QString();
}

// The entry panel's list picker, opened from its button once the button has been drawn.
void entryCategoryPicker(ShotContext &c)
{
    entryPanel(c);
    waitFor([&] {
        auto *panel = c.window->findChild<MyInputWidget *>();
        if (!panel || !panel->toolbar()) {
            return false;
        }
        if (!panel->toolbar()->isCategoryPopupOpen()) {
            panel->toolbar()->openCategoryPopup();
        }
        return panel->toolbar()->isCategoryPopupOpen();
    });
}

void moreSheet(ShotContext &c)
{
    if (RichDetailPage *page = openDetail(c, QStringLiteral("准备演示文稿"), 1)) {
        page->showMoreSheet();
    }
}

// Answers the history of any item with three versions (by the viewer, by another member from
// a phone, and the first one), as the server would.
class HistoryShotDio : public DioManager
{
protected:
    QCoro::Task<RawReply> exchange(Exchange) override
    {
        const qint64 now = Clock::instance().nowMs();
        const qint64 viewer = SpUtil::getInt(QStringLiteral("userId"), -1);
        const auto version = [](qint64 v, qint64 at, qint64 actor, const char *name, qint64 device,
                                 const char *brand, QJsonObject snapshot) {
            return QJsonObject { { "version", v }, { "createTimeMs", at }, { "deviceType", device },
                { "brand", brand }, { "model", "" }, { "actorUserId", actor }, { "actorDisplayName", name },
                { "actorAvatar", "" }, { "displayType", 1 }, { "categoryTitle", "工作" },
                { "parentTitle", "" }, { "snapshot", snapshot } };
        };
        const QJsonArray records {
            version(3, now - 3 * 60000, viewer, "林小夏", 5, "Debian",
                { { "title", "准备演示文稿" },
                    { "content", "第一部分：市场回顾\n第二部分：新产品路线图与发布时间" },
                    { "importantLevel", 2 }, { "dateYear", 2025 }, { "dateMonth", 3 }, { "dateDay", 8 },
                    { "timeHour", 14 }, { "timeMinute", 30 },
                    { "subImages",
                        R"(["https://images.example.com/a.png","https://images.example.com/b.png"])" } }),
            version(2, now - 5 * 3600000, viewer + 1, "小王", 1, "Xiaomi",
                { { "title", "准备演示" }, { "content", "第一部分：市场回顾\n第二部分：产品路线图" },
                    { "importantLevel", 1 }, { "dateYear", 2025 }, { "dateMonth", 3 }, { "dateDay", 7 },
                    { "timeHour", -1 }, { "timeMinute", -1 },
                    { "subImages", R"(["https://images.example.com/a.png"])" } }),
            version(1, now - 2 * 86400000, viewer, "林小夏", 3, "",
                { { "title", "准备演示" }, { "importantLevel", 0 } }),
        };
        const QJsonObject envelope { { "code", 200 }, { "msg", "ok" },
            { "data", QJsonObject { { "records", records }, { "hasMore", false } } } };
        co_return RawReply { RawReply::Kind::Ok, 200, {},
            QJsonDocument(envelope).toJson(QJsonDocument::Compact) };
    }
};

// "历史记录" from the task page, with the versions the fake server answers.
void historySheet(ShotContext &c)
{
    static HistoryShotDio dio;
    DioManager::setInstance(&dio);
    c.afterwards([] { DioManager::setInstance(nullptr); });
    if (RichDetailPage *page = openDetail(c, QStringLiteral("准备演示文稿"), 1)) {
        if (auto *button = page->findChild<QAbstractButton *>(QStringLiteral("change_history"))) {
            button->click();
        }
    }
}

// The restore confirmation of the newest version's card.
void historyRestoreConfirm(ShotContext &c)
{
    historySheet(c);
    QWidget *card = nullptr;
    waitFor([&] { return (card = c.window->findChild<QWidget *>(QStringLiteral("historyCard"))) != nullptr; });
    if (card) {
        const QPointF at(20, 20);
        QMouseEvent press(
            QEvent::MouseButtonPress, at, card->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, card->mapToGlobal(at), Qt::LeftButton, {}, {});
        QCoreApplication::sendEvent(card, &press);
        QCoreApplication::sendEvent(card, &release);
    }
}

// "关联主任务": the task picker opened from the task page.
void parentPicker(ShotContext &c)
{
    if (RichDetailPage *page = openDetail(c, QStringLiteral("准备演示文稿"), 1)) {
        DetailSheets::chooseParent(page, *page->item());
    }
}

void gallery(ShotContext &c)
{
    PageUtil::openPageForResult(c.page(),
        new ImagePreviewPage(1, { kSamplePictureA, kSamplePictureB }),
        [](const QVariant &) {});
}

// The task tab as the four quadrants, back to the list afterwards.
void quadrants(ShotContext &c)
{
    globalProviderContainer().read(taskShowModeProvider).setMode(1);
    c.afterwards([] { globalProviderContainer().read(taskShowModeProvider).setMode(0); });
}

// The lists show the seeded tag 「会议」, as a click on its chip in the side panel does.
void meetingTag(ShotContext &c)
{
    const QList<Tag> tags = QCoro::waitFor(TagService::instance().queryTagListWithSearchText(QStringLiteral("会议")));
    if (tags.isEmpty()) {
        return;
    }
    auto &c2 = globalProviderContainer();
    const TaskPageShowWhat before = c2.read(currentShowWhatProvider).value();
    const QString beforeId = c2.read(currentTagIndexIdProvider).value();
    c2.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::tag);
    c2.read(currentTagIndexIdProvider).setShowTagIndexId(tags.first().tagIndexId);
    c.afterwards([before, beforeId] {
        globalProviderContainer().read(currentTagIndexIdProvider).setShowTagIndexId(beforeId);
        globalProviderContainer().read(currentShowWhatProvider).setShowWhat(before);
    });
}

// The list views of one tag: the task list, the quadrants, the first quadrant's page, the notes.
void taskListOfTag(ShotContext &c)
{
    meetingTag(c);
}

void quadrantsOfTag(ShotContext &c)
{
    meetingTag(c);
    quadrants(c);
}

// The fourth quadrant's page as a click on its card's header opens it, once the card has its rows.
void fourthQuadrantPageFromItsCard(ShotContext &c)
{
    showAllCategories(c);
    quadrants(c);
    QuadrantWidget *card = nullptr;
    waitFor([&] {
        auto *board = c.page()->findChild<TaskFourQuadrantsWidget *>();
        card = board && board->isVisible() ? board->card(4) : nullptr;
        return card && !card->model()->isLoading();
    });
    if (card) {
        card->openQuadrantPage();
    }
}

void firstQuadrantPage(ShotContext &c)
{
    PageUtil::openPage(c.page(), QStringLiteral("quadrantpage"),
        { { QStringLiteral("quadrantIndex"), QStringLiteral("1") }, { QStringLiteral("title"), QStringLiteral("重要且紧急") },
            { QStringLiteral("content"), QStringLiteral("立刻去做") } });
}

// The task list scrolled to the assigned task with many tags (its chips wrap on a narrow window).
void assignedTaskRow(ShotContext &c)
{
    showAllCategories(c);
    auto *list = c.page()->findChild<TaskListWidget *>();
    int row = -1;
    waitFor([&] {
        for (int r = 0; list && r < list->model()->rowCount(); ++r) {
            if (const TodoWithCategory *t = list->model()->taskAt(r); t && t->todo.title == QStringLiteral("筹备年会")) {
                row = r;
            }
        }
        return row >= 0;
    });
    if (row >= 0) {
        // The rows stand in one scroll area with the header and the footer.
        ProxyDropableReorderableListView *scroll = list->list();
        const QRect shown = scroll->rowsView()->visualRect(list->model()->index(row));
        const int before = scroll->verticalScrollBar()->value();
        scroll->ensureVisible(0, scroll->rowsView()->mapTo(scroll->widget(), shown.center()).y(), 0, shown.height());
        c.afterwards([scroll = QPointer<ProxyDropableReorderableListView>(scroll), before] {
            if (scroll) {
                scroll->verticalScrollBar()->setValue(before);
            }
        });
    }
}

// What the quadrant page lacks: its rows, each standing square at every corner (the page is
// no group card whose last row rounds its bottom) and as high as its chips need at the width it
// shows.
QString quadrantRowsLack(QWidget *shown)
{
    auto *list = shown->findChild<ProxyDropableReorderableListView *>();
    QListView *view = list ? list->rowsView() : nullptr;
    auto *rows = view ? qobject_cast<TaskItemDelegate *>(view->itemDelegate()) : nullptr;
    auto *tasks = view ? qobject_cast<TaskRowsModel *>(view->model()) : nullptr;
    if (!rows || !tasks || !view->isVisible() || view->model()->rowCount() == 0) {
        return QStringLiteral("its rows");
    }
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const QModelIndex index = view->model()->index(r, 0);
        const TodoWithCategory *task = tasks->taskAt(r);
        const QRect rect = view->visualRect(index) & QRect(0, -100000, view->viewport()->width(), 200000);
        if (!task || rect.isEmpty()) {
            continue;
        }
        for (const QRect &chip : TaskRowPainter::chipRects(
                 rect, *task, rows->optionsAt(index), rows->stateOf(index), TaskRowPainter::ContentSettings::current())) {
            if (chip.bottom() >= rect.bottom()) {
                return QStringLiteral("row %1's chips inside it").arg(r);
            }
        }
    }
    QWidget *window = view->window();
    const QRect area(view->viewport()->mapTo(window, QPoint(0, 0)), view->viewport()->size());
    const QImage picture = window->grab(area).toImage();
    QStringList rounded;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const QModelIndex index = view->model()->index(r, 0);
        const QRect rect = view->visualRect(index);
        // Rows wholly in sight: the list scrolls its rows with its header and footer.
        const QRect seen(view->viewport()->mapTo(list->viewport(), rect.topLeft()), rect.size());
        if (!list->viewport()->rect().contains(seen)) {
            continue;
        }
        const QRect painted
            = rect.adjusted(TaskRowPainter::kLevelIndent * std::max(0, rows->stateOf(index).level), 0, 0, 0);
        for (const QString &corner : test::roundedCorners(picture, painted)) {
            rounded << QStringLiteral("row %1 %2").arg(r).arg(corner);
        }
    }
    return rounded.isEmpty() ? QString() : QStringLiteral("square row corners (rounded: %1)").arg(rounded.join(QStringLiteral(", ")));
}

void quadrantPageOfTag(ShotContext &c)
{
    meetingTag(c);
    PageUtil::openPage(c.page(), QStringLiteral("quadrantpage"),
        { { QStringLiteral("quadrantIndex"), QStringLiteral("1") }, { QStringLiteral("title"), QStringLiteral("重要且紧急") },
            { QStringLiteral("content"), QStringLiteral("立刻去做") } });
}

void notesOfTag(ShotContext &c)
{
    meetingTag(c);
    listTab(c, 2);
}

// The context menu of the first task row of the list page.
void taskRowMenu(ShotContext &c)
{
    auto *list = c.page()->findChild<TaskListWidget *>();
    if (!list) {
        return;
    }
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        if (const TodoWithCategory *t = list->model()->taskAt(r)) {
            TaskRowActions::showContextMenu(c.page(), c.page()->mapToGlobal(QPoint(520, 240)), *t, {});
            return;
        }
    }
}

// The first task row of the list page slid open on one side.
std::function<void(ShotContext &)> taskRowSwipe(TaskRowSwipe::Side side)
{
    return [side](ShotContext &c) {
        auto *list = c.page()->findChild<TaskListWidget *>();
        if (!list || !list->input()->swipe()) {
            return;
        }
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            if (list->model()->taskAt(r)) {
                QPointer<TaskRowSwipe> swipe = list->input()->swipe();
                swipe->open(r, side);
                c.afterwards([swipe] {
                    if (swipe) {
                        swipe->close();
                    }
                });
                return;
            }
        }
    };
}

// The memo (1) or note (2) tab with the pane of its first item open.
std::function<void(ShotContext &)> memoNoteSwipe(qint64 tab, TaskRowSwipe::Side side)
{
    return [tab, side](ShotContext &c) {
        showAllCategories(c);
        listTab(c, tab);
        MemoNoteListView *list = nullptr;
        waitFor([&] {
            for (MemoNoteListView *shown : c.window->findChildren<MemoNoteListView *>()) {
                if (shown->isVisible() && shown->sectionModel()->rowCount() >= 2) {
                    list = shown;
                }
            }
            return list != nullptr;
        });
        if (!list) {
            return;
        }
        for (int r = 0; r < list->sectionModel()->rowCount(); ++r) {
            if (list->sectionModel()->item(r)) {
                QPointer<TaskRowSwipe> swipe = list->taskInput()->swipe();
                swipe->open(r, side);
                c.afterwards([swipe] {
                    if (swipe) {
                        swipe->close();
                    }
                });
                return;
            }
        }
    };
}

// The batch dialog of the overdue group.
void overdueBatch(ShotContext &c)
{
    auto *list = c.page()->findChild<TaskListWidget *>();
    if (list) {
        TaskGroupActions::run(c.page(), TaskGroupDecoration::overdue,
            list->model()->deliveredTasks(QStringLiteral("task_group_title_expired")));
    }
}
// --- side panel and side pages ---
TaskLeftSliderWidget *sidePanel(ShotContext &c)
{
    return c.window ? c.window->findChild<TaskLeftSliderWidget *>() : nullptr;
}

void sidePanelAddMenu(ShotContext &c)
{
    if (TaskLeftSliderWidget *panel = sidePanel(c)) {
        panel->addButton()->click();
    }
}

void sidePageBatchChoice(ShotContext &c)
{
    ModalLayer *layer = PageUtil::openPage(c.page(), QStringLiteral("completedpage"));
    auto *page = layer ? layer->findChild<SidePage *>() : nullptr;
    if (page && waitUntilShown(c, Screen { {}, QStringLiteral("SidePage") }).isEmpty()) {
        page->tapGroupTitle(0, true);
    }
}

// The trash with its first item tapped: the item's detail shows, beside the lists on a wide window
// (the trash makes way for it), over the trash on a small one.
void trashItemOpened(ShotContext &c)
{
    PageUtil::openPage(c.page(), QStringLiteral("deletedpage"));
    SidePage *page = nullptr;
    waitFor([&] {
        page = c.window->findChild<SidePage *>();
        return page && page->isVisible() && page->model()->rowCount() > 1;
    });
    if (!page) {
        return;
    }
    c.afterwards([] { DetailNavigation::close(nullptr); });
    for (int r = 0; r < page->model()->rowCount(); ++r) {
        if (page->model()->itemAt(r)) {
            const QRect row = page->list()->rowsView()->visualRect(page->model()->index(r));
            page->input()->clickAt(QPoint(row.center().x() + 40, row.center().y()));
            return;
        }
    }
}

// Refuses every request at once, as a server that is down does once the retries are over.
class RefusingShotDio : public DioManager
{
protected:
    QCoro::Task<RawReply> exchange(Exchange) override
    {
        co_return RawReply { RawReply::Kind::Failure, 0, QStringLiteral("连接被拒绝"), {} };
    }
};

// Takes every request and never answers, as a server that hangs: what asks it shows its waiting
// state, and nothing it asked comes back (a reply or a failure) while later pictures are taken.
class SilentShotDio : public DioManager
{
protected:
    QCoro::Task<RawReply> exchange(Exchange) override
    {
        co_await QCoro::sleepFor(std::chrono::hours(24 * 365));
        co_return RawReply { RawReply::Kind::Failure, 0, QStringLiteral("超时"), {} };
    }
};

// Hands out a sign-in code and reports it not scanned yet, as a server does until a phone reads
// it; what else is asked meanwhile (the update check) gets no answer, as from the silent one.
class CodeShotDio : public SilentShotDio
{
protected:
    QCoro::Task<RawReply> exchange(Exchange exchange) override
    {
        QJsonObject data;
        if (exchange.path == QStringLiteral("/account/pcGetTempToken")) {
            data.insert(QStringLiteral("tempToken"), QStringLiteral("screenshot-0123456789abcdef"));
        } else if (exchange.path == QStringLiteral("/account/getScanState")) {
            data = { { QStringLiteral("resultTempTokenState"), 0 }, { QStringLiteral("resultAvatar"), QString() },
                { QStringLiteral("resultUserId"), 0 } };
        } else {
            co_return co_await SilentShotDio::exchange(std::move(exchange));
        }
        const QJsonObject envelope { { QStringLiteral("code"), 200 }, { QStringLiteral("msg"), QStringLiteral("ok") },
            { QStringLiteral("data"), data } };
        co_return RawReply { RawReply::Kind::Ok, 200, {}, QJsonDocument(envelope).toJson() };
    }
};

// The requests of this picture go to `server` (answers made in the process), over a configured
// address.
void answerFrom(ShotContext &c, DioManager &server)
{
    DioManager::setInstance(&server);
    ApiConfig config = ApiConfig::current();
    const ApiConfig before = config;
    config.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    config.signingConstant = QStringLiteral("SCREENSHOTCONSTANT");
    config.problem.clear();
    ApiConfig::setCurrent(config);
    c.afterwards([before] {
        ApiConfig::setCurrent(before);
        DioManager::setInstance(nullptr);
    });
}

// A server that takes requests and never answers, for the pictures of pages that ask one.
void silentServer(ShotContext &c)
{
    static SilentShotDio silent;
    answerFrom(c, silent);
}

void loginPageOver(ShotContext &c, DioManager &server)
{
    answerFrom(c, server);
    c.navigator->go(QStringLiteral("/loginPage"));
}

// The login page over a server that refuses: the QR card's failed state and its toast.
void loginPage(ShotContext &c)
{
    static RefusingShotDio refusing;
    loginPageOver(c, refusing);
}

// The login page while its first code is on the way: a server that takes the request and never
// answers, so the card shows "正在刷新..." over the empty code.
void loginPageLoading(ShotContext &c)
{
    silentServer(c);
    c.navigator->go(QStringLiteral("/loginPage"));
}

// The QR card once the server has handed out a code that no phone has read yet.
void loginPageCode(ShotContext &c)
{
    static CodeShotDio issuing;
    loginPageOver(c, issuing);
}

QString codeLacks(QWidget *shown)
{
    const auto *qr = qobject_cast<QrCodeView *>(shown);
    if (!qr || qr->modules().isEmpty()) {
        return QStringLiteral("no code on the card yet");
    }
    for (const QWidget *overlay : qr->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (overlay->isVisible()) {
            return QStringLiteral("the card still says what it waits for");
        }
    }
    return {};
}

// The account page with a profile fetched before (the new fetch never answers; its loading
// indicator is taken off for the picture).
void accountPage(ShotContext &c)
{
    silentServer(c);
    UserInfoEntity profile;
    profile.username = QStringLiteral("林小满");
    profile.gender = 2;
    profile.mobile = true;
    profile.mobileNumber = QStringLiteral("13800001234");
    auto &data = globalProviderContainer().read(userInfoPageDataProvider);
    data.set(profile);
    c.afterwards([&data] { data.reset(); });
    PageUtil::openPage(c.page(), QStringLiteral("userinfopage"));
    ModalHost *host = ModalHost::of(c.window);
    waitFor([host] { return host->loadingOverlay() != nullptr; }, 2000);
    ToastUtil::dismiss();
}

// The avatar editor over a drawn picture, zoomed in a little.
void avatarEditor(ShotContext &c)
{
    auto *page = new ImageEditPage(samplePicture());
    PageUtil::openPageForResult(c.page(), page, {});
    if (waitUntilShown(c, Screen { {}, QStringLiteral("ImageEditPage") }).isEmpty()) {
        page->editor()->zoomBy(1.3);
    }
}

void sidePage(ShotContext &c, const QString &route)
{
    PageUtil::openPage(c.page(), route);
}

// A side page with a kind switch shown on memos (1) or notes (2), the list pane's tab put back
// afterwards.
std::function<void(ShotContext &)> sidePageOfKind(const QString &route, qint64 tab)
{
    return [route, tab](ShotContext &c) {
        listTab(c, tab);
        sidePage(c, route);
    };
}

// What a side page switched to memos or notes lacks: rows of that kind only (the previous kind's
// rows stay until the new ones arrive).
std::function<QString(QWidget *)> sidePageRowsOf(CoreDataType type)
{
    return [type](QWidget *shown) {
        auto *page = qobject_cast<SidePage *>(shown);
        bool any = false;
        for (int r = 0; page && r < page->model()->rowCount(); ++r) {
            if (const TodoWithCategory *item = page->model()->itemAt(r)) {
                if (item->todo.type != qint64(type)) {
                    return QStringLiteral("rows of its kind (another kind still shows)");
                }
                any = true;
            }
        }
        return any ? QString() : QStringLiteral("rows of its kind");
    };
}

// The summary page of the current week with a few lines written (saved into the seeded profile).
void weekSummaryPage(ShotContext &c)
{
    const QDate first = CalendarUtil::getWeekStart(Clock::instance().today(), 0);
    PageUtil::openPage(c.page(), QStringLiteral("weeksummarydetailpage"),
        { { QStringLiteral("weekStart"), QDateTime(first, QTime(0, 0)).toString(Qt::ISODate) } });
    WeekSummaryDetailPage *page = nullptr;
    waitFor([&] { return (page = c.window->findChild<WeekSummaryDetailPage *>()) && page->isLoaded(); });
    if (page && page->isLoaded() && page->characterCount() == 0) {
        QTextCursor cursor(page->editor()->document());
        cursor.insertText(QStringLiteral("本周完成了季度报告的初稿，和团队对齐了下个月的计划。\n"
                                         "每天早起跑步三公里，坚持了五天。\n下周：把读书笔记整理出来。"));
    }
}

// The sign-in prompt of a feature that needs an account (the statistics).
void loginRequiredDialog(ShotContext &c)
{
    LoginCheckDialog::checkLoginForStats(c.page());
}

// The page that stands in for the workspace when the database file turns out damaged, at start
// or while the application runs.
std::function<void(ShotContext &)> databaseDamagedPage(DatabaseErrorPage::Moment moment)
{
    return [moment](ShotContext &c) {
        const DbOpenFailure failure { DbProblem::damaged,
            QStringLiteral("/home/user/.local/share/tarnwick/tarnwick.db"),
            QStringLiteral("database disk image is malformed") };
        auto *page = new DatabaseErrorPage(failure, [] {}, [] {}, moment);
        page->setAutoFillBackground(true);
        c.place(page, c.page()->rect());
    };
}
// The key-task board over the whole page, on a year of completed key tasks, on a tab (and,
// when given, with a day of the heat map chosen and its tasks unfolded, scrolled to show it). The
// day tab holds the profile's pinned task.
std::function<void(ShotContext &)> trobBoard(qint64 tab, bool dayChosen = false)
{
    return [tab, dayChosen](ShotContext &c) {
        QCoro::waitFor(seedTrobYear());
        // The board is the current main page, as when the user opens it: its rows show the pin
        // mark of a pinned task (the list page leaves it to the pinned group). The workspace's
        // own board under the pictured one is hidden, so that only the pictured heat map sets
        // the heat map width the boards share.
        showWorkspacePage(c, PageIndex::trob);
        QList<QPointer<TrobPage>> hidden;
        for (TrobPage *under : c.page()->findChildren<TrobPage *>()) {
            under->hide();
            hidden << under;
        }
        // Back where the board is still the current main page (the page switch is undone first).
        c.afterwards([hidden] {
            const bool current = globalProviderContainer().read(pageIndexProvider).value()
                == static_cast<int>(PageIndex::trob);
            for (const QPointer<TrobPage> &under : hidden) {
                if (under && current) {
                    under->show();
                }
            }
        });
        auto &type = globalProviderContainer().read(trobTypeProvider);
        const qint64 before = type.value();
        type.setTrobType(tab);
        c.afterwards([before] {
            globalProviderContainer().read(trobTypeProvider).setTrobType(before);
            QCoro::waitFor(forgetTrobYear());
        });
        auto *page = new TrobPage;
        page->setAutoFillBackground(true);
        c.place(page, c.page()->rect());
        if (!dayChosen) {
            return;
        }
        waitFor([page] { return static_cast<bool>(page->heatMap()->stream().value()); });
        page->heatMap()->selectDay(
            Clock::instance().today().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
        page->heatMap()->toggleDayList();
        if (waitUntilShown(c, Screen { {}, QStringLiteral("TrobPage") }).isEmpty()) {
            page->scrollArea()->ensureWidgetVisible(page->heatMap()->dayList(), 0, 16);
        }
    };
}

// The focus tab, stopped (the paused one is in FocusShots.cpp).
void focusPage(ShotContext &c)
{
    showWorkspacePage(c, PageIndex::focus);
}

// The immersive page with its time at `placement`: another of the places it moves to than the
// route's picture shows (each mode its own, for a theme whose time reads alike in both).
std::function<void(ShotContext &)> immersiveFocus(QPointF placement)
{
    return [placement](ShotContext &c) {
        globalProviderContainer().read(tomatoTimerControllerProvider).start();
        ImmersiveFocusPage::fixPlacement(placement);
        c.navigator->pushNamed(QStringLiteral("immersivefocuspage"));
        c.afterwards([] {
            ImmersiveFocusPage::fixPlacement(kImmersivePlacement);
            globalProviderContainer().read(tomatoTimerControllerProvider).stopAndSwitchToWork();
        });
    };
}
} // namespace

// What the month with the daily task still lacks: the task's occurrences among its events.
static QString scheduleShowsRepeats(QWidget *shown)
{
    auto *page = qobject_cast<SchedulePage *>(shown);
    if (page) {
        for (const MyEvent &e : page->events()) {
            if (e.isRepeatCopy && e.subject() == QStringLiteral("晨读打卡")) {
                return QString();
            }
        }
    }
    return QStringLiteral("the daily task's occurrences");
}

// The schedule page of the workspace in one of its views, back to the list afterwards.
std::function<void(ShotContext &)> schedulePage(MyCalendarView view)
{
    return [view](ShotContext &c) {
        globalProviderContainer().read(scheduleRunningProvider).changeCalendarViewAndShowBack(false, view);
        showWorkspacePage(c, PageIndex::schedule);
    };
}

// The month view of a large window with a daily task at 09:00: its tiles show the repeat mark
// 8 pixels from their left edge, after the importance bar.
void scheduleMonthRepeats(ShotContext &c)
{
    QCoro::waitFor(seedDailyRepeat());
    c.afterwards([] { QCoro::waitFor(forgetDailyRepeat()); });
    schedulePage(MyCalendarView::month)(c);
}

// What the month with the late task still lacks: the task among its events.
static QString scheduleShowsLateTask(QWidget *shown)
{
    if (auto *page = qobject_cast<SchedulePage *>(shown)) {
        for (const MyEvent &e : page->events()) {
            if (e.subject() == kLateTaskTitle) {
                return QString();
            }
        }
    }
    return QStringLiteral("the task at 23:30");
}

// The month view with a task today at 23:30: it shows on today only, not on tomorrow as well.
void scheduleMonthLateTask(ShotContext &c)
{
    QCoro::waitFor(seedLateTask());
    c.afterwards([] { QCoro::waitFor(forgetLateTask()); });
    schedulePage(MyCalendarView::month)(c);
}

// The schedule title's date picker over the day view, as it opens for a day shown three days
// on: that day on the selected fill, today on its own mark.
void scheduleDatePicker(ShotContext &c)
{
    schedulePage(MyCalendarView::day)(c);
    DateSelectDialogOptions o;
    o.displayDateTime = Clock::instance().today().addDays(3);
    o.selectDateTime = o.displayDateTime;
    DialogUtil::showDateSelectDialog(c.page(), false, DateRangePickerView::month, [](const QDate &) {}, o);
}

// The day page of today over the grid week, as the schedule opens it: its tasks with their
// completion boxes.
void dateDetailToday(ShotContext &c)
{
    schedulePage(MyCalendarView::gridWeek)(c);
    PageUtil::openPage(c.page(), QStringLiteral("datedetailpage"),
        { { QStringLiteral("targetDate"),
            QDateTime(Clock::instance().today(), QTime(0, 0)).toString(Qt::ISODate) } });
}

std::vector<Shot> registeredShots()
{
    const QString dialog = QStringLiteral("dialogFrame");
    const QString sheet = QStringLiteral("sheetFrame");
    const Screen simple { simpleDialog, dialog };
    const Screen conflict { syncConflictDialog, QStringLiteral("syncConflictBody"), [](QWidget *shown) {
                               for (const NetworkImageView *image : shown->findChildren<NetworkImageView *>()) {
                                   if (!image->hasImage() && !image->failed()) {
                                       return QStringLiteral("a picture still loading");
                                   }
                               }
                               return QString();
                           } };
    const Screen textField { textFieldDialog, dialog };
    const Screen date { dateDialog, dialog };
    const Screen color { colorPicker, dialog };
    const Screen loginRequired { loginRequiredDialog, dialog };
    const auto damaged = [](DatabaseErrorPage::Moment moment) {
        return Screen { databaseDamagedPage(moment), QStringLiteral("DatabaseErrorPage") };
    };
    const Screen custom { customSheet, sheet };
    const Screen textList { textListSheet, sheet };
    const Screen dateSelect { dateSheet, sheet };
    const Screen main { [](ShotContext &) {}, QStringLiteral("ListMainPage"), {}, true };
    const Screen focus { focusPage, QStringLiteral("TomatoPage"), {}, true };
    const Screen focusPaused { focusPausedOnTask, QStringLiteral("TomatoPage"), focusTaskLacks, true };
    // The server refuses: the code card fails and says so in a message card. A small window
    // shows no code card, so it asks the server nothing.
    const Screen login { loginPage, QStringLiteral("ToastCard") };
    const Screen loginSmall { loginPage, QStringLiteral("LoginPage") };
    const Screen loginLoading { loginPageLoading, QStringLiteral("LoginPage") };
    const Screen loginCode { loginPageCode, QStringLiteral("QrCodeView"), codeLacks };
    const Screen account { accountPage, QStringLiteral("UserInfoPage") };
    const Screen avatar { avatarEditor, QStringLiteral("ImageEditPage"), pictureLacks };
    const Screen toastCards { toasts, QStringLiteral("ToastCard") };
    const Screen entry { entryPanel, QStringLiteral("MyInputWidget") };
    const Screen memos { memoTab, QStringLiteral("MemoPage"), {}, true };
    const Screen notes { allNotes, QStringLiteral("NotePage"), {}, true };
    const Screen search { searchResults, QStringLiteral("SearchPage") };
    const Screen quadrantBoard { quadrants, QStringLiteral("TaskFourQuadrantsWidget"), {}, true };
    const Screen tagList { taskListOfTag, QStringLiteral("TaskListWidget"), {}, true };
    const Screen tagQuadrants { quadrantsOfTag, QStringLiteral("TaskFourQuadrantsWidget"), {}, true };
    const Screen tagQuadrantPage { quadrantPageOfTag, QStringLiteral("QuadrantPage"), quadrantRowsLack };
    const Screen tagNotes { notesOfTag, QStringLiteral("NotePage"), {}, true };
    const Screen assignedRow { assignedTaskRow, QStringLiteral("TaskListWidget"), {}, true };
    const Screen fourthQuadrantPage { fourthQuadrantPageFromItsCard, QStringLiteral("QuadrantPage"), quadrantRowsLack };
    const Screen quadrantPage { [](ShotContext &c) {
                                   showAllCategories(c);
                                   firstQuadrantPage(c);
                               },
        QStringLiteral("QuadrantPage"), quadrantRowsLack };
    const auto page = [](const QString &route, const QString &shows) {
        return Screen { [route](ShotContext &c) { sidePage(c, route); }, shows };
    };
    const Screen deletedMemos { sidePageOfKind(QStringLiteral("deletedpage"), 1), QStringLiteral("SidePage"),
        sidePageRowsOf(CoreDataType::memo) };
    const Screen archivedNotes { sidePageOfKind(QStringLiteral("archivedpage"), 2), QStringLiteral("SidePage"),
        sidePageRowsOf(CoreDataType::note) };
    const Screen taskPage { taskDetail, QStringLiteral("TaskDetailPage"), shownItemLacks };
    const Screen subTaskPage { subTaskDetail, QStringLiteral("TaskDetailPage"), [](QWidget *shown) {
                                  const QString lacks = shownItemLacks(shown);
                                  QWidget *parentRow = shown->findChild<QWidget *>(QStringLiteral("parent_row"));
                                  return !lacks.isEmpty() || (parentRow && parentRow->isVisible())
                                      ? lacks
                                      : QStringLiteral("the parent's row");
                              } };
    const Screen categoryList { workCategory, QStringLiteral("TaskListWidget"), {}, true };
    const auto toolbarOpen = [](const QString &menu) {
        return Screen { toolbar(menu), QStringLiteral("QuillToolbarWidget"), {}, true };
    };
    const Screen parent { parentPicker, sheet };
    const Screen history { historySheet, QStringLiteral("todoHistoryList") };
    const Screen restore { historyRestoreConfirm, dialog };
    const auto trob = [](qint64 tab, bool dayChosen = false) {
        return Screen { trobBoard(tab, dayChosen), QStringLiteral("TrobPage"), {}, true };
    };
    const Screen trobSettings = page(QStringLiteral("trobsettingpage"), QStringLiteral("TrobSettingPage"));
    const auto schedule = [](MyCalendarView view) {
        return Screen { schedulePage(view), QStringLiteral("SchedulePage"), {}, true };
    };
    const Screen dateDetail { dateDetailToday, QStringLiteral("DateDetailPage") };
    const Screen weekSummary { weekSummaryPage, QStringLiteral("WeekSummaryDetailPage") };

    std::vector<Shot> shots {
        // Dialogs on a wide window.
        { QStringLiteral("dialog-simple"), simple },
        { QStringLiteral("dialog-simple-dangerous"), { dangerousDialog, dialog } },
        { QStringLiteral("dialog-sync-mutation-error"), { syncMutationErrorDialog, dialog } },
        { QStringLiteral("dialog-sync-conflict"), conflict },
        { QStringLiteral("dark-dialog-sync-conflict"), conflict, kWide, true },
        { QStringLiteral("narrow-dialog-sync-conflict"), conflict, kNarrow },
        { QStringLiteral("smallest-dialog-sync-conflict"), conflict, QSize(800, 600) },
        { QStringLiteral("dark-smallest-dialog-sync-conflict"), conflict, QSize(800, 600), true },
        { QStringLiteral("dark-large-dialog-sync-conflict"), conflict, QSize(1920, 1080), true },
        { QStringLiteral("dialog-custom"), { customDialog, dialog } },
        { QStringLiteral("dialog-text-field"), textField },
        { QStringLiteral("dialog-delete-confirm"), { deleteDialog, dialog } },
        { QStringLiteral("dialog-list"), { listDialog, dialog } },
        { QStringLiteral("dialog-image"), { imageDialog, dialog } },
        { QStringLiteral("dialog-secondary-tap"), { secondaryTap, QStringLiteral("secondaryTapMenu") } },
        { QStringLiteral("dialog-date"), date },
        { QStringLiteral("dialog-date-range"), { dateRangeDialog, dialog } },
        { QStringLiteral("dialog-category-select"), { categoryDialog, dialog } },
        { QStringLiteral("dialog-sync-legend"), { syncLegend, dialog } },
        { QStringLiteral("dialog-color-picker"), color },
        { QStringLiteral("dialog-edit-tag"), { editTagDialog, dialog } },
        { QStringLiteral("dialog-edit-category"), { editCategoryDialog, dialog } },
        { QStringLiteral("dialog-important-levels"), { importantLevelsDialog, dialog } },
        { QStringLiteral("notice-version-notes"), { versionNotes, dialog } },
        { QStringLiteral("dark-notice-version-notes"), { versionNotes, dialog }, kWide, true },
        { QStringLiteral("notice-reminder-setup"), { reminderSetup, dialog } },
        { QStringLiteral("dialog-login-required"), loginRequired },
        { QStringLiteral("dark-dialog-login-required"), loginRequired, kWide, true },
        // The damaged database, at start and found while running.
        { QStringLiteral("page-database-damaged"), damaged(DatabaseErrorPage::Moment::atStart) },
        { QStringLiteral("page-database-damaged-running"), damaged(DatabaseErrorPage::Moment::whileRunning) },
        { QStringLiteral("narrow-page-database-damaged-running"),
            damaged(DatabaseErrorPage::Moment::whileRunning), kNarrow },
        { QStringLiteral("dark-page-database-damaged-running"), damaged(DatabaseErrorPage::Moment::whileRunning),
            kWide, true },
        // Sheets: compact dialogs on a wide window, rising from the bottom on a small one.
        { QStringLiteral("sheet-custom"), custom },
        { QStringLiteral("sheet-text-list"), textList },
        { QStringLiteral("sheet-list"), { listSheet, sheet } },
        { QStringLiteral("sheet-responsive"), { responsiveSheet, sheet } },
        { QStringLiteral("sheet-date"), dateSelect },
        { QStringLiteral("narrow-sheet-custom"), custom, kNarrow },
        { QStringLiteral("narrow-sheet-text-list"), textList, kNarrow },
        { QStringLiteral("narrow-sheet-date"), dateSelect, kNarrow },
        // The smallest window: the sheets keep inside it, below the caption buttons.
        { QStringLiteral("smallest-sheet-custom"), custom, kSmallest },
        { QStringLiteral("smallest-sheet-text-list"), textList, kSmallest },
        { QStringLiteral("smallest-sheet-responsive"), { responsiveSheet, sheet }, kSmallest },
        { QStringLiteral("dark-smallest-sheet-date"), dateSelect, kSmallest, true },
        { QStringLiteral("narrow-dialog-simple"), simple, kNarrow },
        { QStringLiteral("narrow-main"), main, kNarrow },
        // The focus timer.
        { QStringLiteral("focus-page"), focus },
        { QStringLiteral("dark-focus-page"), focus, kWide, true },
        { QStringLiteral("focus-page-paused"), focusPaused },
        { QStringLiteral("dark-focus-page-paused"), focusPaused, kWide, true },
        { QStringLiteral("narrow-focus-page"), focus, kNarrow },
        // The window's smallest size and a large screen.
        { QStringLiteral("smallest-focus-page"), focus, QSize(800, 600) },
        { QStringLiteral("dark-smallest-focus-page-paused"), focusPaused, QSize(800, 600), true },
        { QStringLiteral("large-focus-page-paused"), focusPaused, QSize(1920, 1080) },
        { QStringLiteral("focus-immersive"), { immersiveFocus(QPointF(0.8, 0.2)), QStringLiteral("ImmersiveFocusPage") } },
        { QStringLiteral("dark-focus-immersive"), { immersiveFocus(QPointF(0.2, 0.8)), QStringLiteral("ImmersiveFocusPage") },
            kWide, true },
        { QStringLiteral("dark-focus-settings"),
            page(QStringLiteral("tomatosettingpage"), QStringLiteral("TomatoSettingPage")), kWide, true },
        // Sign-in.
        { QStringLiteral("login-page"), login },
        { QStringLiteral("narrow-login-page"), loginSmall, kNarrow },
        { QStringLiteral("dark-login-page"), login, kWide, true },
        { QStringLiteral("dark-narrow-login-page"), loginSmall, kNarrow, true },
        { QStringLiteral("short-login-page"), login, QSize(1000, 560) },
        { QStringLiteral("dark-short-login-page"), login, QSize(1000, 560), true },
        { QStringLiteral("smallest-login-page-code"), loginCode, kSmallest },
        { QStringLiteral("large-login-page"), login, QSize(1920, 1080) },
        { QStringLiteral("dark-large-login-page"), login, QSize(1920, 1080), true },
        { QStringLiteral("login-page-loading"), loginLoading },
        { QStringLiteral("dark-login-page-loading"), loginLoading, kWide, true },
        { QStringLiteral("login-page-code"), loginCode },
        { QStringLiteral("dark-login-page-code"), loginCode, kWide, true },
        // The account page and the avatar editor.
        { QStringLiteral("account-page"), account },
        { QStringLiteral("narrow-account-page"), account, kNarrow },
        { QStringLiteral("dark-account-page"), account, kWide, true },
        { QStringLiteral("avatar-editor"), avatar },
        { QStringLiteral("narrow-avatar-editor"), avatar, kNarrow },
        { QStringLiteral("dark-avatar-editor"), avatar, kWide, true },
        // Message cards, the loading indicator and anchored cards.
        { QStringLiteral("toasts"), toastCards },
        { QStringLiteral("toasts-bottom-right"), { bottomCornerToasts(3), QStringLiteral("ToastCard") } },
        { QStringLiteral("dark-toasts-bottom-left"), { bottomCornerToasts(2), QStringLiteral("ToastCard") }, kWide,
            true },
        { QStringLiteral("loading"), { loading, QStringLiteral("LoadingOverlay") } },
        { QStringLiteral("anchored-card"), { anchoredCard, QStringLiteral("anchorCard") } },
        // The entry panel: a dialog on a wide window, a page of its own on a small one.
        { QStringLiteral("entry-panel"), entry },
        { QStringLiteral("narrow-entry-panel"), entry, kNarrow },
        { QStringLiteral("dark-entry-panel"), entry, kWide, true },
        { QStringLiteral("smallest-entry-category-picker"),
            { entryCategoryPicker, QStringLiteral("entryCategoryPicker") }, kSmallest },
        { QStringLiteral("dark-narrow-entry-category-picker"),
            { entryCategoryPicker, QStringLiteral("entryCategoryPicker") }, kNarrow, true },
        // The memo and note tabs and search.
        { QStringLiteral("list-memo-tab"), memos },
        { QStringLiteral("list-note-tab"), notes },
        { QStringLiteral("search-results"), search },
        { QStringLiteral("narrow-list-note-tab"), notes, kNarrow },
        { QStringLiteral("dark-list-memo-tab"), memos, kWide, true },
        { QStringLiteral("dark-search-results"), search, kWide, true },
        // The task list views.
        { QStringLiteral("list-quadrants"), quadrantBoard },
        { QStringLiteral("narrow-list-quadrants"), quadrantBoard, kNarrow },
        { QStringLiteral("dark-list-quadrants"), quadrantBoard, kWide, true },
        // The list views of one tag, headed by the tag chips.
        { QStringLiteral("list-task-tag"), tagList },
        { QStringLiteral("dark-smallest-list-task-tag"), tagList, QSize(800, 600), true },
        { QStringLiteral("large-list-task-tag"), tagList, QSize(1920, 1080) },
        { QStringLiteral("list-quadrants-tag"), tagQuadrants },
        { QStringLiteral("dark-medium-list-quadrants-tag"), tagQuadrants, QSize(1000, 800), true },
        { QStringLiteral("list-quadrant-page-tag"), tagQuadrantPage },
        { QStringLiteral("dark-narrow-list-quadrant-page-tag"), tagQuadrantPage, kNarrow, true },
        { QStringLiteral("list-note-tab-tag"), tagNotes },
        // Full task rows: the assignee's chip and tags that wrap on a narrow window.
        { QStringLiteral("narrow-list-task-chips"), assignedRow, kNarrow },
        { QStringLiteral("dark-smallest-list-task-chips"), assignedRow, QSize(800, 600), true },
        { QStringLiteral("dark-list-quadrant-page"), quadrantPage, kWide, true },
        { QStringLiteral("smallest-list-quadrant-page-4"), fourthQuadrantPage, kSmallest },
        { QStringLiteral("dark-smallest-list-quadrant-page-4"), fourthQuadrantPage, kSmallest, true },
        { QStringLiteral("dark-narrow-list-note-tab-tag"), tagNotes, kNarrow, true },
        { QStringLiteral("list-task-menu"), { taskRowMenu, QStringLiteral("secondaryTapMenu") } },
        { QStringLiteral("list-task-swipe-leading"),
            { taskRowSwipe(TaskRowSwipe::Side::leading), QStringLiteral("TaskListWidget"), {}, true } },
        { QStringLiteral("dark-list-task-swipe-trailing"),
            { taskRowSwipe(TaskRowSwipe::Side::trailing), QStringLiteral("TaskListWidget"), {}, true }, kWide,
            true },
        { QStringLiteral("list-overdue-batch"), { overdueBatch, dialog } },
        { QStringLiteral("list-task-category"), categoryList },
        { QStringLiteral("dark-list-task-category"), categoryList, kWide, true },
        { QStringLiteral("list-memo-swipe"),
            { memoNoteSwipe(1, TaskRowSwipe::Side::trailing), QStringLiteral("MemoPage"), {}, true } },
        { QStringLiteral("dark-list-note-swipe-leading"),
            { memoNoteSwipe(2, TaskRowSwipe::Side::leading), QStringLiteral("NotePage"), {}, true }, kWide, true },
        { QStringLiteral("narrow-list-note-swipe-trailing"),
            { memoNoteSwipe(2, TaskRowSwipe::Side::trailing), QStringLiteral("NotePage"), {}, true }, kNarrow },
        // The side panel and the pages it opens.
        { QStringLiteral("side-panel-add-menu"), { sidePanelAddMenu, QStringLiteral("sheetFrame") } },
        { QStringLiteral("side-page-completed"), page(QStringLiteral("completedpage"), QStringLiteral("SidePage")) },
        { QStringLiteral("side-page-batch-choice"), { sidePageBatchChoice, dialog } },
        { QStringLiteral("side-page-settings"),
            page(QStringLiteral("todosettingpage"), QStringLiteral("TodoSettingPage")) },
        { QStringLiteral("narrow-side-page-deleted"),
            page(QStringLiteral("deletedpage"), QStringLiteral("SidePage")), kNarrow },
        { QStringLiteral("dark-side-page-archived"),
            page(QStringLiteral("archivedpage"), QStringLiteral("SidePage")), kWide, true },
        // Their memo and note rows.
        { QStringLiteral("side-page-deleted-memos"), deletedMemos },
        { QStringLiteral("dark-narrow-side-page-deleted-memos"), deletedMemos, kNarrow, true },
        { QStringLiteral("side-page-archived-notes"), archivedNotes },
        { QStringLiteral("dark-side-page-archived-notes"), archivedNotes, kWide, true },
        { QStringLiteral("side-page-deleted-item-opened"),
            { trashItemOpened, QStringLiteral("TaskDetailPage"), shownItemLacks } },
        { QStringLiteral("dark-smallest-side-page-deleted-item-opened"),
            { trashItemOpened, QStringLiteral("TaskDetailPage"), shownItemLacks }, kSmallest, true },
        { QStringLiteral("narrow-side-page-deleted-item-opened"),
            { trashItemOpened, QStringLiteral("TaskDetailPage"), shownItemLacks }, kNarrow },
        // The dark theme.
        { QStringLiteral("dark-main"), main, kWide, true },
        { QStringLiteral("dark-dialog-simple"), simple, kWide, true },
        { QStringLiteral("dark-dialog-text-field"), textField, kWide, true },
        { QStringLiteral("dark-sheet-text-list"), textList, kWide, true },
        { QStringLiteral("dark-narrow-sheet-custom"), custom, kNarrow, true },
        { QStringLiteral("dark-toasts"), toastCards, kWide, true },
        { QStringLiteral("dark-dialog-date"), date, kWide, true },
        { QStringLiteral("dark-dialog-color-picker"), color, kWide, true },
        // Detail pages, the formatting toolbar at its three levels, the sheet and the gallery.
        { QStringLiteral("detail-task"), taskPage },
        { QStringLiteral("detail-note"), { noteDetail, QStringLiteral("NoteDetailPage"), shownItemLacks } },
        { QStringLiteral("detail-memo"), { memoDetail, QStringLiteral("MemoDetailPage"), shownItemLacks } },
        { QStringLiteral("detail-toolbar-first"), toolbarOpen(QString()) },
        { QStringLiteral("detail-toolbar-paragraph"), toolbarOpen(QStringLiteral("paragraph")) },
        { QStringLiteral("detail-toolbar-heading"), toolbarOpen(QStringLiteral("paragraph_heading")) },
        { QStringLiteral("detail-toolbar-text-color"), toolbarOpen(QStringLiteral("style_text_color")) },
        { QStringLiteral("detail-more-sheet"), { moreSheet, sheet } },
        { QStringLiteral("detail-pictures-added-while-editing"),
            { picturesAddedWhileEditing, QStringLiteral("TaskDetailPage"), addedPicturesLack, true } },
        { QStringLiteral("dark-detail-pictures-added-while-editing"),
            { picturesAddedWhileEditing, QStringLiteral("TaskDetailPage"), addedPicturesLack, true }, kWide,
            true },
        { QStringLiteral("detail-image-tiles"),
            { imageTileStates(QStringLiteral("准备演示文稿"), 1), QStringLiteral("TaskDetailPage"), imageTileStatesLack } },
        { QStringLiteral("dark-detail-image-tiles"),
            { imageTileStates(QStringLiteral("准备演示文稿"), 1), QStringLiteral("TaskDetailPage"), imageTileStatesLack },
            kWide, true },
        { QStringLiteral("dark-narrow-detail-memo-image-tiles"),
            { imageTileStates(QStringLiteral("灵感：周末去爬山"), 2), QStringLiteral("MemoDetailPage"),
                imageTileStatesLack },
            kNarrow, true },
        { QStringLiteral("detail-gallery"), { gallery, QStringLiteral("ImagePreviewPage"), picturesLack } },
        { QStringLiteral("detail-parent-picker"), parent },
        { QStringLiteral("narrow-detail-parent-picker"), parent, kNarrow },
        { QStringLiteral("narrow-detail-task"), taskPage, kNarrow },
        { QStringLiteral("dark-detail-task"), taskPage, kWide, true },
        { QStringLiteral("detail-subtask"), subTaskPage },
        { QStringLiteral("dark-detail-subtask"), subTaskPage, kWide, true },
        { QStringLiteral("dark-detail-toolbar-bg-color"), toolbarOpen(QStringLiteral("style_bg_color")), kWide,
            true },
        // The change history of an item and the restore confirmation.
        { QStringLiteral("detail-history"), history },
        { QStringLiteral("dark-detail-history"), history, kWide, true },
        { QStringLiteral("narrow-detail-history"), history, kNarrow },
        { QStringLiteral("detail-history-restore"), restore },
        { QStringLiteral("dark-narrow-detail-history-restore"), restore, kNarrow, true },
        // The key-task board on a year of marks: tabs, lists, tips and the heat map.
        { QStringLiteral("trob-board"), trob(1) },
        { QStringLiteral("dark-trob-board"), trob(1), kWide, true },
        { QStringLiteral("narrow-trob-board"), trob(2), kNarrow },
        { QStringLiteral("dark-narrow-trob-board-overdue"), trob(0), kNarrow, true },
        { QStringLiteral("trob-board-heat-day"), trob(5, true) },
        { QStringLiteral("dark-trob-board-heat-day"), trob(5, true), kWide, true },
        { QStringLiteral("trob-settings"), trobSettings },
        { QStringLiteral("dark-narrow-trob-settings"), trobSettings, kNarrow, true },
        // The schedule page in its views.
        { QStringLiteral("schedule-month"), schedule(MyCalendarView::month) },
        { QStringLiteral("dark-schedule-month"), schedule(MyCalendarView::month), kWide, true },
        { QStringLiteral("narrow-schedule-month"), schedule(MyCalendarView::month), kNarrow },
        { QStringLiteral("schedule-week"), schedule(MyCalendarView::week) },
        { QStringLiteral("dark-schedule-week"), schedule(MyCalendarView::week), kWide, true },
        { QStringLiteral("schedule-day"), schedule(MyCalendarView::day) },
        { QStringLiteral("schedule-grid-week"), schedule(MyCalendarView::gridWeek) },
        { QStringLiteral("dark-schedule-grid-week"), schedule(MyCalendarView::gridWeek), kWide, true },
        { QStringLiteral("narrow-schedule-grid-week"), schedule(MyCalendarView::gridWeek), kNarrow },
        { QStringLiteral("schedule-work-week"), schedule(MyCalendarView::workWeek) },
        { QStringLiteral("schedule-date-detail"), dateDetail },
        { QStringLiteral("dark-schedule-date-detail"), dateDetail, kWide, true },
        { QStringLiteral("narrow-schedule-date-detail"), dateDetail, kNarrow },
        { QStringLiteral("schedule-date-picker"), { scheduleDatePicker, dialog } },
        { QStringLiteral("large-schedule-month-repeats"),
            { scheduleMonthRepeats, QStringLiteral("SchedulePage"), scheduleShowsRepeats, true }, QSize(1920, 1080) },
        { QStringLiteral("dark-schedule-date-picker"), { scheduleDatePicker, dialog }, kWide, true },
        { QStringLiteral("schedule-timeline-day"), schedule(MyCalendarView::timelineDay) },
        { QStringLiteral("schedule-timeline-week"), schedule(MyCalendarView::timelineWeek) },
        { QStringLiteral("large-schedule-timeline-week"), schedule(MyCalendarView::timelineWeek), QSize(1920, 1080) },
        { QStringLiteral("smallest-schedule-grid-week"), schedule(MyCalendarView::gridWeek), QSize(800, 600) },
        { QStringLiteral("dark-schedule-timeline-week"), schedule(MyCalendarView::timelineWeek), kWide, true },
        { QStringLiteral("narrow-schedule-timeline-week"), schedule(MyCalendarView::timelineWeek), kNarrow },
        { QStringLiteral("smallest-schedule-timeline-week"), schedule(MyCalendarView::timelineWeek),
            kSmallest },
        { QStringLiteral("schedule-month-late-task"),
            { scheduleMonthLateTask, QStringLiteral("SchedulePage"), scheduleShowsLateTask, true } },
        { QStringLiteral("schedule-timeline-month"), schedule(MyCalendarView::timelineMonth) },
        { QStringLiteral("narrow-schedule-timeline-month"), schedule(MyCalendarView::timelineMonth), kNarrow },
        { QStringLiteral("smallest-schedule-timeline-month"), schedule(MyCalendarView::timelineMonth), kSmallest },
        { QStringLiteral("large-schedule-timeline-month"), schedule(MyCalendarView::timelineMonth), QSize(1920, 1080) },
        { QStringLiteral("dark-large-schedule-timeline-month"), schedule(MyCalendarView::timelineMonth),
            QSize(1920, 1080), true },
        { QStringLiteral("dark-narrow-schedule-timeline-week"), schedule(MyCalendarView::timelineWeek), kNarrow,
            true },
        { QStringLiteral("schedule-agenda"), schedule(MyCalendarView::schedule) },
        { QStringLiteral("dark-schedule-agenda"), schedule(MyCalendarView::schedule), kWide, true },
        { QStringLiteral("narrow-schedule-list-two-rows"), schedule(MyCalendarView::list2Line), kNarrow },
        { QStringLiteral("dark-narrow-schedule-list-multi"), schedule(MyCalendarView::listMultiLine), kNarrow,
            true },
        { QStringLiteral("week-summary"), weekSummary },
        { QStringLiteral("dark-week-summary"), weekSummary, kWide, true },
        { QStringLiteral("narrow-week-summary"), weekSummary, kNarrow },
        { QStringLiteral("dark-narrow-week-summary"), weekSummary, kNarrow, true },
    };
    for (std::vector<Shot> more :
        { timeSheetShots(), mePageShots(), focusShots(), statisticsShots(), sharedListShots() }) {
        for (Shot &shot : more) {
            shots.push_back(std::move(shot));
        }
    }
    return shots;
}

} // namespace tarnwick::shots
