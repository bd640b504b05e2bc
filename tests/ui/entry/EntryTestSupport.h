#pragma once

#include "../toolkit/ToolkitTestSupport.h"

#include "common/Drive.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/entry/InputModeNotifier.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/sync/SyncV2All.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/entry/MyTextEditingController.h"

#include <QDeadlineTimer>

namespace tarnwick::test {

// A window holding a fresh entry panel, on its own database, signed out, with the clock at
// Sunday 2025-03-09 09:00 and uploads not started.
class EntryFixture : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), -1));
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncV2All::setPushRequestObserver([] {});
    }
    void TearDown() override
    {
        delete panel;
        settle();
        SyncV2All::setPushRequestObserver({});
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ToolkitFixture::TearDown();
    }
    MyInputWidget *openPanel()
    {
        delete panel;
        panel = new MyInputWidget(window);
        panel->setGeometry(window->rect());
        panel->show();
        settle();
        return panel;
    }
    InputtingCoreDataNotifier &pending() { return globalProviderContainer().read(inputtingCoreDataProvider); }
    // Types into the title as a user does, then lets the deferred recognition step run.
    void typeTitle(const QString &text)
    {
        panel->titleField()->setFocus();
        typeInto(panel->titleField(), text);
        settle();
    }
    // One key press per character, as a keyboard (or an input method committing one character
    // at a time) delivers them; QTest's key clicks know ASCII only.
    static void typeInto(QWidget *field, const QString &text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString ch = text.mid(i, n);
            i += n - 1;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
            QApplication::sendEvent(field, &release);
        }
    }
    // Waits until a running save has ended.
    void waitForSave()
    {
        QDeadlineTimer deadline(10000);
        while (panel && panel->isSaving() && !deadline.hasExpired()) {
            QTest::qWait(5);
        }
        settle();
    }
    static QList<Todo> storedItems()
    {
        return drive(CoreDataDao::instance().queryCoreDataList(CoreDataQueryDTO { .userId = -1 }));
    }
    static QStringList tagTitlesOf(const QString &todoIndexId)
    {
        QStringList titles;
        const auto links = drive(TodoTagDao::instance().getTodoTagList(
            TodoTagQueryDTO { .userId = -1, .todoIndexIdList = { todoIndexId } }));
        for (const TodoTag &link : links) {
            if (const auto tag = drive(TagDao::instance().getTagWithTagIndexId(link.tagIndexId))) {
                titles << tag->title;
            }
        }
        return titles;
    }
    QStringList toastTexts(ToastType type) const
    {
        QStringList out;
        for (const auto &[t, text] : toasts) {
            if (t == type) {
                out << text;
            }
        }
        return out;
    }

    QPointer<MyInputWidget> panel;
};

} // namespace tarnwick::test
