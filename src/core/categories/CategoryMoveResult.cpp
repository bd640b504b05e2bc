/*
 * Maps a move's outcome to its message: success yields an empty text, and a list-family denial is
 * worded from its reason.
 */
#include "core/categories/CategoryMoveResult.h"

namespace tarnwick {

QString CategoryMoveResult::toastText() const
{
    switch (type) {
    case CategoryMoveResultType::success:
        return QString();
    case CategoryMoveResultType::deniedByChildOrSelf:
        return QStringLiteral("不能将分类移动到自己的子分类");
    case CategoryMoveResultType::deniedByListFamily:
        return listFamilyDenyText(reason);
    case CategoryMoveResultType::deniedByDataError:
        return QStringLiteral("分类数据异常，请稍后重试");
    case CategoryMoveResultType::deniedByPermission:
        return QStringLiteral("没有写入权限，无法修改该分类");
    }
    // Reached only when type holds a value outside the cases above.
    return QString();
}

} // namespace tarnwick
