/*
 * Words each way the database can fail to open and runs the recovery behind the page's main
 * button. The constructor lays out the widgets and fills them through present, which stores the
 * failure and takes from textsFor the wording that fits its problem and moment. A click on the
 * main button enters resolve, which renames a damaged file, tries to open the database, and then
 * either calls the ready callback or passes the new failure back to present. The stored failure
 * therefore decides both what is shown and what the next click does.
 */
#include "ui/shell/DatabaseErrorPage.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ThemeController.h"
#include "ui/toolkit/ModalHost.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
// Plain text matters because these labels show file paths and error messages: with automatic
// format detection, a text that looks like markup would be rendered instead of shown as written.
QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
} // namespace

DatabaseErrorPage::Texts DatabaseErrorPage::textsFor(const DbOpenFailure &failure, Moment moment)
{
    const QString retry = QStringLiteral("重试");
    switch (failure.problem) {
    case DbProblem::damaged:
        // The running case has its own wording because its button does something else: resolve
        // then renames the file and calls the ready callback without opening a database here.
        if (moment == Moment::whileRunning) {
            return { QStringLiteral("数据文件已损坏"),
                QStringLiteral(
                    "Tarnwick 在读写数据文件时发现它已经损坏，已经停止使用它：之后不会再往里写任何东西，"
                    "刚才的改动可能没有保存下来。为了不丢掉里面可能还能找回的内容，Tarnwick "
                    "不会修改或删除它。\n\n"
                    "你可以把它改名保留在同一个文件夹里（名字后面加上“.damaged-”和当前时间），"
                    "然后重新启动 "
                    "Tarnwick，用一个空的数据库重新开始；也可以先退出，把文件复制出来或设法修复后再打开 "
                    "Tarnwick。"),
                QStringLiteral("文件位置：") + failure.path, QStringLiteral("保留原文件并重新启动") };
        }
        return { QStringLiteral("数据文件已损坏"),
            QStringLiteral(
                "Tarnwick 读不出它的数据文件：这个文件已经损坏，或者不是 Tarnwick 的数据库。"
                "为了不丢掉里面可能还能找回的内容，Tarnwick 不会修改或删除它。\n\n"
                "你可以把它改名保留在同一个文件夹里（名字后面加上“.damaged-”和当前时间），"
                "然后用一个空的数据库重新开始；也可以先退出，把文件复制出来或设法修复后再打开 Tarnwick。"),
            QStringLiteral("文件位置：") + failure.path, QStringLiteral("保留原文件，使用空数据库") };
    // The failure carries the file's path, but the folder is what the user has to fix, so only the
    // directory part is shown: /data/app/main.db gives /data/app.
    case DbProblem::folderUnwritable:
        return { QStringLiteral("无法写入数据文件夹"),
            QStringLiteral("Tarnwick 无法在数据文件夹里创建或修改文件，因此不能保存任何内容。"
                           "请确认这个文件夹存在、当前用户可以写入、磁盘没有写满，然后点“重试”。"),
            QStringLiteral("文件夹位置：") + QFileInfo(failure.path).absolutePath(), retry };
    case DbProblem::fileReadOnly:
        return { QStringLiteral("数据文件是只读的"),
            QStringLiteral("数据文件被设成了只读，Tarnwick 无法保存任何改动。"
                           "请取消这个文件的只读属性或改正它的权限，然后点“重试”。"),
            QStringLiteral("文件位置：") + failure.path, retry };
    // Leaves the switch for the general text below, the one place where the failure's own detail
    // is shown to the user.
    case DbProblem::other:
        break;
    }
    return { QStringLiteral("无法打开数据文件"),
        QStringLiteral("打开数据文件时出错：") + failure.detail
            + QStringLiteral("\n\n问题解决后请点“重试”。"),
        QStringLiteral("文件位置：") + failure.path, retry };
}

// The failure is not stored in the initialiser list; the present call at the end does that, once
// the labels and the button it writes to exist.
DatabaseErrorPage::DatabaseErrorPage(DbOpenFailure failure, std::function<void()> onReady,
    std::function<void()> onQuit, Moment moment, QWidget *parent)
    : QWidget(parent)
    , m_moment(moment)
    , m_onReady(std::move(onReady))
    , m_title(plainLabel(this))
    , m_explanation(plainLabel(this))
    , m_location(plainLabel(this))
    , m_status(plainLabel(this))
    , m_action(new QPushButton(this))
    , m_quit(new QPushButton(QStringLiteral("退出 Tarnwick"), this))
{
    setObjectName(QStringLiteral("databaseErrorPage"));
    const ThemeController &theme = ThemeController::instance();
    m_title->setFont(theme.font(theme.current().headlineSmall));
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setObjectName(QStringLiteral("databaseErrorStatus"));
    m_status->hide();
    m_action->setObjectName(QStringLiteral("databaseErrorAction"));
    m_quit->setObjectName(QStringLiteral("databaseErrorQuit"));
    // The way out is the quieter of the two buttons: outlined, in the text colour.
    m_quit->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: palette(window-text);"
                                         " border: 1px solid palette(mid); }"
                                         "QPushButton:hover { background: rgba(128,128,128,0.12); }"));

    auto *column = new QVBoxLayout;
    column->setSpacing(16);
    column->addWidget(m_title);
    column->addWidget(m_explanation);
    column->addWidget(m_location);
    column->addWidget(m_status);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_quit);
    buttons->addWidget(m_action);
    column->addSpacing(8);
    column->addLayout(buttons);

    // A readable measure in the middle of the window, whatever its size. Stretches rather than
    // an alignment keep the wrapped texts' height following their width.
    auto *centre = new QWidget(this);
    centre->setMaximumWidth(560);
    centre->setLayout(column);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The weight of 100 against 1 and 1 gives the column nearly all the width until it reaches its
    // 560 maximum. Of 936 available pixels, the remaining 376 are then split into about 188 on
    // each side.
    row->addWidget(centre, 100);
    row->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 56, 32, 32);
    // One part of the spare height goes above and two parts below, so the text sits a little over
    // the middle: 300 spare pixels become 100 and 200.
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);

    connect(m_action, &QPushButton::clicked, this, [this] { resolve(); });
    connect(m_quit, &QPushButton::clicked, this, std::move(onQuit));
    present(failure);
}

DatabaseErrorPage *DatabaseErrorPage::showInstead(
    MainWindow *window, WindowManager *manager, DatabaseErrorPage *page)
{
    if (ModalHost *host = ModalHost::of(window)) {
        for (ModalLayer *layer : host->layers()) {
            layer->dismiss();
        }
    }
    window->setContent(page, manager);
    return page;
}

// Leaves the status line and the button's enabled state alone; resolve sets those itself after a
// failed attempt.
void DatabaseErrorPage::present(const DbOpenFailure &failure)
{
    m_failure = failure;
    const Texts texts = textsFor(failure, m_moment);
    m_title->setText(texts.title);
    m_explanation->setText(texts.explanation);
    m_location->setText(texts.location);
    m_action->setText(texts.action);
}

// The button stays disabled during an attempt, so a second click cannot start another one beside
// it. The guarded pointer is taken before the first suspension, while the page surely exists.
QCoro::Task<void> DatabaseErrorPage::resolve()
{
    QPointer<DatabaseErrorPage> self(this);
    m_action->setEnabled(false);
    m_status->hide();
    if (m_failure.problem == DbProblem::damaged) {
        try {
            // A failed rename ends the attempt with the stored problem still damaged, so the next
            // click tries the rename again before any opening.
            DBHelper::keepAside(m_failure.path, Clock::instance().now());
        } catch (const std::exception &e) {
            LogUtil::e(QStringLiteral("保留损坏的数据库失败: ") + QString::fromUtf8(e.what()));
            m_status->setText(QStringLiteral("没能把原文件改名保留：") + QString::fromUtf8(e.what())
                + QStringLiteral("。原文件没有改动。"));
            m_status->show();
            m_action->setEnabled(true);
            co_return;
        }
        if (m_moment == Moment::whileRunning) {
            // The running application still holds the damaged file's data in its views: it
            // starts afresh rather than going on over an empty database.
            m_status->setText(QStringLiteral("正在重新启动…"));
            m_status->show();
            if (m_onReady) {
                m_onReady();
            }
            co_return;
        }
    }
    // Reached by a plain retry and, at start, after a damaged file has been renamed out of the
    // way.
    QCoro::Task<std::optional<DbOpenFailure>> opening = DBHelper::tryOpen();
    const std::optional<DbOpenFailure> failure = co_await opening;
    // The page can be deleted during the wait; from here on its members may be used only if it
    // still exists.
    if (!self) {
        co_return;
    }
    if (!failure) {
        if (m_onReady) {
            m_onReady();
        }
        co_return;
    }
    // The new failure may be of another kind than the last, for example a read-only file once the
    // folder is writable, so texts and stored failure are replaced before the button is enabled
    // again.
    present(*failure);
    m_status->setText(QStringLiteral("仍然无法打开数据文件。"));
    m_status->show();
    m_action->setEnabled(true);
}

} // namespace tarnwick
