/*
 * Builds the text form of a joined task row by appending the text of each part in turn.
 */
#include "core/model/TodoWithCategory.h"

namespace tarnwick {

QString TodoWithCategory::toString() const
{
    const QString null = QStringLiteral("null");
    QString text = QStringLiteral("TodoWithCategory{todo: ") + todo.toString();
    // The parentheses are needed because + binds tighter than ?:.
    text += QStringLiteral(", category: ") + (category ? category->toString() : null);
    text += QStringLiteral(", tagList: ");
    // An absent list prints null, while a present but empty one prints [].
    if (tagList) {
        text += QLatin1Char('[');
        for (qsizetype i = 0; i < tagList->size(); ++i) {
            if (i > 0)
                text += QStringLiteral(", ");
            text += tagList->at(i).toString();
        }
        text += QLatin1Char(']');
    } else {
        text += null;
    }
    text += QStringLiteral(", trob: ") + (trob ? trob->toString() : null);
    text += QLatin1Char('}');
    return text;
}

} // namespace tarnwick
