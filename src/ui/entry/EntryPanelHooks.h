#pragma once

#include "core/model/Todo.h"

#include <QString>

#include <functional>

class QWidget;

namespace tarnwick {

// How the entry panel reaches the editors that live beside it: the time setting sheet and the
// template page register their openers here at start-up, so the panel and its toolbar need not
// know how they are built.
class EntryPanelHooks
{
public:
    // Opens the time setting sheet on `todo`; `onSave` gets the sheet's result record on
    // confirm, `onClear` runs when the user clears date and time.
    using TimeSettingOpener = std::function<void(QWidget *context, const Todo &todo,
        std::function<void(const Todo &result)> onSave, std::function<void()> onClear)>;
    // Opens the template page for the entry mode (1, 2, 3); `onApplied` gets the id and type of
    // the item the applied template created, and is not called when the page closes otherwise.
    using TemplatePageOpener = std::function<void(
        QWidget *context, qint64 mode, std::function<void(const QString &todoIndexId, qint64 type)> onApplied)>;

    static TimeSettingOpener &timeSettingOpener()
    {
        static TimeSettingOpener opener;
        return opener;
    }
    static TemplatePageOpener &templatePageOpener()
    {
        static TemplatePageOpener opener;
        return opener;
    }
};

} // namespace tarnwick
