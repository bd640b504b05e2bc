#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tarnwick {

// How the entry panel reaches the template page, which registers its opener here at start-up, so
// the panel need not know how it is built.
class EntryPanelHooks
{
public:
    // Opens the template page for the entry mode (1, 2, 3); `onApplied` gets the id and type of
    // the item the applied template created, and is not called when the page closes otherwise.
    using TemplatePageOpener = std::function<void(
        QWidget *context, qint64 mode, std::function<void(const QString &todoIndexId, qint64 type)> onApplied)>;

    static TemplatePageOpener &templatePageOpener()
    {
        static TemplatePageOpener opener;
        return opener;
    }
};

} // namespace tarnwick
